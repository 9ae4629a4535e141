// CLEAR, VIEWPORT and FADE drawn by real headless GL: what a viewer sees of them.
#include "frame/ClearEffect.h"
#include "frame/FadeEffect.h"
#include "frame/ViewportEffect.h"

#include "HeadlessGL.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The default tolerance of 1 allows for rounding when a blend lands between two byte values. Alpha
// is not compared.
void ExpectPixel(const SRGBA& p, int r, int g, int b, int tolerance = 1) {
    EXPECT_LE(std::abs(p.r - r), tolerance) << p.r << " vs " << r;
    EXPECT_LE(std::abs(p.g - g), tolerance) << p.g << " vs " << g;
    EXPECT_LE(std::abs(p.b - b), tolerance) << p.b << " vs " << b;
}

} // namespace

TEST(FrameEffectsGL, ClearLeavesABlackFrameOrItsRed) {
    // The context has to exist before an effect makes its first GL call.
    CHeadlessGL gl(64, 36);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    // A bright colour first, so that black can only come from the effect.
    glClearColor(0.2f, 0.9f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    CClearEffect clear;
    clear.Init(64, 36);
    clear.RenderFrame(0);
    ExpectPixel(gl.Pixel(10, 10), 0, 0, 0, 0);
    clear.ReceiveInt("CLEARCOLOR", 128, 0);
    clear.RenderFrame(40);
    ExpectPixel(gl.Pixel(63, 35), 128, 0, 0, 0);
}

TEST(FrameEffectsGL, FadeWithItsDefaultsBlendsHalfWayAt500ms) {
    CHeadlessGL gl(64, 36);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    CClearEffect clear;
    clear.Init(64, 36);
    clear.ReceiveInt("CLEARCOLOR", 255, 0);
    CFadeEffect fade;
    fade.Init(64, 36);
    fade.Prepare();
    const struct {
        long time;
        int red;
    } frames[] = {{1000, 0}, {1500, 128}, {2000, 255}};
    // The picture is cleared to red before every fade, since blending would otherwise pile up on
    // the previous frame. At 1500 half of 255 shows through, 127.5, hence 128 within 1.
    for (const auto& f : frames) {
        clear.RenderFrame(f.time);
        fade.RenderFrame(f.time);
        ExpectPixel(gl.Pixel(32, 18), f.red, 0, 0);
    }
}

TEST(FrameEffectsGL, ViewportConfinesWhatIsDrawnAfterIt) {
    CHeadlessGL gl(64, 36);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    CClearEffect clear;
    clear.Init(64, 36);
    CViewportEffect viewport;
    viewport.Init(64, 36);
    viewport.ReceiveFloat("X0", 0.5f, 0);
    CFadeEffect fade;
    // Start and end colours are both opaque blue, so the time does not matter.
    fade.ReceiveFloat("SBLUE", 1.0f, 0);
    fade.ReceiveFloat("DBLUE", 1.0f, 0);
    fade.ReceiveFloat("DALPHA", 1.0f, 0);
    clear.RenderFrame(0);
    viewport.RenderFrame(0);
    fade.RenderFrame(0);
    // X0 = 0.5 puts the left edge at pixel 32: column 10 keeps the clear colour and column 50 is
    // covered.
    ExpectPixel(gl.Pixel(10, 18), 0, 0, 0, 0);
    ExpectPixel(gl.Pixel(50, 18), 0, 0, 255, 0);
}
