/*
 * Checks the sponge and particle effect by reading back recorded GL calls, faked texture calls and
 * the effect's own members. The constructor already draws the particles, so the frame tests render
 * without Init or Prepare and place the particles by hand. RenderFrame turns phase, period and
 * time into a point on a closed path, sorts the points by depth in the sort buffer and sends one
 * camera-facing quad for each. The tests follow that path from the random draws to the corners
 * sent, and a separate group covers loading, compiling and releasing.
 */
#include "scene/MengerEffect.h"

#include "DemoRandom.h"
#include "FakeRuntime.h"
#include "GLRecorder.h"
#include "MeshObject.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The four corners of each sprite quad, in the order they were sent (the sprites are the only
// glVertex3fv calls of a frame; the sponge is a display list).
std::vector<std::vector<CVector3>> SpriteQuads() {
    const std::vector<SGLCall> corners = glrec::Find("glVertex3fv");
    std::vector<std::vector<CVector3>> quads;
    // Comparing i + 3 with the size drops an incomplete last quad and also works for an empty log,
    // where size() - 3 would wrap around.
    for (size_t i = 0; i + 3 < corners.size(); i += 4) {
        std::vector<CVector3> quad;
        for (size_t k = 0; k < 4; ++k) {
            const SGLCall& c = corners[i + k];
            quad.emplace_back(float(c[0]), float(c[1]), float(c[2]));
        }
        quads.push_back(quad);
    }
    return quads;
}

// Corners 0 and 2 are diagonal opposites, so their mean is the centre of the sprite.
CVector3 Centre(const std::vector<CVector3>& quad) {
    return CVector3((quad[0].x + quad[2].x) / 2, (quad[0].y + quad[2].y) / 2,
                    (quad[0].z + quad[2].z) / 2);
}

// Each axis is a separate, non-fatal check, so one failing point reports every axis that is off.
void ExpectNear(const CVector3& actual, const CVector3& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class MengerEffectTest : public ::testing::Test {
protected:
    // The effect is a member and is constructed before SetUp runs, so the reset also clears
    // whatever construction logged. The random generator is not touched here: the constructor test
    // relies on its state.
    void SetUp() override {
        glrec::Reset();
        fakert::Reset();
    }

    // Every particle at the same place on the path.
    void PlaceAll(float phase, float period) {
        for (SMengerParticle& particle : m_effect.m_particles) {
            // Sets both fields in the order phase, period. The phase counts path points; the
            // period is the time in milliseconds for one segment.
            particle = {phase, period};
        }
    }

    // Clearing first makes the recorded calls, and the matrices read after them, those of this
    // frame alone.
    void Frame(long time) {
        glrec::Reset();
        m_effect.RenderFrame(time);
    }

    CMengerEffect m_effect;
};

TEST_F(MengerEffectTest, ConstructorDrawsParticlesFromSeed666) {
    // Seed 666 draws 2213, 22734, 23992, 5052, ...
    EXPECT_FLOAT_EQ(m_effect.m_particles[0].phase, 2213 * 0.00048829615f);
    // The period is 500 plus the remainder of the draw by 500: 22734 leaves 234, giving 734, and
    // 5052 leaves 52, giving 552. The phase factor is 16 / 32767, so a phase can reach 16 although
    // the path has 14 segments.
    EXPECT_EQ(m_effect.m_particles[0].period, 734.0f);
    EXPECT_FLOAT_EQ(m_effect.m_particles[1].phase, 23992 * 0.00048829615f);
    EXPECT_EQ(m_effect.m_particles[1].period, 552.0f);
    for (const SMengerParticle& particle : m_effect.m_particles) {
        EXPECT_GE(particle.phase, 0.0f);
        EXPECT_LE(particle.phase, 16.0f);
        EXPECT_GE(particle.period, 500.0f);
        EXPECT_LE(particle.period, 999.0f);
        EXPECT_EQ(particle.period, std::floor(particle.period));
    }

    // Exactly 400 draws: the generator continues where a fresh 400-draw run from 666 ends.
    const int next = DemoRandom.Draw();
    // Two draws for each of the 200 particles make 400. The next value must match a fresh run of
    // the same length, so an extra or missing draw is noticed.
    DemoRandom.Seed(666);
    for (int i = 0; i < 400; ++i) {
        DemoRandom.Draw();
    }
    EXPECT_EQ(next, DemoRandom.Draw());
}

TEST_F(MengerEffectTest, InitLoadsBothTexturesAndStopsAtTheFirstFailure) {
    struct SCase {
        const char* failing;
        int result;
        size_t loads;
        std::vector<double> unUploaded; // handles End gives back
    };
    // Handles count from 1 after each reset. When the second load fails, End gives back handle 1
    // alone; when the first fails, there is nothing to give back.
    const SCase cases[] = {
        {"", 0, 2, {1, 2}},
        {"textures\\awfultexture.jpg", 1, 1, {}},
        {"textures\\particle.jpg", 1, 2, {1}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.failing);
        fakert::Reset();
        glrec::Reset();
        fakert::FailLoad(c.failing);
        CMengerEffect effect;
        EXPECT_EQ(effect.Init(640, 360), c.result);
        const std::vector<SRuntimeCall> loads = fakert::Find("DEMOGL_TextureLoad");
        ASSERT_EQ(loads.size(), c.loads);
        EXPECT_EQ(loads[0].text, "textures\\awfultexture.jpg");
        // The handle in args[11] is taken as recorded; the list of handles released by End checks
        // its value further down.
        EXPECT_EQ(loads[0].args,
                  (std::vector<double>{1, 0, GL_REPEAT, GL_REPEAT, GL_LINEAR, GL_LINEAR, 0, 0, 0, 0,
                                       2, loads[0].args[11]}));
        // After a failure of the first load there is no second entry to look at.
        if (c.loads == 2) {
            EXPECT_EQ(loads[1].text, "textures\\particle.jpg");
            EXPECT_EQ(loads[1].args,
                      (std::vector<double>{1, 0, GL_CLAMP, GL_CLAMP, GL_LINEAR, GL_LINEAR, 0, 0, 0,
                                           0, 2, loads[1].args[11]}));
        }
        effect.End();
        std::vector<double> handles;
        for (const SRuntimeCall& call : fakert::Find("DEMOGL_TextureUnUpload")) {
            handles.push_back(call.args[0]);
        }
        EXPECT_EQ(handles, c.unUploaded);
        // The list is made in Prepare, which is not called here, so End must not delete one.
        EXPECT_TRUE(glrec::Find("glDeleteLists").empty()) << "no list was compiled";
    }
}

TEST_F(MengerEffectTest, PrepareCompilesTheSpongeAndEndReleasesIt) {
    ASSERT_EQ(m_effect.Init(640, 360), 0);
    m_effect.Prepare();
    EXPECT_EQ(m_effect.m_spongeList, 1u);
    // The positions are those of the first call of each kind: the list is opened before any
    // geometry is sent, otherwise the triangles would not be stored in it.
    EXPECT_EQ(glrec::IndexOf("glGenLists"), 0);
    EXPECT_EQ(glrec::IndexOf("glNewList"), 1);
    EXPECT_EQ(glrec::IndexOf("glBegin"), 2);
    // GL_COMPILE stores the commands without drawing them; the sponge appears only when a frame
    // calls the list.
    EXPECT_EQ(glrec::Find("glNewList")[0].args, (std::vector<double>{1, GL_COMPILE}));
    EXPECT_EQ(glrec::Find("glBegin")[0][0], GL_TRIANGLES);
    // 1296 triangles with three corners each, all sent one by one.
    EXPECT_EQ(glrec::Find("glVertex3fv").size(), 3u * 1296u);
    EXPECT_EQ(glrec::Find("glTexCoord2fv").size(), 3u * 1296u);
    EXPECT_LT(glrec::IndexOf("glEnd"), glrec::IndexOf("glEndList"));
    // The stored sponge, face by face from the first: normal, texture coordinate, vertex.
    const SMeshFace& first = g_spongeObject.faces[0];
    for (int k = 0; k < 3; ++k) {
        const float* n = g_spongeObject.normals[first.normal[k]];
        const float* st = g_spongeObject.texCoords[first.texCoord[k]];
        const float* v = g_spongeObject.vertices[first.vertex[k]];
        EXPECT_EQ(glrec::Find("glNormal3fv")[k].args, (std::vector<double>{n[0], n[1], n[2]}));
        EXPECT_EQ(glrec::Find("glTexCoord2fv")[k].args, (std::vector<double>{st[0], st[1]}));
        EXPECT_EQ(glrec::Find("glVertex3fv")[k].args, (std::vector<double>{v[0], v[1], v[2]}));
    }
    const std::vector<SRuntimeCall> uploads = fakert::Find("DEMOGL_TextureUpload");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].args[0], m_effect.m_spongeTexture);
    EXPECT_EQ(uploads[1].args[0], m_effect.m_particleTexture);

    // Only the GL log is cleared, so the deletion found next comes from End. Its arguments are the
    // first list, 1, and the number of lists, 1.
    glrec::Reset();
    m_effect.End();
    EXPECT_EQ(glrec::Find("glDeleteLists")[0].args, (std::vector<double>{1, 1}));
    EXPECT_EQ(fakert::Find("DEMOGL_TextureUnUpload").size(), 2u);
    EXPECT_EQ(m_effect.m_spongeList, 1u) << "members keep their values";
}

TEST_F(MengerEffectTest, FrameAtTimeZero) {
    // A number set by hand stands in for Prepare and shows that the frame calls the list stored in
    // the member.
    m_effect.m_spongeList = 7;
    Frame(0);
    const SGLCall frustum = glrec::Find("glFrustum")[0];
    // The comparison is exact, so the expected bounds must be float literals as well: -0.4f
    // widened to double differs from -0.4.
    EXPECT_EQ(frustum.args, (std::vector<double>{-0.4f, 0.4f, -0.225f, 0.225f, 1, 1000}));
    EXPECT_EQ(glrec::Find("gluLookAt")[0].args,
              (std::vector<double>{0, 100, 150, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(glrec::Find("glScalef")[0].args, (std::vector<double>{4, 4, 4}));
    EXPECT_EQ(glrec::Find("glRotatef")[0].args, (std::vector<double>{0, 0, 0, 1}));

    // The sponge is drawn under the moving texture matrix, which is restored afterwards.
    const std::string names = glrec::Names();
    // glPushAttrib does not save matrix contents, so the texture matrix needs its own push and
    // pop. Without the pop its scale and rotation would also act on the sprites' texture
    // coordinates. glGetFloatv comes after the matrix mode has been switched away from the texture
    // matrix.
    EXPECT_NE(names.find("glMatrixMode glPushMatrix glLoadIdentity glScalef glRotatef "
                         "glCallList glPopMatrix glDisable glMatrixMode glGetFloatv"),
              std::string::npos);
    EXPECT_EQ(glrec::Find("glCallList")[0][0], 7);
    EXPECT_EQ(glrec::Find("glMatrixMode")[2][0], GL_TEXTURE);
    EXPECT_EQ(glrec::Find("glBlendFunc")[0].args, (std::vector<double>{GL_ONE, GL_ONE}));
    // The attribute push is the first call and the pop the last, so state changes such as blending
    // end with the frame.
    EXPECT_EQ(glrec::Calls().front().name, "glPushAttrib");
    EXPECT_EQ(glrec::Calls().front()[0], GL_ALL_ATTRIB_BITS);
    EXPECT_EQ(glrec::Calls().back().name, "glPopAttrib");
    EXPECT_EQ(SpriteQuads().size(), 200u);
}

TEST_F(MengerEffectTest, TextureScaleAndAngleFollowTime) {
    struct SCase {
        long time;
        double scale;
        double angle; // degrees
    };
    // Scale 4 + sin(t / 1500); one degree every 300 ms.
    const SCase cases[] = {
        {0, 4.0, 0.0},
        {2356, 5.0, 7.853333},   // t / 1500 close to pi / 2
        {-2356, 3.0, -7.853333}, // and going backwards
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.time);
        Frame(c.time);
        EXPECT_NEAR(glrec::Find("glScalef")[0][0], c.scale, 1e-5);
        EXPECT_NEAR(glrec::Find("glRotatef")[0][0], c.angle, 1e-4);
    }
}

TEST_F(MengerEffectTest, ParticlesFollowTheClosedPath) {
    struct SCase {
        const char* what;
        float phase;
        float period;
        long time;
        CVector3 expected;
    };
    // The position is phase + time / period, wrapped to 14; the whole part picks the segment and
    // the fraction blends its end points. After 21500 ms at period 500 it is 43 = 3 * 14 + 1,
    // point 1. At -250 ms it is -0.5, which must wrap up to 13.5, halfway from (0, 0, 0) to (0, 0,
    // 55).
    const SCase cases[] = {
        {"start of the path", 0.0f, 500.0f, 0, {0, 0, 55}},
        {"segment 13 runs from point 13 back to point 0", 13.5f, 500.0f, 0, {0, 0, 27.5f}},
        {"segment 14 is segment 0", 14.25f, 500.0f, 0, {-13.75f, 0, 55}},
        {"segment 0 a quarter along", 0.25f, 500.0f, 0, {-13.75f, 0, 55}},
        {"phase 16 sits on point 2", 16.0f, 500.0f, 0, {-55, 0, 0}},
        {"period 500: half a segment in 250 ms", 0.0f, 500.0f, 250, {-27.5f, 0, 55}},
        {"period 999: one segment in 999 ms", 0.0f, 999.0f, 999, {-55, 0, 55}},
        {"many laps later", 0.0f, 500.0f, 14 * 500 * 3 + 500, {-55, 0, 55}},
        {"before time 0 the particle runs backwards", 0.0f, 500.0f, -250, {0, 0, 27.5f}},
        {"a whole lap before time 0", 1.0f, 500.0f, -14 * 500, {-55, 0, 55}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceAll(c.phase, c.period);
        Frame(c.time);
        for (const SMengerSortEntry& entry : m_effect.m_sortBuffer) {
            ExpectNear(entry.world, c.expected, 1e-4);
        }
        const std::vector<std::vector<CVector3>> quads = SpriteQuads();
        ASSERT_EQ(quads.size(), 200u);
        // All particles share one place, so the first quad stands for the rest. The centre is
        // worked out from rounded corners, hence the wider tolerance.
        ExpectNear(Centre(quads[0]), c.expected, 1e-3);
    }
}

TEST_F(MengerEffectTest, SpritesFaceTheCamera) {
    // Point 6 is the origin, so the corners are pure offsets along the camera's axes.
    PlaceAll(6.0f, 500.0f); // the centre of the sponge
    Frame(0);
    const std::vector<float> m = glrec::Matrix(GL_MODELVIEW);
    // The matrix is stored by columns, so elements 0, 4, 8 form its first row, the camera's right
    // in world space, and 1, 5, 9 form its second row, the camera's up.
    const CVector3 right(m[0], m[4], m[8]);
    const CVector3 up(m[1], m[5], m[9]);
    const std::vector<CVector3> quad = SpriteQuads()[0];
    // Corners: P - 8R - 8U, P + 8R - 8U, P + 8R + 8U, P - 8R + 8U.
    const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        ExpectNear(quad[c], (right * (8 * signs[c][0])) + (up * (8 * signs[c][1])), 1e-4);
    }
    // Counter-clockwise seen from the eye at (0, 100, 150): the normal points at the eye.
    const CVector3 e1(quad[1].x - quad[0].x, quad[1].y - quad[0].y, quad[1].z - quad[0].z);
    const CVector3 e2(quad[2].x - quad[0].x, quad[2].y - quad[0].y, quad[2].z - quad[0].z);
    const double nx = double(e1.y) * e2.z - double(e1.z) * e2.y;
    const double ny = double(e1.z) * e2.x - double(e1.x) * e2.z;
    const double nz = double(e1.x) * e2.y - double(e1.y) * e2.x;
    EXPECT_GT(nx * 0 + ny * 100 + nz * 150, 0.0);
    EXPECT_NEAR(std::sqrt(nx * nx + ny * ny + nz * nz), 256.0, 1e-3) << "16 x 16 square";

    const std::vector<SGLCall> texCoords = glrec::Find("glTexCoord2f");
    ASSERT_GE(texCoords.size(), 4u);
    // The first texture coordinate falls from 1 to 0 from the left corner to the right one, so the
    // image is mirrored horizontally on the sprite.
    const double expected[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(texCoords[c].args, (std::vector<double>{expected[c][0], expected[c][1]}));
    }
}

TEST_F(MengerEffectTest, FartherParticlesAreDrawnFirst) {
    // At time 0 the eye is at (0, 100, 150): path point 0 (0, 0, 55) is nearer to it than
    // path point 5 (0, 0, -55).
    const CVector3 nearPoint(0, 0, 55);
    // In eye space the camera looks along -z, so farther means more negative: about -226 for this
    // point against -134.5 for the near one.
    const CVector3 farPoint(0, 0, -55);
    struct SCase {
        const char* what;
        float firstPhase; // particle 0
        float otherPhase; // particles 1 to 199
        CVector3 drawnFirst;
        CVector3 drawnLast;
    };
    // In the second case the particles already stand in drawing order, so leaving them unsorted
    // would pass; the first case needs particle 0 moved to the end. A reversed sort fails both.
    const SCase cases[] = {
        {"one near particle listed first", 0.0f, 5.0f, farPoint, nearPoint},
        {"one far particle listed first", 5.0f, 0.0f, farPoint, nearPoint},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceAll(c.otherPhase, 500.0f);
        // Must come after PlaceAll, which sets every phase, including that of particle 0.
        m_effect.m_particles[0].phase = c.firstPhase;
        Frame(0);
        const std::vector<std::vector<CVector3>> quads = SpriteQuads();
        ASSERT_EQ(quads.size(), 200u);
        ExpectNear(Centre(quads.front()), c.drawnFirst, 1e-3);
        ExpectNear(Centre(quads.back()), c.drawnLast, 1e-3);
        for (int i = 1; i < 200; ++i) {
            // Equal depths are allowed, because 199 particles share one point.
            EXPECT_LE(m_effect.m_sortBuffer[i - 1].eye.z, m_effect.m_sortBuffer[i].eye.z);
        }
    }
}

TEST_F(MengerEffectTest, FrameDependsOnlyOnTime) {
    Frame(4321);
    const std::vector<SGLCall> first = glrec::Calls();
    // The frame in between leaves different positions and another order in the sort buffer; the
    // repeated frame must not depend on them.
    Frame(99999);
    Frame(4321);
    const std::vector<SGLCall> again = glrec::Calls();
    ASSERT_EQ(first.size(), again.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].name, again[i].name);
        EXPECT_EQ(first[i].args, again[i].args) << first[i].name << " at " << i;
    }
}

} // namespace
