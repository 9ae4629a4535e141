// The drawing area: an offscreen framebuffer (RGBA8 colour and 24-bit depth) of the show's
// size. Every frame is drawn into it, whatever shows it afterwards, so effects always see the
// same pixel size and the frame can be read back for screenshots and video.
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
    // Makes the area the target of drawing and sets the viewport to all of it.
    void Bind() const;
    // Copies the area, scaled with linear filtering, into the window's own framebuffer: into
    // the largest centred rectangle of the area's shape (the rest cleared to black), or
    // stretched over the whole window when `letterbox` is false.
    void BlitToWindow(int windowWidth, int windowHeight, bool letterbox) const;
    // Binds the area and sets the state every frame starts from, so that effects find the GL
    // defaults they rely on no matter what ran before: identity matrices, nothing enabled.
    void BeginFrame() const;
    // Makes the window's own framebuffer the target, with the viewport over all of it.
    void BindWindow(int windowWidth, int windowHeight) const;
    // RGBA8, row 0 at the bottom.
    void Read(std::vector<uint8_t>& pixels) const;
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    unsigned int Name() const { return m_framebuffer; }

private:
    int m_width = 0;
    int m_height = 0;
    unsigned int m_framebuffer = 0;
    unsigned int m_colorBuffer = 0;
    unsigned int m_depthBuffer = 0;
};
