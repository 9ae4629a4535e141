/*
 * Runs the effect against a recording GL and a fake runtime, then compares the logged calls and
 * the arrays the effect fills with values worked out here. Init loads the textures and draws the
 * particles from DemoRandom; RenderFrame reseeds that generator, rebuilds 20 cubes in the vertex
 * arrays and sends background, cubes and 222 sprites in that order. The recorder, the fake runtime
 * and DemoRandom are shared by the tests, so a test resets or seeds what it depends on before it
 * acts.
 */
#include "scene/ArghEffect.h"

#include "DemoRandom.h"
#include "FakeRuntime.h"
#include "GLRecorder.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Scale applied to a random draw. The literal is rounded to float first and then widened, so
// products are formed in double but carry the single-precision value of the factor.
const double kQ = 3.0518509e-05f;

// Exposes the cube builder, which the frame only calls with valid indices.
class CArghProbe : public CArghEffect {
public:
    using CArghEffect::BuildCube;
};

// A cube reduced to what the tests compare. One half edge is enough because BuildCube takes a
// single size for all three axes.
struct SCube {
    CVector3 centre;
    float halfEdge;
};

// Cube k read back from the vertex array: face 0 corner 0 is its (+, +, +) corner and face 2
// corner 2 its (-, -, -) corner.
SCube ReadCube(const CArghEffect& effect, int k) {
    // A cube owns 24 consecutive entries, 6 faces of 4 corners, so entry 10 is face 2, corner 2.
    // With opposite corners (10, 6, 1) and (6, 2, -3) the midpoint is (8, 4, -1) and half the x
    // difference is 2.
    const CVector3& a = effect.m_cubeVertices[24 * k];
    const CVector3& b = effect.m_cubeVertices[24 * k + 10];
    return {CVector3((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2), (a.x - b.x) / 2};
}

// Centres of the 20 cubes as the fixed seed places them.
std::vector<CVector3> SeededCentres() {
    // Seeding here discards the generator's current position, so a caller that still needs the
    // running sequence must take its draws first.
    DemoRandom.Seed(587);
    std::vector<CVector3> centres;
    for (int k = 0; k < 20; ++k) {
        // Separate declarators are evaluated left to right, which fixes the order x, y, z. Calling
        // Draw inside the argument list below would leave that order to the compiler. A draw that
        // scales to 0.75 gives x = 5 and y = 1.
        const int r1 = DemoRandom.Draw(), r2 = DemoRandom.Draw(), r3 = DemoRandom.Draw();
        centres.emplace_back(float((r1 * kQ - 0.5) * 20), float((r2 * kQ - 0.5) * 4),
                             float((r3 * kQ - 0.5) * 4));
    }
    return centres;
}

// The centre of each sprite: the mean of its four corners (the sprites are the only
// glVertex3f calls of a frame).
std::vector<CVector3> SpriteCentres() {
    const std::vector<SGLCall> corners = glrec::Find("glVertex3f");
    std::vector<CVector3> centres;
    // Four calls make one sprite. The bound is written as i + 3 < size so that an empty log or an
    // incomplete last group is skipped without unsigned underflow.
    for (size_t i = 0; i + 3 < corners.size(); i += 4) {
        double c[3] = {0, 0, 0};
        for (size_t k = 0; k < 4; ++k) {
            for (int axis = 0; axis < 3; ++axis) {
                c[axis] += corners[i + k][axis] / 4;
            }
        }
        centres.emplace_back(float(c[0]), float(c[1]), float(c[2]));
    }
    return centres;
}

class ArghEffectTest : public ::testing::Test {
protected:
    // The seed has to be set before Init, because Init takes the particles from the shared
    // generator; with it the tests of this fixture start from the same 222 particles. A failed
    // Init is a fatal failure, so the test body does not run.
    void SetUp() override {
        glrec::Reset();
        fakert::Reset();
        DemoRandom.Seed(12345);
        ASSERT_EQ(m_effect.Init(640, 360), 0);
        m_effect.Prepare();
    }

    void Frame(long time) {
        // Clearing the log first makes the counts and indices of a test refer to this one frame,
        // without the calls of SetUp or of an earlier frame.
        glrec::Reset();
        m_effect.RenderFrame(time);
    }

    CArghProbe m_effect;
};

// Loading stops at the first failure. When uglytexture fails, two loads have been tried, the
// background keeps handle 1, the other two handles stay 0 and Init returns 1.
TEST(ArghEffectInitTest, TextureLoadsAndFailures) {
    struct SCase {
        const char* failing;
        int loads;
        uint32_t background, cube, particle;
        std::vector<double> unuploaded;
    };
    const SCase cases[] = {
        {"", 3, 1, 2, 3, {1, 2, 3}},
        {"textures\\awfultexture.jpg", 1, 0, 0, 0, {}},
        {"textures\\uglytexture.jpg", 2, 1, 0, 0, {1}},
        {"textures\\particle.jpg", 3, 1, 2, 0, {1, 2}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.failing);
        fakert::Reset();
        fakert::FailLoad(c.failing);
        CArghEffect effect;
        EXPECT_EQ(effect.Init(640, 360), c.background && c.cube && c.particle ? 0 : 1);
        EXPECT_EQ(fakert::Find("DEMOGL_TextureLoad").size(), size_t(c.loads));
        EXPECT_EQ(effect.m_backgroundTexture, c.background);
        EXPECT_EQ(effect.m_cubeTexture, c.cube);
        EXPECT_EQ(effect.m_particleTexture, c.particle);
        // End runs after a failed Init too and must release just the handles that were obtained,
        // in load order: {1} when the second load fails, {1, 2} when the third does.
        effect.End();
        std::vector<double> unuploaded;
        for (const SRuntimeCall& call : fakert::Find("DEMOGL_TextureUnUpload")) {
            unuploaded.push_back(call.args.at(0));
        }
        EXPECT_EQ(unuploaded, c.unuploaded);
    }
}

TEST(ArghEffectInitTest, LoadArguments) {
    fakert::Reset();
    CArghEffect effect;
    ASSERT_EQ(effect.Init(640, 360), 0);
    const std::vector<SRuntimeCall> loads = fakert::Find("DEMOGL_TextureLoad");
    ASSERT_EQ(loads.size(), 3u);
    const std::vector<double> repeat = {1, 0, GL_REPEAT, GL_REPEAT, GL_LINEAR, GL_LINEAR,
                                        0, 0, 0,         0,         2};
    const std::vector<double> clampWithAlpha = {1, 0, GL_CLAMP, GL_CLAMP, GL_LINEAR, GL_LINEAR,
                                                0, 1, 0,        0,        2};
    EXPECT_EQ(loads[0].text, "textures\\awfultexture.jpg");
    // The last argument is left out of the comparison by end() - 1; the remaining eleven are
    // compared exactly. The particle picture differs from the other two in its wrap modes and in
    // the eighth value.
    EXPECT_EQ(std::vector<double>(loads[0].args.begin(), loads[0].args.end() - 1), repeat);
    EXPECT_EQ(loads[1].text, "textures\\uglytexture.jpg");
    EXPECT_EQ(std::vector<double>(loads[1].args.begin(), loads[1].args.end() - 1), repeat);
    EXPECT_EQ(loads[2].text, "textures\\particle.jpg");
    EXPECT_EQ(std::vector<double>(loads[2].args.begin(), loads[2].args.end() - 1), clampWithAlpha);
}

TEST(ArghEffectInitTest, ParticlesContinueTheSharedSequence) {
    fakert::Reset();
    // The sequence is played twice from one seed: first by hand to learn the values, then by Init.
    // That shows that Init goes on from the caller's position and does not seed the generator
    // itself.
    DemoRandom.Seed(777);
    int r[5];
    for (int& v : r) {
        v = DemoRandom.Draw();
    }
    // Five draws for each of 222 particles make 1110. Five are kept above and 1105 skipped here,
    // so the next draw is number 1111, the one that must follow Init.
    for (int i = 5; i < 1110; ++i) {
        DemoRandom.Draw();
    }
    const int next = DemoRandom.Draw();

    DemoRandom.Seed(777);
    CArghEffect effect;
    ASSERT_EQ(effect.Init(640, 360), 0);
    const SArghParticle& p = effect.m_particles[0];
    // The remainder keeps the period within 800 to 999: a draw of 1234 leaves 34 and gives 834.
    // The phase is the raw draw, reduced only when a frame is computed.
    EXPECT_EQ(p.period, float(r[0] % 200 + 800));
    EXPECT_EQ(p.phase, float(r[1]));
    // The third draw gives z, the fourth y and the fifth x.
    EXPECT_FLOAT_EQ(p.offset.x, float(r[4] * kQ * 0.1));
    EXPECT_FLOAT_EQ(p.offset.y, float(r[3] * kQ * 0.1));
    EXPECT_FLOAT_EQ(p.offset.z, float(r[2] * kQ * 0.1));
    EXPECT_EQ(DemoRandom.Draw(), next) << "Init draws exactly 1110 values";

    for (const SArghParticle& particle : effect.m_particles) {
        EXPECT_GE(particle.period, 800.0f);
        EXPECT_LE(particle.period, 999.0f);
        EXPECT_GE(particle.offset.x, 0.0f);
        EXPECT_LE(particle.offset.x, 0.1f);
    }
}

TEST(ArghEffectInitTest, GridCoversTheView) {
    fakert::Reset();
    CArghEffect effect;
    ASSERT_EQ(effect.Init(640, 360), 0);
    const struct {
        int i, j;
        float x, y;
    } points[] = {{0, 0, -16, -9}, {0, 32, 16, -9}, {18, 0, -16, 9}, {9, 16, 0, 0}};
    for (const auto& p : points) {
        // The grid is stored row by row with 33 points in a row, so the middle point (9, 16) is
        // entry 313. The listed corners lie 32 apart in x and 18 in y, one unit per cell.
        const CVector3& v = effect.m_gridPositions[33 * p.i + p.j];
        EXPECT_EQ(v.x, p.x);
        EXPECT_EQ(v.y, p.y);
        EXPECT_EQ(v.z, 0.0f);
    }
}

TEST_F(ArghEffectTest, FrameAtTimeZero) {
    Frame(0);
    const std::vector<SGLCall> rotations = glrec::Find("glRotatef");
    ASSERT_EQ(rotations.size(), 4u); // background texture, two scene turns, cube texture
    for (const SGLCall& r : rotations) {
        EXPECT_EQ(r[0], 0.0) << "unrotated at t = 0";
    }

    // This reseeds the generator, which is harmless here: the frame has already been drawn and the
    // particles have been fixed since Init.
    const std::vector<CVector3> centres = SeededCentres();
    for (int k = 0; k < 20; ++k) {
        SCOPED_TRACE(k);
        const SCube cube = ReadCube(m_effect, k);
        EXPECT_NEAR(cube.centre.x, centres[k].x, 1e-5);
        EXPECT_NEAR(cube.centre.y, centres[k].y, 1e-5);
        // The size follows from the cube's own x: a centre at x = 0 gives a half edge of 1.5, and
        // the sine keeps it between 0.5 and 2.5.
        EXPECT_NEAR(cube.halfEdge, std::sin(centres[k].x / 2) + 1.5, 1e-5);
    }

    const std::vector<CVector3> sprites = SpriteCentres();
    ASSERT_EQ(sprites.size(), 222u);
    for (int i = 0; i < 222; ++i) {
        SCOPED_TRACE(i);
        const SArghParticle& p = m_effect.m_particles[i];
        // At time 0 only the phase counts. A phase of 47 leaves a = 7, so the sprite sits at x =
        // -3 plus its offset, on a circle of radius 5 about the x axis at an angle of 14 radians.
        const double a = std::fmod(double(p.phase), 20.0);
        EXPECT_NEAR(sprites[i].x, a - 10 + p.offset.x, 1e-5);
        EXPECT_NEAR(sprites[i].y, 5 * std::cos(2 * a) + p.offset.y, 1e-5);
        EXPECT_NEAR(sprites[i].z, 5 * std::sin(2 * a) + p.offset.z, 1e-5);
    }
}

TEST_F(ArghEffectTest, CubesKeepTheirCentresAndPulse) {
    Frame(0);
    std::vector<SCube> first;
    for (int k = 0; k < 20; ++k) {
        // ReadCube returns copies, which matters because the next frame writes its cubes into the
        // same arrays.
        first.push_back(ReadCube(m_effect, k));
    }
    Frame(1234);
    int resized = 0;
    for (int k = 0; k < 20; ++k) {
        SCOPED_TRACE(k);
        const SCube later = ReadCube(m_effect, k);
        EXPECT_NEAR(later.centre.x, first[k].centre.x, 1e-5);
        EXPECT_NEAR(later.centre.y, first[k].centre.y, 1e-5);
        EXPECT_NEAR(later.centre.z, first[k].centre.z, 1e-5);
        EXPECT_GE(later.halfEdge, 0.5f);
        EXPECT_LE(later.halfEdge, 2.5f);
        resized += std::fabs(later.halfEdge - first[k].halfEdge) > 1e-3;
    }
    // One resized cube is enough. A particular cube may be back near its first size after 1234 ms,
    // so asking for a change in all 20 would be too strict.
    EXPECT_GT(resized, 0);
}

TEST_F(ArghEffectTest, FrameLeavesTheGeneratorReseeded) {
    DemoRandom.Seed(587);
    // A frame takes three draws for each of 20 cubes, 60 in all, from seed 587. Whatever draws
    // next therefore gets value 61 of that sequence, whatever the state was before the frame; seed
    // 4242 below stands for such an earlier state.
    for (int i = 0; i < 60; ++i) {
        DemoRandom.Draw();
    }
    const int expected = DemoRandom.Draw();
    DemoRandom.Seed(4242);
    Frame(5000);
    EXPECT_EQ(DemoRandom.Draw(), expected);
}

TEST_F(ArghEffectTest, CubesAreOneVertexArrayDraw) {
    Frame(700);
    const std::vector<SGLCall> draws = glrec::Find("glDrawArrays");
    ASSERT_EQ(draws.size(), 1u);
    // 20 cubes of 6 faces with 4 corners each make 480 vertices, all sent in one call.
    EXPECT_EQ(draws[0].args, (std::vector<double>{GL_QUADS, 0, 480}));
    // The pointers must lead to the effect's own members, since GL reads client arrays at the
    // moment of the draw. The stride of 0 checked below means tightly packed entries, so CVector3
    // has to stay three floats without padding.
    EXPECT_EQ(glrec::Arrays().vertices, &m_effect.m_cubeVertices[0].x);
    EXPECT_EQ(glrec::Arrays().normals, &m_effect.m_cubeNormals[0].x);
    EXPECT_EQ(glrec::Arrays().texCoords, &m_effect.m_cubeTexCoords[0][0]);
    EXPECT_EQ(glrec::Find("glVertexPointer")[0].args, (std::vector<double>{3, GL_FLOAT, 0}));
    EXPECT_EQ(glrec::Find("glTexCoordPointer")[0].args, (std::vector<double>{2, GL_FLOAT, 0}));
    // A depth of 0 means that each attribute push of the frame was matched by a pop.
    EXPECT_EQ(glrec::AttribDepth(), 0);
}

TEST_F(ArghEffectTest, BackgroundTurnsWhateverTheTextureMatrixHolds) {
    Frame(3000);
    // The first switch to the texture matrix is the background's: push, then turn at once.
    int mode = -1;
    for (int i = 0; i < int(glrec::Calls().size()); ++i) {
        const SGLCall& call = glrec::Calls()[i];
        if (call.name == "glMatrixMode" && call[0] == GL_TEXTURE) {
            mode = i;
            break;
        }
    }
    ASSERT_GE(mode, 0);
    EXPECT_EQ(glrec::Calls()[mode + 1].name, "glPushMatrix");
    EXPECT_EQ(glrec::Calls()[mode + 2].name, "glRotatef");
    // 3000 ms at about 1/15 degree per millisecond is 200 degrees.
    EXPECT_FLOAT_EQ(float(glrec::Calls()[mode + 2][0]), float(3000 * double(0.06666667f)));

    const int strip = glrec::IndexOf("glBegin", mode);
    ASSERT_EQ(glrec::Calls()[strip][0], GL_TRIANGLE_STRIP);
    // 18 rows of 32 cells with 4 vertices each give 2304. They belong to a single strip, so the
    // glPopMatrix right after its glEnd undoes the turn before another layer is drawn.
    EXPECT_EQ(glrec::Find("glVertex3fv").size(), 18u * 32u * 4u);
    EXPECT_EQ(glrec::Calls()[glrec::IndexOf("glEnd", strip) + 1].name, "glPopMatrix");
}

TEST_F(ArghEffectTest, BackgroundTexCoordsAtTimeZero) {
    Frame(0);
    const struct { int i, j; } points[] = {{0, 0}, {0, 32}, {18, 0}, {7, 11}};
    for (const auto& p : points) {
        const float* uv = m_effect.m_gridTexCoords[33 * p.i + p.j];
        // The row's shift is rounded to float before the column's share is added, as u is expected
        // to be formed; v is rounded once at the end. At (0, 0) the result is u = 0 and v = 0.7.
        const float su = float(double(0.7f) * std::sin(0.125 * p.i));
        EXPECT_FLOAT_EQ(uv[0], float(p.j * double(0.033333335f) + su));
        EXPECT_FLOAT_EQ(uv[1],
                        float(p.i * double(0.033333335f) + double(0.7f) * std::cos(0.0625 * p.j)));
    }
}

TEST_F(ArghEffectTest, SpriteTravelsOneUnitPerPeriod) {
    const struct {
        long time;
        float x;
    } cases[] = {{0, -10.0f}, {8000, 0.0f}, {16000 - 1, 10.0f - 1.0f / 800}, {16000, -10.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        // A hand-made particle replaces the random one: period 800 and phase 0. Its 20 unit path
        // takes 16000 ms, so 8000 ms is a = 10 and x = 0, 15999 ms is just short of x = 10, and
        // 16000 ms wraps to x = -10. The offset of 0.05 comes on top.
        m_effect.m_particles[0] = {CVector3(0.05f, 0.02f, 0.03f), 800.0f, 0.0f};
        Frame(c.time);
        const std::vector<CVector3> sprites = SpriteCentres();
        ASSERT_FALSE(sprites.empty());
        EXPECT_NEAR(sprites[0].x, c.x + 0.05f, 1e-4);
    }
}

TEST_F(ArghEffectTest, BuildCubeOutsideTheRangeChangesNothing) {
    Frame(900);
    // A full copy of the effect taken after a frame, so the arrays hold real cubes when the bytes
    // are compared.
    const CArghEffect before = m_effect;
    // Cube 20 would begin at entry 480, one past the last, and cube -1 at entry -24. BuildCube has
    // to refuse both ends of the range.
    for (int k : {20, -1, 1000}) {
        m_effect.BuildCube(k, 1.0f, CVector3(1, 2, 3));
        EXPECT_EQ(std::memcmp(m_effect.m_cubeVertices, before.m_cubeVertices,
                              sizeof(before.m_cubeVertices)),
                  0);
        EXPECT_EQ(
            std::memcmp(m_effect.m_cubeNormals, before.m_cubeNormals, sizeof(before.m_cubeNormals)),
            0);
        EXPECT_EQ(std::memcmp(m_effect.m_cubeTexCoords, before.m_cubeTexCoords,
                              sizeof(before.m_cubeTexCoords)),
                  0);
    }
}

TEST_F(ArghEffectTest, BuildCubeFaces) {
    // Cube 19 is the last valid one and fills entries 456 to 479. Its size and centre give corners
    // and texture coordinates that binary floating point holds exactly, which is why the checks
    // below can demand equality.
    m_effect.BuildCube(19, 2.0f, CVector3(8, 4, -1));
    // Texture rectangle: (8 -/+ 2) / 16 by (4 -/+ 2) / 16.
    const float uv[4][2] = {{0.625f, 0.125f}, {0.375f, 0.125f}, {0.375f, 0.375f}, {0.625f, 0.375f}};
    const float normals[6][3] = {{0, 0, 1},  {1, 0, 0}, {-1, 0, 0},
                                 {0, 0, -1}, {0, 1, 0}, {0, -1, 0}};
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        const int e = 24 * 19 + 4 * face;
        const CVector3* v = &m_effect.m_cubeVertices[e];
        // Counter-clockwise seen from outside: (v1 - v0) x (v2 - v0) points along the normal.
        const double a[3] = {v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z};
        const double b[3] = {v[2].x - v[0].x, v[2].y - v[0].y, v[2].z - v[0].z};
        const double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                                 a[0] * b[1] - a[1] * b[0]};
        for (int corner = 0; corner < 4; ++corner) {
            const CVector3& n = m_effect.m_cubeNormals[e + corner];
            EXPECT_EQ(n.x, normals[face][0]);
            EXPECT_EQ(n.y, normals[face][1]);
            EXPECT_EQ(n.z, normals[face][2]);
            // The texture rectangle comes from the centre's x and y alone, so all six faces share
            // the same four coordinate pairs.
            EXPECT_EQ(m_effect.m_cubeTexCoords[e + corner][0], uv[corner][0]);
            EXPECT_EQ(m_effect.m_cubeTexCoords[e + corner][1], uv[corner][1]);
            // Every corner lies on the face's side of the cube.
            const double offset[3] = {v[corner].x - 8.0, v[corner].y - 4.0, v[corner].z + 1.0};
            for (int axis = 0; axis < 3; ++axis) {
                // Being 2 away on all three axes puts the point on a corner of the cube; the check
                // below then fixes which side along the normal.
                EXPECT_EQ(std::fabs(offset[axis]), 2.0);
                if (normals[face][axis] != 0) {
                    EXPECT_EQ(offset[axis], 2.0 * normals[face][axis]);
                }
            }
        }
        for (int axis = 0; axis < 3; ++axis) {
            // Edges are 4 long, so the product is 16 in size along the normal and 0 on the other
            // axes. The frame draws with face culling on, where a face wound the other way would
            // disappear.
            EXPECT_EQ(cross[axis] > 0, normals[face][axis] > 0);
            EXPECT_EQ(cross[axis] < 0, normals[face][axis] < 0);
        }
    }
}

} // namespace

namespace {

// The calls from index `from` on, by name and by each argument taken as a float.
void ExpectCallsFrom(int from, const std::vector<SGLCall>& expected) {
    const std::vector<SGLCall>& calls = glrec::Calls();
    // This check comes first because a negative index would wrap around in the unsigned sum below.
    // A fatal failure leaves only this helper; the calling test carries on.
    ASSERT_GE(from, 0);
    ASSERT_LE(from + expected.size(), calls.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const SGLCall& call = calls[from + i];
        SCOPED_TRACE(expected[i].name);
        ASSERT_EQ(call.name, expected[i].name);
        // The counts must agree before the arguments are indexed in pairs.
        ASSERT_EQ(call.args.size(), expected[i].args.size());
        for (size_t k = 0; k < call.args.size(); ++k) {
            EXPECT_FLOAT_EQ(float(call[k]), float(expected[i][k])) << "argument " << k;
        }
    }
}

// A time-driven angle or offset: the float time times a single-precision rate.
double Rate(long time, float rate) {
    // Each rounding step matters for the comparison: time to float, product in double, result back
    // to float. For 1500 ms and 0.01 the result is 15.
    return float(double(float(time)) * rate);
}

TEST_F(ArghEffectTest, CameraTurnsAndCubeTextureSlide) {
    // At 1500 ms the group turns 15 and 50 degrees while the texture slides 0.3 and turns 100
    // degrees. At 12000 ms the x turn is 400 degrees: angles are passed on without being reduced
    // to a full circle.
    for (long time : {1500L, 4321L, 12000L}) {
        SCOPED_TRACE(time);
        Frame(time);
        // The camera above and in front, then the group's turns: 1/100 degree per millisecond
        // about z, 1/30 about x.
        ExpectCallsFrom(glrec::IndexOf("gluLookAt"),
                        {{"gluLookAt", {0, 10, 20, 0, 0, 0, 0, 1, 0}},
                         {"glRotatef", {Rate(time, 0.01f), 0, 0, 1}},
                         {"glRotatef", {Rate(time, 0.033333335f), 1, 0, 0}}});
        // The cube texture slides 1/5000 of a picture per millisecond and turns 1/15 degree
        // per millisecond, from a fresh texture matrix.
        const int cubeTexture = glrec::IndexOf("glMatrixMode", glrec::IndexOf("gluLookAt"));
        ExpectCallsFrom(cubeTexture, {{"glMatrixMode", {GL_TEXTURE}},
                                      {"glPushMatrix", {}},
                                      {"glLoadIdentity", {}},
                                      {"glTranslatef", {Rate(time, 0.0002f), 0, 0}},
                                      {"glRotatef", {Rate(time, 0.06666667f), 0, 0, 1}}});
        EXPECT_LT(cubeTexture, glrec::IndexOf("glDrawArrays"));
    }
}

TEST_F(ArghEffectTest, EachLayerDrawsWithItsOwnState) {
    // A frame that begins with depth test on and another colour, left by an earlier effect.
    glrec::Reset();
    // Set after the log is cleared and followed by RenderFrame directly, since Frame would clear
    // the log between these calls and the drawing. The background must still come out white and
    // without depth test.
    glEnable(GL_DEPTH_TEST);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    m_effect.RenderFrame(2345);

    const std::vector<float> white = {1, 1, 1, 1};
    const struct {
        const char* what;
        std::vector<double> call; // the draw call's name is checked separately
        const char* name;
        // The exact set of switches on at the draw, so a leftover switch fails as surely as a
        // missing one. The sprites keep GL_LIGHT0 and GL_COLOR_MATERIAL from the cubes, but
        // without GL_LIGHTING these have no effect.
        std::set<unsigned int> enabled;
        std::vector<float> color;
        uint32_t texture;
        bool colorMaterial;
        unsigned int blend[2];
    } layers[] = {
        {"background",
         {GL_TRIANGLE_STRIP},
         "glBegin",
         {GL_TEXTURE_2D},
         white,
         m_effect.m_backgroundTexture,
         false,
         {0, 0}},
        {"cubes",
         {GL_QUADS, 0, 480},
         "glDrawArrays",
         {GL_TEXTURE_2D, GL_CULL_FACE, GL_DEPTH_TEST, GL_LIGHTING, GL_LIGHT0, GL_COLOR_MATERIAL},
         white,
         m_effect.m_cubeTexture,
         true,
         {0, 0}},
        {"sprites, added",
         {GL_QUADS},
         "glBegin",
         {GL_TEXTURE_2D, GL_LIGHT0, GL_COLOR_MATERIAL, GL_BLEND},
         {0.5f, 0.5f, 0.5f, 1.0f},
         m_effect.m_particleTexture,
         true,
         {GL_ONE, GL_ONE}},
    };
    const std::vector<SGLDraw>& draws = glrec::Draws();
    ASSERT_EQ(draws.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(layers[i].what);
        const SGLDraw& draw = draws[i];
        EXPECT_EQ(glrec::Calls()[draw.call].name, layers[i].name);
        EXPECT_EQ(glrec::Calls()[draw.call].args, layers[i].call);
        EXPECT_EQ(draw.enabled, layers[i].enabled);
        EXPECT_EQ(draw.color, layers[i].color);
        EXPECT_EQ(draw.texture, layers[i].texture);
        if (layers[i].colorMaterial) {
            EXPECT_EQ(draw.colorMaterial[0], unsigned(GL_FRONT_AND_BACK));
            EXPECT_EQ(draw.colorMaterial[1], unsigned(GL_AMBIENT_AND_DIFFUSE));
        }
        // Blend factors are compared only while blending is on; with GL_ONE, GL_ONE the sprites
        // simply add up, so the result does not depend on their order.
        if (draw.Enabled(GL_BLEND)) {
            EXPECT_EQ(draw.blend[0], layers[i].blend[0]);
            EXPECT_EQ(draw.blend[1], layers[i].blend[1]);
        }
    }

    // The cubes' switches go on in a fixed order, after the camera.
    std::vector<double> order;
    // The range from the camera to the cubes' draw leaves out earlier switches. GL_TEXTURE_2D is
    // therefore absent from the list although it is on for the cubes.
    for (int i = glrec::IndexOf("gluLookAt"); i < draws[1].call; ++i) {
        if (glrec::Calls()[i].name == "glEnable") {
            order.push_back(glrec::Calls()[i][0]);
        }
    }
    EXPECT_EQ(order, (std::vector<double>{GL_CULL_FACE, GL_DEPTH_TEST, GL_LIGHTING, GL_LIGHT0,
                                          GL_COLOR_MATERIAL}));
}

TEST_F(ArghEffectTest, SpriteCornersFaceTheViewer) {
    const long time = 2345;
    Frame(time);
    // The view's right and up directions in scene coordinates, from the modelview matrix that
    // the frame leaves.
    const std::vector<float> m = glrec::Matrix(GL_MODELVIEW);
    // GL stores matrices by column, so elements 0, 4 and 8 form the first row. For a rotation that
    // row is the viewer's x axis seen from the scene, and the second row is the y axis.
    const double right[3] = {m[0], m[4], m[8]};
    const double up[3] = {m[1], m[5], m[9]};
    // Corners: texture (s, t), then the signs of right and up.
    const double corners[4][4] = {{1, 0, -1, -1}, {0, 0, 1, -1}, {0, 1, 1, 1}, {1, 1, -1, 1}};

    // The sprites are the last layer, so the last recorded draw is their glBegin.
    const int begin = glrec::Draws().back().call;
    const std::vector<SGLCall>& calls = glrec::Calls();
    for (int i : {0, 1, 111, 221}) {
        SCOPED_TRACE(i);
        const SArghParticle& p = m_effect.m_particles[i];
        const double a = std::fmod(double(float(time)) / p.period + p.phase, 20.0);
        const double centre[3] = {a - 10 + p.offset.x, 5 * std::cos(2 * a) + p.offset.y,
                                  5 * std::sin(2 * a) + p.offset.z};
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            // A sprite takes 8 calls, a texture coordinate and a vertex for each of 4 corners,
            // starting right after glBegin. Corner 2 of sprite 1 is thus at begin + 13 and begin +
            // 14.
            const SGLCall& st = calls[begin + 1 + 8 * i + 2 * k];
            const SGLCall& corner = calls[begin + 2 + 8 * i + 2 * k];
            ASSERT_EQ(st.name, "glTexCoord2f");
            ASSERT_EQ(corner.name, "glVertex3f");
            EXPECT_EQ(st.args, (std::vector<double>{corners[k][0], corners[k][1]}));
            for (int axis = 0; axis < 3; ++axis) {
                // A corner is one unit along right and one along up from the centre, which makes
                // the sprite a 2 by 2 square that faces the viewer however the scene is turned.
                EXPECT_NEAR(corner[axis],
                            centre[axis] + corners[k][2] * right[axis] + corners[k][3] * up[axis],
                            1e-5);
            }
        }
    }
}

} // namespace
