#include "scene/CublobsEffect.h"

#include "DemoTime.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

namespace {

// One cube face: its normal, the axes whose coordinates give texture s and t, and the vertex
// signs of its four corners (counter-clockwise seen from outside). Every face takes its
// texture corners in the same order: (s+, t-), (s-, t-), (s-, t+), (s+, t+).
struct SCubeFace {
    float normal[3];
    int sAxis, tAxis;
    int corner[4][3];
};

const SCubeFace kCubeFaces[6] = {
    {{1, 0, 0}, 2, 1, {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}}},
    {{-1, 0, 0}, 2, 1, {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}}},
    {{0, 0, 1}, 0, 1, {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}},
    {{0, 0, -1}, 0, 1, {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}}},
    {{0, 1, 0}, 0, 2, {{1, 1, 1}, {1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}}},
    {{0, -1, 0}, 0, 2, {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}}},
};

const int kTexSigns[4][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};

} // namespace

int CCublobsEffect::Init(int, int) {
    m_texture = DEMOGL_TextureLoad("textures\\uglytexture.jpg", 1, 0, GL_REPEAT, GL_REPEAT,
                                   GL_LINEAR, GL_LINEAR, false, false, 0, 0, 2);
    return m_texture == 0 ? 1 : 0;
}

int CCublobsEffect::Prepare() {
    DEMOGL_TextureUpload(m_texture);
    m_startTime = -1;
    return 0;
}

void CCublobsEffect::RenderFrame(long time) {
    if (m_startTime == -1) {
        m_startTime = static_cast<int32_t>(time);
    }
    // Flight progress: 0 at the start, 1 after m_speed milliseconds and from then on; no lower
    // clamp, so a negative speed flies beyond the start. A speed of 0 is a flight already
    // complete, also on its first frame where the quotient would be 0 / 0.
    double c = 1.0;
    if (m_speed != 0.0f) {
        c = ElapsedMs(time, m_startTime) / double(m_speed);
    }
    if (c > 1.0) {
        c = 1.0;
    }
    float position[3];
    for (int i = 0; i < 3; ++i) {
        const float span = static_cast<float>(double(m_to[i]) - m_from[i]);
        const float travelled = static_cast<float>(c * span);
        position[i] = static_cast<float>(double(m_from[i]) + travelled);
    }

    const float t = static_cast<float>(time);
    MoveBlobs(t);
    FillField();

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.4f, 0.4f, -0.225f, 0.225f, 1.0, 1000.0);

    // Tumble about the block's centre, in degrees: 1/45, 1/30 and 1/15 per millisecond.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(position[0], position[1], position[2]);
    glRotatef(static_cast<float>(double(t) * double(0.022222223f)), 1.0f, 0.0f, 0.0f);
    glRotatef(static_cast<float>(double(t) * double(0.033333335f)), 0.0f, 1.0f, 0.0f);
    glRotatef(static_cast<float>(double(t) * double(0.06666667f)), 0.0f, 0.0f, 1.0f);

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);

    // Grid points 4 units apart, centred on the origin (-14 ... 14); a full-strength cube has
    // half-edge 2.5, so strong neighbours overlap.
    for (int z = 0; z < 8; ++z) {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const float v = m_field[64 * z + 8 * y + x];
                if (v == 0.0f) {
                    continue;
                }
                DrawCube(static_cast<float>((x - 4 + 0.5) * 4.0),
                         static_cast<float>((y - 4 + 0.5) * 4.0),
                         static_cast<float>((z - 4 + 0.5) * 4.0), static_cast<float>(v * 2.5));
            }
        }
    }

    glPopAttrib();
}

void CCublobsEffect::MoveBlobs(float t) {
    const double m = double(t) * double(0.6f);
    SBlob& b0 = m_blobs[0];
    b0.x = static_cast<float>((std::sin(m * double(0.0025f)) + 1.0) * 4.0);
    b0.y = static_cast<float>((std::cos(m * double(0.0029325513f)) + 1.0) * 4.0);
    b0.z = static_cast<float>((std::sin(m * double(0.0023809525f)) + 1.0) * 4.0);
    SBlob& b1 = m_blobs[1];
    b1.x = static_cast<float>(std::cos(m * double(0.0047619049f)) * 2.0 + 4.0);
    b1.y = static_cast<float>(std::cos(m * double(0.0022222223f)) * 3.0 + 4.0);
    b1.z = static_cast<float>(std::sin(m * double(0.0028011205f)) * 2.4 + 4.0);
    SBlob& b2 = m_blobs[2];
    b2.x = static_cast<float>((std::sin(m * double(0.0015625f)) + 1.0) * 4.0);
    b2.y = static_cast<float>(std::cos(m * double(0.0023255814f)) + 4.0);
    b2.z = static_cast<float>(std::sin(m * double(0.0033222591f)) * 3.4 + 4.0);
}

void CCublobsEffect::FillField() {
    for (int z = 0; z < 8; ++z) {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // A point on a blob centre divides by zero: the sum is infinite and clamps to 1.
                double w = 0.0;
                for (const SBlob& blob : m_blobs) {
                    const double dx = x - double(blob.x);
                    const double dy = y - double(blob.y);
                    const double dz = z - double(blob.z);
                    w += blob.strength / std::sqrt(dx * dx + dy * dy + dz * dz);
                }
                w = w * w;
                if (w > 1.0) {
                    w = 1.0;
                }
                if (w < 0.25) {
                    w = 0.0;
                }
                m_field[64 * z + 8 * y + x] = static_cast<float>(w);
            }
        }
    }
}

void CCublobsEffect::DrawCube(float x, float y, float z, float h) {
    const float centre[3] = {x, y, z};
    glBegin(GL_QUADS);
    for (const SCubeFace& face : kCubeFaces) {
        glNormal3f(face.normal[0], face.normal[1], face.normal[2]);
        for (int k = 0; k < 4; ++k) {
            float corner[3];
            for (int axis = 0; axis < 3; ++axis) {
                corner[axis] = face.corner[k][axis] > 0 ? centre[axis] + h : centre[axis] - h;
            }
            const float s = kTexSigns[k][0] > 0 ? centre[face.sAxis] + h : centre[face.sAxis] - h;
            const float tc = kTexSigns[k][1] > 0 ? centre[face.tAxis] + h : centre[face.tAxis] - h;
            glTexCoord2f(s * 0.0625f, tc * 0.0625f);
            glVertex3f(corner[0], corner[1], corner[2]);
        }
    }
    glEnd();
}

int CCublobsEffect::End() {
    if (m_texture != 0) {
        DEMOGL_TextureUnUpload(m_texture);
    }
    return 0;
}

int CCublobsEffect::ReceiveFloat(const char* name, float value, long) {
    struct SSlot {
        const char* name;
        float* target;
    };
    const SSlot slots[] = {
        {"X0", &m_from[0]}, {"Y0", &m_from[1]}, {"Z0", &m_from[2]},  {"X1", &m_to[0]},
        {"Y1", &m_to[1]},   {"Z1", &m_to[2]},   {"SPEED", &m_speed},
    };
    for (const SSlot& slot : slots) {
        if (std::strcmp(name, slot.name) == 0) {
            *slot.target = value;
        }
    }
    if (std::strcmp(name, "RESET") == 0) {
        m_startTime = -1;
    }
    return 0;
}
