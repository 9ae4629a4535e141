/*
 * Opens a headless display, creates a drawing area of the same size and clears it to opaque black,
 * so tests can draw and read pixels back. A failed step ends construction early with Ok() still
 * false, so callers check it before drawing. Drawing and reading then use the GL context current
 * on the calling thread.
 */
#include "HeadlessGL.h"

#include "Display.h"
#include "FrameBuffer.h"
#include "ImageFile.h"
#include "RuntimeState.h"

#include <GL/gl.h>

struct CHeadlessGL::SImpl {
    // Declared before the area so that it outlives it: members are destroyed in reverse order.
    std::unique_ptr<CDisplay> display;
    CFrameBuffer area;
    std::string error;
    bool ok = false;
};

CHeadlessGL::CHeadlessGL(int width, int height) : m_impl(std::make_unique<SImpl>()) {
    Runtime().textures.SetDataDir(BRIMSEL_TEST_DATA_DIR);
    m_impl->display = CreateHeadlessDisplay();
    SDisplayConfig config;
    config.width = width;
    config.height = height;
    if (!m_impl->display->Open(config, m_impl->error)) {
        return;
    }
    if (!m_impl->area.Create(width, height, m_impl->error)) {
        return;
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_impl->ok = true;
}

CHeadlessGL::~CHeadlessGL() {
    // Textures are cleared here because the display, and its context, go only after this body
    // ends.
    if (m_impl->ok) {
        Runtime().textures.Clear();
    }
    m_impl->area.Destroy();
}

bool CHeadlessGL::Ok() const {
    return m_impl->ok;
}
const std::string& CHeadlessGL::Error() const {
    return m_impl->error;
}
int CHeadlessGL::Width() const {
    return m_impl->area.Width();
}
int CHeadlessGL::Height() const {
    return m_impl->area.Height();
}

std::vector<uint8_t> CHeadlessGL::Read() const {
    std::vector<uint8_t> pixels;
    glFinish();
    m_impl->area.Read(pixels);
    return pixels;
}

void CHeadlessGL::DrawTexture(uint32_t name) const {
    glViewport(0, 0, Width(), Height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Maps the unit square onto the viewport, so each vertex equals its texture coordinate: at
    // width 320, x = 0.5 falls on pixel column 160.
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);
    glColor4f(1, 1, 1, 1);
    // clang-format off
    glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(0, 0);
        glTexCoord2f(1, 0);
        glVertex2f(1, 0);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(0, 1);
    glEnd();
    // clang-format on
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

SRGBA CHeadlessGL::Pixel(int x, int y) const {
    // A glReadPixels call that raises a GL error writes nothing, so Pixel() then returns these
    // zeros.
    unsigned char p[4] = {0, 0, 0, 0};
    glFinish();
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return SRGBA{p[0], p[1], p[2], p[3]};
}

void CHeadlessGL::SavePng(const std::string& name) const {
    std::string error;
    if (MakeDirectories(BRIMSEL_TEST_PICTURE_DIR, error)) {
        WritePngBottomUp(std::string(BRIMSEL_TEST_PICTURE_DIR) + "/" + name, Width(), Height(),
                         Read(), error);
    }
}

const CFrameBuffer& CHeadlessGL::Area() const {
    return m_impl->area;
}
