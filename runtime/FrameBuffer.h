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
    // Draws the following frames at `width` x `height` (at most the full size). Each size keeps
    // its own buffers once allocated (at most kKeptSizes of them), so that a size drawn before
    // costs no allocation and no fresh memory again. False with a reason when the driver
    // refuses.
    bool SetDrawSize(int width, int height, std::string& error);
    // After an effect's RenderFrame, while drawn smaller than the full size: a viewport the
    // effect set (in full-size pixels, the only size effects know) is set again scaled to the
    // size drawn. Nothing at the full size.
    void ScaleEffectViewport();
    // Makes the area the target of drawing and sets the viewport to all of it.
    void Bind() const;
    // At the full size, with the window's own framebuffer (back buffer) of that size: the
    // following frames are drawn straight into the window. The picture drawn so far is copied
    // there first where the window does not show it already, since a frame that does not clear
    // all of it shows what was drawn before. Such a frame is the area's within a step of
    // rounding, not always to the pixel: Mesa turns the viewport over for a window, and at a
    // few show times llvmpipe puts an edge, or two sprites' tied depths, on other pixels
    // (docs/performance.md).
    void DrawIntoWindow();
    // The following frames are drawn into the area's own buffers at the size drawn, the latest
    // picture copied into them first (scaled, colour only, when it was drawn at another size:
    // from the window when the window shows it). Nothing when it is there already.
    void DrawOffscreen();
    // What was drawn so far (a loading picture) is not kept: the next target, the window or
    // the area, is cleared instead of taking it, which costs the first frame no copy.
    void Forget() { m_picture = kNone; }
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
    // Makes the window's own framebuffer the target, with the viewport over all of it (for
    // drawing over what BlitToWindow put there).
    void BindWindow(int windowWidth, int windowHeight) const;
    // Makes each kind of copy a change of size makes in a window (the window into the area, the
    // area into the window) once, a few pixels large, so that the driver has prepared them
    // before a heavy scene needs one. The window's picture is left as it was. `step` 0 and 1
    // each prepare one kind, on frames of their own: each takes the driver 20 to 30 ms.
    void PrepareCopies(int step) const;
    static const int kCopySteps = 2;
    // RGBA8, row 0 at the bottom, at the size drawn.
    void Read(std::vector<uint8_t>& pixels) const;
    // The size frames are drawn at now, pixels.
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The size the area was created with: the show's size, which the effects were given.
    int FullWidth() const { return m_fullWidth; }
    int FullHeight() const { return m_fullHeight; }
    // The framebuffer frames are drawn into now: 0 (the window's own) while drawn into the window.
    unsigned int Name() const { return m_inWindow ? 0 : m_sizes[m_current].framebuffer; }

    // Dynamic resolution draws at most six sizes (three to eight eighths per side); the
    // buffers of all six together take about 3.1 times those of the full size.
    static const int kKeptSizes = 6;

private:
    // The buffers of one size drawn: RGBA8 colour, depth packed with stencil.
    struct SBuffers {
        int width = 0;
        int height = 0;
        unsigned int framebuffer = 0;
        unsigned int colour = 0;
        unsigned int depth = 0;
        unsigned long long lastUsed = 0; // which size to let go when a new one needs room
    };
    // Where the latest picture is: in the window, or in the buffers of one size; or nowhere.
    static const int kInWindow = -1;
    static const int kNone = -2;

    bool Allocate(SBuffers& buffers, int width, int height, std::string& error);
    void Release(SBuffers& buffers);
    // The kept buffers of `width` x `height`, allocated (and another size let go) when there are
    // none yet; -1 when the driver refuses.
    int FindOrAllocate(int width, int height, std::string& error);
    void CopyFullSize(unsigned int from, unsigned int to) const;
    // Black, and depth at GL's clear depth (its farthest: nothing sets another): the target bound.
    void ClearTarget() const;
    // Colour only, all of `from` scaled over all of `to`, nearest pixel.
    void CopyScaled(unsigned int from, int fromWidth, int fromHeight, unsigned int to, int toWidth,
                    int toHeight) const;
    void SetViewport(int x, int y, int width, int height) const;

    int m_width = 0;
    int m_height = 0;
    int m_fullWidth = 0;
    int m_fullHeight = 0;
    // The viewport last set by the area itself: a cache of GL state, hence mutable.
    mutable int m_viewport[4] = {0, 0, 0, 0};
    std::vector<SBuffers> m_sizes; // [0]: the full size, kept for the area's life
    int m_current = 0;             // the buffers frames are drawn into when not in the window
    unsigned long long m_uses = 0;
    bool m_inWindow = false;
    // Where the latest picture is: a size's index, kInWindow or kNone. A frame begun moves it, and
    // a frame may be begun through a const area (the loading screen's, a benchmark's).
    mutable int m_picture = 0;
    // Whether the window's back buffer holds the latest picture, scaled up by BlitToWindow and
    // nothing drawn over it since.
    mutable bool m_windowShowsPicture = false;
};
