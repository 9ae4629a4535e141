/*
 * Keeps a buffer mask and a colour from frame to frame and hands both to GL on each frame;
 * messages change them, and Init must run first because it gives them their starting values.
 */
#include "frame/ClearEffect.h"

#include <GL/gl.h>

#include <cstring>

int CClearEffect::Init(int, int) {
    m_clearMask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    m_clearColor[0] = 0.0f;
    m_clearColor[1] = 0.0f;
    m_clearColor[2] = 0.0f;
    m_clearColor[3] = 1.0f;
    return 0;
}

void CClearEffect::RenderFrame(long) {
    glClearColor(m_clearColor[0], m_clearColor[1], m_clearColor[2], m_clearColor[3]);
    // With both bits switched off the mask is 0 and no buffer is touched.
    glClear(m_clearMask);
}

int CClearEffect::ReceiveInt(const char* name, int value, long) {
    if (std::strcmp(name, "COLORBUFFER") == 0) {
        m_clearMask = value != 0 ? (m_clearMask | GL_COLOR_BUFFER_BIT)
                                 : (m_clearMask & ~GL_COLOR_BUFFER_BIT);
    }
    if (std::strcmp(name, "DEPTHBUFFER") == 0) {
        m_clearMask = value != 0 ? (m_clearMask | GL_DEPTH_BUFFER_BIT)
                                 : (m_clearMask & ~GL_DEPTH_BUFFER_BIT);
    }
    // 128 gives a red of about 0.502, while 256 gives 0.
    if (std::strcmp(name, "CLEARCOLOR") == 0) {
        // Only the low eight bits count; 0.003921569 is the float nearest 1/255.
        m_clearColor[0] = static_cast<float>((value & 0xFF) * double(0.003921569f));
    }
    return 0;
}
