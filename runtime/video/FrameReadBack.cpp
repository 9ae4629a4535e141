/*
 * Copies a rendered frame into one of two off-screen colour buffers on the GPU, then fetches it
 * into main memory as a separate step. Create must succeed first, and SetAside must have filled a
 * slot before Read returns that slot's picture. The caller picks the slot, so one frame can be
 * copied while another is read.
 */
#include "FrameReadBack.h"

#include "FrameBuffer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <chrono>

// glGenFramebuffers never returns 0, so a non-zero first name means Create ran; the GL context
// must still be current here.
CFrameReadBack::~CFrameReadBack() {
    if (m_framebuffers[0] != 0) {
        glDeleteFramebuffers(2, m_framebuffers);
        glDeleteRenderbuffers(2, m_colours);
    }
}

bool CFrameReadBack::Create(int width, int height) {
    m_width = width;
    m_height = height;
    glGenFramebuffers(2, m_framebuffers);
    glGenRenderbuffers(2, m_colours);
    bool complete = true;
    for (int i = 0; i < 2; ++i) {
        glBindRenderbuffer(GL_RENDERBUFFER, m_colours[i]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffers[i]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  m_colours[i]);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return complete;
}

double CFrameReadBack::SetAside(const CFrameBuffer& area, int index) {
    const auto began = std::chrono::steady_clock::now();
    // These two groups hold the scissor switch and the colour mask, so glPopAttrib restores both.
    // An enabled scissor box would clip the blit.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, area.Name());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffers[index]);
    glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, area.Name());
    glPopAttrib();
    // Submits the blit without waiting for it, so the returned milliseconds exclude unfinished GPU
    // work; glReadPixels in Read waits for that.
    glFlush();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
        .count();
}

double CFrameReadBack::Read(int index, std::vector<uint8_t>& pixels) {
    // Four bytes a pixel, widened before multiplying: 640 x 480 gives 1228800 bytes, bottom row
    // first.
    pixels.resize(static_cast<size_t>(m_width) * m_height * 4);
    GLint drawn = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &drawn);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffers[index]);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const auto began = std::chrono::steady_clock::now();
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(drawn));
    return ms;
}
