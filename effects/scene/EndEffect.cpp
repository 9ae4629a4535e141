#include "scene/EndEffect.h"

#include "DemoTime.h"
#include "MeshObject.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>

namespace {

// Moves the stored object's centre to the origin and scales it to scene units (0.02 per table
// unit). x and y subtract the midpoint of their extent; z does too, so the object tumbles
// about its own centre.
void NormaliseMesh(const SMeshObject& object) {
    float least[3] = {1000000.0f, 1000000.0f, 1000000.0f};
    float greatest[3] = {-1000000.0f, -1000000.0f, -1000000.0f};
    for (int i = 0; i < object.vertexCount; ++i) {
        for (int a = 0; a < 3; ++a) {
            const float v = object.vertices[i][a];
            if (v < least[a]) {
                least[a] = v;
            }
            if (v > greatest[a]) {
                greatest[a] = v;
            }
        }
    }
    double centre[3];
    for (int a = 0; a < 3; ++a) {
        centre[a] = (double(least[a]) + greatest[a]) * 0.5;
    }
    for (int i = 0; i < object.vertexCount; ++i) {
        for (int a = 0; a < 3; ++a) {
            object.vertices[i][a] =
                static_cast<float>((object.vertices[i][a] - centre[a]) * double(0.02f));
        }
    }
}

// One full-screen quad at the current depth: the view spans x -8 ... 8 and y -4.5 ... 4.5 at
// depth 20, with the picture shifted by v along t.
void DrawScreenQuad(float v) {
    // clang-format off
    glBegin(GL_QUADS);
        glTexCoord2f(1.0f, v + 1.0f);
        glVertex2f(8.0f, 4.5f);
        glTexCoord2f(0.0f, v + 1.0f);
        glVertex2f(-8.0f, 4.5f);
        glTexCoord2f(0.0f, v);
        glVertex2f(-8.0f, -4.5f);
        glTexCoord2f(1.0f, v);
        glVertex2f(8.0f, -4.5f);
    glEnd();
    // clang-format on
}

} // namespace

int CEndEffect::Init(int, int) {
    // The message framed by two empty lines; an empty format is what draws an empty line.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"
    DEMOGL_ConsoleLogLineV(true, "");
    DEMOGL_ConsoleLogLineV(true, "dammich, ich kann keine brimsel mehr sehen :P");
    DEMOGL_ConsoleLogLineV(true, "");
#pragma GCC diagnostic pop

    m_overlayTexture = DEMOGL_TextureLoad("textures\\industriegebeit.jpg", 1, 0, GL_CLAMP, GL_CLAMP,
                                          GL_LINEAR, GL_LINEAR, false, false, 0, 0, 2);
    if (m_overlayTexture == 0) {
        return 1;
    }
    m_meshTexture = DEMOGL_TextureLoad("textures\\strange.jpg", 1, 0, GL_CLAMP, GL_CLAMP, GL_LINEAR,
                                       GL_LINEAR, false, false, 0, 0, 2);
    if (m_meshTexture == 0) {
        return 1;
    }
    m_tvTexture = DEMOGL_TextureLoad("textures\\tv.jpg", 1, 0, GL_REPEAT, GL_REPEAT, GL_LINEAR,
                                     GL_LINEAR, false, false, 0, 0, 2);
    if (m_tvTexture == 0) {
        return 1;
    }

    NormaliseMesh(g_endObject);
    return 0;
}

int CEndEffect::Prepare() {
    DEMOGL_TextureUpload(m_overlayTexture);
    DEMOGL_TextureUpload(m_meshTexture);
    DEMOGL_TextureUpload(m_tvTexture);

    m_meshList = glGenLists(1);
    glNewList(m_meshList, GL_COMPILE);
    // clang-format off
    glBegin(GL_TRIANGLES);
        EmitMeshObject(g_endObject);
    glEnd();
    // clang-format on
    glEndList();

    // The cogwheel: a flat ring from radius 2.25 to 3 in the plane z = 0, tessellated by GLU,
    // with eight teeth from radius 2.5 to 4.
    m_gearList = glGenLists(1);
    GLUtesselator* tess = gluNewTess();
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(glBegin));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(glEnd));
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(glVertex3dv));

    glNewList(m_gearList, GL_COMPILE);
    gluTessBeginPolygon(tess, nullptr);
    gluTessBeginContour(tess);
    // 40 points about 9 degrees apart, from (0, r) clockwise seen from +z. Both circles run the
    // same way, so under the default odd winding rule the inner one is a hole. The tessellator
    // keeps pointers to the triples until the polygon ends.
    GLdouble outer[40][3];
    GLdouble inner[40][3];
    for (int n = 0; n < 40; ++n) {
        const double a = 2 * n * 0.0785398;
        outer[n][0] = 3.0 * std::sin(a);
        outer[n][1] = 3.0 * std::cos(a);
        outer[n][2] = 0.0;
        gluTessVertex(tess, outer[n], outer[n]);
    }
    gluNextContour(tess, GLU_INTERIOR);
    for (int n = 0; n < 40; ++n) {
        const double a = 2 * n * 0.0785398;
        inner[n][0] = 2.25 * std::sin(a);
        inner[n][1] = 2.25 * std::cos(a);
        inner[n][2] = 0.0;
        gluTessVertex(tess, inner[n], inner[n]);
    }
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);

    // Teeth 1.5 wide, overlapping the ring between radius 2.5 and 3.
    for (int k = 0; k < 8; ++k) {
        glPushMatrix();
        glRotatef(static_cast<float>(k * 45), 0.0f, 0.0f, 1.0f);
        glTranslatef(3.0f, 0.0f, 0.0f);
        glRectf(-0.5f, -0.75f, 1.0f, 0.75f);
        glPopMatrix();
    }
    glEndList();
    gluDeleteTess(tess);

    m_startTime = -1;
    return 0;
}

void CEndEffect::RenderFrame(long time) {
    const float t = static_cast<float>(time);
    const float negT = static_cast<float>(-time);

    // The cogwheels shrink over 3000 ms and then hold.
    if (m_startTime == -1) {
        m_startTime = static_cast<int32_t>(time);
    }
    float shrink = static_cast<float>(ElapsedMs(time, m_startTime) * double(0.00033333333f));
    if (shrink > 1.0f) {
        shrink = 1.0f;
    }

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.4f, 0.4f, -0.225f, 0.225f, 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    DrawBackground(t, negT);
    DrawCogwheels(t, negT, shrink);
    DrawOverlay();
    DrawObject(t);

    glPopAttrib();
}

void CEndEffect::DrawBackground(float t, float negT) {
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -20.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_tvTexture);
    // Two copies scroll vertically in opposite directions, the second slightly slower and
    // blended at half opacity over the first.
    DrawScreenQuad(static_cast<float>(double(t) * double(0.00011198208f)));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawScreenQuad(static_cast<float>(double(negT) * double(0.00010277492f)));
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}

void CEndEffect::DrawCogwheels(float t, float negT, float shrink) {
    // Opaque: blending is off here.
    glColor4f(0.6f, 0.63f, 0.66f, 0.5f);
    const float scale = static_cast<float>(2.0 - shrink);

    glPushMatrix();
    glTranslatef(2.6f, 2.4f, -20.0f);
    glRotatef(static_cast<float>(double(t) * double(0.033333335f)), 0.0f, 0.0f, 1.0f);
    glScalef(scale, scale, scale);
    glCallList(m_gearList);
    glPopMatrix();

    // The bigger wheel turns the other way at half the speed (degrees).
    const float bigScale = static_cast<float>(double(scale) * double(2.4f));
    glPushMatrix();
    glTranslatef(1.9999999f, 1.8000001f, -20.0f);
    glRotatef(static_cast<float>(double(negT) * double(0.016666668f)), 0.0f, 0.0f, 1.0f);
    glScalef(bigScale, bigScale, bigScale);
    glCallList(m_gearList);
    glPopMatrix();
}

void CEndEffect::DrawOverlay() {
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -20.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_overlayTexture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, 0.65f);
    DrawScreenQuad(0.0f);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glPopMatrix();
}

void CEndEffect::DrawObject(float t) {
    glPushMatrix();
    glTranslatef(-2.5f, 0.0f, -12.0f);
    // Degrees: 1/37.5, 1/25 and 1/12.5 per millisecond about x, y and z.
    glRotatef(static_cast<float>(double(t) * double(0.026666667f)), 1.0f, 0.0f, 0.0f);
    glRotatef(static_cast<float>(double(t) * double(0.04f)), 0.0f, 1.0f, 0.0f);
    glRotatef(static_cast<float>(double(t) * double(0.08f)), 0.0f, 0.0f, 1.0f);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_meshTexture);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glColor3f(1.0f, 1.0f, 1.0f);
    glCallList(m_meshList);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glPopMatrix();
}

int CEndEffect::End() {
    if (m_overlayTexture != 0) {
        DEMOGL_TextureUnUpload(m_overlayTexture);
    }
    if (m_meshTexture != 0) {
        DEMOGL_TextureUnUpload(m_meshTexture);
    }
    if (m_tvTexture != 0) {
        DEMOGL_TextureUnUpload(m_tvTexture);
    }
    glDeleteLists(m_meshList, 1);
    glDeleteLists(m_gearList, 1);
    return 0;
}

int CEndEffect::ReceiveFloat(const char* name, float, long) {
    if (std::strcmp(name, "RESET") == 0) {
        m_startTime = -1;
    }
    return 0;
}
