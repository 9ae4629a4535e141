// CLEAR, VIEWPORT and FADE through the GL calls they make.
#include "frame/ClearEffect.h"
#include "frame/FadeEffect.h"
#include "frame/ViewportEffect.h"

#include "GLRecorder.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs one CLEAR frame and returns its glClearColor and glClear arguments.
std::vector<double> ClearFrame(CClearEffect& clear) {
    glrec::Reset();
    clear.RenderFrame(0);
    // The two calls are read by position below, so nothing else may be recorded in a CLEAR frame.
    EXPECT_EQ(glrec::Names(), "glClearColor glClear");
    std::vector<double> args = glrec::Calls().at(0).args;
    args.push_back(glrec::Calls().at(1)[0]);
    return args;
}

} // namespace

TEST(ClearEffect, AfterInitClearsColourAndDepthToOpaqueBlack) {
    CClearEffect clear;
    clear.Init(640, 360);
    // 0x4100 is GL_COLOR_BUFFER_BIT, 0x4000, together with GL_DEPTH_BUFFER_BIT, 0x0100.
    EXPECT_EQ(ClearFrame(clear), (std::vector<double>{0, 0, 0, 1, 0x4100}));
}

TEST(ClearEffect, ClearColourTakesTheLowEightBitsAsRed) {
    const struct {
        int value;
        float red;
    } cases[] = {{255, 1.0f}, {128, 0.50196081f}, {256, 0.0f}, {-1, 1.0f}, {0, 0.0f}};
    // 256 has no low bits set and gives 0, -1 has all eight set and gives 255 / 255 = 1, and 128
    // gives 128 / 255.
    for (const auto& c : cases) {
        CClearEffect clear;
        clear.Init(640, 360);
        clear.ReceiveInt("CLEARCOLOR", c.value, 0);
        EXPECT_EQ(ClearFrame(clear), (std::vector<double>{c.red, 0, 0, 1, 0x4100}))
            << "CLEARCOLOR " << c.value;
    }
}

TEST(ClearEffect, BufferBitsSetAndClearIdempotently) {
    const struct {
        const char* name;
        int value;
        int times;
        unsigned int mask;
    } cases[] = {
        {"DEPTHBUFFER", 0, 2, 0x4000}, {"DEPTHBUFFER", 1, 1, 0x4100},
        {"COLORBUFFER", 0, 2, 0x0100}, {"COLORBUFFER", 7, 1, 0x4100},
    };
    for (const auto& c : cases) {
        CClearEffect clear;
        clear.Init(640, 360);
        // Zero is sent twice because a toggled bit would come back the second time. Sending a
        // nonzero value while the bit is already set must leave the mask at 0x4100.
        for (int i = 0; i < c.times; ++i) {
            clear.ReceiveInt(c.name, c.value, 0);
        }
        EXPECT_EQ(clear.m_clearMask, c.mask) << c.name << " " << c.value;
    }
    CClearEffect clear;
    clear.Init(640, 360);
    clear.ReceiveInt("COLORBUFFER", 0, 0);
    clear.ReceiveInt("DEPTHBUFFER", 0, 0);
    // With both buffers off the frame still calls glClear, with an empty mask.
    EXPECT_EQ(ClearFrame(clear).back(), 0.0);
}

TEST(ClearEffect, IgnoresFloatsAndUnknownNames) {
    CClearEffect clear;
    clear.Init(640, 360);
    clear.ReceiveFloat("CLEARCOLOR", 255.0f, 0);
    clear.ReceiveFloat("DEPTHBUFFER", 0.0f, 0);
    clear.ReceiveInt("clearcolor", 255, 0);
    EXPECT_EQ(ClearFrame(clear), (std::vector<double>{0, 0, 0, 1, 0x4100}));
}

TEST(ViewportEffect, FractionsBecomeTruncatedClampedPixels) {
    const struct {
        int width, height;
        float x0, y0, x1, y1;
        std::vector<double> viewport;
    } cases[] = {
        {640, 480, 0.0f, 0.0f, 1.0f, 1.0f, {0, 0, 640, 480}},
        // 0.9f lies just below 0.9: 431.99998 truncates to 431.
        {640, 480, 0.25f, 0.1f, 0.75f, 0.9f, {160, 48, 320, 383}},
        {640, 480, -0.5f, 0.0f, 2.0f, 1.0f, {0, 0, 640, 480}},
        {640, 480, 0.0f, 0.0f, 0.999f, 1.0f, {0, 0, 639, 480}},
        // The wrong way round: a negative extent reaches GL, which refuses it.
        {640, 480, 0.75f, 0.0f, 0.25f, 1.0f, {480, 0, -320, 480}},
    };
    // Both edges are cut to whole pixels before they are subtracted: 0.1 and 0.9 of 480 become 48
    // and 431, so the height is 383. Fractions are first held to 0 to 1, which turns -0.5 and 2
    // into the full width.
    for (const auto& c : cases) {
        CViewportEffect viewport;
        viewport.Init(c.width, c.height);
        viewport.ReceiveFloat("X0", c.x0, 0);
        viewport.ReceiveFloat("Y0", c.y0, 0);
        viewport.ReceiveFloat("X1", c.x1, 0);
        viewport.ReceiveFloat("Y1", c.y1, 0);
        // An integer must be ignored, or the right edge would fall to 0.
        viewport.ReceiveInt("X1", 0, 0);
        glrec::Reset();
        viewport.RenderFrame(0);
        ASSERT_EQ(glrec::Names(), "glViewport");
        EXPECT_EQ(glrec::Calls()[0].args, c.viewport) << c.x0 << " " << c.x1;
    }
}

namespace {

// The overlay colour of one FADE frame at `time`.
std::vector<double> FadeColor(CFadeEffect& fade, long time) {
    glrec::Reset();
    fade.RenderFrame(time);
    const std::vector<SGLCall> colors = glrec::Find("glColor4fv");
    EXPECT_EQ(colors.size(), 1u);
    // The count check does not stop the test, so a frame without a colour gives an empty list
    // instead of reading a call that is not there.
    return colors.empty() ? std::vector<double>() : colors[0].args;
}

} // namespace

TEST(FadeEffect, DrawsOneBlendedRectangleOverTheUnitSquare) {
    CFadeEffect fade;
    fade.Init(640, 360);
    fade.Prepare();
    glrec::Reset();
    fade.RenderFrame(100);
    // The matrices are replaced before glPushAttrib, which does not save matrices in any case, so
    // the unit square projection stays in force after the frame.
    EXPECT_EQ(glrec::Names(),
              "glMatrixMode glLoadIdentity glOrtho glMatrixMode glLoadIdentity glPushAttrib "
              "glDisable glEnable glBlendFunc glColor4fv glRectf glPopAttrib");
    EXPECT_EQ(glrec::Find("glOrtho")[0].args, (std::vector<double>{0, 1, 0, 1, -10, 10}));
    EXPECT_EQ(glrec::Find("glPushAttrib")[0][0], 0x4100);
    EXPECT_EQ(glrec::Find("glRectf")[0].args, (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(glrec::Find("glBlendFunc")[0].args,
              (std::vector<double>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(glrec::Matrix(GL_MODELVIEW)[0], 1.0f);
}

TEST(FadeEffect, RampFromBlackToClearOverOneSecond) {
    CFadeEffect fade;
    fade.Init(640, 360);
    fade.Prepare();
    const struct {
        long time;
        double alpha;
    } frames[] = {{1000, 1.0}, {1500, 0.5}, {2000, 0.0}, {9000, 0.0}, {900, 1.1}};
    // The first frame sets the start at 1000. Past the end alpha stays at 0, but before the start
    // it is extrapolated: 900 gives 1 + 100 / 1000 = 1.1.
    for (const auto& f : frames) {
        EXPECT_NEAR(FadeColor(fade, f.time)[3], f.alpha, 1e-6) << f.time;
    }
}

TEST(FadeEffect, ParametersMidRampAndRestart) {
    CFadeEffect fade;
    fade.Prepare();
    FadeColor(fade, 0);
    // Halfway through the new 2000 ms, red has risen from 0 to 0.5 and alpha has fallen from 1 to
    // 0.5.
    fade.ReceiveFloat("SPEED", 2000.0f, 0);
    fade.ReceiveFloat("DRED", 1.0f, 0);
    // Changes take effect at once without restarting the ramp.
    EXPECT_EQ(FadeColor(fade, 1000), (std::vector<double>{0.5, 0, 0, 0.5}));
    // Only the float form restarts the ramp. After this integer the old start still counts, and
    // 1500 / 2000 = 0.75 is reached.
    fade.ReceiveInt("RESET", 1, 0);
    EXPECT_EQ(FadeColor(fade, 1500), (std::vector<double>{0.75, 0, 0, 0.25}));
    fade.ReceiveFloat("RESET", 0.0f, 0);
    EXPECT_EQ(FadeColor(fade, 1500), (std::vector<double>{0, 0, 0, 1}));
    fade.Prepare();
    EXPECT_EQ(FadeColor(fade, 5000), (std::vector<double>{0, 0, 0, 1}));
}

TEST(FadeEffect, ZeroDurationShowsTheEndColourFromTheFirstFrame) {
    CFadeEffect fade;
    fade.ReceiveFloat("SPEED", 0.0f, 0);
    fade.ReceiveFloat("SRED", 1.0f, 0);
    fade.ReceiveFloat("DGREEN", 1.0f, 0);
    // The repeated 500, where no time has passed, and 100, which lies before the start, must also
    // give the end colour. Any trace of the start colour would show as red.
    for (long time : {500L, 500L, 700L, 100L}) {
        const std::vector<double> color = FadeColor(fade, time);
        EXPECT_EQ(color, (std::vector<double>{0, 1, 0, 0})) << time;
    }
}
