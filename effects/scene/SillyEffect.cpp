#include "scene/SillyEffect.h"

#include "data/CrossProfile.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

CSillyEffect::CSillyEffect() : m_mesh(), m_startTime(-1) {}

int CSillyEffect::Init(int, int) {
    m_mesh.Create(kRings * kProfilePoints, (kRings - 1) * kProfilePoints * 2);
    // Each quad between rings r and r + 1, counter-clockwise seen from outside; no end caps.
    int face = 0;
    for (int r = 0; r + 1 < kRings; ++r) {
        for (int k = 0; k < kProfilePoints; ++k) {
            const int next = (k + 1) % kProfilePoints;
            const int here = kProfilePoints * r;
            const int above = kProfilePoints * (r + 1);
            m_mesh.SetFace(face++, above + k, above + next, here + k, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                           0.0f);
            m_mesh.SetFace(face++, above + next, here + next, here + k, 0.0f, 0.0f, 0.0f, 0.0f,
                           0.0f, 0.0f);
        }
    }
    return 0;
}

int CSillyEffect::Prepare() {
    m_startTime = -1;
    return 0;
}

void CSillyEffect::RenderFrame(long time) {
    const int32_t now = static_cast<int32_t>(time);
    if (m_startTime == -1) {
        m_startTime = now;
    }
    const int64_t elapsed = std::llabs(
        static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(m_startTime)));
    // The column slides from x = 9 to x = 6.5 over the first 250 ms, then stays.
    const double slide = std::min(elapsed * double(0.004f), 1.0);
    const double offsetX = 9.0 - 2.5 * slide;

    const float t = static_cast<float>(time);
    const double td = t;
    // Twist of the top ring relative to the bottom one, radians: up to 0.2857 either way.
    const double twist = 0.2f * std::sin(td * 0.00125f);
    const CVector3 yAxis(0.0f, 1.0f, 0.0f);
    for (int r = 0; r < kRings; ++r) {
        const CVector3 wobble(static_cast<float>(0.1f * std::sin(r / 2.0 + td * 0.0033333334f)),
                              0.0f, static_cast<float>(0.1f * std::sin(r / 2.0 + td * 0.005f)));
        const float angle = static_cast<float>(r * double(0.14285715f) * twist);
        for (int k = 0; k < kProfilePoints; ++k) {
            const CVector3 point(g_crossProfile[k][0], static_cast<float>(r - 5),
                                 g_crossProfile[k][1]);
            const CVector3 p = point.RotateAboutAxis(angle, yAxis) + wobble;
            m_mesh.SetVertex(kProfilePoints * r + k, p.x, p.y, p.z);
        }
    }
    m_mesh.CalcFaceNormals();

    // Opacity in waves over the surface, from the position alone: 0.1 to 9.1, which GL
    // clamps to 1.
    for (int i = 0; i < m_mesh.m_numVertices; ++i) {
        const CVector3& p = m_mesh.m_positions[i];
        const double wave = std::sin((double(p.x) + p.y) / 2.0 + td * 0.00049261085f) +
                            std::sin(p.z / 2.0 + td * 0.001f) + std::sin(p.x + td * 0.0026809652f);
        STriColor& color = m_mesh.m_colors[i];
        color.r = 0.7f;
        color.g = 0.7f;
        color.b = 0.7f;
        color.a = static_cast<float>(wave * wave + 0.1f);
    }

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // 16:9 view: the side values are the single-precision 0.4 and 0.225 widened to double.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.4f, 0.4f, -0.225f, 0.225f, 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // 20 units away, where the view spans 16 x 9 units; one turn in 10.8 seconds.
    glTranslatef(static_cast<float>(offsetX), 0.0f, -20.0f);
    glRotatef(static_cast<float>(td * 0.033333335f), 0.0f, 1.0f, 0.0f);

    // The wireframe goes first, unlit and without depth test or culling.
    glColor3f(0.4f, 0.4f, 0.45f);
    m_mesh.DrawWireframe();

    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    m_mesh.DrawColored();
    glPopAttrib();
}

int CSillyEffect::End() {
    return 0;
}
