/*
 * Recomputes a grid of sprite opacities from the frame's time, draws it, then lays one full-view
 * picture on top. The grid depends on the time alone, so a jump in time needs no reset. Init
 * stores the two texture handles that Prepare uploads and RenderFrame binds, so it has to succeed
 * first. UpdatePlasma must run before the sprites are drawn, because they read the grid it fills.
 */
#include "flat/PlasmaEffect.h"

#include <GL/gl.h>

#include <cmath>

// m_opacity has no initialiser of its own; filling it for time 0 keeps it defined before the first
// frame.
CPlasmaEffect::CPlasmaEffect() : m_overlayTexture(0), m_circleTexture(0) {
    UpdatePlasma(0);
}

int CPlasmaEffect::Init(int, int) {
    m_overlayTexture = DEMOGL_TextureLoad("textures\\strom.jpg", 1, 0, GL_REPEAT, GL_REPEAT,
                                          GL_LINEAR, GL_LINEAR, false, true, 0, 0, 2);
    if (m_overlayTexture == 0) {
        return 1;
    }
    m_circleTexture = DEMOGL_TextureLoad("textures\\circle.jpg", 1, 0, GL_REPEAT, GL_REPEAT,
                                         GL_LINEAR, GL_LINEAR, false, true, 0, 0, 2);
    if (m_circleTexture == 0) {
        return 1;
    }
    DEMOGL_ConsoleLogLine(true, "noch n bisschen geduld...");
    DEMOGL_ConsoleLogLine(true, "");
    return 0;
}

int CPlasmaEffect::Prepare() {
    DEMOGL_TextureUpload(m_overlayTexture);
    DEMOGL_TextureUpload(m_circleTexture);
    return 0;
}

void CPlasmaEffect::RenderFrame(long time) {
    UpdatePlasma(time);

    // Saves enables, blending, bindings, colour and matrix mode, but not matrix contents: the
    // projection and modelview loaded below stay in force after glPopAttrib.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // 640 x 360 units with the origin at the bottom left; a sprite pitch of 20 units.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 640.0, 0.0, 360.0, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_circleTexture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The sprites touch edge to edge and cover the whole view.
    // clang-format off
    glBegin(GL_QUADS);
        for (int i = 0; i < kRows; ++i) {
            const int y0 = 20 * i;
            const int y1 = y0 + 20;
            for (int j = 0; j < kColumns; ++j) {
                const int x0 = 20 * j;
                const int x1 = x0 + 20;
                glColor4f(1.0f, 1.0f, 1.0f, m_opacity[i][j]);
                glTexCoord2f(1.0f, 1.0f);
                glVertex2f(static_cast<float>(x1), static_cast<float>(y1));
                glTexCoord2f(0.0f, 1.0f);
                glVertex2f(static_cast<float>(x0), static_cast<float>(y1));
                glTexCoord2f(0.0f, 0.0f);
                glVertex2f(static_cast<float>(x0), static_cast<float>(y0));
                glTexCoord2f(1.0f, 0.0f);
                glVertex2f(static_cast<float>(x1), static_cast<float>(y0));
            }
        }
    glEnd();
    // clang-format on

    // The overlay at half brightness, mixed in by its own texture alpha.
    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, m_overlayTexture);
    // clang-format off
    glBegin(GL_QUADS);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(640.0f, 360.0f);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(0.0f, 360.0f);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(0.0f, 0.0f);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(640.0f, 0.0f);
    glEnd();
    // clang-format on
    glPopAttrib();
}

int CPlasmaEffect::End() {
    // A handle is still 0 if Init stopped before loading it, so each is tested separately.
    if (m_overlayTexture != 0) {
        DEMOGL_TextureUnUpload(m_overlayTexture);
    }
    if (m_circleTexture != 0) {
        DEMOGL_TextureUnUpload(m_circleTexture);
    }
    return 0;
}

void CPlasmaEffect::UpdatePlasma(long time) {
    const double t = static_cast<double>(time);
    // The wave speeds are the floats nearest 1/431, 1/179 and 1/321 per millisecond. The first
    // two phases are stored as floats, the third is kept at double precision.
    const double a = static_cast<float>(t * static_cast<double>(0.0023201855f));
    const double b = static_cast<float>(t * static_cast<double>(0.005586592f));
    const double c = t * static_cast<double>(0.0031152647f);
    const double third = static_cast<double>(0.33333334f);
    const double gain = static_cast<double>(0.4f);
    for (int i = 0; i < kRows; ++i) {
        // Depends on the row alone, so it is formed once per row. As c grows, a crest moves to
        // lower i, down the screen, at about 9 rows per second.
        const double rowWave = std::sin(i * third + c);
        for (int j = 0; j < kColumns; ++j) {
            const double diagonalWave = std::sin((i + j) * third + a);
            const double columnWave = std::sin(j * 0.25 + b);
            // With all three waves at 1, v is 1.2 and the opacity 1.44; with a sum of -1, v is
            // -0.4 and the opacity 0.16. Squaring makes troughs as bright as crests and leaves
            // sprites dark where the waves cancel.
            const double v = gain * (rowWave + diagonalWave + columnWave);
            m_opacity[i][j] = static_cast<float>(v * v);
        }
    }
}
