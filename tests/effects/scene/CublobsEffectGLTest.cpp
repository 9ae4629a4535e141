#include "scene/CublobsEffect.h"

#include "HeadlessGL.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Lit (non-black) pixels of the frame between columns fromX and toX.
int LitPixels(const std::vector<uint8_t>& rgba, int width, int fromX, int toX) {
    int lit = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const int x = int(i / 4) % width;
        if (x >= fromX && x < toX) {
            lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 8;
        }
    }
    return lit;
}

TEST(CublobsEffectGL, BlockRestsRightAndFliesLeft) {
    CHeadlessGL gl(320, 180);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    CCublobsEffect effect;
    ASSERT_EQ(effect.Init(320, 180), 0);
    effect.Prepare();

    // At rest at (10, 0, -30), where the view spans x -12 ... 12: the block fills the right
    // of the frame and barely reaches into its left third.
    effect.RenderFrame(0);
    gl.SavePng("scene2_cublobs.png");
    std::vector<uint8_t> frame = gl.Read();
    EXPECT_GT(LitPixels(frame, 320, 213, 320), 2000);
    EXPECT_LT(LitPixels(frame, 320, 0, 107) * 10, LitPixels(frame, 320, 213, 320));

    // A flight to x = -10 over one second, seen when it is done.
    effect.ReceiveFloat("X1", -10.0f, 0);
    effect.ReceiveFloat("RESET", 0.0f, 0);
    effect.RenderFrame(1000);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    effect.RenderFrame(2000);
    gl.SavePng("scene2_cublobs_flown.png");
    frame = gl.Read();
    EXPECT_GT(LitPixels(frame, 320, 0, 107), 2000);
    EXPECT_LT(LitPixels(frame, 320, 213, 320) * 10, LitPixels(frame, 320, 0, 107));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    effect.End();
}

} // namespace
