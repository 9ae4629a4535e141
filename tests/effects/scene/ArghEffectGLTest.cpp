/*
 * Renders the effect in a real 320 by 180 GL context and judges it by the pixels it leaves and the
 * state it hands back. Both frames start from a magenta clear, so a gap in the background shows up
 * as leftover magenta. Init, Prepare, the two frames and End run in that order while the context
 * exists.
 */
#include "scene/ArghEffect.h"

#include "HeadlessGL.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Pixels of the frame still showing the magenta clear colour.
int ClearPixels(const std::vector<uint8_t>& rgba) {
    int clear = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        clear += rgba[i] == 255 && rgba[i + 1] == 0 && rgba[i + 2] == 255;
    }
    return clear;
}

TEST(ArghEffectGL, BackgroundFillsTheFrameAndTheSceneMoves) {
    CHeadlessGL gl(320, 180);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    CArghEffect effect;
    ASSERT_EQ(effect.Init(320, 180), 0);
    effect.Prepare();
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);

    std::vector<std::vector<uint8_t>> frames;
    for (long time : {0L, 5000L}) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        effect.RenderFrame(time);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        frames.push_back(gl.Read());
        EXPECT_EQ(ClearPixels(frames.back()), 0) << "at " << time << " ms";
    }
    gl.SavePng("scene2_argh.png");
    // Five seconds of scene time must change at least one byte of the picture.
    EXPECT_NE(frames[0], frames[1]);

    // The matrix mode is left at the modelview and the attributes as they were.
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    effect.End();
}

} // namespace
