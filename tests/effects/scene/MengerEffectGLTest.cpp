#include "scene/MengerEffect.h"

#include "HeadlessGL.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

namespace {

struct SPoint {
    int x, y;
};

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

class MengerEffectGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_gl.Ok()) << m_gl.Error();
        ASSERT_EQ(m_effect.Init(320, 180), 0);
        m_effect.Prepare();
    }
    void TearDown() override { m_effect.End(); }

    // Every particle on one path point at time 0.
    void Frame(float pathPoint) {
        for (SMengerParticle& particle : m_effect.m_particles) {
            particle.phase = pathPoint;
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_effect.RenderFrame(0);
    }

    CHeadlessGL m_gl{320, 180};
    CMengerEffect m_effect;
};

TEST_F(MengerEffectGLTest, SpongeWithGlowingParticles) {
    m_effect.RenderFrame(0);
    m_gl.SavePng("scene1_menger.png");
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_effect.RenderFrame(20000);
    m_gl.SavePng("scene1_menger_20s.png");

    // The particles behind the sponge (path point 10, (0, 0, -55)): the eye at (0, 100, 150)
    // sees the sponge's front filling the lower view and the sky above its top corners.
    Frame(10.0f);
    EXPECT_LT(Sum(m_gl.Pixel(2, 177)), 8);
    EXPECT_LT(Sum(m_gl.Pixel(317, 177)), 8);
    int lit = 0;
    for (int x = 20; x < 300; x += 10) {
        lit += Sum(m_gl.Pixel(x, 60)) > 60 ? 1 : 0;
    }
    EXPECT_GT(lit, 20) << "the textured, lit front of the sponge";

    // Path point 8, (0, 55, 55), floats 10 units over the sponge's front top edge: all 200
    // sprites there add up to white.
    const SPoint over = Project(0, 55, 55);
    const SRGBA before = m_gl.Pixel(over.x, over.y);
    Frame(8.0f);
    m_gl.SavePng("scene1_menger_sprites.png");
    const SRGBA glow = m_gl.Pixel(over.x, over.y);
    EXPECT_LT(Sum(before), 600);
    EXPECT_GE(glow.r, 250);
    EXPECT_GE(glow.g, 250);
    EXPECT_GE(glow.b, 250);
}

} // namespace
