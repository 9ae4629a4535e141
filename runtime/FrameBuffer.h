// The drawing area: an offscreen framebuffer (RGBA8 colour and 24-bit depth) of the show's
// size. Every frame is drawn into it, whatever shows it afterwards, so effects always see the
// same pixel size and the frame can be read back for screenshots and video. A window run may
// draw it smaller than its full size when frames run late (dynamic resolution); effects still
// work in full-size pixels, and the area scales the viewport they set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CFrameBuffer {
public:
    ~CFrameBuffer();

    // Context current. False with a reason when the driver refuses the framebuffer.
    bool Create(int width, int height, std::string& error);
    void Destroy();
    // Draws the following frames at `width` x `height` (at most the full size): the buffers
    // are allocated again at that size. False with a reason when the driver refuses.
    bool SetDrawSize(int width, int height, std::string& error);
    // After an effect's RenderFrame, while drawn smaller than the full size: a viewport the
    // effect set (in full-size pixels, the only size effects know) is set again scaled to the
    // size drawn. Nothing at the full size.
    void ScaleEffectViewport();
    // Makes the area the target of drawing and sets the viewport to all of it.
    void Bind() const;
    // Copies the area as drawn, scaled with linear filtering, into the window's own
    // framebuffer: into the largest centred rectangle of the full size's shape (the rest cleared to
    // black), or stretched over the whole window when `letterbox` is false.
    void BlitToWindow(int windowWidth, int windowHeight, bool letterbox) const;
    // Binds the area and sets the state every frame starts from, so that effects find the GL
    // defaults they rely on no matter what ran before: identity matrices, nothing enabled.
    void BeginFrame() const;
    // Makes the window's own framebuffer the target, with the viewport over all of it.
    void BindWindow(int windowWidth, int windowHeight) const;
    // RGBA8, row 0 at the bottom, at the size drawn.
    void Read(std::vector<uint8_t>& pixels) const;
    // The size frames are drawn at now, pixels.
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The size the area was created with: the show's size, which the effects were given.
    int FullWidth() const { return m_fullWidth; }
    int FullHeight() const { return m_fullHeight; }
    unsigned int Name() const { return m_framebuffer; }

private:
    bool Allocate(int width, int height);
    void SetViewport(int x, int y, int width, int height) const;

    int m_width = 0;
    int m_height = 0;
    int m_fullWidth = 0;
    int m_fullHeight = 0;
    // The viewport last set by the area itself: a cache of GL state, hence mutable.
    mutable int m_viewport[4] = {0, 0, 0, 0};
    unsigned int m_framebuffer = 0;
    unsigned int m_colorBuffer = 0;
    unsigned int m_depthBuffer = 0;
};
