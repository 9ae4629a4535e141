#include "scene/FlimmorBrimselEffect.h"

#include "HeadlessGL.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct SPoint {
    int x, y;
};

// Where a world point lands on the drawing area under the effect's view and camera while
// the particle field has not turned (time 0).
SPoint Project(double x, double y, double z) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.4f, 0.4f, -0.225f, 0.225f, 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, 14.0, 14.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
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

class FlimmorBrimselEffectGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_gl.Ok()) << m_gl.Error();
        ASSERT_EQ(m_effect.Init(320, 180), 0);
        m_effect.Prepare();
    }
    void TearDown() override { m_effect.End(); }

    // Every sprite still, at one place along its lane: lane position phase - 10.
    void Frame(float phase) {
        for (int k = 0; k < 240; ++k) {
            m_effect.m_particleSpeed[k] = 0.0f;
            m_effect.m_particlePhase[k] = phase;
            m_effect.m_particleHeight[k] = 2.0f;
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_effect.RenderFrame(0);
    }

    CHeadlessGL m_gl{320, 180};
    CFlimmorBrimselEffect m_effect;
};

TEST_F(FlimmorBrimselEffectGLTest, LitLandscapeWithParticleLanesAndCubes) {
    m_effect.RenderFrame(0);
    m_gl.SavePng("scene1_flimmorbrimsel.png");
    // The landscape reaches past every edge of the view.
    const SPoint corners[] = {{2, 2}, {317, 2}, {2, 177}, {317, 177}};
    for (const SPoint& p : corners) {
        EXPECT_GT(Sum(m_gl.Pixel(p.x, p.y)), 30) << p.x << ", " << p.y;
    }

    // The x lanes at lane position 5 cross z = -3 at (5, 2, -3): a glowing sprite there
    // saturates the landscape under it; with the sprites at -5 the landscape shows.
    const SPoint sprite = Project(5, 2, -3);
    Frame(5.0f);
    const SRGBA without = m_gl.Pixel(sprite.x, sprite.y);
    Frame(15.0f);
    m_gl.SavePng("scene1_flimmorbrimsel_lanes.png");
    const SRGBA with = m_gl.Pixel(sprite.x, sprite.y);
    EXPECT_LT(Sum(without), 600);
    EXPECT_GE(with.r, 250);
    EXPECT_GE(with.g, 250);
    EXPECT_GE(with.b, 250);
}

TEST_F(FlimmorBrimselEffectGLTest, CubesCoverTheSpritesBehindThem) {
    // Lane position 0 puts sprites all around the cubes' centre (0, 2, 0); the cubes, drawn
    // afterwards with the depth test and without blending, hide them there: the middle of
    // the cluster looks the same as with the sprites far away.
    const SPoint centre = Project(0, 2, 0);
    std::vector<SRGBA> away;
    Frame(5.0f);
    for (int dy = -20; dy <= 20; dy += 10) {
        for (int dx = -20; dx <= 20; dx += 10) {
            away.push_back(m_gl.Pixel(centre.x + dx, centre.y + dy));
        }
    }
    Frame(10.0f);
    size_t i = 0;
    int unsaturated = 0;
    for (int dy = -20; dy <= 20; dy += 10) {
        for (int dx = -20; dx <= 20; dx += 10) {
            const SRGBA under = m_gl.Pixel(centre.x + dx, centre.y + dy);
            EXPECT_EQ(Sum(under), Sum(away[i])) << dx << ", " << dy;
            unsaturated += Sum(under) < 600 ? 1 : 0;
            ++i;
        }
    }
    EXPECT_GT(unsaturated, 10) << "added light would show";
}

} // namespace
