/*
 * Drives the blob block with no GL context: runtime calls and GL calls land in two global logs,
 * and the tests read positions, cubes and state back from these and from the effect's own members.
 * Cubes are rebuilt from logged vertices, flights are scripted as lists of steps, and a probe
 * class opens the field and cube steps to direct calls. Init and then Prepare come before a frame,
 * and the first frame after a Prepare sets the start time of the flight.
 */
#include "scene/CublobsEffect.h"

#include "FakeRuntime.h"
#include "GLRecorder.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

// Exposes the field and cube steps, so that a chosen set of blobs can be sampled and drawn.
class CCublobsProbe : public CCublobsEffect {
public:
    using CCublobsEffect::DrawCube;
    using CCublobsEffect::FillField;
};

// A cube as drawn: its centre and half-edge, from the extent of its 24 vertices.
struct SDrawnCube {
    float centre[3];
    // Taken from the x extent alone, so it describes the cube only while all its edges are equal.
    float halfEdge;
};

// Folds the vertices between a glBegin and its glEnd into one box. The inner loop advances the
// same index, so the outer one resumes behind the glEnd. A glBegin without a glEnd would run past
// the log, as the inner loop has no other stop.
std::vector<SDrawnCube> DrawnCubes() {
    std::vector<SDrawnCube> cubes;
    const std::vector<SGLCall>& calls = glrec::Calls();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].name != "glBegin") {
            continue;
        }
        // The bounds start inverted so that the first vertex replaces both. Vertices at x 8 and 24
        // give centre 16 and half-edge 8.
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (++i; calls[i].name != "glEnd"; ++i) {
            if (calls[i].name == "glVertex3f") {
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], float(calls[i][a]));
                    hi[a] = std::max(hi[a], float(calls[i][a]));
                }
            }
        }
        cubes.push_back(
            {{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2}, (hi[0] - lo[0]) / 2});
    }
    return cubes;
}

// One step of a showing: a float or integer parameter, a Prepare, or a frame whose block
// position is checked.
struct SStep {
    // Decides which other fields count: name and value for a parameter, time and position for a
    // frame, none for a Prepare.
    enum EKind { kFloatParam, kIntParam, kPrepare, kFrame } kind;
    const char* name;
    float value;
    long time;
    float position[3];
};

SStep Float(const char* name, float value) {
    return {SStep::kFloatParam, name, value, 0, {}};
}
SStep Int(const char* name, int value) {
    return {SStep::kIntParam, name, float(value), 0, {}};
}
SStep Prep() {
    return {SStep::kPrepare, "", 0, 0, {}};
}
SStep FrameAt(long time, float x, float y, float z) {
    return {SStep::kFrame, "", 0, time, {x, y, z}};
}

// Hands each test an effect that is initialised and prepared. The calls logged during this setup
// are still there when the test body starts, so a test that counts GL calls clears that log first.
class CublobsEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        glrec::Reset();
        fakert::Reset();
        ASSERT_EQ(m_effect.Init(640, 360), 0);
        m_effect.Prepare();
    }

    void Frame(long time) {
        glrec::Reset();
        m_effect.RenderFrame(time);
    }

    CCublobsProbe m_effect;
};

// Runs one life with a loaded texture and one with a failed load. The last logged argument of a
// load is the handle it gave, 1 or 0. Prepare uploads once in both lives, while End releases the
// handle only if it is not 0.
TEST(CublobsEffectLifeTest, TextureLoadUploadAndRelease) {
    struct SCase {
        bool fail;
        int result;
        std::vector<double> unuploaded;
    };
    for (const SCase& c : {SCase{false, 0, {1}}, SCase{true, 1, {}}}) {
        fakert::Reset();
        if (c.fail) {
            fakert::FailLoad("textures\\uglytexture.jpg");
        }
        CCublobsEffect effect;
        EXPECT_EQ(effect.Init(640, 360), c.result);
        const std::vector<SRuntimeCall> loads = fakert::Find("DEMOGL_TextureLoad");
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_EQ(loads[0].text, "textures\\uglytexture.jpg");
        EXPECT_EQ(loads[0].args,
                  (std::vector<double>{1, 0, GL_REPEAT, GL_REPEAT, GL_LINEAR, GL_LINEAR, 0, 0, 0, 0,
                                       2, c.fail ? 0.0 : 1.0}));
        effect.m_startTime = 77;
        effect.Prepare();
        EXPECT_EQ(effect.m_startTime, -1);
        EXPECT_EQ(fakert::Find("DEMOGL_TextureUpload").size(), 1u) << "uploads untested";
        effect.End();
        std::vector<double> unuploaded;
        for (const SRuntimeCall& call : fakert::Find("DEMOGL_TextureUnUpload")) {
            unuploaded.push_back(call.args.at(0));
        }
        EXPECT_EQ(unuploaded, c.unuploaded);
    }
}

TEST(CublobsEffectLifeTest, ConstructorDefaults) {
    const CCublobsEffect fresh;
    EXPECT_EQ(fresh.m_texture, 0u);
    EXPECT_EQ(fresh.m_speed, 1000.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fresh.m_blobs[i].strength, 0.6f);
        EXPECT_EQ(fresh.m_from[i], (std::vector<float>{10, 0, -30}[i]));
        EXPECT_EQ(fresh.m_to[i], fresh.m_from[i]);
    }
}

// The position is start + (end - start) * share, where share is the time distance from the first
// frame divided by SPEED, cut off at 1. From 0 to 8 at SPEED 1000, 250 ms give 0.25 and x = 2. The
// distance has no sign, so 500 ms before the start count as 0.5. A negative SPEED makes the share
// negative, with no lower stop in these cases: 2000 / -1000 = -2 puts x at 10 + 20 * -2 = -30.
TEST_F(CublobsEffectTest, Flight) {
    const struct {
        const char* title;
        std::vector<SStep> steps;
    } cases[] = {
        {"the defaults rest at (10, 0, -30)",
         {FrameAt(5000, 10, 0, -30), FrameAt(9000, 10, 0, -30)}},
        {"from the start to the end over SPEED milliseconds, then held",
         {Float("X0", 0), Float("Y0", 4), Float("Z0", -40), Float("X1", 8), Float("Y1", -4),
          Float("Z1", -20), FrameAt(5000, 0, 4, -40), FrameAt(5250, 2, 2, -35),
          FrameAt(6000, 8, -4, -20), FrameAt(90000, 8, -4, -20)}},
        {"a time before the start moves by its distance",
         {Float("X1", 30), FrameAt(5000, 10, 0, -30), FrameAt(4500, 20, 0, -30)}},
        {"RESET restarts from the start position",
         {Float("X1", 30), FrameAt(5000, 10, 0, -30), FrameAt(7000, 30, 0, -30), Float("RESET", 5),
          FrameAt(8000, 10, 0, -30), FrameAt(8500, 20, 0, -30)}},
        {"Prepare restarts the flight",
         {Float("X1", 30), FrameAt(5000, 10, 0, -30), Prep(), FrameAt(8000, 10, 0, -30)}},
        {"a new SPEED applies at the next frame",
         {Float("X1", 30), FrameAt(5000, 10, 0, -30), FrameAt(5500, 20, 0, -30),
          Float("SPEED", 2000), FrameAt(5500, 15, 0, -30)}},
        {"a negative SPEED flies beyond the start",
         {Float("X1", 30), Float("SPEED", -1000), FrameAt(5000, 10, 0, -30),
          FrameAt(5500, 0, 0, -30), FrameAt(7000, -30, 0, -30)}},
        {"a SPEED of 0 is a flight already complete",
         {Float("X1", 30), Float("SPEED", 0), FrameAt(5000, 30, 0, -30),
          FrameAt(5001, 30, 0, -30)}},
        {"names are exact and integer parameters are ignored",
         {Float("x1", 30), Float("X1 ", 30), Int("X1", 30), Int("RESET", 1),
          FrameAt(5000, 10, 0, -30), FrameAt(7000, 10, 0, -30)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        CCublobsEffect effect;
        ASSERT_EQ(effect.Init(640, 360), 0);
        effect.Prepare();
        for (const SStep& step : c.steps) {
            switch (step.kind) {
            case SStep::kFloatParam:
                effect.ReceiveFloat(step.name, step.value, 0);
                break;
            case SStep::kIntParam:
                effect.ReceiveInt(step.name, int(step.value), 0);
                break;
            case SStep::kPrepare:
                effect.Prepare();
                break;
            case SStep::kFrame: {
                SCOPED_TRACE(step.time);
                // Keeps one frame in the log, so the single glTranslatef is this frame's; the
                // cubes are placed by their vertices instead.
                glrec::Reset();
                effect.RenderFrame(step.time);
                const std::vector<SGLCall> moves = glrec::Find("glTranslatef");
                ASSERT_EQ(moves.size(), 1u);
                EXPECT_EQ(moves[0].args, (std::vector<double>{step.position[0], step.position[1],
                                                              step.position[2]}));
                break;
            }
            }
        }
    }
}

// Grid point (x, y, z) is stored at 64 * z + 8 * y + x, each coordinate running from 0 to 7. The
// first blob has y = 8, one past the grid, so only two centres fall on grid points: (6, 7, 4) at
// index 318 and (4, 5, 4) at 300.
TEST_F(CublobsEffectTest, FieldAtTimeZero) {
    Frame(0);
    const float blobs[3][3] = {{4, 8, 4}, {6, 7, 4}, {4, 5, 4}};
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(m_effect.m_blobs[b].x, blobs[b][0]);
        EXPECT_EQ(m_effect.m_blobs[b].y, blobs[b][1]);
        EXPECT_EQ(m_effect.m_blobs[b].z, blobs[b][2]);
        EXPECT_EQ(m_effect.m_blobs[b].strength, 0.6f);
    }
    // Grid points on a blob centre are full strength and drawn at half-edge 2.5.
    EXPECT_EQ(m_effect.m_field[64 * 4 + 8 * 7 + 6], 1.0f);
    EXPECT_EQ(m_effect.m_field[64 * 4 + 8 * 5 + 4], 1.0f);

    const std::vector<SDrawnCube> cubes = DrawnCubes();
    int expected = 0;
    for (float v : m_effect.m_field) {
        EXPECT_TRUE(v == 0.0f || (v >= 0.25f && v <= 1.0f)) << v;
        expected += v != 0.0f;
    }
    ASSERT_EQ(int(cubes.size()), expected);
    ASSERT_GT(expected, 2);
    int onBlobs = 0;
    for (const SDrawnCube& cube : cubes) {
        // Grid point (x, y, z) sits at ((x - 3.5) * 4, ...).
        const int x = int(cube.centre[0] / 4 + 3.5f), y = int(cube.centre[1] / 4 + 3.5f),
                  z = int(cube.centre[2] / 4 + 3.5f);
        // Size follows the field: 0.25, the least value drawn, gives half-edge 0.625. The grid
        // index comes back from the centre, as in 10 / 4 + 3.5 = 6 for x = 10.
        EXPECT_NEAR(cube.halfEdge, m_effect.m_field[64 * z + 8 * y + x] * 2.5, 1e-5);
        if ((x == 6 && y == 7 && z == 4) || (x == 4 && y == 5 && z == 4)) {
            ++onBlobs;
            EXPECT_EQ(cube.halfEdge, 2.5f);
        }
    }
    EXPECT_EQ(onBlobs, 2);
}

// Pins both limits of the field. Strength 0.5 squares to 0.25 and is kept, the next smaller float
// falls just under that and is stored as 0, and 1.5 squares to 2.25 and is cut to 1.
TEST_F(CublobsEffectTest, FieldThreshold) {
    // One blob of strength s at grid point (2, 2, 2): a neighbour one unit away gets s squared.
    const struct {
        float strength;
        float neighbour;
    } cases[] = {{0.5f, 0.25f}, {0.49999997f, 0.0f}, {0.75f, 0.5625f}, {1.5f, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strength);
        m_effect.m_blobs[0] = {2, 2, 2, c.strength};
        m_effect.m_blobs[1] = {100, 100, 100, 0};
        m_effect.m_blobs[2] = {100, 100, 100, 0};
        // Each call has to write the field anew: the first case leaves 0.25 at the neighbours,
        // where the second expects 0.
        m_effect.FillField();
        EXPECT_EQ(m_effect.m_field[64 * 2 + 8 * 2 + 2], 1.0f) << "on the centre";
        EXPECT_EQ(m_effect.m_field[64 * 2 + 8 * 2 + 3], c.neighbour);
        EXPECT_EQ(m_effect.m_field[64 * 3 + 8 * 2 + 2], c.neighbour);
        EXPECT_EQ(m_effect.m_field[64 * 7 + 8 * 7 + 7], 0.0f);
    }
}

TEST_F(CublobsEffectTest, CubeFaces) {
    glrec::Reset();
    // x +/- 8 = 24 / 8, y = 40 / 24, z = 56 / 40; divided by 16: x 1.5 / 0.5, y 2.5 / 1.5,
    // z 3.5 / 2.5.
    CCublobsProbe::DrawCube(16, 32, 48, 8);
    // Corners run counter-clockwise seen from outside, so OpenGL's default front face survives
    // culling. On each face s is larger at the first and last corner and t at the last two. On the
    // +z face, t therefore grows downwards: y = 40 gets 24 / 16 = 1.5 and y = 24 gets 2.5.
    const struct {
        float normal[3];
        float corners[4][5]; // s, t, x, y, z
    } faces[] = {
        {{1, 0, 0},
         {{3.5f, 1.5f, 24, 40, 40},
          {2.5f, 1.5f, 24, 40, 56},
          {2.5f, 2.5f, 24, 24, 56},
          {3.5f, 2.5f, 24, 24, 40}}},
        {{-1, 0, 0},
         {{3.5f, 1.5f, 8, 40, 56},
          {2.5f, 1.5f, 8, 40, 40},
          {2.5f, 2.5f, 8, 24, 40},
          {3.5f, 2.5f, 8, 24, 56}}},
        {{0, 0, 1},
         {{1.5f, 1.5f, 24, 40, 56},
          {0.5f, 1.5f, 8, 40, 56},
          {0.5f, 2.5f, 8, 24, 56},
          {1.5f, 2.5f, 24, 24, 56}}},
        {{0, 0, -1},
         {{1.5f, 1.5f, 8, 40, 40},
          {0.5f, 1.5f, 24, 40, 40},
          {0.5f, 2.5f, 24, 24, 40},
          {1.5f, 2.5f, 8, 24, 40}}},
        {{0, 1, 0},
         {{1.5f, 2.5f, 24, 40, 56},
          {0.5f, 2.5f, 24, 40, 40},
          {0.5f, 3.5f, 8, 40, 40},
          {1.5f, 3.5f, 8, 40, 56}}},
        {{0, -1, 0},
         {{1.5f, 2.5f, 8, 24, 56},
          {0.5f, 2.5f, 8, 24, 40},
          {0.5f, 3.5f, 24, 24, 40},
          {1.5f, 3.5f, 24, 24, 56}}},
    };
    // A vertex takes the normal and texture coordinate current when it is issued, so the order
    // matters. The total is 1 + 6 * 9 + 1 = 56 calls.
    std::vector<std::string> expectedNames = {"glBegin"};
    for (int f = 0; f < 6; ++f) {
        expectedNames.push_back("glNormal3f");
        for (int k = 0; k < 4; ++k) {
            expectedNames.push_back("glTexCoord2f");
            expectedNames.push_back("glVertex3f");
        }
    }
    expectedNames.push_back("glEnd");
    const std::vector<SGLCall>& calls = glrec::Calls();
    ASSERT_EQ(calls.size(), expectedNames.size());
    EXPECT_EQ(calls[0][0], GL_QUADS);
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].name, expectedNames[i]) << i;
    }
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        // Skips glBegin and nine calls for each earlier face: face 2 has its normal at 19, its
        // first texture coordinate at 20 and its first vertex at 21.
        const size_t base = 1 + 9 * f;
        EXPECT_EQ(calls[base].args, (std::vector<double>{faces[f].normal[0], faces[f].normal[1],
                                                         faces[f].normal[2]}));
        for (int k = 0; k < 4; ++k) {
            const float* c = faces[f].corners[k];
            EXPECT_EQ(calls[base + 1 + 2 * k].args, (std::vector<double>{c[0], c[1]}));
            EXPECT_EQ(calls[base + 2 + 2 * k].args, (std::vector<double>{c[2], c[3], c[4]}));
        }
    }
}

// The half-height of the view follows from the window: 0.4 * 360 / 640 = 0.225. At 4500 ms the x
// turn is 4500 / 45 = 100 degrees.
TEST_F(CublobsEffectTest, FrameSetsViewAndState) {
    Frame(4500);
    EXPECT_EQ(glrec::Find("glFrustum")[0].args,
              (std::vector<double>{-0.4f, 0.4f, -0.225f, 0.225f, 1, 1000}));
    const std::vector<SGLCall> turns = glrec::Find("glRotatef");
    ASSERT_EQ(turns.size(), 3u);
    // Degrees: 1/45, 1/30 and 1/15 per millisecond about x, y and z.
    const double expected[3][4] = {{100, 1, 0, 0}, {150, 0, 1, 0}, {300, 0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(float(turns[i][0]), float(expected[i][0]));
        EXPECT_EQ(std::vector<double>(turns[i].args.begin() + 1, turns[i].args.end()),
                  std::vector<double>(expected[i] + 1, expected[i] + 4));
    }
    const std::vector<SGLCall> binds = glrec::Find("glBindTexture");
    // One bind serves all cubes of the frame, so it has to precede the first glBegin.
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0][1], double(m_effect.m_texture));
    EXPECT_EQ(glrec::AttribDepth(), 0);
    EXPECT_LT(glrec::IndexOf("glBindTexture"), glrec::IndexOf("glBegin"));
}

// With colour material on, the current colour becomes what the surface reflects. A tint is
// therefore set before the frame, and each cube must still be drawn in white.
TEST_F(CublobsEffectTest, CubesAreLitAndTextured) {
    const std::set<unsigned int> lit = {GL_DEPTH_TEST, GL_CULL_FACE,      GL_LIGHTING,
                                        GL_LIGHT0,     GL_COLOR_MATERIAL, GL_TEXTURE_2D};
    for (long time : {0L, 4500L}) {
        SCOPED_TRACE(time);
        // The colour an earlier effect left must not tint the cubes.
        glrec::Reset();
        glColor4f(0.2f, 0.4f, 0.6f, 0.8f);
        m_effect.RenderFrame(time);
        const std::vector<SGLDraw>& draws = glrec::Draws();
        ASSERT_FALSE(draws.empty());
        for (const SGLDraw& draw : draws) {
            // Whole sets are compared, so a capability left on, such as blending, fails like a
            // missing one.
            EXPECT_EQ(draw.enabled, lit);
            EXPECT_EQ(draw.colorMaterial[0], unsigned(GL_FRONT_AND_BACK));
            EXPECT_EQ(draw.colorMaterial[1], unsigned(GL_AMBIENT_AND_DIFFUSE));
            EXPECT_EQ(draw.color, (std::vector<float>{1, 1, 1, 1}));
            EXPECT_EQ(draw.texture, m_effect.m_texture);
            // HasFailure covers the whole test, so after a failure at the first time, the second
            // one stops after a single cube.
            if (HasFailure()) {
                break; // one cube shows the fault
            }
        }
    }
}

} // namespace
