/*
 * Renders one frame of each disc effect into a headless GL context and checks the real pixels.
 * Both effects share the context in turn, each going through Init, Prepare, RenderFrame and End,
 * and the pixels are read back before End. Magenta marks whatever the disc failed to cover.
 */
#include "scene/Ugly2Effect.h"
#include "scene/Ugly3Effect.h"

#include "HeadlessGL.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Draws one frame of the effect over a magenta clear and returns it.
std::vector<uint8_t> Picture(const CHeadlessGL& gl, CUglyDiscEffect& effect, long time,
                             const std::string& png) {
    // A failure here is recorded but does not stop the helper, because ASSERT macros can't be used
    // in a function that returns a value.
    EXPECT_EQ(effect.Init(320, 180), 0);
    effect.Prepare();
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    effect.RenderFrame(time);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    gl.SavePng(png);
    std::vector<uint8_t> frame = gl.Read();
    effect.End();
    return frame;
}

TEST(UglyDiscEffectGL, EachDiscCoversTheFrameWithItsOwnPicture) {
    CHeadlessGL gl(320, 180);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    CUgly2Effect ugly2;
    CUgly3Effect ugly3;
    const std::vector<uint8_t> first = Picture(gl, ugly2, 1000, "scene2_ugly2.png");
    const std::vector<uint8_t> second = Picture(gl, ugly3, 2500, "scene2_ugly3.png");
    for (const std::vector<uint8_t>* frame : {&first, &second}) {
        int clear = 0;
        // Four bytes per pixel; a pixel counts as uncovered only on an exact 255, 0, 255.
        for (size_t i = 0; i + 3 < frame->size(); i += 4) {
            clear += (*frame)[i] == 255 && (*frame)[i + 1] == 0 && (*frame)[i + 2] == 255;
        }
        EXPECT_EQ(clear, 0) << "the disc reaches past the frame's corners";
    }
    EXPECT_NE(first, second);
}

} // namespace
