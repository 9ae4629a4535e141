#include "Context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using glcompat::SVertex;

namespace {

// Vertices told apart by their x, which is their index.
std::vector<SVertex> Numbered(size_t count) {
    std::vector<SVertex> v(count);
    for (size_t i = 0; i < count; ++i) {
        v[i] = SVertex{{static_cast<float>(i), 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 1}, {0, 0, 0, 1}};
    }
    return v;
}

std::string Indices(const std::vector<SVertex>& v) {
    std::string s;
    for (const SVertex& x : v) {
        s += std::to_string(static_cast<int>(x.position[0]));
    }
    return s;
}

} // namespace

// Quads split along the diagonal from their second to their fourth vertex, as the software
// rasteriser splits them; it decides how colours interpolate across a quad.
TEST(Primitives, FillModesBecomeTheRasterisersTriangles) {
    struct SCase {
        GLenum mode;
        size_t count;
        GLenum esMode;
        const char* triangles;
    };
    const SCase cases[] = {
        {GL_QUADS, 8, GL_TRIANGLES, "013123457567"},
        {GL_QUADS, 6, GL_TRIANGLES, "013123"},
        {GL_QUAD_STRIP, 6, GL_TRIANGLES, "203013425235"},
        {GL_POLYGON, 5, GL_TRIANGLES, "120230340"},
        {GL_TRIANGLE_STRIP, 5, GL_TRIANGLE_STRIP, "01234"},
        {GL_TRIANGLE_FAN, 4, GL_TRIANGLE_FAN, "0123"},
        {GL_TRIANGLES, 3, GL_TRIANGLES, "012"},
    };
    for (const SCase& c : cases) {
        const std::vector<SVertex> in = Numbered(c.count);
        std::vector<SVertex> out;
        EXPECT_EQ(glcompat::FillTriangles(c.mode, in.data(), in.size(), out), c.esMode) << c.mode;
        EXPECT_EQ(Indices(out), c.triangles) << c.mode;
    }
}

// GL_LINE draws each polygon's own edges: a quad's four sides and not its diagonal, and each
// triangle of a strip or fan whole.
TEST(Primitives, PolygonLinesAreEachPolygonsOutline) {
    struct SCase {
        GLenum mode;
        size_t count;
        const char* edges;
    };
    const SCase cases[] = {
        {GL_QUADS, 4, "01122330"},
        {GL_TRIANGLES, 6, "011220344553"},
        {GL_TRIANGLE_STRIP, 4, "011220211332"},
        {GL_TRIANGLE_FAN, 4, "011220022330"},
        {GL_QUAD_STRIP, 4, "01133220"},
        {GL_POLYGON, 5, "0112233440"},
    };
    auto all = [](const SVertex&, const SVertex&, const SVertex&) { return true; };
    for (const SCase& c : cases) {
        const std::vector<SVertex> in = Numbered(c.count);
        std::vector<SVertex> out;
        glcompat::PolygonEdges(c.mode, in.data(), in.size(), all, out);
        EXPECT_EQ(Indices(out), c.edges) << c.mode;
    }
}

TEST(Primitives, CulledPolygonsDrawNoEdges) {
    const std::vector<SVertex> in = Numbered(6);
    std::vector<SVertex> out;
    // Keep the polygon whose first vertex is 3 only.
    auto second = [](const SVertex& a, const SVertex&, const SVertex&) {
        return a.position[0] == 3.0f;
    };
    glcompat::PolygonEdges(GL_TRIANGLES, in.data(), in.size(), second, out);
    EXPECT_EQ(Indices(out), "344553");
}
