#include "scene/CubewaveEffect.h"

#include "DemoTime.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

namespace {

// The opacity never rises above this: the columns stay faint.
const float kMaxOpacity = 0.11f;

// Wave number per column: 3.14 / 16 radians.
const double kWaveStep = 0.19625;

} // namespace

int CCubewaveEffect::Prepare() {
    m_startTime = -1;
    return 0;
}

void CCubewaveEffect::RenderFrame(long time) {
    if (m_startTime == -1) {
        m_startTime = static_cast<int32_t>(time);
    }
    const float t = static_cast<float>(time);

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.4f, 0.4f, -0.225f, 0.225f, 1.0, 1000.0);

    // The field turns about the vertical at 0.1 degrees per millisecond.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, m_distance);
    glRotatef(m_tilt, 1.0f, 0.0f, 0.0f);
    glRotatef(static_cast<float>(double(t) * double(0.1f)), 0.0f, 1.0f, 0.0f);

    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // A fade speed of 0 is a fade already complete, also on its first frame where the
    // quotient would be 0 / 0. A negative speed gives a negative opacity.
    float alpha = kMaxOpacity;
    if (m_fadeSpeed != 0.0f) {
        alpha = static_cast<float>(ElapsedMs(time, m_startTime) / double(m_fadeSpeed));
    }
    if (alpha > kMaxOpacity) {
        alpha = kMaxOpacity;
    }

    // Phases in radians.
    const float g = static_cast<float>(double(t) * double(0.0033333334f));
    const float a = static_cast<float>(double(t) * double(0.005f));
    const double s = std::sin(double(t) * double(0.0043478259f));

    // Heights 1 ... 7; taller columns are paler. The row's own wave is taken once per row.
    for (int i = 0; i < 16; ++i) {
        const double rowWave = std::sin(2 * i * kWaveStep + g);
        for (int j = 0; j < 16; ++j) {
            const double h = 2.0 * std::fabs(rowWave + std::cos((i + j) * kWaveStep + a) +
                                             s * std::sin(2 * j * kWaveStep + g)) +
                             1.0;
            glColor4f(static_cast<float>(h * 0.0625 + double(0.4f)),
                      static_cast<float>(h * 0.0625 + double(0.6f)),
                      static_cast<float>(h * 0.0625 + 1.0), alpha);
            DrawColumn(static_cast<float>(i - 7.5), static_cast<float>(j - 7.5),
                       static_cast<float>(h));
        }
    }

    glPopAttrib();
}

void CCubewaveEffect::DrawColumn(float x, float z, float h) {
    // clang-format off
    // The four sides, bottom then top at each corner, closing on the first corner.
    glBegin(GL_QUAD_STRIP);
        glVertex3f(x + 1.0f, 0.0f, z + 1.0f);
        glVertex3f(x + 1.0f, h, z + 1.0f);
        glVertex3f(x - 1.0f, 0.0f, z + 1.0f);
        glVertex3f(x - 1.0f, h, z + 1.0f);
        glVertex3f(x - 1.0f, 0.0f, z - 1.0f);
        glVertex3f(x - 1.0f, h, z - 1.0f);
        glVertex3f(x + 1.0f, 0.0f, z - 1.0f);
        glVertex3f(x + 1.0f, h, z - 1.0f);
        glVertex3f(x + 1.0f, 0.0f, z + 1.0f);
        glVertex3f(x + 1.0f, h, z + 1.0f);
    glEnd();

    // Top, then bottom.
    glBegin(GL_QUADS);
        glVertex3f(x + 1.0f, h, z + 1.0f);
        glVertex3f(x + 1.0f, h, z - 1.0f);
        glVertex3f(x - 1.0f, h, z - 1.0f);
        glVertex3f(x - 1.0f, h, z + 1.0f);
        glVertex3f(x - 1.0f, 0.0f, z + 1.0f);
        glVertex3f(x - 1.0f, 0.0f, z - 1.0f);
        glVertex3f(x + 1.0f, 0.0f, z - 1.0f);
        glVertex3f(x + 1.0f, 0.0f, z + 1.0f);
    glEnd();
    // clang-format on
}

int CCubewaveEffect::ReceiveFloat(const char* name, float value, long) {
    if (std::strcmp(name, "DISTANCE") == 0) {
        m_distance = value;
    }
    if (std::strcmp(name, "RX") == 0) {
        m_tilt = value;
    }
    if (std::strcmp(name, "FADESPEED") == 0) {
        m_fadeSpeed = value;
    }
    return 0;
}
