/*
 * Runs the same checks on both disc effects through their common base CUglyDiscEffect, with a fake
 * runtime for textures and a recorder for GL calls. Init loads the picture and builds a flat mesh
 * of 10 rings, RenderFrame recomputes the texture coordinates and draws the mesh as nine strips.
 * Tests read the effect's arrays directly and compare them with formulas, fixed values or the
 * recorded vertices.
 */
#include "scene/Ugly2Effect.h"
#include "scene/Ugly3Effect.h"

#include "FakeRuntime.h"
#include "GLRecorder.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

// One row per effect under test. The factory returns a fresh object on each call, so no state
// passes from one case to the next.
struct SDiscKind {
    const char* title;
    const char* picture;
    std::unique_ptr<CUglyDiscEffect> (*make)();
};

// The order counts: TexCoordsOverTime selects a row by index, and the test at time zero recognises
// the first row by its address.
const SDiscKind kKinds[] = {
    {"UGLY2", "textures\\awfultexture.jpg",
     [] { return std::unique_ptr<CUglyDiscEffect>(new CUgly2Effect); }},
    {"UGLY3", "textures\\stillawfultexture.jpg",
     [] { return std::unique_ptr<CUglyDiscEffect>(new CUgly3Effect); }},
};

// Rings hold 129 points, one more than the 128 steps of the circle. Point 128 lies on top of point
// 0 but needs its own texture coordinate: s is 2 there and 0 at the start. The pointer leads into
// the effect and is valid only while the effect lives.
const float* Vertex(const CUglyDiscEffect& effect, int ring, int point) {
    return effect.m_vertices[ring * 129 + point];
}

const float* TexCoord(const CUglyDiscEffect& effect, int ring, int point) {
    return effect.m_texCoords[ring * 129 + point];
}

TEST(UglyDiscEffectTest, PictureLoadAndRelease) {
    for (const SDiscKind& kind : kKinds) {
        SCOPED_TRACE(kind.title);
        for (bool fail : {false, true}) {
            fakert::Reset();
            if (fail) {
                fakert::FailLoad(kind.picture);
            }
            std::unique_ptr<CUglyDiscEffect> effect = kind.make();
            EXPECT_EQ(effect->Init(640, 360), fail ? 1 : 0);
            const std::vector<SRuntimeCall> loads = fakert::Find("DEMOGL_TextureLoad");
            ASSERT_EQ(loads.size(), 1u);
            // The comparison below leaves out the last recorded argument, the texture number, and
            // checks the fixed ones.
            EXPECT_EQ(loads[0].text, kind.picture);
            EXPECT_EQ(std::vector<double>(loads[0].args.begin(), loads[0].args.end() - 1),
                      (std::vector<double>{1, 0, GL_REPEAT, GL_REPEAT, GL_LINEAR, GL_LINEAR, 0, 0,
                                           0, 0, 2}));
            // A failed load leaves the mesh unbuilt.
            EXPECT_EQ(Vertex(*effect, 9, 0)[0], fail ? 0.0f : 9.0f);
            effect->Prepare();
            // Prepare uploads once even after a failed load, whereas End releases the texture only
            // if the load succeeded.
            EXPECT_EQ(fakert::Find("DEMOGL_TextureUpload").size(), 1u);
            effect->End();
            EXPECT_EQ(fakert::Find("DEMOGL_TextureUnUpload").size(), fail ? 0u : 1u);
        }
    }
}

// A ring's radius equals its number, and point j sits at j / 128 of a turn. The tiny residues are
// part of the expectation: they match an angle built from 3.14159, for example 9 * sin(2 *
// 3.14159) = -0.0000478. With a tolerance of 1e-6, a more exact pi would fail the outer ring.
TEST(UglyDiscEffectTest, MeshPositions) {
    const struct {
        int ring, point;
        float x, y;
    } cases[] = {
        {9, 0, 9.0f, 0.0f},         {9, 32, 0.0000119f, 9.0f}, {9, 128, 9.0f, -0.0000478f},
        {1, 64, -1.0f, 0.0000027f}, {0, 77, 0.0f, 0.0f},       {5, 16, 3.5355363f, 3.5355316f},
    };
    for (const SDiscKind& kind : kKinds) {
        SCOPED_TRACE(kind.title);
        fakert::Reset();
        std::unique_ptr<CUglyDiscEffect> effect = kind.make();
        ASSERT_EQ(effect->Init(640, 360), 0);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.ring << ", " << c.point);
            const float* v = Vertex(*effect, c.ring, c.point);
            EXPECT_NEAR(v[0], c.x, 1e-6);
            EXPECT_NEAR(v[1], c.y, 1e-6);
            EXPECT_EQ(v[2], 0.0f);
        }
    }
}

// Around the ring s grows by 1/64 per point. For kind 0 it also moves by 0.5 per second, so point
// 100 at 2500 ms has 1.5625 + 1.25 = 2.8125, while t varies with time and point. For kind 1 t
// stays at ring / 10 and the time shifts s.
TEST(UglyDiscEffectTest, TexCoordsOverTime) {
    const struct {
        int kind;
        long time;
        int ring, point;
        float s, t;
    } cases[] = {
        {0, 0, 9, 0, 0.0f, 0.45f},
        {0, 0, 3, 100, 1.5625f, 0.15f},
        {0, 1000, 5, 0, 0.5f, 0.246831f},
        {0, 1000, 5, 4, 0.5625f, 0.096178f},
        {0, 2500, 9, 100, 2.8125f, 0.620583f},
        {1, 0, 9, 0, 0.0f, 0.9f},
        {1, 0, 3, 100, 1.5625f, 0.3f},
        {1, 1000, 5, 0, 1.099282f, 0.5f},
        {1, 2500, 9, 100, 4.947715f, 0.9f},
    };
    for (const auto& c : cases) {
        const SDiscKind& kind = kKinds[c.kind];
        SCOPED_TRACE(testing::Message() << kind.title << " at " << c.time << " ms, ring " << c.ring
                                        << " point " << c.point);
        fakert::Reset();
        std::unique_ptr<CUglyDiscEffect> effect = kind.make();
        ASSERT_EQ(effect->Init(640, 360), 0);
        // Rendering works here without Prepare, since the coordinates depend on the mesh from Init
        // and the time.
        effect->RenderFrame(c.time);
        const float* st = TexCoord(*effect, c.ring, c.point);
        EXPECT_NEAR(st[0], c.s, 1e-6);
        EXPECT_NEAR(st[1], c.t, 1e-6);
    }
}

TEST(UglyDiscEffectTest, TexCoordsAtTimeZeroAreExact) {
    for (const SDiscKind& kind : kKinds) {
        SCOPED_TRACE(kind.title);
        std::unique_ptr<CUglyDiscEffect> effect = kind.make();
        ASSERT_EQ(effect->Init(640, 360), 0);
        effect->RenderFrame(0);
        const bool ugly2 = &kind == &kKinds[0];
        for (int i = 0; i < 10; ++i) {
            for (int j = 0; j < 129; ++j) {
                const float* st = TexCoord(*effect, i, j);
                ASSERT_EQ(st[0], j * 0.015625f);
                // The expected values repeat the exact mix of float and double steps, because
                // ASSERT_EQ accepts no rounding difference. The s value needs no such care:
                // 0.015625 is 1/64, which binary floats hold exactly.
                ASSERT_EQ(st[1], ugly2 ? float(i / 20.0) : float(float(i) * double(0.1f)));
            }
        }
    }
}

TEST(UglyDiscEffectTest, DrawsNineRingStripsAndIgnoresParameters) {
    for (const SDiscKind& kind : kKinds) {
        SCOPED_TRACE(kind.title);
        fakert::Reset();
        std::unique_ptr<CUglyDiscEffect> effect = kind.make();
        ASSERT_EQ(effect->Init(640, 360), 0);
        effect->Prepare();
        glrec::Reset();
        effect->RenderFrame(1700);
        // This has to be a copy, as the reset below empties the recording. Both frames use the
        // same time, so any difference would come from the parameters.
        const std::vector<SGLCall> before = glrec::Calls();
        for (const char* name : {"RESET", "SPEED", "X0", "RX"}) {
            effect->ReceiveFloat(name, 3.0f, 0);
            effect->ReceiveInt(name, 3, 0);
        }
        glrec::Reset();
        effect->RenderFrame(1700);
        ASSERT_EQ(glrec::Calls().size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) {
            ASSERT_EQ(glrec::Calls()[i].name, before[i].name);
            ASSERT_EQ(glrec::Calls()[i].args, before[i].args);
        }

        EXPECT_EQ(glrec::Find("glTranslatef")[0].args, (std::vector<double>{0, 0, -19.6f}));
        EXPECT_EQ(glrec::Find("glBindTexture")[0][1], double(effect->m_texture));
        const std::vector<SGLCall> begins = glrec::Find("glBegin");
        ASSERT_EQ(begins.size(), 9u);
        const std::vector<SGLCall> vertices = glrec::Find("glVertex3fv");
        const std::vector<SGLCall> texCoords = glrec::Find("glTexCoord2fv");
        ASSERT_EQ(vertices.size(), 9u * 258u);
        ASSERT_EQ(texCoords.size(), vertices.size());
        // Strip r alternates ring r - 1 and ring r, point by point.
        for (int r = 1; r <= 9; ++r) {
            EXPECT_EQ(begins[r - 1][0], GL_TRIANGLE_STRIP);
            for (int j : {0, 64, 128}) {
                for (int side = 0; side < 2; ++side) {
                    const int ring = r - 1 + side;
                    // A strip sends 2 * 129 = 258 vertices, inner ring first. For r = 2, j = 64,
                    // side = 1 the index is 258 + 128 + 1 = 387, which is point 64 of ring 2.
                    const size_t n = 258 * (r - 1) + 2 * j + side;
                    const float* v = Vertex(*effect, ring, j);
                    const float* st = TexCoord(*effect, ring, j);
                    EXPECT_EQ(vertices[n].args, (std::vector<double>{v[0], v[1], v[2]}));
                    EXPECT_EQ(texCoords[n].args, (std::vector<double>{st[0], st[1]}));
                }
            }
        }
        EXPECT_EQ(glrec::AttribDepth(), 0);
    }
}

TEST(UglyDiscEffectTest, StripsDrawFlatWhiteAndTexturedOverAnyLeftoverState) {
    for (const SDiscKind& kind : kKinds) {
        SCOPED_TRACE(kind.title);
        fakert::Reset();
        std::unique_ptr<CUglyDiscEffect> effect = kind.make();
        ASSERT_EQ(effect->Init(640, 360), 0);
        effect->Prepare();
        // An earlier effect left depth test and culling on and a dark, translucent colour.
        glrec::Reset();
        // These calls must follow the reset, or the recorder would forget the state they leave
        // behind.
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glColor4f(0.3f, 0.2f, 0.1f, 0.5f);
        effect->RenderFrame(2500);
        const std::vector<SGLDraw>& draws = glrec::Draws();
        ASSERT_EQ(draws.size(), 9u);
        for (const SGLDraw& draw : draws) {
            // The whole set is compared, so a switch left on by someone else fails the test just
            // as a missing texture switch does.
            EXPECT_EQ(draw.enabled, std::set<unsigned int>{GL_TEXTURE_2D});
            EXPECT_EQ(draw.color, (std::vector<float>{1, 1, 1, 1}));
            EXPECT_EQ(draw.texture, effect->m_texture);
        }
    }
}

} // namespace
