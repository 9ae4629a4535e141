/*
 * Checks the landscape, sprite and cube effect through a recorder for the GL calls and a fake
 * runtime for the texture calls. The fixture clears both logs and runs Init before each of its
 * tests; Frame clears the GL log again, so the first match of a search belongs to the frame just
 * rendered. Several tests overwrite the particle arrays, which RenderFrame turns into the quad
 * arrays that glDrawArrays reads. Construction and failed loads are tested on effects of their
 * own, because the fixture's effect has already been through a successful Init.
 */
#include "scene/FlimmorBrimselEffect.h"

#include "DemoRandom.h"
#include "FakeRuntime.h"
#include "GLRecorder.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Returns the indices as one vector, so a mismatch is reported with all three corners at once.
std::vector<int> Corners(const STriFace& f) {
    return {f.pos[0], f.pos[1], f.pos[2]};
}

// The centre of sprite quad k as the vertex array holds it: the mean of corners 0 and 2.
CVector3 QuadCentre(const CFlimmorBrimselEffect& effect, int k) {
    // Quad k owns vertices 4k to 4k + 3, so quad 120 starts at vertex 480. Corners 0 and 2 lie
    // diagonally opposite each other.
    const float* a = effect.m_quadVertices[4 * k];
    const float* c = effect.m_quadVertices[4 * k + 2];
    return CVector3((a[0] + c[0]) / 2, (a[1] + c[1]) / 2, (a[2] + c[2]) / 2);
}

class FlimmorBrimselEffectTest : public ::testing::Test {
protected:
    // Both logs are cleared before Init, so the load tests find just the calls of this Init.
    // Texture handles count from 1 again after the reset.
    void SetUp() override {
        glrec::Reset();
        fakert::Reset();
        ASSERT_EQ(m_effect.Init(640, 360), 0);
    }

    // Only the GL log starts afresh here; the runtime log keeps what Init recorded.
    void Frame(long time) {
        glrec::Reset();
        m_effect.RenderFrame(time);
    }

    CFlimmorBrimselEffect m_effect;
};

TEST(FlimmorBrimselConstruction, BuildsTheLandscapeGridWithoutDrawingOrLoading) {
    glrec::Reset();
    fakert::Reset();
    // The value after seed 99 is taken once, then the seed is set again. If the constructor drew
    // or reseeded, the next draw would no longer match.
    DemoRandom.Seed(99);
    const int expectedDraw = DemoRandom.Draw();
    DemoRandom.Seed(99);
    CFlimmorBrimselEffect effect;
    EXPECT_EQ(DemoRandom.Draw(), expectedDraw) << "the constructor draws no random numbers";
    EXPECT_TRUE(glrec::Calls().empty());
    EXPECT_TRUE(fakert::Calls().empty());

    const CTriMesh& mesh = effect.m_mesh;
    // 32 x 32 grid points give 31 x 31 cells of two triangles each: 2 * 961 = 1922 faces.
    ASSERT_EQ(mesh.m_numVertices, 1024);
    ASSERT_EQ(mesh.m_numFaces, 1922);
    struct SCase {
        int face;
        std::vector<int> corners;
    };
    // Grid point (row, column) has index 32 * row + column, and the cell that ends at row r,
    // column c starts at face 2 * (31 * (r - 1) + c). For row 31, column 30 that is 2 * 960 =
    // 1920, so 1921 is the second triangle of the last cell.
    const SCase cases[] = {
        {0, {0, 1, 32}},           // row 1, column 0
        {1, {1, 33, 32}},          //
        {60, {30, 31, 62}},        // row 1, column 30: the last cell of the row
        {61, {31, 63, 62}},        //
        {62, {32, 33, 64}},        // row 2 starts
        {1921, {991, 1023, 1022}}, // row 31, column 30
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(Corners(mesh.m_faces[c.face]), c.corners) << "face " << c.face;
    }
    // Before the first frame x and z are still zero; the grid coordinates checked in
    // LandscapeHeightsAtTimeZero are there only after RenderFrame.
    for (int i = 0; i < mesh.m_numVertices; ++i) {
        ASSERT_EQ(mesh.m_positions[i].x, 0.0f);
        ASSERT_EQ(mesh.m_positions[i].z, 0.0f);
    }
}

TEST_F(FlimmorBrimselEffectTest, InitLoadsTexturesAndDrawsParticlesFromSeedZero) {
    const std::vector<SRuntimeCall> loads = fakert::Find("DEMOGL_TextureLoad");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].text, "textures\\testtexture.jpg");
    // In OpenGL 10497 is GL_REPEAT, 10496 GL_CLAMP and 9729 GL_LINEAR: the landscape texture
    // tiles, the sprite texture does not. The last argument is the handle, which must be the one
    // the effect stored.
    EXPECT_EQ(loads[0].args, (std::vector<double>{1, 0, 10497, 10497, 9729, 9729, 0, 0, 0, 0, 2,
                                                  double(m_effect.m_texture)}));
    EXPECT_EQ(loads[1].text, "textures\\particle.jpg");
    EXPECT_EQ(loads[1].args, (std::vector<double>{1, 0, 10496, 10496, 9729, 9729, 0, 1, 0, 0, 2,
                                                  double(m_effect.m_particleTexture)}));

    // Seed 0 draws 38, 7719, 21238 first.
    EXPECT_NEAR(m_effect.m_particleSpeed[0], -0.0049884, 1e-7);
    // The phase is the raw draw. The other two values scale a draw by 32767: -0.005 + 38 * 0.01 /
    // 32767 = -0.0049884 for the speed and 2 + 21238 * 0.2 / 32767 = 2.12963 for the height.
    EXPECT_EQ(m_effect.m_particlePhase[0], 7719.0f);
    EXPECT_FLOAT_EQ(m_effect.m_particleHeight[0], 2.1296303f);
    for (int k = 0; k < 240; ++k) {
        EXPECT_GE(m_effect.m_particleSpeed[k], -0.005f);
        EXPECT_LE(m_effect.m_particleSpeed[k], 0.005f);
        EXPECT_EQ(m_effect.m_particlePhase[k], std::floor(m_effect.m_particlePhase[k]));
        EXPECT_GE(m_effect.m_particleHeight[k], 2.0f);
        EXPECT_LE(m_effect.m_particleHeight[k], 2.2f);
    }
    // 720 draws in all.
    const int next = DemoRandom.Draw();
    // Three draws for each of the 240 particles make 720. Replaying that many from seed 0 must
    // lead to the same next value, so one draw more or less in Init shows up here.
    DemoRandom.Seed(0);
    for (int i = 0; i < 720; ++i) {
        DemoRandom.Draw();
    }
    EXPECT_EQ(next, DemoRandom.Draw());
}

TEST_F(FlimmorBrimselEffectTest, FailedLoadStopsInitBeforeTheParticles) {
    struct SCase {
        const char* failing;
        size_t loads;
        std::vector<double> unUploaded;
    };
    // A failing first load ends Init after one attempt with nothing to release. A failing second
    // load leaves the first texture, handle 1, for End to give back.
    const SCase cases[] = {
        {"textures\\testtexture.jpg", 1, {}},
        {"textures\\particle.jpg", 2, {1}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.failing);
        fakert::Reset();
        fakert::FailLoad(c.failing);
        // Init seeds the generator with 0 only after both loads succeed, so after a failure the
        // sequence from seed 42 must go on undisturbed.
        DemoRandom.Seed(42);
        const int expectedDraw = DemoRandom.Draw();
        DemoRandom.Seed(42);
        CFlimmorBrimselEffect effect;
        EXPECT_EQ(effect.Init(640, 360), 1);
        EXPECT_EQ(fakert::Find("DEMOGL_TextureLoad").size(), c.loads);
        EXPECT_EQ(DemoRandom.Draw(), expectedDraw) << "the generator is left alone";
        // End is called after the failed Init as well and may release only the textures that were
        // really loaded.
        effect.End();
        std::vector<double> handles;
        for (const SRuntimeCall& call : fakert::Find("DEMOGL_TextureUnUpload")) {
            handles.push_back(call.args[0]);
        }
        EXPECT_EQ(handles, c.unUploaded);
    }
}

TEST_F(FlimmorBrimselEffectTest, PrepareAndEndHandBothTextures) {
    m_effect.Prepare();
    const std::vector<SRuntimeCall> uploads = fakert::Find("DEMOGL_TextureUpload");
    // Uploads and releases both follow the load order: landscape texture first, particle texture
    // second.
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].args[0], m_effect.m_texture);
    EXPECT_EQ(uploads[1].args[0], m_effect.m_particleTexture);
    m_effect.End();
    const std::vector<SRuntimeCall> releases = fakert::Find("DEMOGL_TextureUnUpload");
    ASSERT_EQ(releases.size(), 2u);
    EXPECT_EQ(releases[0].args[0], m_effect.m_texture);
    EXPECT_EQ(releases[1].args[0], m_effect.m_particleTexture);
}

TEST_F(FlimmorBrimselEffectTest, LandscapeHeightsAtTimeZero) {
    Frame(0);
    struct SCase {
        int r, c;
    };
    // The four corners of the grid and one inner point. For row 7, column 12 the index is 32 * 7 +
    // 12 = 236 and the position is x = -3.5, y = -8.5; the height is kept in z.
    const SCase cases[] = {{0, 0}, {0, 31}, {31, 0}, {7, 12}, {31, 31}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.r) + ", " + std::to_string(c.c));
        const CVector3& p = m_effect.m_mesh.m_positions[32 * c.r + c.c];
        EXPECT_EQ(p.x, c.c - 15.5f);
        EXPECT_EQ(p.y, c.r - 15.5f);
        EXPECT_NEAR(p.z,
                    std::cos((c.c + c.r) * 5 / 6.0) + std::sin(c.c * 2 / 3.0) +
                        std::sin(c.r * 2 / 3.0),
                    3e-6);
    }
    const CVector3& first = m_effect.m_mesh.m_positions[0];
    // At row 0, column 0 the sum is cos(0) + sin(0) + sin(0), which is exactly 1, so no tolerance
    // is needed.
    EXPECT_EQ(first.z, 1.0f);
    // The landscape is drawn smooth: one normal per corner.
    EXPECT_EQ(glrec::Find("glNormal3fv").size(), 3u * 1922u);
}

TEST_F(FlimmorBrimselEffectTest, SpritesRunAlongTheirLanes) {
    Frame(0);
    // The seeded first particle: lane x = -3, phase 7719 -> 19 - 10 = 9 along z.
    const CVector3 first = QuadCentre(m_effect, 0);
    EXPECT_FLOAT_EQ(first.x, -3.0f);
    EXPECT_FLOAT_EQ(first.y, 2.1296303f);
    EXPECT_FLOAT_EQ(first.z, 9.0f);

    struct SCase {
        const char* what;
        int k;
        float speed;
        float phase;
        long time;
        CVector3 centre;
    };
    // The lane position is the remainder of speed * time + phase by 20, minus 10. Moving and
    // wrapping: 0.005 * 5000 = 25, remainder 5, position -5. The remainder takes the sign of the
    // dividend, so -0.005 * 1000 = -5 stays -5 and gives -15, outside the usual -10 to 10.
    // Particles 0 to 119 run along z with x fixed by lane, 120 to 239 along x with z fixed.
    const SCase cases[] = {
        {"first z lane", 29, 0.0f, 13.0f, 0, {-3, 2, 3}},
        {"second z lane", 30, 0.0f, 13.0f, 0, {-1, 2, 3}},
        {"last z lane", 119, 0.0f, 13.0f, 0, {3, 2, 3}},
        {"first x lane", 120, 0.0f, 13.0f, 0, {3, 2, -3}},
        {"last x lane", 239, 0.0f, 13.0f, 0, {3, 2, 3}},
        {"moving and wrapping", 0, 0.005f, 0.0f, 5000, {-3, 2, -5}},
        {"wrapping back to -10", 0, 0.0f, 20.0f, 0, {-3, 2, -10}},
        {"a negative dividend keeps its sign", 0, -0.005f, 0.0f, 1000, {-3, 2, -15}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All three values of the particle are set in every case, so nothing carries over between
        // the cases that reuse particle 0.
        m_effect.m_particleSpeed[c.k] = c.speed;
        m_effect.m_particlePhase[c.k] = c.phase;
        m_effect.m_particleHeight[c.k] = 2.0f;
        Frame(c.time);
        const CVector3 centre = QuadCentre(m_effect, c.k);
        EXPECT_NEAR(centre.x, c.centre.x, 1e-5);
        EXPECT_EQ(centre.y, c.centre.y);
        EXPECT_NEAR(centre.z, c.centre.z, 1e-5);
    }

    // Corner order of a z-lane quad and an x-lane quad, and their texture coordinates.
    const float zLane[4][3] = {{-2, 2, 2}, {-4, 2, 2}, {-4, 2, 4}, {-2, 2, 4}};
    // Both kinds of quad lie flat at the particle's height and reach 1 unit from the centre. The
    // corner order is the same: here around (3, 2, -3), above around (-3, 2, 3).
    const float xLane[4][3] = {{4, 2, -4}, {2, 2, -4}, {2, 2, -2}, {4, 2, -2}};
    const float texCoords[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    m_effect.m_particleSpeed[0] = m_effect.m_particleSpeed[120] = 0.0f;
    m_effect.m_particlePhase[0] = m_effect.m_particlePhase[120] = 13.0f;
    m_effect.m_particleHeight[0] = m_effect.m_particleHeight[120] = 2.0f;
    Frame(0);
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(m_effect.m_quadVertices[c][i], zLane[c][i]) << c;
            EXPECT_EQ(m_effect.m_quadVertices[480 + c][i], xLane[c][i]) << c;
        }
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(m_effect.m_quadTexCoords[c][i], texCoords[c][i]);
            // 959 - 3 = 956 = 4 * 239 is the first corner of the last quad, so the first and the
            // last quad are both covered.
            EXPECT_EQ(m_effect.m_quadTexCoords[959 - 3 + c][i], texCoords[c][i]);
        }
    }
    EXPECT_EQ(glrec::Find("glDrawArrays")[0].args, (std::vector<double>{GL_QUADS, 0, 960}));
    // The array pointers must lead straight into the effect's own members. GL reads client arrays
    // at the draw call, so the members have to be filled before it.
    EXPECT_EQ(glrec::Arrays().vertices, &m_effect.m_quadVertices[0][0]);
    EXPECT_EQ(glrec::Arrays().vertexSize, 3);
    EXPECT_EQ(glrec::Arrays().texCoords, &m_effect.m_quadTexCoords[0][0]);
    EXPECT_EQ(glrec::Arrays().texCoordSize, 2);
}

TEST_F(FlimmorBrimselEffectTest, SpritesGlowWithoutDepthTestBeforeTheCubes) {
    Frame(100);
    const int draw = glrec::IndexOf("glDrawArrays");
    ASSERT_GE(draw, 0);
    int depthOff = -1;
    int depthOn = -1;
    const std::vector<SGLCall>& calls = glrec::Calls();
    // Keeps the last disable before the sprite draw and the first enable after it, the two
    // switches that bracket the sprites most closely.
    for (int i = 0; i < static_cast<int>(calls.size()); ++i) {
        if (calls[i].name == "glDisable" && calls[i][0] == GL_DEPTH_TEST && i < draw) {
            depthOff = i;
        }
        if (calls[i].name == "glEnable" && calls[i][0] == GL_DEPTH_TEST && i > draw &&
            depthOn < 0) {
            depthOn = i;
        }
    }
    EXPECT_GT(depthOff, glrec::IndexOf("glEnd")) << "after the landscape";
    EXPECT_GT(depthOn, draw);
    EXPECT_LT(depthOn, glrec::IndexOf("glBegin", draw)) << "depth test back on for the cubes";
    // Source and destination factors of one add the sprite's light to what is already in the
    // picture.
    EXPECT_EQ(glrec::Find("glBlendFunc")[0].args, (std::vector<double>{GL_ONE, GL_ONE}));
    EXPECT_EQ(glrec::Find("glColor4f")[0].args, (std::vector<double>{0.5, 0.5, 0.5, 1}));
    const std::vector<SGLCall> binds = glrec::Find("glBindTexture");
    // The cubes use the landscape texture again, so it has to be bound a second time after the
    // sprites.
    ASSERT_EQ(binds.size(), 3u);
    EXPECT_EQ(binds[0][1], m_effect.m_texture);
    EXPECT_EQ(binds[1][1], m_effect.m_particleTexture);
    EXPECT_EQ(binds[2][1], m_effect.m_texture);
}

TEST_F(FlimmorBrimselEffectTest, CubesPulseAndTumble) {
    struct SCase {
        long time;
        double halfSize;
        double tolerance;
    };
    // The half size is 2 + sin(t / 500): 785 / 500 is close to pi / 2 and gives 3, 2356 / 500 is
    // close to 3 pi / 2 and gives 1. At time 0 the sine is exactly 0, hence no tolerance.
    const SCase cases[] = {{0, 2.0, 0.0}, {785, 3.0, 1e-5}, {2356, 1.0, 1e-5}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.time);
        Frame(c.time);
        const std::vector<SGLCall> vertices = glrec::Find("glVertex3f");
        // Twelve cubes of six sides, each side a strip of four corners. Every coordinate of a
        // corner is plus or minus the half size, since the tumbling is left to the matrix.
        ASSERT_EQ(vertices.size(), 12u * 6u * 4u);
        for (const SGLCall& v : vertices) {
            for (double coordinate : v.args) {
                ASSERT_NEAR(std::fabs(coordinate), c.halfSize, c.tolerance);
            }
        }
    }

    Frame(600);
    // The first strip of a cube: +x side, normal and corners with their texture coordinates.
    EXPECT_EQ(glrec::Find("glNormal3f")[0].args, (std::vector<double>{1, 0, 0}));
    const std::vector<SGLCall> strips = glrec::Find("glBegin");
    EXPECT_EQ(strips.back()[0], GL_TRIANGLE_STRIP);
    const std::vector<SGLCall> texCoords = glrec::Find("glTexCoord2f");
    const double stripTex[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(texCoords[i].args, (std::vector<double>{stripTex[i][0], stripTex[i][1]}));
    }

    // Rotations at 600 ms: R = (10, 15, 30), A = R + (10, 20, 30), B = -A, N = -R; groups
    // two and three start with 10 and 20 degrees about each axis.
    const std::vector<SGLCall> rotations = glrec::Find("glRotatef");
    // Three rotations come before the cubes. Each group of four cubes needs 4 * 3 = 12, and groups
    // two and three add three for their starting angle.
    ASSERT_EQ(rotations.size(), 3u + 12u + 15u + 15u);
    EXPECT_NEAR(rotations[0][0], 20.0, 1e-5); // the landscape turns
    EXPECT_EQ(rotations[1].args, (std::vector<double>{-90, 1, 0, 0}));
    EXPECT_NEAR(rotations[2][0], -20.0, 1e-5); // the sprites turn against it
    const double a[3] = {20, 35, 60}, r[3] = {10, 15, 30};
    const std::vector<double> group = {a[0],  a[1],  a[2],  -a[0], -a[1], -a[2],
                                       -r[0], -r[1], -r[2], r[0],  r[1],  r[2]};
    std::vector<double> expected(group);
    for (double base : {10.0, 20.0}) {
        expected.insert(expected.end(), {base, base, base});
        expected.insert(expected.end(), group.begin(), group.end());
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        const SGLCall& rotation = rotations[3 + i];
        EXPECT_NEAR(rotation[0], expected[i], 1e-5) << i;
        // Argument 0 is the angle and 1 to 3 are the axis. The list is built from whole x, y, z
        // triples, so i % 3 picks the axis.
        EXPECT_EQ(rotation[1 + i % 3], 1.0) << "x, then y, then z at " << i;
    }
    EXPECT_EQ(glrec::Find("glTranslatef")[0].args, (std::vector<double>{0, 2, 0}));
    // Unequal counts would let the matrix stack grow or run empty from frame to frame.
    EXPECT_EQ(glrec::Find("glPushMatrix").size(), glrec::Find("glPopMatrix").size());
    EXPECT_EQ(glrec::Calls().back().name, "glPopAttrib");
    EXPECT_EQ(glrec::AttribDepth(), 0);
}

TEST_F(FlimmorBrimselEffectTest, FrameIsAPureFunctionOfTime) {
    Frame(12345);
    const std::vector<SGLCall> first = glrec::Calls();
    // The log of glDrawArrays holds just mode, first and count, so the sprite corners are copied
    // and compared separately.
    const std::vector<float> firstQuads(&m_effect.m_quadVertices[0][0],
                                        &m_effect.m_quadVertices[0][0] + 960 * 3);
    // A later time and a negative one in between would expose state carried from one frame to the
    // next.
    Frame(50000);
    Frame(-3000);
    Frame(12345);
    const std::vector<SGLCall> again = glrec::Calls();
    ASSERT_EQ(first.size(), again.size());
    for (size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(first[i].name, again[i].name) << i;
        ASSERT_EQ(first[i].args, again[i].args) << first[i].name << " at " << i;
    }
    EXPECT_EQ(firstQuads, std::vector<float>(&m_effect.m_quadVertices[0][0],
                                             &m_effect.m_quadVertices[0][0] + 960 * 3));
}

} // namespace
