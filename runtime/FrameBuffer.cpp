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
    m_sizes.emplace_back();
    if (!Allocate(m_sizes[0], width, height, error)) {
        error = "the GL driver cannot create a " + std::to_string(width) + "x" +
                std::to_string(height) + " drawing area";
        Destroy();
        return false;
    }
    m_current = 0;
    m_picture = 0;
    m_width = width;
    m_height = height;
    Bind();
    return true;
}

// Storage for both buffers at `width` x `height`, and a framebuffer holding them.
bool CFrameBuffer::Allocate(SBuffers& buffers, int width, int height, std::string& error) {
    buffers.width = width;
    buffers.height = height;
    buffers.lastUsed = ++m_uses;
    glGenFramebuffers(1, &buffers.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, buffers.framebuffer);
    glGenRenderbuffers(1, &buffers.colour);
    glGenRenderbuffers(1, &buffers.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              buffers.colour);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers.depth);
    // Packed with stencil, the format of a window's depth, so that the two can be copied to each
    // other; the depth is the same 24 bits, and nothing draws with the stencil. It is attached
    // with the depth so that a depth clear can take it along (show/ColourClears.cpp).
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              buffers.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the GL driver cannot draw the area at " + std::to_string(width) + "x" +
                std::to_string(height);
        Release(buffers);
        return false;
    }
    return true;
}

void CFrameBuffer::Release(SBuffers& buffers) {
    if (buffers.framebuffer != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &buffers.framebuffer);
        glDeleteRenderbuffers(1, &buffers.colour);
        glDeleteRenderbuffers(1, &buffers.depth);
    }
    buffers = SBuffers();
}

int CFrameBuffer::FindOrAllocate(int width, int height, std::string& error) {
    for (size_t i = 0; i < m_sizes.size(); ++i) {
        if (m_sizes[i].width == width && m_sizes[i].height == height) {
            m_sizes[i].lastUsed = ++m_uses;
            return static_cast<int>(i);
        }
    }
    int slot = static_cast<int>(m_sizes.size());
    if (m_sizes.size() < static_cast<size_t>(kKeptSizes)) {
        m_sizes.emplace_back();
    } else {
        // The size drawn longest ago goes; never the full size, the one drawn now or the
        // one holding the latest picture.
        slot = -1;
        for (int i = 1; i < static_cast<int>(m_sizes.size()); ++i) {
            if (i != m_current && i != m_picture &&
                (slot < 0 || m_sizes[i].lastUsed < m_sizes[slot].lastUsed)) {
                slot = i;
            }
        }
        Release(m_sizes[slot]);
    }
    if (!Allocate(m_sizes[slot], width, height, error)) {
        if (slot == static_cast<int>(m_sizes.size()) - 1) {
            m_sizes.pop_back();
        }
        return -1;
    }
    return slot;
}

bool CFrameBuffer::SetDrawSize(int width, int height, std::string& error) {
    width = std::max(1, std::min(width, m_fullWidth));
    height = std::max(1, std::min(height, m_fullHeight));
    if (width == m_width && height == m_height) {
        return true;
    }
    // Refused, the frames are drawn at the full size.
    const int slot = FindOrAllocate(width, height, error);
    m_current = std::max(slot, 0);
    m_width = m_sizes[m_current].width;
    m_height = m_sizes[m_current].height;
    // The picture stays where it is until the next target takes it (DrawOffscreen,
    // DrawIntoWindow): copying it here would copy it twice on the way into the window.
    m_inWindow = false;
    Bind();
    return slot >= 0;
}

// Meant for after an effect may have called glViewport in full-size pixels. With a full size of
// 640x480 drawn at 320x240, the viewport 320,0,320,480 becomes 160,0,160,240.
void CFrameBuffer::ScaleEffectViewport() {
    if (m_width == m_fullWidth && m_height == m_fullHeight) {
        return;
    }
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    // Still the viewport set last through SetViewport, so it is already in draw pixels. Scaling it
    // again would shrink it twice.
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

// Records what it sets. A viewport set by glViewport directly is not recorded, so
// ScaleEffectViewport would take it for an effect's.
void CFrameBuffer::SetViewport(int x, int y, int width, int height) const {
    glViewport(x, y, width, height);
    m_viewport[0] = x;
    m_viewport[1] = y;
    m_viewport[2] = width;
    m_viewport[3] = height;
}

void CFrameBuffer::Destroy() {
    for (SBuffers& buffers : m_sizes) {
        Release(buffers);
    }
    m_sizes.clear();
    m_current = 0;
    m_picture = 0;
    m_inWindow = false;
    m_windowShowsPicture = false;
}

void CFrameBuffer::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, Name());
    SetViewport(0, 0, m_width, m_height);
}

void CFrameBuffer::DrawIntoWindow() {
    if (m_inWindow || m_width != m_fullWidth || m_height != m_fullHeight) {
        return;
    }
    if (m_picture == kNone) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ClearTarget();
    } else if (m_picture == 0) {
        CopyFullSize(m_sizes[0].framebuffer, 0);
    } else if (m_picture != kInWindow && !m_windowShowsPicture) {
        const SBuffers& from = m_sizes[m_picture];
        CopyScaled(from.framebuffer, from.width, from.height, 0, m_fullWidth, m_fullHeight);
    }
    m_inWindow = true;
    m_picture = kInWindow;
    Bind();
}

void CFrameBuffer::DrawOffscreen() {
    const bool moved = m_inWindow || m_picture != m_current;
    m_inWindow = false;
    if (m_picture != m_current) {
        const SBuffers& to = m_sizes[m_current];
        if (m_picture == kNone) {
            glBindFramebuffer(GL_FRAMEBUFFER, to.framebuffer);
            ClearTarget();
        } else if (m_picture == kInWindow && m_current == 0) {
            CopyFullSize(0, to.framebuffer);
        } else if (m_picture == kInWindow || m_windowShowsPicture) {
            // From the window, which shows the picture scaled to the full size, rather than
            // from the area's other size: one kind of copy fewer for the driver to prepare.
            CopyScaled(0, m_fullWidth, m_fullHeight, to.framebuffer, to.width, to.height);
        } else {
            const SBuffers& from = m_sizes[m_picture];
            CopyScaled(from.framebuffer, from.width, from.height, to.framebuffer, to.width,
                       to.height);
        }
        m_picture = m_current;
    }
    if (moved) {
        Bind();
    }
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

void CFrameBuffer::ClearTarget() const {
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPopAttrib();
}

// A change of size keeps what a frame that draws over the last one (a scene that does not clear
// its colour) builds on, at the cost of one pass over the new size's pixels. Depth cannot be
// scaled; every scene that keeps its colour clears its depth.
void CFrameBuffer::CopyScaled(unsigned int from, int fromWidth, int fromHeight, unsigned int to,
                              int toWidth, int toHeight) const {
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, fromWidth, fromHeight, 0, 0, toWidth, toHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glPopAttrib();
}

// The software rasterizer compiles a program for each kind of copy (source and destination
// formats, filter, scaled or not) the first time it makes one, 20 to 30 ms each on 2 cores, and
// its shader cache does not keep them from one run to the next: a size's first change in a heavy
// scene took 47 ms. A copy's program does not depend on its size (only on whether the picture
// copied is a power of two a side), so copies of a few pixels prepare them. The window's corner is
// copied aside and back in the same step with the same kinds of copy (twice the size and back,
// nearest: exact), the frame's own picture kept.
void CFrameBuffer::PrepareCopies(int step) const {
    GLuint framebuffers[2];
    GLuint colours[2];
    glGenFramebuffers(2, framebuffers);
    glGenRenderbuffers(2, colours);
    for (int i = 0; i < 2; ++i) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
        glBindRenderbuffer(GL_RENDERBUFFER, colours[i]);
        // Not a power of two on either side, as the area's sizes are not: the driver's program
        // for sampling a picture depends on that too.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 6, 6);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  colours[i]);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const GLuint kept = framebuffers[0];
    if (step == 0) {
        CopyScaled(0, 2, 2, kept, 1, 1); // the window into a smaller area
    } else if (step == 1) {
        CopyScaled(0, 2, 2, kept, 4, 4);
        CopyScaled(framebuffers[1], 1, 1, 0, 2, 2); // a smaller area into the window
        CopyScaled(kept, 4, 4, 0, 2, 2);            // and the window's corner back
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(2, framebuffers);
    glDeleteRenderbuffers(2, colours);
    Bind();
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
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Name());
    // A frame is drawn smaller to save time, and its copy saves too: nearest filtering costs
    // llvmpipe 40 % less than linear at half the size per side, 20 % less at three quarters.
    const bool smaller = m_width != m_fullWidth || m_height != m_fullHeight;
    glBlitFramebuffer(0, 0, m_width, m_height, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT,
                      smaller ? GL_NEAREST : GL_LINEAR);
    glPopAttrib();
    m_windowShowsPicture =
        m_picture == m_current && x == 0 && y == 0 && w == windowWidth && h == windowHeight;
}

void CFrameBuffer::BeginFrame() const {
    Bind();
    m_picture = m_inWindow ? kInWindow : m_current;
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
    m_windowShowsPicture = false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
}

void CFrameBuffer::Read(std::vector<uint8_t>& pixels) const {
    pixels.resize(static_cast<size_t>(m_width) * m_height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Name());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}
