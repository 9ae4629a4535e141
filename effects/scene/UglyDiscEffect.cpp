#include "scene/UglyDiscEffect.h"

#include <GL/gl.h>

#include <cmath>

int CUglyDiscEffect::Init(int, int) {
    m_texture = DEMOGL_TextureLoad(PictureFile(), 1, 0, GL_REPEAT, GL_REPEAT, GL_LINEAR, GL_LINEAR,
                                   false, false, 0, 0, 2);
    if (m_texture == 0) {
        return 1;
    }
    // Half the angle step between points, radians: 128 steps make 6.28318, a hair short of a
    // full turn, so the last point closes the ring to within 0.00005 units.
    const double halfStep = 0.024543671875;
    for (int i = 0; i < kRings; ++i) {
        for (int j = 0; j < kRingPoints; ++j) {
            const double a = (2 * j) * halfStep;
            float* v = m_vertices[i * kRingPoints + j];
            v[0] = static_cast<float>(i * std::cos(a));
            v[1] = static_cast<float>(i * std::sin(a));
            v[2] = 0.0f;
        }
    }
    return 0;
}

int CUglyDiscEffect::Prepare() {
    DEMOGL_TextureUpload(m_texture);
    return 0;
}

void CUglyDiscEffect::RenderFrame(long time) {
    UpdateTexCoords(time);

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.4f, 0.4f, -0.225f, 0.225f, 1.0, 1000.0);

    // At this distance the view is 15.68 x 8.82 units; its corners lie 8.995 units from the
    // centre, just inside the outer ring (radius 9), so the disc covers the frame.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -19.6f);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glColor3f(1.0f, 1.0f, 1.0f);

    // Nine strips, each joining a ring to the next one out.
    for (int r = 1; r < kRings; ++r) {
        const int inner = (r - 1) * kRingPoints;
        const int outer = r * kRingPoints;
        glBegin(GL_TRIANGLE_STRIP);
        for (int j = 0; j < kRingPoints; ++j) {
            glTexCoord2fv(m_texCoords[inner + j]);
            glVertex3fv(m_vertices[inner + j]);
            glTexCoord2fv(m_texCoords[outer + j]);
            glVertex3fv(m_vertices[outer + j]);
        }
        glEnd();
    }

    glPopAttrib();
}

int CUglyDiscEffect::End() {
    if (m_texture != 0) {
        DEMOGL_TextureUnUpload(m_texture);
    }
    return 0;
}
