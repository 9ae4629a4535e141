#include "flat/ScaredEffect.h"

#include "DemoTime.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

namespace {

const int kCopies = 10;

} // namespace

CScaredEffect::CScaredEffect() : m_texture(0), m_startTime(-1), m_speed(3000.0f), m_mode(0) {}

int CScaredEffect::Init(int, int) {
    m_texture = DEMOGL_TextureLoad("textures\\scared2.jpg", 1, 0, GL_CLAMP, GL_CLAMP, GL_LINEAR,
                                   GL_LINEAR, false, true, 0, 0, 2);
    return m_texture == 0 ? 1 : 0;
}

int CScaredEffect::Prepare() {
    DEMOGL_TextureUpload(m_texture);
    m_startTime = -1;
    return 0;
}

void CScaredEffect::RenderFrame(long time) {
    if (m_startTime == -1) {
        m_startTime = static_cast<int32_t>(time);
    }
    const int64_t elapsed = ElapsedMs(time, m_startTime);
    // A duration of 0 is a ramp already complete, also on its first frame where the quotient
    // would be 0 / 0. A negative duration gives a negative ramp value, which is not clamped.
    const double quotient = m_speed == 0.0f ? 1.0 : static_cast<double>(elapsed) / m_speed;
    const float p = quotient > 1.0 ? 1.0f : static_cast<float>(quotient);

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // The view is the 0.8 x 0.45 rectangle that one unscaled copy fills.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-static_cast<double>(0.4f), static_cast<double>(0.4f), -static_cast<double>(0.225f),
            static_cast<double>(0.225f), -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);

    const double pd = p;
    switch (m_mode) {
    case 0:
        // Copy k starts k + 1 times the size, turned by 40k degrees, and shrinks and turns back
        // onto the plain picture, fading out once p reaches 1/k.
        if (p < 1.0f) {
            const double m = static_cast<float>(1.0 - pd);
            for (int k = 0; k < kCopies; ++k) {
                DrawCopy(static_cast<float>(40.0 * k * m), static_cast<float>(1.0 + k * m),
                         static_cast<float>(1.0 - k * pd));
            }
        } else {
            DrawCopy(0.0f, 1.0f, 1.0f);
        }
        break;
    case 1:
        // Unturned copies grow to k + 1 times the size at p = 0.5 and shrink back, fading as in
        // mode 0.
        if (p < 1.0f) {
            const double s = static_cast<float>(std::sin(pd * 3.141592));
            for (int k = 0; k < kCopies; ++k) {
                DrawCopy(0.0f, static_cast<float>(1.0 + k * s), static_cast<float>(1.0 - k * pd));
            }
        } else {
            DrawCopy(0.0f, 1.0f, 1.0f);
        }
        break;
    case 2: {
        // Copies turn to 80k degrees and grow to 2k + 1 times the size, opaque from p = 0.5 on,
        // and keep being drawn after the ramp has ended.
        const double q = static_cast<float>(1.0 - 2.0 * pd);
        for (int k = 0; k < kCopies; ++k) {
            DrawCopy(static_cast<float>(80.0 * k * pd), static_cast<float>(1.0 + 2.0 * k * pd),
                     static_cast<float>(1.0 - k * q));
        }
        break;
    }
    default:
        break;
    }
    glPopAttrib();
}

void CScaredEffect::DrawCopy(float angle, float scale, float alpha) {
    glPushMatrix();
    glScalef(scale, scale, scale);
    glRotatef(angle, 0.0f, 0.0f, 1.0f);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    // clang-format off
    glBegin(GL_QUADS);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(0.4f, 0.225f);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(-0.4f, 0.225f);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(-0.4f, -0.225f);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(0.4f, -0.225f);
    glEnd();
    // clang-format on
    glPopMatrix();
}

int CScaredEffect::End() {
    if (m_texture != 0) {
        DEMOGL_TextureUnUpload(m_texture);
    }
    return 0;
}

int CScaredEffect::ReceiveFloat(const char* name, float value, long) {
    if (std::strcmp(name, "RESET") == 0) {
        m_startTime = -1;
    }
    if (std::strcmp(name, "SPEED") == 0) {
        m_speed = value;
    }
    if (std::strcmp(name, "MODE") == 0) {
        // Truncated toward zero. A value with no 32-bit integer (out of range, or not a number)
        // becomes the smallest integer, as the processor's own conversion gives, and so a mode
        // that draws nothing.
        if (value > -2147483648.0f && value < 2147483648.0f) {
            m_mode = static_cast<int32_t>(value);
        } else {
            m_mode = INT32_MIN;
        }
    }
    return 0;
}
