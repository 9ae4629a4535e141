// What a viewer sees of each flat-screen effect, drawn by real headless GL with the project's
// pictures. Each test leaves its frame in test-pictures/flat_<name>.png under the build folder for
// a look by eye.
#include "flat/CrawlEffect.h"
#include "flat/CreditsEffect.h"
#include "flat/DemoLogoEffect.h"
#include "flat/GreetingsEffect.h"
#include "flat/Life2DEffect.h"
#include "flat/PlasmaEffect.h"
#include "flat/ScaredEffect.h"

#include "HeadlessGL.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// One drawing-area pixel per unit of the 640 x 360 views.
const int kWidth = 640;
const int kHeight = 360;

const SRGBA kRed = {255, 0, 0, 255};
const SRGBA kGreen = {0, 255, 0, 255};
const SRGBA kBlack = {0, 0, 0, 255};

void ClearTo(const SRGBA& c) {
    glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// A frame read back once: RGBA8, row 0 at the bottom.
class CFrame {
public:
    explicit CFrame(const CHeadlessGL& gl) : m_pixels(gl.Read()), m_width(gl.Width()) {}

    SRGBA At(int x, int y) const {
        const uint8_t* p = &m_pixels[4 * (size_t(y) * m_width + x)];
        return {p[0], p[1], p[2], p[3]};
    }

    // Pixels of the rectangle [x0, x1) x [y0, y1) whose colour is (or is not) `color`.
    int Count(int x0, int y0, int x1, int y1, const SRGBA& color, bool equal = true) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const SRGBA p = At(x, y);
                const bool same = p.r == color.r && p.g == color.g && p.b == color.b;
                n += same == equal ? 1 : 0;
            }
        }
        return n;
    }

    bool operator==(const CFrame& other) const { return m_pixels == other.m_pixels; }

private:
    std::vector<uint8_t> m_pixels;
    int m_width;
};

std::string Show(const SRGBA& p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) +
           ")";
}

TEST(FlatEffectsGLTest, CrawlFadesThePictureInOverTheFrame) {
    CHeadlessGL gl(kWidth, kHeight);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    CCrawlEffect effect;
    ASSERT_EQ(effect.Init(kWidth, kHeight), 0);
    effect.Prepare();

    ClearTo(kRed);
    effect.RenderFrame(2000);
    EXPECT_EQ(CFrame(gl).Count(0, 0, kWidth, kHeight, kRed), kWidth * kHeight)
        << "the first frame draws at opacity 0";

    // Half way the background still shows through; at the end it no longer does.
    ClearTo(kRed);
    effect.RenderFrame(2500);
    const CFrame halfOverRed(gl);
    ClearTo(kGreen);
    effect.RenderFrame(2500);
    EXPECT_FALSE(halfOverRed == CFrame(gl));

    ClearTo(kGreen);
    effect.RenderFrame(3000);
    const CFrame fullOverGreen(gl);
    ClearTo(kRed);
    effect.RenderFrame(3000);
    const CFrame full(gl);
    gl.SavePng("flat_crawl.png");
    EXPECT_TRUE(full == fullOverGreen);
    EXPECT_EQ(full.Count(0, 0, kWidth, kHeight, kRed), 0);

    // Upright: the picture's pale caption lies at its lower right, not mirrored to the top.
    int paleBottom = 0;
    int paleTop = 0;
    for (int y = 0; y < 90; ++y) {
        for (int x = 380; x < kWidth; ++x) {
            const SRGBA low = full.At(x, y);
            const SRGBA high = full.At(x, kHeight - 1 - y);
            paleBottom += low.r > 180 && low.g > 220 && low.b > 180 ? 1 : 0;
            paleTop += high.r > 180 && high.g > 220 && high.b > 180 ? 1 : 0;
        }
    }
    EXPECT_GT(paleBottom, 200);
    EXPECT_LT(paleTop, paleBottom / 10);
    effect.End();
}

TEST(FlatEffectsGLTest, DemoLogoGrowsFromALineAboutTheCentre) {
    CHeadlessGL gl(kWidth, kHeight);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    CDemoLogoEffect effect;
    ASSERT_EQ(effect.Init(kWidth, kHeight), 0);
    effect.Prepare();
    effect.ReceiveFloat("SCALEX0", 0.0f, 0);
    effect.ReceiveFloat("SCALEX", 1.0f, 0);
    effect.ReceiveFloat("SPEED", 2000.0f, 0);
    effect.ReceiveFloat("RESTART", 0.0f, 0);

    ClearTo(kRed);
    effect.RenderFrame(0);
    EXPECT_EQ(CFrame(gl).Count(0, 0, kWidth, kHeight, kRed), kWidth * kHeight)
        << "at scale 0 the logo is a line of no width";

    // At half width the logo covers the middle half of the frame, opaque.
    ClearTo(kRed);
    effect.RenderFrame(1000);
    const CFrame half(gl);
    gl.SavePng("flat_demologo.png");
    EXPECT_EQ(half.Count(0, 0, 158, kHeight, kRed), 158 * kHeight);
    EXPECT_EQ(half.Count(482, 0, kWidth, kHeight, kRed), 158 * kHeight);
    EXPECT_EQ(half.Count(162, 0, 478, kHeight, kRed), 0);

    ClearTo(kRed);
    effect.RenderFrame(5000);
    EXPECT_EQ(CFrame(gl).Count(0, 0, kWidth, kHeight, kRed), 0);
    effect.End();
}

TEST(FlatEffectsGLTest, Life2DShowsLiveCellsOnTheBlueGreyGrid) {
    CHeadlessGL gl(kWidth, kHeight);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    CLife2DEffect effect;
    ASSERT_EQ(effect.Init(kWidth, kHeight), 0);
    effect.Prepare();
    ClearTo(kBlack);
    effect.RenderFrame(0);
    const CFrame frame(gl);
    gl.SavePng("flat_life2d.png");

    const SRGBA background = {128, 144, 160, 255};
    // A dead cell, the gap between live cells (7, 14) and (8, 14), and the gap between
    // (8, 14) and (8, 15).
    for (const auto& xy : {std::pair<int, int>{10, 10}, {290, 160}, {300, 170}}) {
        const SRGBA p = frame.At(xy.first, xy.second);
        EXPECT_EQ(Show(p), Show(background)) << "at " << xy.first << ", " << xy.second;
    }
    // Live cell (8, 14) covers x 281 to 299 and y 161 to 179, textured all over.
    EXPECT_EQ(frame.Count(282, 162, 298, 178, background), 0);
    const SRGBA cell = frame.At(290, 170);
    EXPECT_GT(cell.r, cell.b) << Show(cell);
    // Only the six cells of the staircase differ from the background.
    EXPECT_EQ(frame.Count(0, 0, kWidth, kHeight, background, false), 6 * 18 * 18);
    effect.End();
}

TEST(FlatEffectsGLTest, PlasmaSpritesPulseUnderTheOverlay) {
    CHeadlessGL gl(kWidth, kHeight);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    CPlasmaEffect effect;
    ASSERT_EQ(effect.Init(kWidth, kHeight), 0);
    effect.Prepare();

    // At time 0 the bottom-left sprite has opacity 0: only the half-bright overlay shows there.
    ClearTo(kBlack);
    effect.RenderFrame(0);
    const CFrame dark(gl);
    gl.SavePng("flat_plasma.png");
    const SRGBA overlayOnly = dark.At(10, 10);
    EXPECT_LE(overlayOnly.r, 128) << Show(overlayOnly);
    EXPECT_LE(overlayOnly.g, 128) << Show(overlayOnly);
    EXPECT_LE(overlayOnly.b, 128) << Show(overlayOnly);

    // At 7570 ms that sprite is at its brightest (opacity about 1.39, clamped to 1).
    ClearTo(kBlack);
    effect.RenderFrame(7570);
    const SRGBA bright = CFrame(gl).At(10, 10);
    EXPECT_GT(bright.r + bright.g + bright.b, overlayOnly.r + overlayOnly.g + overlayOnly.b + 150)
        << Show(bright) << " against " << Show(overlayOnly);

    // The picture is a function of the time alone.
    ClearTo(kBlack);
    effect.RenderFrame(0);
    EXPECT_TRUE(CFrame(gl) == dark);
    effect.End();
}

TEST(FlatEffectsGLTest, ScaredModesStartAndEndOnThePlainPicture) {
    CHeadlessGL gl(kWidth, kHeight);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    CScaredEffect effect;
    ASSERT_EQ(effect.Init(kWidth, kHeight), 0);
    effect.Prepare();

    // Draws a ramp's first frame at 0 ms, then the frame at `time`.
    auto draw = [&](float mode, long time) {
        effect.ReceiveFloat("MODE", mode, 0);
        effect.ReceiveFloat("RESET", 0.0f, 0);
        ClearTo(kBlack);
        effect.RenderFrame(0);
        ClearTo(kBlack);
        effect.RenderFrame(time);
        return CFrame(gl);
    };

    const CFrame plain = draw(0, 3000);
    gl.SavePng("flat_scared.png");
    // A yellow cheek of the face in the middle of the frame.
    const SRGBA face = plain.At(230, 130);
    EXPECT_GT(face.r, 150) << Show(face);
    EXPECT_GT(face.g, 100) << Show(face);
    EXPECT_LT(face.b, face.g / 2) << Show(face);

    // Mode 1 settles on the same plain picture; mode 2 starts with it alone, the other copies
    // being transparent.
    EXPECT_TRUE(draw(1, 3000) == plain);
    EXPECT_TRUE(draw(2, 0) == plain);
    // Mid-ramp the copies change the picture.
    EXPECT_FALSE(draw(0, 1500) == plain);
    EXPECT_EQ(draw(3, 1500).Count(0, 0, kWidth, kHeight, kBlack), kWidth * kHeight)
        << "mode 3 draws nothing";
    effect.End();
}

TEST(FlatEffectsGLTest, CreditsShowTheFirstBandOnTheLowerRightPanel) {
    CHeadlessGL gl(kWidth, kHeight);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    CCreditsEffect effect;
    ASSERT_EQ(effect.Init(kWidth, kHeight), 0);
    effect.Prepare();
    ClearTo(kRed);
    effect.RenderFrame(0);
    const CFrame frame(gl);
    gl.SavePng("flat_credits.png");

    // The panel spans x 9 to 17 and y -3.2 to -1.2 of a 32 x 18 view centred on the origin:
    // pixels x 500 to 640 (cut by the right edge) and y 116 to 156.
    EXPECT_EQ(frame.Count(502, 118, kWidth, 154, kRed), 0) << "band 0 is opaque all over";
    // Everything around it keeps the frame beneath.
    EXPECT_EQ(frame.Count(0, 0, kWidth, 114, kRed), kWidth * 114);
    EXPECT_EQ(frame.Count(0, 158, kWidth, kHeight, kRed), kWidth * (kHeight - 158));
    EXPECT_EQ(frame.Count(0, 114, 498, 158, kRed), 498 * 44);
    effect.End();
}

TEST(FlatEffectsGLTest, GreetingsEnterFromAboveAndAddLight) {
    CHeadlessGL gl(kWidth, kHeight);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    CGreetingsEffect effect;
    ASSERT_EQ(effect.Init(kWidth, kHeight), 0);
    effect.Prepare();
    const SRGBA grey = {51, 51, 51, 255};

    ClearTo(grey);
    effect.RenderFrame(0);
    EXPECT_EQ(CFrame(gl).Count(0, 0, kWidth, kHeight, grey), kWidth * kHeight)
        << "on its first frame the strip lies just above the view";

    // 2300 ms on, the strip's lowest 100 units show at the top left, added to the frame.
    ClearTo(grey);
    effect.RenderFrame(2300);
    const CFrame frame(gl);
    gl.SavePng("flat_greetings.png");
    EXPECT_EQ(frame.Count(0, 0, kWidth, 260, grey), kWidth * 260);
    EXPECT_EQ(frame.Count(128, 260, kWidth, kHeight, grey), (kWidth - 128) * 100);
    EXPECT_GT(frame.Count(0, 260, 128, kHeight, grey, false), 500);
    int darker = 0;
    for (int y = 260; y < kHeight; ++y) {
        for (int x = 0; x < 128; ++x) {
            const SRGBA p = frame.At(x, y);
            darker += p.r < grey.r || p.g < grey.g || p.b < grey.b ? 1 : 0;
        }
    }
    EXPECT_EQ(darker, 0) << "additive blending never darkens";
    effect.End();
}

} // namespace
