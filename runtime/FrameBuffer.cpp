#include "FrameBuffer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

CFrameBuffer::~CFrameBuffer() {
    Destroy();
}

bool CFrameBuffer::Create(int width, int height, std::string& error) {
    Destroy();
    m_fullWidth = width;
    m_fullHeight = height;
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glGenRenderbuffers(1, &m_colorBuffer);
    glGenRenderbuffers(1, &m_depthBuffer);
    if (!Allocate(width, height)) {
        error = "the GL driver cannot create a " + std::to_string(width) + "x" +
                std::to_string(height) + " drawing area";
        Destroy();
        return false;
    }
    Bind();
    return true;
}

// The area's framebuffer bound: storage for both buffers at `width` x `height`.
bool CFrameBuffer::Allocate(int width, int height) {
    m_width = width;
    m_height = height;
    glBindRenderbuffer(GL_RENDERBUFFER, m_colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depthBuffer);
    // Packed with stencil, the format of a window's depth, so that the two can be copied to each
    // other; the depth is the same 24 bits, and nothing draws with the stencil.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool CFrameBuffer::SetDrawSize(int width, int height, std::string& error) {
    width = std::max(1, std::min(width, m_fullWidth));
    height = std::max(1, std::min(height, m_fullHeight));
    if (width == m_width && height == m_height) {
        return true;
    }
    DrawOffscreen();
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    if (!Allocate(width, height)) {
        error = "the GL driver cannot draw the area at " + std::to_string(width) + "x" +
                std::to_string(height);
        Allocate(m_fullWidth, m_fullHeight);
        Bind();
        return false;
    }
    Bind();
    return true;
}

void CFrameBuffer::ScaleEffectViewport() {
    if (m_width == m_fullWidth && m_height == m_fullHeight) {
        return;
    }
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    if (v[0] == m_viewport[0] && v[1] == m_viewport[1] && v[2] == m_viewport[2] &&
        v[3] == m_viewport[3]) {
        return;
    }
    // Edges are scaled, not the extent, so that adjacent viewports stay adjacent.
    auto scaleX = [this](long long x) { return static_cast<int>(x * m_width / m_fullWidth); };
    auto scaleY = [this](long long y) { return static_cast<int>(y * m_height / m_fullHeight); };
    const int x0 = scaleX(v[0]);
    const int y0 = scaleY(v[1]);
    const int x1 = scaleX(static_cast<long long>(v[0]) + v[2]);
    const int y1 = scaleY(static_cast<long long>(v[1]) + v[3]);
    SetViewport(x0, y0, x1 - x0, y1 - y0);
}

void CFrameBuffer::SetViewport(int x, int y, int width, int height) const {
    glViewport(x, y, width, height);
    m_viewport[0] = x;
    m_viewport[1] = y;
    m_viewport[2] = width;
    m_viewport[3] = height;
}

void CFrameBuffer::Destroy() {
    if (m_framebuffer != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &m_framebuffer);
        glDeleteRenderbuffers(1, &m_colorBuffer);
        glDeleteRenderbuffers(1, &m_depthBuffer);
    }
    m_framebuffer = m_colorBuffer = m_depthBuffer = 0;
    m_inWindow = false;
}

void CFrameBuffer::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, Name());
    SetViewport(0, 0, m_width, m_height);
}

void CFrameBuffer::DrawIntoWindow() {
    if (m_inWindow || m_width != m_fullWidth || m_height != m_fullHeight) {
        return;
    }
    CopyFullSize(m_framebuffer, 0);
    m_inWindow = true;
    Bind();
}

void CFrameBuffer::DrawOffscreen() {
    if (!m_inWindow) {
        return;
    }
    CopyFullSize(0, m_framebuffer);
    m_inWindow = false;
    Bind();
}

// Colour and depth: a frame that clears neither may test against the depth the last one left.
void CFrameBuffer::CopyFullSize(unsigned int from, unsigned int to) const {
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, m_fullWidth, m_fullHeight, 0, 0, m_fullWidth, m_fullHeight,
                      GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glPopAttrib();
}

void CFrameBuffer::BlitToWindow(int windowWidth, int windowHeight, bool letterbox) const {
    if (m_inWindow) {
        return;
    }
    int w = windowWidth;
    int h = letterbox
                ? static_cast<int>(static_cast<long long>(windowWidth) * m_fullHeight / m_fullWidth)
                : windowHeight;
    if (h > windowHeight) {
        h = windowHeight;
        w = static_cast<int>(static_cast<long long>(windowHeight) * m_fullWidth / m_fullHeight);
    }
    const int x = (windowWidth - w) / 2;
    const int y = (windowHeight - h) / 2;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    // A frame is drawn smaller to save time, and its copy saves too: nearest filtering costs
    // llvmpipe 40 % less than linear at half the size per side, 20 % less at three quarters.
    const bool smaller = m_width != m_fullWidth || m_height != m_fullHeight;
    glBlitFramebuffer(0, 0, m_width, m_height, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT,
                      smaller ? GL_NEAREST : GL_LINEAR);
    glPopAttrib();
}

void CFrameBuffer::BeginFrame() const {
    Bind();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    static const GLenum kCaps[] = {GL_BLEND,         GL_DEPTH_TEST, GL_CULL_FACE,
                                   GL_LIGHTING,      GL_TEXTURE_2D, GL_TEXTURE_GEN_S,
                                   GL_TEXTURE_GEN_T, GL_NORMALIZE,  GL_COLOR_MATERIAL,
                                   GL_SCISSOR_TEST,  GL_ALPHA_TEST, GL_FOG};
    for (GLenum cap : kCaps) {
        glDisable(cap);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void CFrameBuffer::BindWindow(int windowWidth, int windowHeight) const {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
}

void CFrameBuffer::Read(std::vector<uint8_t>& pixels) const {
    pixels.resize(static_cast<size_t>(m_width) * m_height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Name());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}
