// Reading frames back from the GL. Two copies of the drawing area that frames are set aside in,
// each a framebuffer with one colour renderbuffer: frame n is copied once it is drawn and read
// back one frame later, from its copy, so that reading it overlaps the copy of frame n + 1.
//
// The copy cannot overlap the frame's own drawing on llvmpipe (Mesa 22.3), measured at
// 1920x1080: a blit, a flipped blit (which llvmpipe draws rather than copies), a textured quad
// sampling the area and a glReadPixels into a pixel-pack buffer each return only once the frame
// is rasterized. Nor does drawing the next frame into a second area help: reading the first
// one, even after its fence has signalled, waits for everything handed over since. The next
// frame draws over the area, so it is drawn after the copy returns, and the time inside
// SetAside is the rasterizer finishing the frame.
#pragma once

#include <cstdint>
#include <vector>

class CFrameBuffer;

class CFrameReadBack {
public:
    CFrameReadBack() = default;
    ~CFrameReadBack(); // context current
    CFrameReadBack(const CFrameReadBack&) = delete;
    CFrameReadBack& operator=(const CFrameReadBack&) = delete;

    // Context current: the copies of a `width` x `height` area. False when the GL has no room.
    bool Create(int width, int height);
    // Context current: sets the area's current picture aside in copy `index` (0 or 1).
    // Returns the time spent inside the copy call, ms: waiting for the frame to be drawn.
    double SetAside(const CFrameBuffer& area, int index);
    // Context current: the pixels of copy `index`, RGBA rows from the bottom, into `pixels`.
    // Returns the time spent inside the read-back call, ms.
    double Read(int index, std::vector<uint8_t>& pixels);

private:
    int m_width = 0;
    int m_height = 0;
    unsigned m_framebuffers[2] = {0, 0};
    unsigned m_colours[2] = {0, 0};
};
