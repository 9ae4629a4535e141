#include "scene/MengerEffect.h"

#include "DemoRandom.h"
#include "MeshObject.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {

// The closed particle path in world units: it runs through the sponge's central tunnels.
const float kPathTable[CMengerEffect::kPathPoints][3] = {
    {0.0f, 0.0f, 55.0f},   {-55.0f, 0.0f, 55.0f}, {-55.0f, 0.0f, 0.0f}, {55.0f, 0.0f, 0.0f},
    {55.0f, 0.0f, -55.0f}, {0.0f, 0.0f, -55.0f},  {0.0f, 0.0f, 0.0f},   {0.0f, 55.0f, 0.0f},
    {0.0f, 55.0f, 55.0f},  {0.0f, 0.0f, 55.0f},   {0.0f, 0.0f, -55.0f}, {0.0f, -55.0f, -55.0f},
    {0.0f, -55.0f, 0.0f},  {0.0f, 0.0f, 0.0f}};

} // namespace

CMengerEffect::CMengerEffect()
    : m_spongeTexture(0), m_spongeList(0), m_particleTexture(0), m_particles{}, m_sortBuffer{} {
    for (int i = 0; i < kPathPoints; ++i) {
        m_path[i] = CVector3(kPathTable[i][0], kPathTable[i][1], kPathTable[i][2]);
    }
    DemoRandom.Seed(666);
    for (SMengerParticle& particle : m_particles) {
        const int r1 = DemoRandom.Draw();
        const int r2 = DemoRandom.Draw();
        // 0.00048829615 is 16/32767 in single precision: phases span the first 16 segments.
        particle.phase = static_cast<float>(r1 * double(0.00048829615f));
        particle.period = static_cast<float>(r2 % 500 + 500);
    }
}

int CMengerEffect::Init(int, int) {
    m_spongeTexture = DEMOGL_TextureLoad("textures\\awfultexture.jpg", 1, 0, GL_REPEAT, GL_REPEAT,
                                         GL_LINEAR, GL_LINEAR, false, false, 0, 0, 2);
    if (m_spongeTexture == 0) {
        return 1;
    }
    m_particleTexture = DEMOGL_TextureLoad("textures\\particle.jpg", 1, 0, GL_CLAMP, GL_CLAMP,
                                           GL_LINEAR, GL_LINEAR, false, false, 0, 0, 2);
    return m_particleTexture == 0 ? 1 : 0;
}

int CMengerEffect::Prepare() {
    m_spongeList = glGenLists(1);
    glNewList(m_spongeList, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    EmitMeshObject(g_spongeObject);
    glEnd();
    glEndList();
    DEMOGL_TextureUpload(m_spongeTexture);
    DEMOGL_TextureUpload(m_particleTexture);
    return 0;
}

void CMengerEffect::RenderFrame(long time) {
    const float t = static_cast<float>(time);
    const double td = t;

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // 16:9 view: the side values are the single-precision 0.4 and 0.225 widened to double.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.4f, 0.4f, -0.225f, 0.225f, 1.0, 1000.0);

    // The eye stays 50 to 150 units above the sponge's centre plane and within 150 units of
    // the vertical axis; the factors are 1/1210, 1/5000 and 1/1056 per millisecond.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(150.0 * std::sin(td * 0.00082644628f), 100.0 + 50.0 * std::sin(td * 0.0002f),
              150.0 * std::cos(td * 0.00094696973f), 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);

    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_spongeTexture);
    glColor3f(1.0f, 1.0f, 1.0f);

    // The texture coordinates turn about the texture origin (one degree every 300 ms), then
    // scale by 3 to 5 over a period of 1500 * 2 pi ms: with the repeating wrap the image
    // repeats three to five times across each atlas rectangle and slides over the faces.
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    const float scale = static_cast<float>(4.0 + std::sin(td * 0.00066666666f));
    glScalef(scale, scale, scale);
    glRotatef(static_cast<float>(td * 0.0033333334f), 0.0f, 0.0f, 1.0f);
    glCallList(m_spongeList);
    glPopMatrix();

    glDisable(GL_LIGHTING);
    glMatrixMode(GL_MODELVIEW);
    float modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    const CVector3 right(modelview[0], modelview[4], modelview[8]);
    const CVector3 up(modelview[1], modelview[5], modelview[9]);

    // Additive sprites; culling and the depth test stay on, depth writes unchanged.
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_particleTexture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    PlaceParticles(t, modelview);
    DrawParticles(right, up);

    glPopAttrib();
}

void CMengerEffect::PlaceParticles(float t, const float* modelview) {
    for (int i = 0; i < kParticles; ++i) {
        const SMengerParticle& particle = m_particles[i];
        const double u = double(t) / particle.period + particle.phase;
        // The segment is floored rather than truncated so that a time before 0 moves the
        // particle back along the closed path instead of indexing before its first point.
        const double segment = std::floor(u);
        const float f = static_cast<float>(u - segment);
        const long long k = static_cast<long long>(segment);
        const int i0 = static_cast<int>((k % kPathPoints + kPathPoints) % kPathPoints);
        const int i1 = (i0 + 1) % kPathPoints;
        const CVector3& a = m_path[i0];
        const CVector3& b = m_path[i1];
        const CVector3 step(b.x - a.x, b.y - a.y, b.z - a.z);
        SMengerSortEntry& entry = m_sortBuffer[i];
        entry.world = a + step * f;
        entry.eye = entry.world;
        TransformByMatrix(entry.eye, modelview);
    }
    // The camera looks down -z: the most negative eye z is the farthest and is drawn first.
    std::sort(
        m_sortBuffer, m_sortBuffer + kParticles,
        [](const SMengerSortEntry& l, const SMengerSortEntry& r) { return l.eye.z < r.eye.z; });
}

void CMengerEffect::DrawParticles(const CVector3& right, const CVector3& up) const {
    // A square of side 16 world units facing the camera, counter-clockwise as the camera
    // sees it so that culling keeps it.
    const CVector3 left = right * -1.0f;
    const CVector3 down = up * -1.0f;
    const CVector3 corners[4] = {(left + down) * 8.0f, (right + down) * 8.0f, (right + up) * 8.0f,
                                 (up + left) * 8.0f};
    const float texCoords[4][2] = {{1.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    // clang-format off
    glBegin(GL_QUADS);
        for (const SMengerSortEntry& entry : m_sortBuffer) {
            for (int c = 0; c < 4; ++c) {
                const CVector3 corner = entry.world + corners[c];
                glTexCoord2f(texCoords[c][0], texCoords[c][1]);
                glVertex3fv(&corner.x);
            }
        }
    glEnd();
    // clang-format on
}

int CMengerEffect::End() {
    if (m_spongeTexture != 0) {
        DEMOGL_TextureUnUpload(m_spongeTexture);
    }
    if (m_particleTexture != 0) {
        DEMOGL_TextureUnUpload(m_particleTexture);
    }
    if (m_spongeList != 0) {
        glDeleteLists(m_spongeList, 1);
    }
    return 0;
}
