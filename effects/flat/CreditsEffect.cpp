#include "flat/CreditsEffect.h"

#include "DemoTime.h"

#include <GL/gl.h>

CCreditsEffect::CCreditsEffect() : m_texture(0), m_startTime(-1) {}

int CCreditsEffect::Init(int, int) {
    m_texture = DEMOGL_TextureLoad("textures\\credits.jpg", 1, 0, GL_REPEAT, GL_REPEAT, GL_LINEAR,
                                   GL_LINEAR, false, false, 0, 0, 2);
    return m_texture == 0 ? 1 : 0;
}

int CCreditsEffect::Prepare() {
    DEMOGL_TextureUpload(m_texture);
    return 0;
}

void CCreditsEffect::RenderFrame(long time) {
    if (m_startTime == -1) {
        m_startTime = static_cast<int32_t>(time);
    }
    // Position in the sequence of bands, one band per 220 ms (0.0045454544 is the float nearest
    // 1/220). From the first millisecond at which it reaches 7 the panel holds 95 % of the way
    // from band 6 to band 7.
    double c =
        static_cast<double>(ElapsedMs(time, m_startTime)) * static_cast<double>(0.0045454544f);
    if (!(c < 7.0)) {
        c = static_cast<double>(6.95f);
    }
    const int n = static_cast<int>(c);
    const float frac = static_cast<float>(c - n);

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // 16 : 9 perspective view.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-static_cast<double>(0.4f), static_cast<double>(0.4f), -static_cast<double>(0.225f),
              static_cast<double>(0.225f), 1.0, 1000.0);
    // At a distance of 40 the view spans 32 x 18 units; the panel covers x 9 to 17 and y -3.2
    // to -1.2, its rightmost unit beyond the right edge.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(13.0f, -2.2f, -40.0f);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawBand(n, static_cast<float>(1.0 - frac));
    DrawBand(n + 1, frac);
    glPopAttrib();
}

void CCreditsEffect::DrawBand(int band, float alpha) {
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    const float tTop = static_cast<float>(1.0 - band * 0.125);
    const float tBottom = static_cast<float>(1.0 - (band + 1) * 0.125);
    // clang-format off
    glBegin(GL_QUADS);
        glTexCoord2f(1.0f, tTop);
        glVertex2f(4.0f, 1.0f);
        glTexCoord2f(0.0f, tTop);
        glVertex2f(-4.0f, 1.0f);
        glTexCoord2f(0.0f, tBottom);
        glVertex2f(-4.0f, -1.0f);
        glTexCoord2f(1.0f, tBottom);
        glVertex2f(4.0f, -1.0f);
    glEnd();
    // clang-format on
}

int CCreditsEffect::End() {
    if (m_texture != 0) {
        DEMOGL_TextureUnUpload(m_texture);
    }
    return 0;
}
