#include "flat/CrawlEffect.h"

#include "DemoTime.h"

#include <GL/gl.h>

#include <cstring>

CCrawlEffect::CCrawlEffect()
    : m_texture(0), m_startTime(-1), m_speed(1000.0f), m_alpha0(0.0f), m_alpha1(1.0f) {}

int CCrawlEffect::Init(int, int) {
    m_texture = DEMOGL_TextureLoad("textures\\icrawl.jpg", 1, 0, GL_CLAMP, GL_CLAMP, GL_LINEAR,
                                   GL_LINEAR, false, false, 0, 0, 2);
    return m_texture == 0 ? 1 : 0;
}

int CCrawlEffect::Prepare() {
    DEMOGL_TextureUpload(m_texture);
    m_startTime = -1;
    return 0;
}

void CCrawlEffect::RenderFrame(long time) {
    if (m_startTime == -1) {
        m_startTime = static_cast<int32_t>(time);
    }
    const int64_t elapsed = ElapsedMs(time, m_startTime);
    // A duration of 0 is a ramp already complete, also on its first frame where the quotient
    // would be 0 / 0: the end opacity shows at once. A negative duration is not clamped from
    // below and drives the opacity past the start value.
    double f = m_speed == 0.0f ? 1.0 : static_cast<double>(elapsed) / m_speed;
    if (f > 1.0) {
        f = 1.0;
    }
    const float alpha =
        static_cast<float>(m_alpha0 + f * (static_cast<double>(m_alpha1) - m_alpha0));

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // The unit square is the whole frame.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The picture once, upright: s runs left to right, t bottom to top.
    // clang-format off
    glBegin(GL_QUADS);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(1.0f, 1.0f);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(0.0f, 1.0f);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(0.0f, 0.0f);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(1.0f, 0.0f);
    glEnd();
    // clang-format on
    glPopAttrib();
}

int CCrawlEffect::End() {
    if (m_texture != 0) {
        DEMOGL_TextureUnUpload(m_texture);
    }
    return 0;
}

int CCrawlEffect::ReceiveFloat(const char* name, float value, long) {
    if (std::strcmp(name, "RESET") == 0) {
        m_startTime = -1;
    }
    if (std::strcmp(name, "SPEED") == 0) {
        m_speed = value;
    }
    if (std::strcmp(name, "ALPHA0") == 0) {
        m_alpha0 = value;
    }
    if (std::strcmp(name, "ALPHA1") == 0) {
        m_alpha1 = value;
    }
    return 0;
}
