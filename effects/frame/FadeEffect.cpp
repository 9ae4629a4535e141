/*
 * Measures time from the first frame drawn after Prepare or a RESET message, turns it into a
 * colour between two end points and blends that over the frame. Messages write straight into the
 * parameters, which are read afresh each frame, so a change also affects a ramp under way.
 */
#include "frame/FadeEffect.h"

#include <GL/gl.h>

#include <cstring>

int CFadeEffect::Init(int, int) { return 0; }

int CFadeEffect::Prepare() {
    m_startTime = -1;
    return 0;
}

void CFadeEffect::RenderFrame(long time) {
    if (m_startTime == -1) {
        m_startTime = static_cast<int32_t>(time);
    }
    // Unsigned subtraction keeps the difference defined when the 32-bit time wraps.
    const int32_t elapsed =
        static_cast<int32_t>(static_cast<uint32_t>(time) - static_cast<uint32_t>(m_startTime));
    // A duration of 0 is a ramp already complete, also on its first frame (where the
    // quotient would be 0 / 0): the end colour shows at once and no NaN reaches GL.
    double f = m_speed == 0.0f ? 1.0 : static_cast<double>(elapsed) / m_speed;
    // Holds the end colour once the ramp is over. With the default settings, 250 ms gives f = 0.25
    // and an alpha of 0.75.
    if (f > 1.0) {
        f = 1.0;
    }
    float color[4];
    for (int i = 0; i < 4; ++i) {
        color[i] = static_cast<float>(m_startColor[i] +
                                      (double(m_endColor[i]) - m_startColor[i]) * f);
    }

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 1.0, 0.0, 1.0, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Covers the depth test and blending only; the colour and matrices set here remain changed
    // afterwards.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4fv(color);
    glRectf(0.0f, 0.0f, 1.0f, 1.0f);
    glPopAttrib();
}

int CFadeEffect::ReceiveFloat(const char* name, float value, long) {
    struct SSlot {
        const char* name;
        float* target;
    };
    const SSlot slots[] = {
        {"SPEED", &m_speed},          {"SRED", &m_startColor[0]}, {"SGREEN", &m_startColor[1]},
        {"SBLUE", &m_startColor[2]},  {"SALPHA", &m_startColor[3]}, {"DRED", &m_endColor[0]},
        {"DGREEN", &m_endColor[1]},   {"DBLUE", &m_endColor[2]},  {"DALPHA", &m_endColor[3]},
    };
    for (const SSlot& slot : slots) {
        if (std::strcmp(name, slot.name) == 0) {
            *slot.target = value;
        }
    }
    if (std::strcmp(name, "RESET") == 0) {
        m_startTime = -1;
    }
    return 0;
}
