// The drawing area: an offscreen framebuffer (RGBA8 colour and 24-bit depth) of the show's
// size. Every frame is drawn into it, whatever shows it afterwards, so effects always see the
// same pixel size and the frame can be read back for screenshots and video. A window run may
// draw it smaller than its full size when frames run late (dynamic resolution); effects still
// work in full-size pixels, and the area scales the viewport they set. A window whose own
// framebuffer has the full size may take the frames instead, drawn straight into it: then no
// copy of the picture has to be made to show it.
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
    // At the full size, with the window's own framebuffer (back buffer) of that size: the
    // following frames are drawn straight into the window. The picture drawn so far is copied
    // there first, since a frame that does not clear all of it shows what was drawn before.
    void DrawIntoWindow();
    // The following frames are drawn into the area's own framebuffer again, the window's
    // picture copied back into it first. Nothing when they already are.
    void DrawOffscreen();
    // Whether frames are drawn straight into the window.
    bool InWindow() const { return m_inWindow; }
    // Copies the area as drawn, scaled (linear filtering at the full size, nearest when drawn
    // smaller), into the window's own framebuffer: into the largest centred rectangle of the
    // full size's shape (the rest cleared to black), or stretched over the whole window when
    // `letterbox` is false. Nothing while drawn into the window.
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
    // The framebuffer frames are drawn into now: 0 (the window's own) while drawn into the window.
    unsigned int Name() const { return m_inWindow ? 0 : m_framebuffer; }

private:
    bool Allocate(int width, int height);
    void CopyFullSize(unsigned int from, unsigned int to) const;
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
    bool m_inWindow = false;
};
