#include "scene/SillyEffect.h"

#include "HeadlessGL.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {

bool IsBlack(const SRGBA& p) {
    return p.r + p.g + p.b < 8;
}

// How many pixels of row y, from fromX up to toX, show anything drawn.
int LitPixelsInRow(const CHeadlessGL& gl, int y, int fromX, int toX) {
    int lit = 0;
    for (int x = fromX; x < toX; ++x) {
        lit += IsBlack(gl.Pixel(x, y)) ? 0 : 1;
    }
    return lit;
}

TEST(SillyEffectGLTest, TwistingTranslucentColumnSlidesInAtTheRight) {
    CHeadlessGL gl(320, 180);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    CSillyEffect effect;
    ASSERT_EQ(effect.Init(320, 180), 0);
    effect.Prepare();

    // First frame: the column stands at x = 9, 20 units away, where the view's right edge
    // is at x = 8: only its left rim shows.
    effect.RenderFrame(1000);
    gl.SavePng("scene1_silly_start.png");
    EXPECT_EQ(LitPixelsInRow(gl, 90, 0, 310), 0);

    // From 250 ms on it stands at x = 6.5: it spans about x = 5.45 to 7.55, pixels 269 to
    // 311, over the whole height.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    effect.RenderFrame(1400);
    gl.SavePng("scene1_silly.png");
    for (int y : {10, 90, 170}) {
        SCOPED_TRACE(y);
        EXPECT_GT(LitPixelsInRow(gl, y, 275, 305), 20);
        EXPECT_EQ(LitPixelsInRow(gl, y, 0, 260), 0);
    }
    effect.End();
}

} // namespace
