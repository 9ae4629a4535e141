#include "scene/FlimmorBrimselEffect.h"

#include "DemoRandom.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

namespace {

// One side of a cube as a triangle strip: its normal and its four corners in strip order, as
// signs of the half size.
struct SCubeSide {
    float normal[3];
    float corners[4][3];
};

const SCubeSide kCubeSides[6] = {
    {{1, 0, 0}, {{1, 1, 1}, {1, -1, 1}, {1, 1, -1}, {1, -1, -1}}},
    {{-1, 0, 0}, {{-1, 1, -1}, {-1, -1, -1}, {-1, 1, 1}, {-1, -1, 1}}},
    {{0, 0, 1}, {{-1, 1, 1}, {-1, -1, 1}, {1, 1, 1}, {1, -1, 1}}},
    {{0, 0, -1}, {{1, 1, -1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, -1}}},
    {{0, 1, 0}, {{-1, 1, -1}, {-1, 1, 1}, {1, 1, -1}, {1, 1, 1}}},
    {{0, -1, 0}, {{-1, -1, 1}, {-1, -1, -1}, {1, -1, 1}, {1, -1, -1}}},
};

// Texture coordinates of a strip's four corners and of a sprite quad's four corners.
const float kStripTexCoords[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
const float kQuadTexCoords[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};

// Rotation about x, then y, then z; degrees.
void RotateXYZ(double x, double y, double z) {
    glRotatef(static_cast<float>(x), 1.0f, 0.0f, 0.0f);
    glRotatef(static_cast<float>(y), 0.0f, 1.0f, 0.0f);
    glRotatef(static_cast<float>(z), 0.0f, 0.0f, 1.0f);
}

} // namespace

CFlimmorBrimselEffect::CFlimmorBrimselEffect()
    : m_texture(0), m_particleTexture(0), m_mesh(), m_quadVertices{}, m_quadTexCoords{},
      m_particleSpeed{}, m_particlePhase{}, m_particleHeight{} {
    const int cells = kGridSize - 1;
    m_mesh.Create(kGridSize * kGridSize, cells * cells * 2);
    // Each cell between rows r - 1 and r as two triangles.
    int face = 0;
    for (int r = 1; r < kGridSize; ++r) {
        for (int c = 0; c < cells; ++c) {
            const int i = kGridSize * r + c;
            m_mesh.SetFace(face++, i - kGridSize, i - kGridSize + 1, i, 0.0f, 0.0f, 0.0f, 0.0f,
                           0.0f, 0.0f);
            m_mesh.SetFace(face++, i - kGridSize + 1, i + 1, i, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        }
    }
}

int CFlimmorBrimselEffect::Init(int, int) {
    m_texture = DEMOGL_TextureLoad("textures\\testtexture.jpg", 1, 0, GL_REPEAT, GL_REPEAT,
                                   GL_LINEAR, GL_LINEAR, false, false, 0, 0, 2);
    if (m_texture == 0) {
        return 1;
    }
    m_particleTexture = DEMOGL_TextureLoad("textures\\particle.jpg", 1, 0, GL_CLAMP, GL_CLAMP,
                                           GL_LINEAR, GL_LINEAR, false, true, 0, 0, 2);
    if (m_particleTexture == 0) {
        return 1;
    }
    // A fixed seed: every run shows the same particles. 3.0518509e-05 is 1/32767.
    const float unit = 3.0518509e-05f;
    DemoRandom.Seed(0);
    for (int k = 0; k < kParticles; ++k) {
        const int r1 = DemoRandom.Draw();
        const int r2 = DemoRandom.Draw();
        const int r3 = DemoRandom.Draw();
        m_particleSpeed[k] = static_cast<float>((r1 * double(unit) - 0.5) * 0.01f);
        m_particlePhase[k] = static_cast<float>(r2);
        m_particleHeight[k] = static_cast<float>(r3 * double(unit) * 0.2f + 2.0);
    }
    return 0;
}

int CFlimmorBrimselEffect::Prepare() {
    DEMOGL_TextureUpload(m_texture);
    DEMOGL_TextureUpload(m_particleTexture);
    return 0;
}

void CFlimmorBrimselEffect::RenderFrame(long time) {
    const int32_t tInt = static_cast<int32_t>(time);
    const double t = tInt;

    // Height field: three waves running over the grid, centred on the origin, one unit apart.
    // Each wave depends on the column, the row or their sum alone, so each value is taken once.
    double diagonalWave[2 * kGridSize - 1];
    for (int k = 0; k < 2 * kGridSize - 1; ++k) {
        diagonalWave[k] = std::cos(k * double(0.8333333f) + t * 0.0023255814f);
    }
    double columnWave[kGridSize];
    double rowWave[kGridSize];
    for (int k = 0; k < kGridSize; ++k) {
        columnWave[k] = std::sin(k * double(0.6666667f) + t * 0.0033333334f);
        rowWave[k] = std::sin(k * double(0.6666667f) + t * 0.0023094688f);
    }
    for (int r = 0; r < kGridSize; ++r) {
        for (int c = 0; c < kGridSize; ++c) {
            const double z = diagonalWave[c + r] + columnWave[c] + rowWave[r];
            m_mesh.SetVertex(kGridSize * r + c, static_cast<float>(c - 15.5),
                             static_cast<float>(r - 15.5), static_cast<float>(z));
        }
    }
    m_mesh.CalcVertexNormals(1);

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // 16:9 view: the side values are the single-precision 0.4 and 0.225 widened to double.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.4f, 0.4f, -0.225f, 0.225f, 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, 14.0, 14.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);

    // The landscape, sphere-mapped, turning one degree every 30 ms; the -90 degree turn makes
    // the grid's z the height and runs its rows away from the viewer.
    glPushMatrix();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glRotatef(static_cast<float>(t * 0.033333335f), 0.0f, 1.0f, 0.0f);
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
    m_mesh.DrawSmooth();
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glPopMatrix();

    DrawParticles(tInt);

    // The cubes sit 2 units above the landscape's centre; the translation stays in the
    // modelview. Their half size swings between 1 and 3 with a period of pi seconds.
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    glTranslatef(0.0f, 2.0f, 0.0f);
    DrawCubes(tInt, static_cast<float>(std::sin(t * 0.002f) + 2.0));
}

void CFlimmorBrimselEffect::DrawParticles(int32_t time) {
    const double t = time;
    // The particle field turns against the landscape.
    glPushMatrix();
    glRotatef(static_cast<float>(-t * 0.033333335f), 0.0f, 1.0f, 0.0f);
    // Additive and without depth test: the sprites glow through the landscape, and the cubes
    // drawn afterwards cover them. Texturing is still on from the landscape.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, m_particleTexture);

    // Each sprite is a flat 2 x 2 square at its height, centred on its lane at x (or z) = -3,
    // -1, 1 or 3; its place along the lane wraps within [-10, 10).
    const int laneSize = 30;
    const int alongZ = kParticles / 2;
    for (int k = 0; k < kParticles; ++k) {
        const double p = std::fmod(t * m_particleSpeed[k] + m_particlePhase[k], 20.0) - 10.0;
        const float lower = static_cast<float>(p - 1.0);
        const float upper = static_cast<float>(p + 1.0);
        const float h = m_particleHeight[k];
        float(*quad)[3] = &m_quadVertices[4 * k];
        if (k < alongZ) {
            const float d = static_cast<float>(2 * (k / laneSize) - 3);
            const float corners[4][3] = {
                {d + 1, h, lower}, {d - 1, h, lower}, {d - 1, h, upper}, {d + 1, h, upper}};
            for (int c = 0; c < 4; ++c) {
                for (int i = 0; i < 3; ++i) {
                    quad[c][i] = corners[c][i];
                }
            }
        } else {
            const float d = static_cast<float>(2 * ((k - alongZ) / laneSize) - 3);
            const float corners[4][3] = {
                {upper, h, d - 1}, {lower, h, d - 1}, {lower, h, d + 1}, {upper, h, d + 1}};
            for (int c = 0; c < 4; ++c) {
                for (int i = 0; i < 3; ++i) {
                    quad[c][i] = corners[c][i];
                }
            }
        }
        for (int c = 0; c < 4; ++c) {
            m_quadTexCoords[4 * k + c][0] = kQuadTexCoords[c][0];
            m_quadTexCoords[4 * k + c][1] = kQuadTexCoords[c][1];
        }
    }

    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, m_quadVertices);
    glTexCoordPointer(2, GL_FLOAT, 0, m_quadTexCoords);
    glDrawArrays(GL_QUADS, 0, 4 * kParticles);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);

    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glPopMatrix();
}

void CFlimmorBrimselEffect::DrawCubes(int32_t time, float halfSize) {
    const double t = time;
    // Degrees about x, y and z: R turns with time, A is R shifted; the other two cubes of a
    // group turn by -A and -R, still in x, y, z order, so they tumble on rather than back.
    const double r[3] = {t * 0.016666668f, t * 0.025f, t * 0.05f};
    const double a[3] = {r[0] + 10.0, r[1] + 20.0, r[2] + 30.0};
    // Three groups of four cubes, the second and third turned a further 10 and 20 degrees
    // about each axis; within a group every cube carries all the turns before it.
    for (int group = 0; group < 3; ++group) {
        glPushMatrix();
        if (group > 0) {
            const float base = 10.0f * group;
            RotateXYZ(base, base, base);
        }
        RotateXYZ(a[0], a[1], a[2]);
        DrawCube(halfSize);
        RotateXYZ(-a[0], -a[1], -a[2]);
        DrawCube(halfSize);
        RotateXYZ(-r[0], -r[1], -r[2]);
        DrawCube(halfSize);
        RotateXYZ(r[0], r[1], r[2]);
        DrawCube(halfSize);
        glPopMatrix();
    }
    // Closes the attribute push that RenderFrame opened.
    glPopAttrib();
}

void CFlimmorBrimselEffect::DrawCube(float halfSize) {
    for (const SCubeSide& side : kCubeSides) {
        // clang-format off
        glBegin(GL_TRIANGLE_STRIP);
            glNormal3f(side.normal[0], side.normal[1], side.normal[2]);
            for (int c = 0; c < 4; ++c) {
                glTexCoord2f(kStripTexCoords[c][0], kStripTexCoords[c][1]);
                glVertex3f(side.corners[c][0] * halfSize, side.corners[c][1] * halfSize,
                           side.corners[c][2] * halfSize);
            }
        glEnd();
        // clang-format on
    }
}

int CFlimmorBrimselEffect::End() {
    if (m_texture != 0) {
        DEMOGL_TextureUnUpload(m_texture);
    }
    if (m_particleTexture != 0) {
        DEMOGL_TextureUnUpload(m_particleTexture);
    }
    return 0;
}
