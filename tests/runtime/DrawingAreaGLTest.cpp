// The drawing area drawn smaller than its full size (dynamic resolution), for real: a viewport
// an effect sets in full-size pixels lands on the same part of the smaller picture, and what is
// drawn fills exactly that part.
#include "FrameBuffer.h"
#include "HeadlessGL.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct SRect {
    int x, y, w, h;
};

bool operator==(const SRect& a, const SRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

std::ostream& operator<<(std::ostream& out, const SRect& r) {
    return out << r.x << "," << r.y << " " << r.w << "x" << r.h;
}

SRect Viewport() {
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    return {v[0], v[1], v[2], v[3]};
}

} // namespace

TEST(DrawingAreaGL, EffectViewportsScaleWithTheSizeDrawn) {
    CHeadlessGL gl(16, 16); // for its context
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    const int kFullW = 64;
    const int kFullH = 36;
    const struct {
        const char* what;
        int drawW, drawH;
        bool effectSets; // an effect sets `effect`; else the area's own viewport stays
        SRect effect;    // full-size pixels
        SRect expected;  // pixels of the area as drawn
    } cases[] = {
        {"full size: untouched", 64, 36, true, {0, 4, 64, 28}, {0, 4, 64, 28}},
        {"six eighths: a letterbox band", 48, 27, true, {0, 4, 64, 28}, {0, 3, 48, 21}},
        {"half: the right half", 32, 18, true, {32, 0, 32, 36}, {16, 0, 16, 18}},
        {"half: edges round down alike", 32, 18, true, {1, 3, 61, 30}, {0, 1, 31, 15}},
        {"half: the area's own viewport", 32, 18, false, {0, 0, 0, 0}, {0, 0, 32, 18}},
    };
    for (const auto& c : cases) {
        CFrameBuffer area;
        std::string error;
        ASSERT_TRUE(area.Create(kFullW, kFullH, error)) << error;
        ASSERT_TRUE(area.SetDrawSize(c.drawW, c.drawH, error)) << error;
        EXPECT_EQ(area.Width(), c.drawW) << c.what;
        EXPECT_EQ(area.FullWidth(), kFullW) << c.what;
        area.BeginFrame();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (c.effectSets) {
            glViewport(c.effect.x, c.effect.y, c.effect.w, c.effect.h);
        }
        area.ScaleEffectViewport();
        EXPECT_EQ(Viewport(), c.expected) << c.what;
        // A quad over the whole viewport fills exactly the expected rectangle.
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glRectf(-1.0f, -1.0f, 1.0f, 1.0f);
        std::vector<uint8_t> pixels;
        area.Read(pixels);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(c.drawW) * c.drawH * 4) << c.what;
        int wrong = 0;
        for (int y = 0; y < c.drawH; ++y) {
            for (int x = 0; x < c.drawW; ++x) {
                const bool inside = x >= c.expected.x && x < c.expected.x + c.expected.w &&
                                    y >= c.expected.y && y < c.expected.y + c.expected.h;
                const int red = pixels[(static_cast<size_t>(y) * c.drawW + x) * 4];
                wrong += (red > 128) != inside ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << c.what;
        area.Destroy();
    }
}

// Back at the full size, the area draws and reads at the full size again; a size above the
// full one is held to it. Each size keeps its buffers, the full size's for the area's life,
// and more sizes than are kept still draw.
TEST(DrawingAreaGL, SizeGoesBackToFull) {
    CHeadlessGL gl(16, 16);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    CFrameBuffer area;
    std::string error;
    ASSERT_TRUE(area.Create(40, 20, error)) << error;
    const unsigned int full = area.Name();
    const struct {
        int askW, askH;
        int w, h;
    } steps[] = {{20, 10, 20, 10}, {35, 17, 35, 17}, {80, 40, 40, 20}, {40, 20, 40, 20},
                 {10, 5, 10, 5},   {15, 7, 15, 7},   {25, 12, 25, 12}, {30, 15, 30, 15},
                 {5, 2, 5, 2},     {20, 10, 20, 10}, {40, 20, 40, 20}};
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.askW) + "x" + std::to_string(s.askH));
        ASSERT_TRUE(area.SetDrawSize(s.askW, s.askH, error)) << error;
        area.BeginFrame();
        EXPECT_EQ(Viewport(), (SRect{0, 0, s.w, s.h}));
        // A colour of this step's own, read back whole.
        glClearColor(s.w / 40.0f, s.h / 20.0f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        std::vector<uint8_t> pixels;
        area.Read(pixels);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(s.w) * s.h * 4);
        EXPECT_NEAR(pixels[pixels.size() - 4], s.w * 255 / 40, 1);
        EXPECT_NEAR(pixels[pixels.size() - 3], s.h * 255 / 20, 1);
        if (s.w == 40) {
            EXPECT_EQ(area.Name(), full);
        }
    }
    area.Destroy();
}

// A scene that draws over the last frame's picture keeps it through a change of size: the
// picture is carried to the new size, scaled, before the next frame draws over it.
TEST(DrawingAreaGL, ThePictureOutlivesAChangeOfSize) {
    CHeadlessGL gl(16, 16);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    CFrameBuffer area;
    std::string error;
    ASSERT_TRUE(area.Create(64, 32, error)) << error;
    area.BeginFrame();
    // Red on the left, blue on the right.
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    glRectf(-1.0f, -1.0f, 0.0f, 1.0f);
    glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
    glRectf(0.0f, -1.0f, 1.0f, 1.0f);
    const struct { int w, h; } sizes[] = {{32, 16}, {48, 24}, {64, 32}, {32, 16}, {64, 32}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        ASSERT_TRUE(area.SetDrawSize(size.w, size.h, error)) << error;
        area.DrawOffscreen();
        area.BeginFrame(); // a frame that draws nothing over the picture
        std::vector<uint8_t> pixels;
        area.Read(pixels);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(size.w) * size.h * 4);
        const size_t row = static_cast<size_t>(size.h / 2) * size.w;
        const uint8_t* left = &pixels[(row + size.w / 8) * 4];
        const uint8_t* right = &pixels[(row + size.w * 7 / 8) * 4];
        EXPECT_EQ(left[0], 255);
        EXPECT_EQ(left[2], 0);
        EXPECT_EQ(right[0], 0);
        EXPECT_EQ(right[2], 255);
    }
    // A picture let go (the loading screen's) is not carried: the next target starts black.
    area.Forget();
    ASSERT_TRUE(area.SetDrawSize(32, 16, error)) << error;
    area.DrawOffscreen();
    area.BeginFrame();
    std::vector<uint8_t> pixels;
    area.Read(pixels);
    std::vector<uint8_t> black(static_cast<size_t>(32) * 16 * 4, 0);
    for (size_t i = 3; i < black.size(); i += 4) {
        black[i] = 255;
    }
    EXPECT_EQ(pixels, black);
    area.Destroy();
}

// The area's depth is packed with a stencil that nothing draws with; a depth clear passing
// through the program's glClear takes the stencil along (the driver then writes the words whole)
// and leaves the colour alone, and a clear of the colour alone leaves both.
TEST(DrawingAreaGL, ADepthClearTakesTheUnusedStencilAlong) {
    CHeadlessGL gl(16, 16);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    const struct {
        const char* what;
        GLbitfield mask;
        GLfloat depth; // read back after the clear
        int stencil;
        int red;
    } cases[] = {
        {"depth", GL_DEPTH_BUFFER_BIT, 1.0f, 0, 255},
        {"colour and depth", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, 1.0f, 0, 0},
        {"colour", GL_COLOR_BUFFER_BIT, 0.25f, 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFrameBuffer area;
        std::string error;
        ASSERT_TRUE(area.Create(8, 8, error)) << error;
        area.BeginFrame();
        GLint stencilBits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
        ASSERT_EQ(stencilBits, 8);
        // Red, depth 0.25 and stencil 7 all over; then the case's clear to black, 1 and 0.
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClearDepth(0.25);
        glClearStencil(7);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClearDepth(1.0);
        glClearStencil(0);
        glClear(c.mask);
        GLfloat depth = -1.0f;
        GLubyte stencil = 255;
        GLubyte rgba[4] = {1, 1, 1, 1};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(3, 3, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        glReadPixels(3, 3, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
        glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_NEAR(depth, c.depth, 1e-6f);
        EXPECT_EQ(static_cast<int>(stencil), c.stencil);
        EXPECT_EQ(static_cast<int>(rgba[0]), c.red);
        area.Destroy();
    }
}
