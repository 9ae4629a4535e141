#include "flat/DemoLogoEffect.h"

#include "DemoTime.h"

#include <GL/gl.h>

#include <cstring>

CDemoLogoEffect::CDemoLogoEffect()
    : m_texture(0), m_scaleX0(1.0f), m_scaleX1(1.0f), m_alpha0(1.0f), m_alpha1(1.0f), m_speed(1.0f),
      m_startTime(-1) {}

int CDemoLogoEffect::Init(int, int) {
    m_texture = DEMOGL_TextureLoad("textures\\brimsel_01_logo.jpg", 1, 0, GL_REPEAT, GL_REPEAT,
                                   GL_LINEAR, GL_LINEAR, false, false, 0, 0, 2);
    return m_texture == 0 ? 1 : 0;
}

int CDemoLogoEffect::Prepare() {
    DEMOGL_TextureUpload(m_texture);
    return 0;
}

void CDemoLogoEffect::RenderFrame(long time) {
    if (m_startTime == -1) {
        m_startTime = static_cast<int32_t>(time);
    }
    const int64_t elapsed = ElapsedMs(time, m_startTime);
    double f;
    if (m_speed == 0.0f) {
        // A duration of 0 holds the start values on the frame that starts the ramp (0 / 0
        // counts as 0) and the end values on every other frame.
        f = elapsed == 0 ? 0.0 : 1.0;
    } else {
        f = static_cast<double>(elapsed) / m_speed;
    }
    if (f > 1.0) {
        f = 1.0;
    } else if (!(f >= 0.0)) {
        f = 0.0;
    }
    const float sx =
        static_cast<float>(m_scaleX0 + f * (static_cast<double>(m_scaleX1) - m_scaleX0));
    const float alpha =
        static_cast<float>(m_alpha0 + f * (static_cast<double>(m_alpha1) - m_alpha0));

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // 16 : 9 perspective view; at a distance of 20 it spans exactly 16 x 9 units.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-static_cast<double>(0.4f), static_cast<double>(0.4f), -static_cast<double>(0.225f),
              static_cast<double>(0.225f), 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -20.0f);
    glScalef(sx, 1.0f, 1.0f);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    // A 16 x 9 quad that fills the view at scale 1 and is stretched or squeezed about the
    // vertical centre line otherwise.
    // clang-format off
    glBegin(GL_QUADS);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(8.0f, 4.5f);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(-8.0f, 4.5f);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(-8.0f, -4.5f);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(8.0f, -4.5f);
    glEnd();
    // clang-format on
    glPopAttrib();
}

int CDemoLogoEffect::End() {
    if (m_texture != 0) {
        DEMOGL_TextureUnUpload(m_texture);
    }
    return 0;
}

int CDemoLogoEffect::ReceiveFloat(const char* name, float value, long) {
    if (std::strcmp(name, "RESTART") == 0) {
        m_startTime = -1;
    }
    if (std::strcmp(name, "SCALEX0") == 0) {
        m_scaleX0 = value;
    }
    if (std::strcmp(name, "SCALEX") == 0) {
        m_scaleX1 = value;
    }
    if (std::strcmp(name, "ALPHA0") == 0) {
        m_alpha0 = value;
    }
    if (std::strcmp(name, "ALPHA1") == 0) {
        m_alpha1 = value;
    }
    if (std::strcmp(name, "SPEED") == 0) {
        m_speed = value;
    }
    return 0;
}
