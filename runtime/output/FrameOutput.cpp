/*
 * Reads a frame's pixels back once, on the first request.
 */
#include "FrameOutput.h"

#include "FrameBuffer.h"

const std::vector<uint8_t>& CFrame::Pixels() {
    if (m_readbacks == 0) {
        m_area.Read(m_pixels);
        ++m_readbacks;
    }
    return m_pixels;
}
