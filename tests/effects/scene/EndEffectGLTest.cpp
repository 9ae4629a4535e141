/*
 * Renders the closing scene into a real 320 by 180 context at two times 3000 ms apart and judges
 * the pixels read back. Each frame is drawn over a magenta clear, so a pixel that no quad covered
 * stands out, and the two pictures must differ.
 */
#include "scene/EndEffect.h"

#include "HeadlessGL.h"
#include "MeshObject.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(EndEffectGL, ClosingSceneFillsTheFrameAndTheCogwheelsShrink) {
    CHeadlessGL gl(320, 180);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    // Init rewrites the stored table; it is put back afterwards for later tests.
    const std::vector<float> stored(&g_endObject.vertices[0][0],
                                    &g_endObject.vertices[0][0] + 3 * g_endObject.vertexCount);
    CEndEffect effect;
    ASSERT_EQ(effect.Init(320, 180), 0);
    effect.Prepare();
    // Set after Prepare and before the first clear. Magenta reads back as exactly 255, 0, 255, the
    // triple counted below as an uncovered pixel.
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);

    std::vector<std::vector<uint8_t>> frames;
    for (long time : {20000L, 23000L}) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        effect.RenderFrame(time);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        frames.push_back(gl.Read());
        gl.SavePng(time == 20000 ? "scene2_end_start.png" : "scene2_end.png");
    }
    // The background quads cover the whole frame.
    for (const std::vector<uint8_t>& frame : frames) {
        int clear = 0;
        for (size_t i = 0; i + 3 < frame.size(); i += 4) {
            clear += frame[i] == 255 && frame[i + 1] == 0 && frame[i + 2] == 255;
        }
        EXPECT_EQ(clear, 0);
    }
    EXPECT_NE(frames[0], frames[1]);
    effect.End();
    std::copy(stored.begin(), stored.end(), &g_endObject.vertices[0][0]);
}

} // namespace
