#include "flat/GreetingsEffect.h"

#include "DemoTime.h"

#include <GL/gl.h>

CGreetingsEffect::CGreetingsEffect() : m_texture(0), m_startTime(-1) {}

int CGreetingsEffect::Init(int, int) {
    m_texture = DEMOGL_TextureLoad("textures\\greetings.jpg", 1, 0, GL_REPEAT, GL_REPEAT, GL_LINEAR,
                                   GL_LINEAR, false, true, 0, 0, 2);
    return m_texture == 0 ? 1 : 0;
}

int CGreetingsEffect::Prepare() {
    DEMOGL_TextureUpload(m_texture);
    return 0;
}

void CGreetingsEffect::RenderFrame(long time) {
    if (m_startTime == -1) {
        m_startTime = static_cast<int32_t>(time);
    }
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // 640 x 360 units with the origin at the bottom left.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 640.0, 0.0, 360.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The strip's lower edge starts at the top of the view and falls 1/23 unit per millisecond
    // (0.04347826 is the float nearest 1/23), without limit.
    const float y = static_cast<float>(360.0 - static_cast<double>(ElapsedMs(time, m_startTime)) *
                                                   static_cast<double>(0.04347826f));
    glTranslatef(0.0f, y, 0.0f);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    // A 128 x 512 strip whose t = 0 edge is its lower edge, the first to come into view.
    // clang-format off
    glBegin(GL_QUADS);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(128.0f, 0.0f);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(0.0f, 0.0f);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(0.0f, 512.0f);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(128.0f, 512.0f);
    glEnd();
    // clang-format on
    glPopAttrib();
}

int CGreetingsEffect::End() {
    if (m_texture != 0) {
        DEMOGL_TextureUnUpload(m_texture);
    }
    return 0;
}
