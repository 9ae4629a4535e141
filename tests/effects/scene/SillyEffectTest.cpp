/*
 * Checks CSillyEffect by reading the recorded GL calls and the mesh it leaves after a frame: the
 * column's slide, twist, wobble and alpha waves, then the order of its two drawing passes. The
 * fixture runs Init and Prepare before each test. A frame replaces the recording and rewrites the
 * mesh, so results must be read before the next one. The slide's start time outlives a frame, so
 * tests with several frames depend on their order or call Prepare again.
 */
#include "scene/SillyEffect.h"

#include "FakeRuntime.h"
#include "GLRecorder.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Index of point k on a ring of 12, rings stored one after another: V(10, 11) = 131, the last of
// the 132 vertices. k is not wrapped, so the seam has to be written as k = 0.
int V(int ring, int k) {
    return 12 * ring + k;
}

class SillyEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        glrec::Reset();
        fakert::Reset();
        ASSERT_EQ(m_effect.Init(640, 360), 0);
        m_effect.Prepare();
    }

    // Clearing the recording first makes index 0 of a Find result belong to this frame. The effect
    // itself is not reset, so its start time carries over.
    void Frame(long time) {
        glrec::Reset();
        m_effect.RenderFrame(time);
    }

    // Where the column stands this frame: the x of its one translation.
    double ColumnX() const {
        // With no translation recorded the result is NaN, which fails EXPECT_NEAR whatever the
        // tolerance.
        const std::vector<SGLCall> translations = glrec::Find("glTranslatef");
        return translations.empty() ? NAN : translations[0][0];
    }

    const CVector3& Vertex(int ring, int k) const {
        return m_effect.m_mesh.m_positions[V(ring, k)];
    }

    CSillyEffect m_effect;
};

TEST_F(SillyEffectTest, InitBuildsTheColumnFaces) {
    // SetUp cleared both records before Init and Prepare, so this covers the two of them: neither
    // may call GL or the runtime.
    EXPECT_TRUE(glrec::Calls().empty());
    EXPECT_TRUE(fakert::Calls().empty());
    const CTriMesh& mesh = m_effect.m_mesh;
    ASSERT_EQ(mesh.m_numVertices, 132);
    ASSERT_EQ(mesh.m_numFaces, 240);
    struct SCase {
        int face;
        std::vector<int> corners;
    };
    // Ten bands of 12 quads with two triangles each give 240 faces. The quad at point k between
    // rings r - 1 and r starts at face 24 * (r - 1) + 2 * k, so face 22 is k = 11 of the first
    // band and face 24 opens the second.
    const SCase cases[] = {
        {0, {V(1, 0), V(1, 1), V(0, 0)}},     {1, {V(1, 1), V(0, 1), V(0, 0)}},
        {22, {V(1, 11), V(1, 0), V(0, 11)}}, // the seam closes the ring
        {23, {V(1, 0), V(0, 0), V(0, 11)}},   {24, {V(2, 0), V(2, 1), V(1, 0)}},
        {239, {V(10, 0), V(9, 0), V(9, 11)}},
    };
    for (const SCase& c : cases) {
        const STriFace& f = mesh.m_faces[c.face];
        EXPECT_EQ((std::vector<int>{f.pos[0], f.pos[1], f.pos[2]}), c.corners) << c.face;
    }
}

TEST_F(SillyEffectTest, ColumnSlidesInOverAQuarterSecond) {
    struct SCase {
        long start;
        long later;
        double x;
    };
    // The column moves 10 units per second from x = 9 and stops after 250 ms: 125 ms gives 9 -
    // 1.25 = 7.75, and 59 seconds still give 6.5. A start time of 0 or below counts like any
    // other, except -1.
    const SCase cases[] = {
        {1000, 1000, 9.0},  {1000, 1125, 7.75}, {1000, 1250, 6.5},
        {1000, 60000, 6.5}, {1000, 900, 8.0}, // backwards: the absolute difference counts
        {0, 0, 9.0},        {-500, -375, 7.75},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " -> " + std::to_string(c.later));
        // Without this the start time of the previous case would stay in force and the first frame
        // would not open a new slide.
        m_effect.Prepare();
        Frame(c.start);
        EXPECT_EQ(m_effect.m_startTime, c.start);
        Frame(c.later);
        EXPECT_NEAR(ColumnX(), c.x, 1e-6);
        const std::vector<SGLCall> translations = glrec::Find("glTranslatef");
        EXPECT_EQ(translations[0][1], 0.0);
        EXPECT_EQ(translations[0][2], -20.0);
    }
}

TEST_F(SillyEffectTest, MinusOneIsNeverTakenAsTheStart) {
    EXPECT_EQ(m_effect.m_startTime, -1);
    // -1 doubles as the mark for "no start yet", so a frame at that time draws the column at its
    // starting place but leaves the slide unstarted.
    Frame(-1);
    EXPECT_NEAR(ColumnX(), 9.0, 1e-6);
    EXPECT_EQ(m_effect.m_startTime, -1);
    Frame(500);
    EXPECT_EQ(m_effect.m_startTime, 500) << "the next frame starts the slide again";
    EXPECT_NEAR(ColumnX(), 9.0, 1e-6);
    Frame(625);
    EXPECT_NEAR(ColumnX(), 7.75, 1e-6);

    m_effect.Prepare();
    EXPECT_EQ(m_effect.m_startTime, -1) << "Prepare re-arms the slide";
    Frame(10000);
    EXPECT_NEAR(ColumnX(), 9.0, 1e-6);
}

TEST_F(SillyEffectTest, ColumnAtTimeZero) {
    Frame(0);
    EXPECT_FLOAT_EQ(Vertex(0, 0).x, 1.05f);
    EXPECT_FLOAT_EQ(Vertex(0, 0).y, -5.0f);
    EXPECT_FLOAT_EQ(Vertex(0, 0).z, 0.35f);
    // No twist; every ring shifted by its wobble (0.1 sin(r/2), 0, 0.1 sin(r/2)).
    struct SCase {
        int ring, k;
        float x, z; // cross-section point
    };
    const SCase cases[] = {{1, 2, 0.35f, 1.05f}, {5, 6, -1.05f, -0.35f}, {10, 11, 1.05f, -0.35f}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.ring);
        const double wobble = 0.1 * std::sin(c.ring / 2.0);
        EXPECT_NEAR(Vertex(c.ring, c.k).x, c.x + wobble, 1e-6);
        // Heights run from -5 to 5 in whole steps, which floats hold exactly, hence the comparison
        // without tolerance.
        EXPECT_EQ(Vertex(c.ring, c.k).y, c.ring - 5.0f);
        EXPECT_NEAR(Vertex(c.ring, c.k).z, c.z + wobble, 1e-6);
    }
    EXPECT_EQ(glrec::Find("glRotatef")[0].args, (std::vector<double>{0, 0, 1, 0}));
}

TEST_F(SillyEffectTest, TwistGrowsFromTheBottomRing) {
    // At 1256.6 ms the twist amplitude is at its 0.2 maximum; ring r turns by r / 7 * 0.2.
    // The edge from cross-section point 1 to point 0 is (0.7, 0, 0) untwisted, and a ring's
    // wobble moves both ends alike.
    Frame(1257);
    const double w = 0.2 * std::sin(1257 * 0.00125);
    const int rings[] = {0, 5, 10};
    for (int ring : rings) {
        SCOPED_TRACE(ring);
        // Ring 10 turns by 10 / 7 * 0.2, about 0.286 radians, so its edge becomes roughly (0.672,
        // 0, 0.197), while ring 0 keeps (0.7, 0, 0). Taking the difference of two points cancels
        // the wobble.
        const double a = ring / 7.0 * w;
        const CVector3& p0 = Vertex(ring, 0);
        const CVector3& p1 = Vertex(ring, 1);
        EXPECT_NEAR(p0.x - p1.x, 0.7 * std::cos(a), 1e-5);
        EXPECT_NEAR(p0.y - p1.y, 0.0, 1e-6);
        EXPECT_NEAR(p0.z - p1.z, 0.7 * std::sin(a), 1e-5);
    }
}

TEST_F(SillyEffectTest, SurfaceAlphaMovesInWavesOverThePositions) {
    const long times[] = {0, 777, 5000};
    for (long time : times) {
        SCOPED_TRACE(time);
        Frame(time);
        const double t = static_cast<float>(time);
        for (int i = 0; i < m_effect.m_mesh.m_numVertices; ++i) {
            const CVector3& p = m_effect.m_mesh.m_positions[i];
            const STriColor& c = m_effect.m_mesh.m_colors[i];
            // The waves are evaluated at the twisted, wobbled positions of this same frame.
            // Squaring the sum of three sines keeps alpha at 0.1 or more, and it may go well above
            // 1, up to 9.1.
            const double s = std::sin((p.x + p.y) / 2.0 + t / 2030) +
                             std::sin(p.z / 2.0 + t / 1000) + std::sin(p.x + t / 373);
            ASSERT_EQ(c.r, 0.7f);
            ASSERT_EQ(c.g, 0.7f);
            ASSERT_EQ(c.b, 0.7f);
            ASSERT_NEAR(c.a, s * s + 0.1, 1e-4) << i;
            ASSERT_GE(c.a, 0.1f);
        }
    }
}

TEST_F(SillyEffectTest, WireframeFirstThenTheLitTranslucentSurface) {
    Frame(300);
    EXPECT_EQ(glrec::Calls().front().name, "glPushAttrib");
    EXPECT_EQ(glrec::Calls().front()[0], GL_ALL_ATTRIB_BITS);
    EXPECT_EQ(glrec::Calls().back().name, "glPopAttrib");
    EXPECT_EQ(glrec::AttribDepth(), 0);
    // The half height is 0.4 * 360 / 640 = 0.225. The float suffixes matter because the comparison
    // is exact.
    EXPECT_EQ(glrec::Find("glFrustum")[0].args,
              (std::vector<double>{-0.4f, 0.4f, -0.225f, 0.225f, 1, 1000}));
    EXPECT_NEAR(glrec::Find("glRotatef")[0][0], 10.0, 1e-5); // one degree every 30 ms

    const std::string names = glrec::Names();
    // The second glPushAttrib has to come before glPolygonMode, so that the polygon mode in force
    // before the wireframe is saved and can be restored for the surface.
    EXPECT_NE(names.find("glTranslatef glRotatef glColor3f glPushAttrib glPolygonMode glBegin"),
              std::string::npos);
    EXPECT_EQ(glrec::Find("glColor3f")[0].args, (std::vector<double>{0.4f, 0.4f, 0.45f}));

    const int wireEnd = glrec::IndexOf("glEnd");
    std::vector<double> enabled;
    for (size_t i = 0; i < glrec::Calls().size(); ++i) {
        const SGLCall& call = glrec::Calls()[i];
        if (call.name == "glEnable") {
            EXPECT_GT(static_cast<int>(i), wireEnd) << "nothing is enabled for the wireframe";
            enabled.push_back(call[0]);
        }
    }
    EXPECT_EQ(enabled, (std::vector<double>{GL_CULL_FACE, GL_DEPTH_TEST, GL_LIGHTING, GL_LIGHT0,
                                            GL_COLOR_MATERIAL, GL_BLEND}));
    EXPECT_EQ(glrec::Find("glBlendFunc")[0].args,
              (std::vector<double>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(glrec::Find("glColorMaterial")[0].args,
              (std::vector<double>{GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE}));
    // Both passes send 240 * 3 = 720 corners. Normals and per-corner colours are counted for a
    // single pass, since the wireframe uses one flat colour.
    EXPECT_EQ(glrec::Find("glVertex3fv").size(), 2u * 720u);
    EXPECT_EQ(glrec::Find("glNormal3fv").size(), 240u) << "one normal per face";
    EXPECT_EQ(glrec::Find("glColor4fv").size(), 720u);
}

} // namespace
