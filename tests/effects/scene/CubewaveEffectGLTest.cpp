#include "scene/CubewaveEffect.h"

#include "HeadlessGL.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(CubewaveEffectGL, FadesInToFaintBlueColumns) {
    CHeadlessGL gl(320, 180);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    CCubewaveEffect effect;
    effect.Prepare();

    // The first frame is fully transparent.
    effect.RenderFrame(4000);
    std::vector<uint8_t> frame = gl.Read();
    int lit = 0;
    for (uint8_t v : frame) {
        lit += v != 0 && v != 255;
    }
    EXPECT_EQ(lit, 0);

    // Past the cap the field shows blue-white over black in the middle of the frame, each
    // layer adding at most 0.11 of its colour.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    effect.RenderFrame(7000);
    gl.SavePng("scene2_cubewave.png");
    const SRGBA centre = gl.Pixel(160, 90);
    EXPECT_GT(centre.b, 20);
    EXPECT_GT(centre.b, centre.g);
    EXPECT_GT(centre.g, centre.r);
    const SRGBA corner = gl.Pixel(2, 2);
    EXPECT_EQ(corner.r + corner.g + corner.b, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
