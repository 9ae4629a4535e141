#include "scene/WinCubeEffect.h"

#include "HeadlessGL.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct SPoint {
    int x, y;
};

const SPoint kCorners[] = {{2, 2}, {317, 2}, {2, 177}, {317, 177}};

// Where a world point lands under the matrices the last frame left.
SPoint Project(double x, double y, double z) {
    double modelview[16], projection[16];
    int viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    double wx, wy, wz;
    gluProject(x, y, z, modelview, projection, viewport, &wx, &wy, &wz);
    return {static_cast<int>(wx), static_cast<int>(wy)};
}

int Sum(const SRGBA& p) {
    return p.r + p.g + p.b;
}

// How far a pixel is from grey: the brushed-metal panels are grey, the sphere-mapped blob
// is brightly coloured.
int Saturation(const SRGBA& p) {
    return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b});
}

class WinCubeEffectGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_gl.Ok()) << m_gl.Error();
        ASSERT_EQ(m_effect.Init(320, 180), 0);
        m_effect.Prepare();
    }
    void TearDown() override { m_effect.End(); }

    void Frame(const char* phase, long time) {
        m_effect.ReceiveInt(phase, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_effect.RenderFrame(time);
    }

    CHeadlessGL m_gl{320, 180};
    CWinCubeEffect m_effect;
};

TEST_F(WinCubeEffectGLTest, OutsideViewShowsTheBlobThroughTheWindowPanes) {
    // At 0 ms the eye is at (100, 0, 0), facing the +x panel squarely.
    Frame("PHASE0", 0);
    m_gl.SavePng("scene1_wincube_phase0.png");
    for (const SPoint& c : kCorners) {
        EXPECT_LT(Sum(m_gl.Pixel(c.x, c.y)), 8) << "background at " << c.x << ", " << c.y;
    }
    // The middle of the window is where its two cross bars meet: lit grey metal.
    const SRGBA bars = m_gl.Pixel(160, 90);
    EXPECT_GT(Sum(bars), 200);
    EXPECT_LT(Saturation(bars), 30);
    // The pane centred 3.5 units up and 3.5 units across shows the blob behind it.
    const SPoint pane = Project(24, 3.5, 3.5);
    int coloured = 0;
    for (int dy = -3; dy <= 3; ++dy) {
        coloured += Saturation(m_gl.Pixel(pane.x, pane.y + dy)) > 60 ? 1 : 0;
    }
    EXPECT_GE(coloured, 4);
    Frame("PHASE0", 3000);
    m_gl.SavePng("scene1_wincube_phase0_3s.png");
}

TEST_F(WinCubeEffectGLTest, InsideViewSurroundsTheTranslucentBlobWithPanels) {
    // At 0 ms the eye is at (0, 0, -12), inside the cube: the panels' inner sides fill the
    // view and the blob, drawn without depth test, tints the middle.
    Frame("PHASE1", 0);
    m_gl.SavePng("scene1_wincube_phase1.png");
    for (const SPoint& c : kCorners) {
        EXPECT_GT(Sum(m_gl.Pixel(c.x, c.y)), 30) << "panel at " << c.x << ", " << c.y;
    }
    EXPECT_GT(Saturation(m_gl.Pixel(160, 90)), 40);
    Frame("PHASE1", 3000);
    m_gl.SavePng("scene1_wincube_phase1_3s.png");
}

} // namespace
