// Reading frames back from the GL without waiting on the frame being drawn. Two copies of the
// drawing area that frames are set aside in, each a framebuffer with one colour renderbuffer.
// A software rasterizer reads a framebuffer back only once all drawing into it has finished,
// and it draws a frame after the calls that make it have returned: so frame n is copied (a
// draw the rasterizer does after frame n's own) and read back one frame later, from its copy,
// while frame n + 1 is drawn into the drawing area.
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
    // Context current: sets the area's current picture aside in copy `index` (0 or 1); the GL
    // copies it once it has drawn it.
    void SetAside(const CFrameBuffer& area, int index);
    // Context current: the pixels of copy `index`, RGBA rows from the bottom, into `pixels`.
    // Returns the time spent inside the read-back call, ms.
    double Read(int index, std::vector<uint8_t>& pixels);

private:
    int m_width = 0;
    int m_height = 0;
    unsigned m_framebuffers[2] = {0, 0};
    unsigned m_colours[2] = {0, 0};
};
