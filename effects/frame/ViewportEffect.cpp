#include "frame/ViewportEffect.h"

#include <GL/gl.h>

#include <cstring>

namespace {

// size × fraction, truncated toward zero, then clamped into 0 … size.
int ToPixel(int size, float fraction) {
    const double exact = static_cast<double>(size) * static_cast<double>(fraction);
    if (!(exact > 0.0)) {
        return 0;
    }
    if (exact >= static_cast<double>(size)) {
        return size;
    }
    return static_cast<int>(exact);
}

} // namespace

int CViewportEffect::Init(int width, int height) {
    m_width = width;
    m_height = height;
    m_x0 = 0.0f;
    m_y0 = 0.0f;
    m_x1 = 1.0f;
    m_y1 = 1.0f;
    return 0;
}

void CViewportEffect::RenderFrame(long) {
    const int px0 = ToPixel(m_width, m_x0);
    const int py0 = ToPixel(m_height, m_y0);
    const int px1 = ToPixel(m_width, m_x1);
    const int py1 = ToPixel(m_height, m_y1);
    // An edge pair given the wrong way round yields a negative extent, which GL refuses,
    // leaving the previous viewport in force.
    glViewport(px0, py0, px1 - px0, py1 - py0);
}

int CViewportEffect::ReceiveFloat(const char* name, float value, long) {
    if (std::strcmp(name, "X0") == 0) {
        m_x0 = value;
    }
    if (std::strcmp(name, "X1") == 0) {
        m_x1 = value;
    }
    if (std::strcmp(name, "Y0") == 0) {
        m_y0 = value;
    }
    if (std::strcmp(name, "Y1") == 0) {
        m_y1 = value;
    }
    return 0;
}
