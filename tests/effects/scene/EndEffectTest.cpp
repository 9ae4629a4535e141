/*
 * Checks the closing scene through logged runtime and GL calls, with no GL context. Init loads
 * three pictures and rewrites the shared mesh table, Prepare compiles the object and the cogwheel
 * into display lists, and RenderFrame replays these between textured quads. The first frame after
 * a Prepare sets the start time from which the cogwheels shrink. Later tests look at whole frames:
 * first the order of calls, then the state and matrix behind each draw.
 */
#include "scene/EndEffect.h"

#include "FakeRuntime.h"
#include "GLRecorder.h"
#include "MeshObject.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Init rewrites the stored table in place; every test gets the table as stored.
class EndEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        glrec::Reset();
        fakert::Reset();
        const float* v = &g_endObject.vertices[0][0];
        m_stored.assign(v, v + 3 * g_endObject.vertexCount);
    }

    // GoogleTest runs this after a failed assertion too, so a test that stops early still leaves
    // the table as it found it.
    void TearDown() override {
        std::copy(m_stored.begin(), m_stored.end(), &g_endObject.vertices[0][0]);
    }

    std::vector<float> m_stored;
};

std::vector<double> Unuploaded() {
    std::vector<double> handles;
    for (const SRuntimeCall& call : fakert::Find("DEMOGL_TextureUnUpload")) {
        handles.push_back(call.args.at(0));
    }
    return handles;
}

// Three console lines come first and the loads after them, at log positions 3 to 5. The fake hands
// out handles 1, 2 and 3 in load order, which shows which picture goes to which member.
TEST_F(EndEffectTest, InitWritesTheConsoleAndLoadsThePictures) {
    CEndEffect effect;
    ASSERT_EQ(effect.Init(640, 360), 0);
    const std::vector<SRuntimeCall>& calls = fakert::Calls();
    ASSERT_EQ(calls.size(), 6u);
    const char* lines[] = {"", "dammich, ich kann keine brimsel mehr sehen :P", ""};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].name, "DEMOGL_ConsoleLogLineV");
        EXPECT_EQ(calls[i].text, lines[i]);
        EXPECT_EQ(calls[i].args, std::vector<double>{1});
    }
    const struct {
        const char* file;
        // The third picture repeats because the background quads scroll it past the 0 to 1 range;
        // clamping would smear its edge instead.
        double wrap;
    } loads[] = {{"textures\\industriegebeit.jpg", GL_CLAMP},
                 {"textures\\strange.jpg", GL_CLAMP},
                 {"textures\\tv.jpg", GL_REPEAT}};
    for (int i = 0; i < 3; ++i) {
        const SRuntimeCall& load = calls[3 + i];
        EXPECT_EQ(load.name, "DEMOGL_TextureLoad");
        EXPECT_EQ(load.text, loads[i].file);
        EXPECT_EQ(load.args, (std::vector<double>{1, 0, loads[i].wrap, loads[i].wrap, GL_LINEAR,
                                                  GL_LINEAR, 0, 0, 0, 0, 2, double(i + 1)}));
    }
    EXPECT_EQ(effect.m_overlayTexture, 1u);
    EXPECT_EQ(effect.m_meshTexture, 2u);
    EXPECT_EQ(effect.m_tvTexture, 3u);
}

// Init stops at the first load that fails, so the number of loads gives the position of the
// failing picture. End then releases only the handles obtained before it: a failure of the third
// leaves 1 and 2. Prepare and End are called even though Init returned 1.
TEST_F(EndEffectTest, FailedLoads) {
    const struct {
        const char* failing;
        size_t loads;
        std::vector<double> unuploaded;
    } cases[] = {
        {"textures\\industriegebeit.jpg", 1, {}},
        {"textures\\strange.jpg", 2, {1}},
        {"textures\\tv.jpg", 3, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        fakert::Reset();
        glrec::Reset();
        fakert::FailLoad(c.failing);
        CEndEffect effect;
        EXPECT_EQ(effect.Init(640, 360), 1);
        EXPECT_EQ(fakert::Find("DEMOGL_TextureLoad").size(), c.loads);
        // The table is rewritten only once all three pictures are loaded, so a failed Init leaves
        // vertex 0 as stored.
        EXPECT_EQ(g_endObject.vertices[0][0], m_stored[0]) << "the table is not normalised";
        effect.Prepare();
        effect.End();
        EXPECT_EQ(Unuploaded(), c.unuploaded);
        // Both lists are given back without a test.
        const std::vector<SGLCall> deletes = glrec::Find("glDeleteLists");
        ASSERT_EQ(deletes.size(), 2u);
        EXPECT_EQ(deletes[0].args, (std::vector<double>{double(effect.m_meshList), 1}));
        EXPECT_EQ(deletes[1].args, (std::vector<double>{double(effect.m_gearList), 1}));
    }
}

// Each axis is shifted by the midpoint of its extent and then scaled by 0.02, so the result is
// symmetric about 0. Half an extent times 0.02 is the full extent times 0.01: for x, 258.091703 *
// 0.01 gives about 2.581 to either side.
TEST_F(EndEffectTest, InitCentresAndScalesTheTable) {
    CEndEffect effect;
    ASSERT_EQ(effect.Init(640, 360), 0);
    float least[3] = {1e9f, 1e9f, 1e9f}, greatest[3] = {-1e9f, -1e9f, -1e9f};
    for (int i = 0; i < g_endObject.vertexCount; ++i) {
        for (int a = 0; a < 3; ++a) {
            least[a] = std::min(least[a], g_endObject.vertices[i][a]);
            greatest[a] = std::max(greatest[a], g_endObject.vertices[i][a]);
        }
    }
    // Stored extents: x -64.817513 ... 193.27419, y -190.65579 ... 28.387026, z 56.214924
    // ... 295.12601; each is centred on its midpoint and scaled by 0.02.
    const double half[3] = {(193.27419 + 64.817513) * 0.01, (28.387026 + 190.65579) * 0.01,
                            (295.12601 - 56.214924) * 0.01};
    for (int a = 0; a < 3; ++a) {
        SCOPED_TRACE(a);
        EXPECT_NEAR(least[a], -half[a], 1e-5);
        EXPECT_NEAR(greatest[a], half[a], 1e-5);
    }
    EXPECT_NEAR(half[0] * 2, 5.16, 0.01);
    EXPECT_NEAR(half[1] * 2, 4.38, 0.01);
    EXPECT_NEAR(half[2], 2.389, 0.001);
    // Vertex 0, stored as (-31.495888, -97.8442, 136.19633), with cx 64.228333, cy -81.134384
    // and cz 175.67046.
    EXPECT_NEAR(g_endObject.vertices[0][0], (-31.495888 - 64.228333) * 0.02, 1e-5);
    // The centre in y is negative, so subtracting it turns into an addition: -16.709816 * 0.02 is
    // about -0.3342.
    EXPECT_NEAR(g_endObject.vertices[0][1], (-97.8442 + 81.134384) * 0.02, 1e-5);
    EXPECT_NEAR(g_endObject.vertices[0][2], (136.19633 - 175.67046) * 0.02, 1e-5);
}

TEST_F(EndEffectTest, PrepareCompilesTheObjectAndTheCogwheel) {
    CEndEffect effect;
    ASSERT_EQ(effect.Init(640, 360), 0);
    // Any value but -1 will do here; it makes the reset by Prepare visible.
    effect.m_startTime = 55;
    effect.Prepare();
    EXPECT_EQ(fakert::Find("DEMOGL_TextureUpload").size(), 3u);
    EXPECT_EQ(effect.m_startTime, -1);
    EXPECT_NE(effect.m_meshList, 0u);
    EXPECT_NE(effect.m_gearList, 0u);
    EXPECT_NE(effect.m_meshList, effect.m_gearList);

    const std::vector<SGLCall>& calls = glrec::Calls();
    // The object: one triangle list of 864 faces.
    const int meshList = glrec::IndexOf("glNewList");
    ASSERT_GE(meshList, 0);
    EXPECT_EQ(calls[meshList].args, (std::vector<double>{double(effect.m_meshList), GL_COMPILE}));
    EXPECT_EQ(calls[meshList + 1].args, std::vector<double>{GL_TRIANGLES});
    const int meshEnd = glrec::IndexOf("glEndList", meshList);
    EXPECT_EQ(calls[meshEnd - 1].name, "glEnd");
    // Taking away glNewList, glBegin and glEnd leaves nine calls for each of the 864 faces, 7776
    // in all.
    EXPECT_EQ(meshEnd - meshList - 3, 864 * 9);

    // The cogwheel: callbacks begin, end, vertex; then the ring's two circles and eight teeth.
    const std::vector<SGLCall> callbacks = glrec::Find("gluTessCallback");
    ASSERT_EQ(callbacks.size(), 3u);
    EXPECT_EQ(callbacks[0][0], GLU_TESS_BEGIN);
    EXPECT_EQ(callbacks[1][0], GLU_TESS_END);
    EXPECT_EQ(callbacks[2][0], GLU_TESS_VERTEX);
    const int gearList = glrec::IndexOf("glNewList", meshEnd);
    ASSERT_GT(gearList, glrec::IndexOf("gluTessCallback"));
    EXPECT_EQ(calls[gearList].args, (std::vector<double>{double(effect.m_gearList), GL_COMPILE}));
    EXPECT_EQ(calls[gearList + 1].name, "gluTessBeginPolygon");
    EXPECT_EQ(calls[gearList + 2].name, "gluTessBeginContour");
    const int next = glrec::IndexOf("gluNextContour");
    // The list opens with two calls that begin the polygon and contour, so the 40 points of the
    // outer circle start at gearList + 3 and the switch to the hole follows them.
    EXPECT_EQ(next, gearList + 3 + 40);
    EXPECT_EQ(calls[next][0], GLU_INTERIOR);
    for (int n = 0; n < 40; ++n) {
        SCOPED_TRACE(n);
        // Steps of 0.1570796 are a fortieth of a full turn. Sine goes to x and cosine to y, so
        // point 0 of the outer circle lies at the top, (0, 3), and point 10 close to (3, 0).
        const double a = 2 * n * 0.0785398;
        const std::pair<int, double> circles[] = {{gearList + 3, 3.0}, {next + 1, 2.25}};
        for (const auto& circle : circles) {
            const SGLCall& vertex = calls[circle.first + n];
            ASSERT_EQ(vertex.name, "gluTessVertex");
            EXPECT_DOUBLE_EQ(vertex[0], circle.second * std::sin(a));
            EXPECT_DOUBLE_EQ(vertex[1], circle.second * std::cos(a));
            EXPECT_EQ(vertex[2], 0.0);
            EXPECT_EQ(vertex[3], 1.0) << "the triple is its own vertex data";
        }
    }
    EXPECT_EQ(calls[next + 41].name, "gluTessEndContour");
    EXPECT_EQ(calls[next + 42].name, "gluTessEndPolygon");
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        // The two calls that end the contour and polygon sit at next + 41 and next + 42. Eight
        // teeth of five calls follow, which puts glEndList at next + 83.
        const int tooth = next + 43 + 5 * k;
        EXPECT_EQ(calls[tooth].name, "glPushMatrix");
        // Turning before moving swings each tooth around the hub. Its rectangle then spans radius
        // 3 - 0.5 = 2.5 to 3 + 1 = 4, so its foot overlaps the ring, which reaches from 2.25 to 3.
        EXPECT_EQ(calls[tooth + 1].args, (std::vector<double>{45.0 * k, 0, 0, 1}));
        EXPECT_EQ(calls[tooth + 2].args, (std::vector<double>{3, 0, 0}));
        EXPECT_EQ(calls[tooth + 3].args, (std::vector<double>{-0.5, -0.75, 1, 0.75}));
        EXPECT_EQ(calls[tooth + 4].name, "glPopMatrix");
    }
    EXPECT_EQ(calls[next + 83].name, "glEndList");
    EXPECT_EQ(calls[next + 84].name, "gluDeleteTess");
}

struct SStep {
    // Decides how a step is played. Only a frame uses time and scale, where scale is what the
    // small cogwheel must have.
    enum EKind { kParam, kIntParam, kPrepare, kFrame } kind;
    const char* name;
    long time;
    float scale;
};

SStep Param(const char* name) {
    return {SStep::kParam, name, 0, 0};
}
SStep IntParam(const char* name) {
    return {SStep::kIntParam, name, 0, 0};
}
SStep Prep() {
    return {SStep::kPrepare, "", 0, 0};
}
SStep FrameAt(long time, float scale) {
    return {SStep::kFrame, "", time, scale};
}

// The scale is 2 minus the time distance from the first frame divided by 3000, and never less than
// 1. At 11500, 1500 ms after the start, that is 2 - 0.5 = 1.5. The distance has no sign, so 8500
// gives the same.
TEST_F(EndEffectTest, CogwheelsShrinkOverThreeSeconds) {
    const struct {
        const char* title;
        std::vector<SStep> steps;
    } cases[] = {
        {"from scale 2 to 1 over 3000 ms, then held",
         {FrameAt(10000, 2.0f), FrameAt(11500, 1.5f), FrameAt(13000, 1.0f), FrameAt(20000, 1.0f)}},
        {"a time before the start shrinks them just the same",
         {FrameAt(10000, 2.0f), FrameAt(8500, 1.5f), FrameAt(0, 1.0f)}},
        {"RESET starts again at scale 2",
         {FrameAt(10000, 2.0f), FrameAt(14000, 1.0f), Param("RESET"), FrameAt(15000, 2.0f),
          FrameAt(16500, 1.5f)}},
        {"Prepare starts again", {FrameAt(10000, 2.0f), Prep(), FrameAt(15000, 2.0f)}},
        {"other names and integer parameters are ignored",
         {FrameAt(10000, 2.0f), Param("reset"), IntParam("RESET"), FrameAt(11500, 1.5f)}},
    };
    // One effect serves all cases, because the Prepare that opens each case clears the start time
    // left by the one before.
    CEndEffect effect;
    ASSERT_EQ(effect.Init(640, 360), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        effect.Prepare();
        for (const SStep& step : c.steps) {
            if (step.kind == SStep::kParam) {
                effect.ReceiveFloat(step.name, 1.0f, 0);
            } else if (step.kind == SStep::kIntParam) {
                effect.ReceiveInt(step.name, 1, 0);
            } else if (step.kind == SStep::kPrepare) {
                effect.Prepare();
            } else {
                SCOPED_TRACE(step.time);
                glrec::Reset();
                effect.RenderFrame(step.time);
                const std::vector<SGLCall> scales = glrec::Find("glScalef");
                ASSERT_EQ(scales.size(), 2u);
                // The big cogwheel is the small one times 2.4, so a scale of 1.5 becomes 3.6. It
                // is drawn second, as the second glScalef shows.
                const float big = float(step.scale * double(2.4f));
                EXPECT_FLOAT_EQ(float(scales[0][0]), step.scale);
                EXPECT_EQ(scales[0][1], scales[0][0]);
                EXPECT_FLOAT_EQ(float(scales[1][0]), big);
                EXPECT_EQ(scales[1][2], scales[1][0]);
            }
        }
    }
}

// Time 0 removes scroll and rotation, so the plain layout can be compared exactly. The quads
// measure 16 by 9, the proportions of the 640 by 360 window.
TEST_F(EndEffectTest, FrameAtTimeZero) {
    CEndEffect effect;
    ASSERT_EQ(effect.Init(640, 360), 0);
    effect.Prepare();
    glrec::Reset();
    effect.RenderFrame(0);

    // Background, background, overlay: each a full-screen quad of four corners at depth 20,
    // unshifted at time 0.
    const std::vector<SGLCall> texCoords = glrec::Find("glTexCoord2f");
    const std::vector<SGLCall> corners = glrec::Find("glVertex2f");
    ASSERT_EQ(texCoords.size(), 12u);
    ASSERT_EQ(corners.size(), 12u);
    const double st[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    const double xy[4][2] = {{8, 4.5}, {-8, 4.5}, {-8, -4.5}, {8, -4.5}};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(texCoords[i].args, std::vector<double>(st[i % 4], st[i % 4] + 2));
        EXPECT_EQ(corners[i].args, std::vector<double>(xy[i % 4], xy[i % 4] + 2));
    }
    const std::vector<SGLCall> binds = glrec::Find("glBindTexture");
    // Three binds serve six draws: both background quads share the first, and the cogwheels are
    // drawn with texturing off.
    ASSERT_EQ(binds.size(), 3u);
    EXPECT_EQ(binds[0][1], double(effect.m_tvTexture));
    EXPECT_EQ(binds[1][1], double(effect.m_overlayTexture));
    EXPECT_EQ(binds[2][1], double(effect.m_meshTexture));
    const std::vector<SGLCall> lists = glrec::Find("glCallList");
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0][0], double(effect.m_gearList));
    EXPECT_EQ(lists[1][0], double(effect.m_gearList));
    EXPECT_EQ(lists[2][0], double(effect.m_meshList));
    EXPECT_EQ(glrec::Find("glTranslatef")[2].args,
              (std::vector<double>{1.9999999f, 1.8000001f, -20}));
    EXPECT_EQ(glrec::AttribDepth(), 0);
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The frame has to leave the modelview matrix at identity, with no turn or scale of the object
    // left in it.
    EXPECT_EQ(glrec::Matrix(GL_MODELVIEW), identity);
}

// The layers move in opposite directions at slightly different rates. After 8930 ms the first has
// scrolled by about 1, a whole picture, and the second by about -0.918. Entries 0 to 3 belong to
// the first quad and 4 to 7 to the second; entry 2 is a corner whose coordinate is 0 before
// scrolling.
TEST_F(EndEffectTest, BackgroundLayersScrollApart) {
    CEndEffect effect;
    ASSERT_EQ(effect.Init(640, 360), 0);
    effect.Prepare();
    glrec::Reset();
    effect.RenderFrame(8930);
    const std::vector<SGLCall> texCoords = glrec::Find("glTexCoord2f");
    ASSERT_EQ(texCoords.size(), 12u);
    // 1/8930 per millisecond upwards for the first layer, 1/9730 downwards for the second.
    const float v = float(8930 * double(0.00011198208f));
    const float u = float(-8930 * double(0.00010277492f));
    EXPECT_FLOAT_EQ(float(texCoords[2][1]), v);
    EXPECT_FLOAT_EQ(float(texCoords[0][1]), v + 1.0f);
    EXPECT_FLOAT_EQ(float(texCoords[6][1]), u);
    EXPECT_FLOAT_EQ(float(texCoords[4][1]), u + 1.0f);
    const std::vector<SGLCall> turns = glrec::Find("glRotatef");
    // One turn for each cogwheel comes first, then three for the object. The cogwheels turn in
    // opposite directions, the big one at half the rate: about 297.7 and -148.8 degrees here.
    ASSERT_EQ(turns.size(), 5u);
    EXPECT_FLOAT_EQ(float(turns[0][0]), float(8930 * double(0.033333335f)));
    EXPECT_FLOAT_EQ(float(turns[1][0]), float(-8930 * double(0.016666668f)));
}

// Rotation by `degrees` about coordinate axis `axis` (0 x, 1 y, 2 z), applied to v.
std::vector<double> Turn(int axis, double degrees, const std::vector<double>& v) {
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    // The two other axes are taken in cyclic order, which gives the same sense of rotation as
    // glRotatef for each axis. About y, i is z and j is x, so 90 degrees take the z axis to x.
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    std::vector<double> r = v;
    r[i] = c * v[i] - s * v[j];
    r[j] = s * v[i] + c * v[j];
    return r;
}

TEST_F(EndEffectTest, EachDrawOfAFrame) {
    CEndEffect effect;
    ASSERT_EQ(effect.Init(640, 360), 0);
    effect.Prepare();
    // The cogwheels started shrinking at 1200 ms; at 2700 they are half way (scale 1.5).
    effect.RenderFrame(1200);
    // Drops the draws of the first frame from the log; the start time it set stays in the effect.
    glrec::Reset();
    const long time = 2700;
    effect.RenderFrame(time);

    // Degrees as the frame computes them: the float time times a single-precision rate.
    const auto angle = [](long t, float rate) { return double(float(double(float(t)) * rate)); };
    const float scale = 1.5f;
    const float bigScale = float(scale * double(2.4f));
    const std::vector<float> white = {1, 1, 1, 1};
    // The alpha of 0.5 has no effect on the cogwheels, since blending is off while they are drawn.
    const std::vector<float> grey = {0.6f, 0.63f, 0.66f, 0.5f};
    const struct {
        const char* what;
        const char* call;
        double argument; // the glBegin mode or the list called
        std::set<unsigned int> enabled;
        std::vector<float> color;
        uint32_t texture; // only where texturing is on
        double origin[3]; // where the model's origin lands
        double turns[3];  // degrees about x, then y, then z
        double scale;
    } draws[] = {
        {"background",
         "glBegin",
         GL_QUADS,
         {GL_TEXTURE_2D},
         {1, 1, 1, 0.5f},
         effect.m_tvTexture,
         {0, 0, -20},
         {0, 0, 0},
         1},
        {"background, blended",
         "glBegin",
         GL_QUADS,
         {GL_TEXTURE_2D, GL_BLEND},
         {1, 1, 1, 0.5f},
         effect.m_tvTexture,
         {0, 0, -20},
         {0, 0, 0},
         1},
        {"small cogwheel",
         "glCallList",
         double(effect.m_gearList),
         {},
         grey,
         0,
         {2.6f, 2.4f, -20},
         {0, 0, angle(time, 0.033333335f)},
         scale},
        {"big cogwheel",
         "glCallList",
         double(effect.m_gearList),
         {},
         grey,
         0,
         {1.9999999f, 1.8000001f, -20},
         {0, 0, angle(-time, 0.016666668f)},
         bigScale},
        {"overlay",
         "glBegin",
         GL_QUADS,
         {GL_TEXTURE_2D, GL_BLEND},
         {1, 1, 1, 0.65f},
         effect.m_overlayTexture,
         {0, 0, -20},
         {0, 0, 0},
         1},
        {"object",
         "glCallList",
         double(effect.m_meshList),
         {GL_LIGHTING, GL_LIGHT0, GL_TEXTURE_2D, GL_DEPTH_TEST, GL_CULL_FACE},
         white,
         effect.m_meshTexture,
         {-2.5f, 0, -12},
         {angle(time, 0.026666667f), angle(time, 0.04f), angle(time, 0.08f)},
         1},
    };
    const std::vector<SGLDraw>& drawn = glrec::Draws();
    ASSERT_EQ(drawn.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(draws[i].what);
        const SGLDraw& draw = drawn[i];
        EXPECT_EQ(glrec::Calls()[draw.call].name, draws[i].call);
        // For a glBegin this is the primitive mode and for a glCallList the list, so the table
        // holds both in one field.
        EXPECT_EQ(glrec::Calls()[draw.call][0], draws[i].argument);
        EXPECT_EQ(draw.enabled, draws[i].enabled);
        EXPECT_EQ(draw.color, draws[i].color);
        // A texture may stay bound while texturing is off, as with the cogwheels, so it is
        // compared only where it shows.
        if (draw.Enabled(GL_TEXTURE_2D)) {
            EXPECT_EQ(draw.texture, draws[i].texture);
        }
        if (draw.Enabled(GL_BLEND)) {
            EXPECT_EQ(draw.blend[0], unsigned(GL_SRC_ALPHA));
            EXPECT_EQ(draw.blend[1], unsigned(GL_ONE_MINUS_SRC_ALPHA));
        }
        // Column k of the modelview matrix is where the model's axis k goes.
        const std::vector<float>& m = draw.modelview;
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            std::vector<double> axis(3, 0.0);
            axis[k] = draws[i].scale;
            // The turns are issued about x, y and z, but the one issued last acts on a vertex
            // first, so the expected axis is turned in reverse order. For the small cogwheel, 2700
            // ms give 90 degrees about z, which takes the x axis of length 1.5 to (0, 1.5, 0).
            for (int turn = 2; turn >= 0; --turn) {
                axis = Turn(turn, draws[i].turns[turn], axis);
            }
            for (int row = 0; row < 3; ++row) {
                // OpenGL stores matrices by column, so entry 4 * k + row is the given row of
                // column k.
                EXPECT_NEAR(m[4 * k + row], axis[row], 1e-5) << "row " << row;
            }
            // Here k serves as a row: entries 12 to 14 hold the translation, where the model's
            // origin lands.
            EXPECT_NEAR(m[12 + k], draws[i].origin[k], 1e-6);
        }
    }
}

} // namespace
