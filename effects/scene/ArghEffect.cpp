#include "scene/ArghEffect.h"

#include "DemoRandom.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

namespace {

// Single-precision 1/32767: turns a DemoRandom draw into 0 ... 1.
const float kRandomScale = 3.0518509e-05f;

// Vertex signs of the six cube faces, four corners each, counter-clockwise seen from outside.
struct SCubeFace {
    float normal[3];
    float corner[4][3];
};

const SCubeFace kCubeFaces[6] = {
    {{0, 0, 1}, {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}},
    {{1, 0, 0}, {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}}},
    {{-1, 0, 0}, {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}}},
    {{0, 0, -1}, {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}}},
    {{0, 1, 0}, {{1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}}},
    {{0, -1, 0}, {{1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}}},
};

// Sprite corners as (texture s, texture t, sign of the view's right, sign of its up): a square
// of side 2 facing the viewer.
const double kSpriteCorners[4][4] = {{1, 0, -1, -1}, {0, 0, 1, -1}, {0, 1, 1, 1}, {1, 1, -1, 1}};

// A time-driven value: the float time times a single-precision rate, formed at double
// precision and stored as a float.
float TimeProduct(float tf, float factor) {
    return static_cast<float>(double(tf) * factor);
}

} // namespace

int CArghEffect::Init(int, int) {
    for (int i = 0; i < 19; ++i) {
        for (int j = 0; j < 33; ++j) {
            m_gridPositions[33 * i + j] =
                CVector3(static_cast<float>(j - 16), static_cast<float>(i - 9), 0.0f);
        }
    }

    m_backgroundTexture =
        DEMOGL_TextureLoad("textures\\awfultexture.jpg", 1, 0, GL_REPEAT, GL_REPEAT, GL_LINEAR,
                           GL_LINEAR, false, false, 0, 0, 2);
    if (m_backgroundTexture == 0) {
        return 1;
    }
    m_cubeTexture = DEMOGL_TextureLoad("textures\\uglytexture.jpg", 1, 0, GL_REPEAT, GL_REPEAT,
                                       GL_LINEAR, GL_LINEAR, false, false, 0, 0, 2);
    if (m_cubeTexture == 0) {
        return 1;
    }
    // The sprite picture's brightness becomes its alpha.
    m_particleTexture = DEMOGL_TextureLoad("textures\\particle.jpg", 1, 0, GL_CLAMP, GL_CLAMP,
                                           GL_LINEAR, GL_LINEAR, false, true, 0, 0, 2);
    if (m_particleTexture == 0) {
        return 1;
    }

    // No seed: the particles continue the shared sequence from wherever earlier users left it.
    for (SArghParticle& particle : m_particles) {
        const int r1 = DemoRandom.Draw();
        const int r2 = DemoRandom.Draw();
        const int r3 = DemoRandom.Draw();
        const int r4 = DemoRandom.Draw();
        const int r5 = DemoRandom.Draw();
        particle.period = static_cast<float>(r1 % 200 + 800);
        particle.phase = static_cast<float>(r2);
        particle.offset = CVector3(static_cast<float>(r5 * double(kRandomScale) * 0.1),
                                   static_cast<float>(r4 * double(kRandomScale) * 0.1),
                                   static_cast<float>(r3 * double(kRandomScale) * 0.1));
    }
    return 0;
}

int CArghEffect::Prepare() {
    DEMOGL_TextureUpload(m_backgroundTexture);
    DEMOGL_TextureUpload(m_cubeTexture);
    DEMOGL_TextureUpload(m_particleTexture);
    return 0;
}

void CArghEffect::RenderFrame(long time) {
    const float tf = static_cast<float>(time);

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.4f, 0.4f, -0.225f, 0.225f, 1.0, 1000.0);

    DrawBackground(time);

    // Camera above and in front; the whole group tumbles about z and x (degrees).
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, 10.0, 20.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glRotatef(TimeProduct(tf, 0.01f), 0.0f, 0.0f, 1.0f);
    glRotatef(TimeProduct(tf, 0.033333335f), 1.0f, 0.0f, 0.0f);

    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, m_cubeTexture);

    // The fixed seed puts the cubes at the same centres every frame; only their size pulses,
    // a wave running along x (half-edge 0.5 ... 2.5).
    DemoRandom.Seed(587);
    const float w = TimeProduct(tf, 0.002f);
    for (int k = 0; k < 20; ++k) {
        const int r1 = DemoRandom.Draw();
        const int r2 = DemoRandom.Draw();
        const int r3 = DemoRandom.Draw();
        const float x = static_cast<float>((r1 * double(kRandomScale) - 0.5) * 20.0);
        const float y = static_cast<float>((r2 * double(kRandomScale) - 0.5) * 4.0);
        const float z = static_cast<float>((r3 * double(kRandomScale) - 0.5) * 4.0);
        const float s = static_cast<float>(std::sin(0.5 * x + w) + 1.5);
        BuildCube(k, s, CVector3(x, y, z));
    }

    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(TimeProduct(tf, 0.0002f), 0.0f, 0.0f);
    glRotatef(TimeProduct(tf, 0.06666667f), 0.0f, 0.0f, 1.0f);

    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, m_cubeVertices);
    glNormalPointer(GL_FLOAT, 0, m_cubeNormals);
    glTexCoordPointer(2, GL_FLOAT, 0, m_cubeTexCoords);
    glDrawArrays(GL_QUADS, 0, 480);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);

    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);

    // The view's right and up directions in scene coordinates: the first two rows of the
    // modelview rotation.
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const double right[3] = {m[0], m[4], m[8]};
    const double up[3] = {m[1], m[5], m[9]};

    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, m_particleTexture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(0.5f, 0.5f, 0.5f);

    // Each sprite travels from x = -10 to 10 at one unit per period, circling the x axis at
    // radius 5 (two radians per unit), and jumps back when it reaches 20 units.
    glBegin(GL_QUADS);
    for (const SArghParticle& particle : m_particles) {
        const double a = std::fmod(double(tf) / particle.period + particle.phase, 20.0);
        const double p[3] = {static_cast<float>((a - 10.0) + particle.offset.x),
                             static_cast<float>(5.0 * std::cos(2.0 * a) + particle.offset.y),
                             static_cast<float>(5.0 * std::sin(2.0 * a) + particle.offset.z)};
        for (const auto& c : kSpriteCorners) {
            glTexCoord2f(static_cast<float>(c[0]), static_cast<float>(c[1]));
            glVertex3f(static_cast<float>(p[0] + c[2] * right[0] + c[3] * up[0]),
                       static_cast<float>(p[1] + c[2] * right[1] + c[3] * up[1]),
                       static_cast<float>(p[2] + c[2] * right[2] + c[3] * up[2]));
        }
    }
    glEnd();
    glPopAttrib();
}

void CArghEffect::DrawBackground(long time) {
    const float tf = static_cast<float>(time);
    // Phases in radians: A from the integer time itself, B from its float form.
    const double phaseA = time * double(0.0005464481f);
    const double phaseB = double(tf) * double(0.00081037276f);
    // Rows slide sideways and columns up and down.
    for (int i = 0; i < 19; ++i) {
        const float su = static_cast<float>(double(0.7f) * std::sin(phaseA + 0.125 * i));
        for (int j = 0; j < 33; ++j) {
            float* uv = m_gridTexCoords[33 * i + j];
            uv[0] = static_cast<float>(j * double(0.033333335f) + su);
            uv[1] = static_cast<float>(i * double(0.033333335f) +
                                       double(0.7f) * std::cos(phaseB + 0.0625 * j));
        }
    }

    // At z = -40 the frustum spans exactly x -16 ... 16 and y -9 ... 9: the grid fills the view.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -40.0f);
    glDisable(GL_DEPTH_TEST);
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_backgroundTexture);

    // The turn is applied on top of whatever the texture matrix holds.
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glRotatef(TimeProduct(tf, 0.06666667f), 0.0f, 0.0f, 1.0f);

    // One strip for all 32 x 18 cells: the joining triangles repeat the cells' own or have no
    // area, so no restart is needed.
    glBegin(GL_TRIANGLE_STRIP);
    for (int r = 0; r < 18; ++r) {
        for (int c = 0; c < 32; ++c) {
            const int cell[4] = {33 * r + c, 33 * r + c + 1, 33 * (r + 1) + c,
                                 33 * (r + 1) + c + 1};
            for (int index : cell) {
                glTexCoord2fv(m_gridTexCoords[index]);
                glVertex3fv(&m_gridPositions[index].x);
            }
        }
    }
    glEnd();
    glPopMatrix();
}

void CArghEffect::BuildCube(int k, float s, CVector3 centre) {
    if (k < 0 || k > 19) {
        return;
    }
    // The texture is laid over the cube's x-y extent at 16 units per picture, the same on
    // every face.
    const float uMin = static_cast<float>((double(centre.x) - s) * 0.0625);
    const float uMax = static_cast<float>((double(centre.x) + s) * 0.0625);
    const float vMin = static_cast<float>((double(centre.y) - s) * 0.0625);
    const float vMax = static_cast<float>((double(centre.y) + s) * 0.0625);
    const float cornerUV[4][2] = {{uMax, vMin}, {uMin, vMin}, {uMin, vMax}, {uMax, vMax}};

    for (int face = 0; face < 6; ++face) {
        const SCubeFace& f = kCubeFaces[face];
        for (int corner = 0; corner < 4; ++corner) {
            const int e = 24 * k + 4 * face + corner;
            const float* sign = f.corner[corner];
            m_cubeVertices[e] = CVector3(static_cast<float>(double(centre.x) + sign[0] * s),
                                         static_cast<float>(double(centre.y) + sign[1] * s),
                                         static_cast<float>(double(centre.z) + sign[2] * s));
            m_cubeNormals[e] = CVector3(f.normal[0], f.normal[1], f.normal[2]);
            m_cubeTexCoords[e][0] = cornerUV[corner][0];
            m_cubeTexCoords[e][1] = cornerUV[corner][1];
        }
    }
}

int CArghEffect::End() {
    if (m_backgroundTexture != 0) {
        DEMOGL_TextureUnUpload(m_backgroundTexture);
    }
    if (m_cubeTexture != 0) {
        DEMOGL_TextureUnUpload(m_cubeTexture);
    }
    if (m_particleTexture != 0) {
        DEMOGL_TextureUnUpload(m_particleTexture);
    }
    return 0;
}
