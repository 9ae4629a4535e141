#include "scene/WinCubeEffect.h"

#include "MeshObject.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>

namespace {

// pi/32 and pi/2 in single precision; neighbouring rings, and neighbouring vertices of a
// ring, lie two half steps (pi/16 radians) apart.
const float kHalfStep = 0.09817477f;
const float kHalfPi = 1.5707964f;

// Sets every blob vertex, ring by ring and around each ring: a sphere of radius 3 with bumps
// of up to 1.5 whose pattern w1 and w2 (radians) shift along the rings and around them.
void ShapeBlob(CTriMesh& mesh, float w1, float w2) {
    // What depends on the position around a ring alone is the same on every ring.
    const int around = CWinCubeEffect::kRingVertices;
    double bumpAround[around];
    double cosPhi[around];
    double sinPhi[around];
    for (int b = 0; b < around; ++b) {
        const double phi = 2.0 * b * kHalfStep;
        bumpAround[b] = std::sin(b / 2.0 + w2);
        cosPhi[b] = std::cos(phi);
        sinPhi[b] = std::sin(phi);
    }
    for (int a = 0; a < CWinCubeEffect::kRings; ++a) {
        const double theta = 2.0 * a * kHalfStep - kHalfPi;
        const double cosTheta = std::cos(theta);
        const float sinTheta = static_cast<float>(std::sin(theta));
        const double bumpAlong = std::sin(a / 2.0 + w1);
        for (int b = 0; b < around; ++b) {
            const float radius = static_cast<float>(3.0 + 1.5 * bumpAlong * bumpAround[b]);
            const float cosPhiCosTheta = static_cast<float>(cosPhi[b] * cosTheta);
            mesh.SetVertex(around * a + b, static_cast<float>(double(radius) * cosPhiCosTheta),
                           static_cast<float>(double(radius) * sinTheta),
                           static_cast<float>(radius * sinPhi[b] * cosTheta));
        }
    }
}

void LoadView() {
    // 16:9 view: the side values are the single-precision 0.4 and 0.225 widened to double.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.4f, 0.4f, -0.225f, 0.225f, 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The lit, textured panels, tumbling about x, y and z (degrees: t/60, t/40, t/20).
void DrawPanels(double t, uint32_t texture, uint32_t list) {
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glColor4f(1.0f, 1.0f, 1.0f, 0.85f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPushMatrix();
    glRotatef(static_cast<float>(t * 0.016666668f), 1.0f, 0.0f, 0.0f);
    glRotatef(static_cast<float>(t * 0.025f), 0.0f, 1.0f, 0.0f);
    glRotatef(static_cast<float>(t * 0.05f), 0.0f, 0.0f, 1.0f);
    glCallList(list);
    glPopMatrix();
}

// Sphere-mapped texturing for the blob: its texture coordinates come from its normals.
void BeginSphereMap(uint32_t texture) {
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// The blob turns against the panels; minusT is the negated time in milliseconds.
void TurnBlob(double minusT) {
    glRotatef(static_cast<float>(minusT * 0.033333335f), 1.0f, 0.0f, 0.0f);
    glRotatef(static_cast<float>(minusT * 0.05f), 0.0f, 1.0f, 0.0f);
    glRotatef(static_cast<float>(minusT * 0.1f), 0.0f, 0.0f, 1.0f);
}

} // namespace

CWinCubeEffect::CWinCubeEffect()
    : m_displayList(0), m_panelTexture(0), m_phase(0), m_mesh(), m_blobTexture(0) {}

int CWinCubeEffect::Init(int, int) {
    m_panelTexture = DEMOGL_TextureLoad("textures\\bucklemetal.jpg", 1, 0, GL_CLAMP, GL_CLAMP,
                                        GL_LINEAR, GL_LINEAR, false, false, 0, 0, 2);
    if (m_panelTexture == 0) {
        return 1;
    }
    m_blobTexture = DEMOGL_TextureLoad("textures\\awfultexture.jpg", 1, 0, GL_REPEAT, GL_REPEAT,
                                       GL_LINEAR, GL_LINEAR, false, false, 0, 0, 2);
    if (m_blobTexture == 0) {
        return 1;
    }

    m_mesh.Create(kRings * kRingVertices, (kRings - 1) * kRingVertices * 2);
    ShapeBlob(m_mesh, 0.0f, 0.0f);
    // Each quad between rings a - 1 and a, counter-clockwise seen from outside.
    int face = 0;
    for (int a = 1; a < kRings; ++a) {
        for (int b = 0; b < kRingVertices; ++b) {
            const int next = (b + 1) % kRingVertices;
            const int below = kRingVertices * (a - 1);
            const int here = kRingVertices * a;
            m_mesh.SetFace(face++, below + b, here + b, below + next, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                           0.0f);
            m_mesh.SetFace(face++, below + next, here + b, here + next, 0.0f, 0.0f, 0.0f, 0.0f,
                           0.0f, 0.0f);
        }
    }

    DEMOGL_ConsoleLogLine(true, "jojo, gleich sind wir fertig...");
    DEMOGL_ConsoleLogLine(true, "");
    return 0;
}

int CWinCubeEffect::Prepare() {
    m_displayList = glGenLists(1);
    glNewList(m_displayList, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    for (const SMeshObject& panel : g_panelObjects) {
        EmitMeshObject(panel);
    }
    glEnd();
    glEndList();
    DEMOGL_TextureUpload(m_panelTexture);
    DEMOGL_TextureUpload(m_blobTexture);
    return 0;
}

void CWinCubeEffect::RenderFrame(long time) {
    if (m_phase == 0) {
        DrawPhase0(static_cast<int32_t>(time));
    } else if (m_phase == 1) {
        DrawPhase1(static_cast<int32_t>(time));
    }
}

void CWinCubeEffect::DrawPhase0(int32_t time) {
    const double t = time;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    LoadView();
    // The eye wanders over a box of +-100 units around the centre (1/990 per millisecond).
    gluLookAt(100.0 * std::cos(t * 0.001f), 100.0 * std::sin(t * 0.0005f),
              100.0 * std::sin(t * 0.001010101f), 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    DrawPanels(t, m_panelTexture, m_displayList);

    // The blob, three times its own size, in the shape it last had: the Init shape or the
    // last phase-1 frame. GL_NORMALIZE undoes the scale on its normals.
    BeginSphereMap(m_blobTexture);
    glPushMatrix();
    glScalef(3.0f, 3.0f, 3.0f);
    glEnable(GL_NORMALIZE);
    TurnBlob(-t);
    m_mesh.CalcVertexNormals(1);
    m_mesh.DrawSmooth();
    glDisable(GL_NORMALIZE);
    glPopMatrix();
    glPopAttrib();
}

void CWinCubeEffect::DrawPhase1(int32_t time) {
    const double t = time;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    LoadView();
    // The eye circles the centre at a distance of 12 units in the horizontal plane.
    gluLookAt(-12.0 * std::sin(t * 0.001f), 0.0, -12.0 * std::cos(t * 0.001f), 0.0, 0.0, 0.0, 0.0,
              1.0, 0.0);
    DrawPanels(t, m_panelTexture, m_displayList);

    // The blob at its own size, translucent and unlit, seen through itself.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, 0.4f);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // The bumps travel along the rings and around them (1/750 per millisecond).
    ShapeBlob(m_mesh, static_cast<float>(t * 0.002f), static_cast<float>(t * 0.0013333333f));
    BeginSphereMap(m_blobTexture);
    glPushMatrix();
    TurnBlob(-t);
    m_mesh.CalcVertexNormals(1);
    m_mesh.DrawSmooth();
    glPopMatrix();
    glPopAttrib();
}

int CWinCubeEffect::End() {
    if (m_displayList != 0) {
        glDeleteLists(m_displayList, 1);
    }
    if (m_panelTexture != 0) {
        DEMOGL_TextureUnUpload(m_panelTexture);
    }
    if (m_blobTexture != 0) {
        DEMOGL_TextureUnUpload(m_blobTexture);
    }
    return 0;
}

int CWinCubeEffect::ReceiveInt(const char* name, int, long) {
    if (std::strcmp(name, "PHASE0") == 0) {
        m_phase = 0;
    }
    if (std::strcmp(name, "PHASE1") == 0) {
        m_phase = 1;
    }
    return 0;
}
