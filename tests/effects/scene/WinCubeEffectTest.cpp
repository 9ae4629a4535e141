/*
 * Checks CWinCubeEffect, which draws six textured panels from a display list and then a bumpy blob
 * from a mesh, in one of two phases. Init loads the textures and builds the blob, Prepare compiles
 * the panels and uploads the textures, and ReceiveInt picks the phase that decides camera, blob
 * state and whether the bumps move. Phase and blob shape persist between frames, so several tests
 * depend on the order of their steps. GL and runtime calls are recorded and compared with the
 * effect's own fields.
 */
#include "scene/WinCubeEffect.h"

#include "FakeRuntime.h"
#include "GLRecorder.h"
#include "MeshObject.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// Index of vertex b on a ring of 32. Rings 0 to 16 give 17 * 32 = 544 vertices, and b is not
// wrapped: the neighbour of b = 31 is b = 0.
int V(int ring, int b) {
    return 32 * ring + b;
}

// Collects the first argument of each matching runtime call in call order, so comparing the result
// checks both which textures were handled and in what sequence.
std::vector<double> Handles(const char* call) {
    std::vector<double> handles;
    for (const SRuntimeCall& c : fakert::Find(call)) {
        handles.push_back(c.args[0]);
    }
    return handles;
}

// Returns a copy, so a shape taken before a frame can be compared with the mesh after it has been
// rewritten.
std::vector<CVector3> Positions(const CTriMesh& mesh) {
    return std::vector<CVector3>(mesh.m_positions, mesh.m_positions + mesh.m_numVertices);
}

// SetUp stops at Init. Tests that render do so without the display list from Prepare, which is
// enough because the recorder notes glCallList as a call whatever the list holds.
class WinCubeEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        glrec::Reset();
        fakert::Reset();
        ASSERT_EQ(m_effect.Init(640, 360), 0);
    }

    void Frame(long time) {
        glrec::Reset();
        m_effect.RenderFrame(time);
    }

    CWinCubeEffect m_effect;
};

TEST_F(WinCubeEffectTest, InitLoadsBuildsAndLogs) {
    // The panel texture loads before the blob texture, an order the failure test relies on. The
    // two calls differ in the third and fourth argument and in the texture number at the end.
    const std::vector<SRuntimeCall> loads = fakert::Find("DEMOGL_TextureLoad");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].text, "textures\\bucklemetal.jpg");
    EXPECT_EQ(loads[0].args, (std::vector<double>{1, 0, 10496, 10496, 9729, 9729, 0, 0, 0, 0, 2,
                                                  double(m_effect.m_panelTexture)}));
    EXPECT_EQ(loads[1].text, "textures\\awfultexture.jpg");
    EXPECT_EQ(loads[1].args, (std::vector<double>{1, 0, 10497, 10497, 9729, 9729, 0, 0, 0, 0, 2,
                                                  double(m_effect.m_blobTexture)}));
    const std::vector<SRuntimeCall> lines = fakert::Find("DEMOGL_ConsoleLogLine");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "jojo, gleich sind wir fertig...");
    EXPECT_EQ(lines[1].text, "");
    EXPECT_EQ(lines[0].args[0], 1.0);
    EXPECT_EQ(lines[1].args[0], 1.0);
    EXPECT_EQ(m_effect.m_mesh.m_numVertices, 544);
    EXPECT_EQ(m_effect.m_mesh.m_numFaces, 1024);
    EXPECT_TRUE(glrec::Calls().empty()) << "Init makes no GL call";
}

TEST_F(WinCubeEffectTest, FailedLoadStopsInit) {
    struct SCase {
        const char* failing;
        size_t loads;
        std::vector<double> unUploaded;
    };
    // If the first load fails, the second is not tried and End has nothing to release. If the
    // second fails, the panel texture is already loaded and End must still release it.
    const SCase cases[] = {
        {"textures\\bucklemetal.jpg", 1, {}},
        {"textures\\awfultexture.jpg", 2, {1}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.failing);
        // Resetting also drops the failure set for the previous case and restarts the texture
        // numbers. That is why the panel texture is number 1 here, although SetUp has already
        // loaded two textures.
        fakert::Reset();
        fakert::FailLoad(c.failing);
        CWinCubeEffect effect;
        EXPECT_EQ(effect.Init(640, 360), 1);
        EXPECT_EQ(fakert::Find("DEMOGL_TextureLoad").size(), c.loads);
        EXPECT_TRUE(fakert::Find("DEMOGL_ConsoleLogLine").empty());
        EXPECT_EQ(effect.m_mesh.m_numVertices, 0) << "the blob is not built";
        effect.End();
        EXPECT_EQ(Handles("DEMOGL_TextureUnUpload"), c.unUploaded);
    }
}

TEST_F(WinCubeEffectTest, PrepareCompilesAllSixPanelsAndEndReleases) {
    m_effect.Prepare();
    EXPECT_EQ(m_effect.m_displayList, 1u);
    // Index 0 is certain only because Init makes no GL call; the recording was last cleared before
    // it. The next two indices show that nothing comes between opening the list and glBegin.
    EXPECT_EQ(glrec::IndexOf("glGenLists"), 0);
    EXPECT_EQ(glrec::IndexOf("glNewList"), 1);
    EXPECT_EQ(glrec::Find("glNewList")[0].args, (std::vector<double>{1, GL_COMPILE}));
    EXPECT_EQ(glrec::IndexOf("glBegin"), 2);
    EXPECT_EQ(glrec::Find("glBegin").size(), 1u) << "one glBegin for the six objects";
    const std::vector<SGLCall> vertices = glrec::Find("glVertex3fv");
    EXPECT_EQ(vertices.size(), 6u * 220u * 3u);
    // The objects go in array order: each one's first corner follows the last of the one
    // before.
    for (int object = 0; object < 6 && vertices.size() == 6u * 220u * 3u; ++object) {
        // Each panel has 220 faces of three corners, so object 2 starts at vertex 2 * 660 = 1320.
        // The loop condition repeats the size check because a failed EXPECT does not end the test,
        // and the indexing would run past the end.
        const SMeshObject& panel = g_panelObjects[object];
        const float* v = panel.vertices[panel.faces[0].vertex[0]];
        EXPECT_EQ(vertices[object * 220 * 3].args, (std::vector<double>{v[0], v[1], v[2]}))
            << object;
    }
    EXPECT_EQ(glrec::Calls().back().name, "glEndList");
    EXPECT_EQ(
        Handles("DEMOGL_TextureUpload"),
        (std::vector<double>{double(m_effect.m_panelTexture), double(m_effect.m_blobTexture)}));

    glrec::Reset();
    m_effect.End();
    EXPECT_EQ(glrec::Find("glDeleteLists")[0].args, (std::vector<double>{1, 1}));
    EXPECT_EQ(
        Handles("DEMOGL_TextureUnUpload"),
        (std::vector<double>{double(m_effect.m_panelTexture), double(m_effect.m_blobTexture)}));
}

// A name must match whole and in the same case: a trailing space, a missing digit or an extra
// letter leaves the phase as it was. Steps that expect no change are placed so that a wrong match
// would alter the phase, such as "PHASE0X" while phase 1 is active.
TEST_F(WinCubeEffectTest, ParametersSelectThePhase) {
    struct SStep {
        const char* name;
        bool asInt;
        int expectedPhase;
    };
    // One sequence: each step applies to the state the previous one left.
    const SStep steps[] = {
        {"PHASE1", true, 1}, {"PHASE0", true, 0},  {"PHASE1", false, 0}, // float slot ignored
        {"phase1", true, 0}, {"PHASE1 ", true, 0}, {"PHASE", true, 0},
        {"PHASE1", true, 1}, {"PHASE0X", true, 1}, {"", true, 1},
    };
    EXPECT_EQ(m_effect.m_phase, 0) << "phase 0 before any parameter";
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.asInt) {
            // The value is arbitrary: the name alone selects the phase.
            m_effect.ReceiveInt(step.name, -7, 0);
        } else {
            CEffect& base = m_effect;
            base.ReceiveFloat(step.name, 1.0f, 0);
        }
        EXPECT_EQ(m_effect.m_phase, step.expectedPhase);
    }
}

TEST_F(WinCubeEffectTest, EachPhaseHasItsOwnCamera) {
    struct SCase {
        const char* parameter;
        long time;
        std::vector<double> lookAt;
    };
    // The nine numbers are eye, target and up vector. In phase 0 the three eye coordinates run at
    // separate rates, so at 1500 ms the eye is near (7.1, 68.2, 99.9). In phase 1 the height stays
    // 0 and the eye is near (-12.0, 0, -0.8).
    const SCase cases[] = {
        {"PHASE0", 0, {100, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"PHASE1", 0, {0, 0, -12, 0, 0, 0, 0, 1, 0}},
        // Outside, the eye wanders over a box of +-100; inside it circles at distance 12.
        {"PHASE0",
         1500,
         {100 * std::cos(1.5), 100 * std::sin(0.75), 100 * std::sin(1500 / 990.0), 0, 0, 0, 0, 1,
          0}},
        {"PHASE0",
         4000,
         {100 * std::cos(4.0), 100 * std::sin(2.0), 100 * std::sin(4000 / 990.0), 0, 0, 0, 0, 1,
          0}},
        {"PHASE1", 1500, {-12 * std::sin(1.5), 0, -12 * std::cos(1.5), 0, 0, 0, 0, 1, 0}},
        {"PHASE1", 4000, {-12 * std::sin(4.0), 0, -12 * std::cos(4.0), 0, 0, 0, 0, 1, 0}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.parameter);
        SCOPED_TRACE(c.time);
        m_effect.ReceiveInt(c.parameter, 0, 0);
        Frame(c.time);
        const std::vector<SGLCall> lookAt = glrec::Find("gluLookAt");
        ASSERT_EQ(lookAt.size(), 1u);
        for (size_t i = 0; i < 9; ++i) {
            // The rates are single-precision values, which moves the eye by up to 1e-5.
            EXPECT_NEAR(lookAt[0][i], c.lookAt[i], c.time == 0 ? 1e-12 : 1e-4) << i;
        }
        // These are 0.4 and 0.4 * 360 / 640 = 0.225 in single precision, widened to double, as the
        // comparison is exact.
        EXPECT_EQ(glrec::Find("glFrustum")[0].args,
                  (std::vector<double>{-0.4000000059604645, 0.4000000059604645,
                                       -0.22499999403953552, 0.22499999403953552, 1, 1000}));
        EXPECT_EQ(glrec::Calls().front().name, "glPushAttrib");
        EXPECT_EQ(glrec::Calls().back().name, "glPopAttrib");
        EXPECT_EQ(glrec::AttribDepth(), 0);
    }
}

TEST_F(WinCubeEffectTest, PhasesDrawTheBlobDifferently) {
    // At 600 ms the panels have turned 10, 15 and 30 degrees, the blob -20, -30 and -60.
    struct SCase {
        const char* parameter;
        bool scaledAndNormalized;
        bool translucent;
    };
    const SCase cases[] = {{"PHASE0", true, false}, {"PHASE1", false, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.parameter);
        m_effect.ReceiveInt(c.parameter, 0, 0);
        Frame(600);
        const std::vector<SGLCall> rotations = glrec::Find("glRotatef");
        ASSERT_EQ(rotations.size(), 6u);
        // The panels turn by time / 60, time / 40 and time / 20 degrees about x, y and z. The blob
        // turns the other way at twice those rates.
        const double angles[6][4] = {{10, 1, 0, 0},  {15, 0, 1, 0},  {30, 0, 0, 1},
                                     {-20, 1, 0, 0}, {-30, 0, 1, 0}, {-60, 0, 0, 1}};
        for (int i = 0; i < 6; ++i) {
            for (int k = 0; k < 4; ++k) {
                EXPECT_NEAR(rotations[i][k], angles[i][k], 1e-5) << i;
            }
        }
        // The panels come first, then the blob with sphere-mapped texture coordinates.
        const int callList = glrec::IndexOf("glCallList");
        // The first glBegin belongs to the blob, because the panels come out of the display list
        // and appear in the recording as a single glCallList.
        const int blob = glrec::IndexOf("glBegin");
        ASSERT_GE(callList, 0);
        EXPECT_GT(blob, callList);
        const std::vector<SGLCall> binds = glrec::Find("glBindTexture");
        ASSERT_EQ(binds.size(), 2u);
        EXPECT_EQ(binds[0][1], m_effect.m_panelTexture);
        EXPECT_EQ(binds[1][1], m_effect.m_blobTexture);
        const std::vector<SGLCall> texGen = glrec::Find("glTexGeni");
        ASSERT_EQ(texGen.size(), 2u);
        EXPECT_EQ(texGen[0].args, (std::vector<double>{GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP}));
        EXPECT_EQ(texGen[1].args, (std::vector<double>{GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP}));

        // Scaling the model also changes the length of its normals, which would falsify the
        // lighting, so glScalef and GL_NORMALIZE have to appear together or not at all.
        EXPECT_EQ(!glrec::Find("glScalef").empty(), c.scaledAndNormalized);
        bool normalize = false;
        for (const SGLCall& call : glrec::Find("glEnable")) {
            normalize = normalize || call[0] == GL_NORMALIZE;
        }
        EXPECT_EQ(normalize, c.scaledAndNormalized);
        EXPECT_EQ(!glrec::Find("glBlendFunc").empty(), c.translucent);
        const std::vector<SGLCall> colors = glrec::Find("glColor4f");
        EXPECT_EQ(colors[0].args, (std::vector<double>{1, 1, 1, 0.85f}));
        // The last colour set is the one the blob is drawn with. In phase 0 this holds whether the
        // blob sets 0.85 again or keeps the panels' value.
        EXPECT_EQ(colors.back()[3], c.translucent ? 0.4f : 0.85f);
        // Just the blob's 1024 triangles are counted here.
        EXPECT_EQ(glrec::Find("glVertex3fv").size(), 3u * 1024u);
    }
}

// The radius at ring a, vertex b is 3 + 1.5 * sin(a / 2) * sin(b / 2). On ring 0 the first sine is
// 0, so all 32 vertices meet at (0, -3, 0). On ring 16 it is sin(8), about 0.989, so they spread
// along the axis: b = 3 ends up at a height of about 4.48.
TEST_F(WinCubeEffectTest, InitShapeOfTheBlob) {
    const CTriMesh& mesh = m_effect.m_mesh;
    for (int b = 0; b < 32; ++b) {
        SCOPED_TRACE(b);
        const CVector3& bottom = mesh.m_positions[V(0, b)];
        EXPECT_NEAR(bottom.x, 0.0, 1.4e-7);
        EXPECT_FLOAT_EQ(bottom.y, -3.0f);
        EXPECT_NEAR(bottom.z, 0.0, 1.4e-7);
        // Ring 16 lies on the axis, each vertex at its own height.
        const CVector3& top = mesh.m_positions[V(16, b)];
        EXPECT_NEAR(top.x, 0.0, 2.1e-7);
        EXPECT_NEAR(top.z, 0.0, 2.1e-7);
        EXPECT_NEAR(top.y, 3 + 1.5 * std::sin(8.0) * std::sin(b / 2.0), 1e-6);
    }
    const CVector3& equator = mesh.m_positions[V(8, 0)];
    EXPECT_FLOAT_EQ(equator.x, 3.0f);
    EXPECT_FLOAT_EQ(equator.y, 0.0f);
    EXPECT_FLOAT_EQ(equator.z, 0.0f);
    // A bump: ring 3, vertex 3 has radius 3 + 1.5 sin(1.5)^2.
    const CVector3& p = mesh.m_positions[V(3, 3)];
    EXPECT_NEAR(std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z),
                3 + 1.5 * std::sin(1.5) * std::sin(1.5), 1e-5);

    // Faces between rings a - 1 and a.
    const STriFace& f0 = mesh.m_faces[0];
    EXPECT_EQ((std::vector<int>{f0.pos[0], f0.pos[1], f0.pos[2]}),
              (std::vector<int>{V(0, 0), V(1, 0), V(0, 1)}));
    const STriFace& last = mesh.m_faces[1023];
    EXPECT_EQ((std::vector<int>{last.pos[0], last.pos[1], last.pos[2]}),
              (std::vector<int>{V(15, 0), V(16, 31), V(16, 0)}));
    // Faces touching a pole have two corners on the axis, so their normals come from
    // rounding; the faces of rings 2 to 15 must all face away from the centre.
    m_effect.m_mesh.CalcFaceNormals();
    // Faces 64 to 959 are the bands up to rings 2 to 15, without the two at the poles. The const
    // reference mesh names the same object whose normals were just calculated, so it sees the new
    // values.
    for (int i = 64; i < 960; ++i) {
        const STriFace& f = mesh.m_faces[i];
        // The sum of the corners is not divided by 3, since only the sign of the product with the
        // normal matters.
        double centre[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            const CVector3& q = mesh.m_positions[f.pos[k]];
            centre[0] += q.x;
            centre[1] += q.y;
            centre[2] += q.z;
        }
        EXPECT_GE(f.normal.x * centre[0] + f.normal.y * centre[1] + f.normal.z * centre[2], 0.0)
            << "face " << i;
    }
}

// At the poles two corners of a face nearly coincide, so its area can vanish, and normalising a
// zero vector gives NaN. The times include a negative and a large one, because in phase 1 the
// shape changes with time and other faces may collapse.
TEST_F(WinCubeEffectTest, NoNaNNormalReachesGLAtThePoles) {
    const char* phases[] = {"PHASE0", "PHASE1"};
    const long times[] = {0, 1, 777, 123456, -5000};
    for (const char* phase : phases) {
        m_effect.ReceiveInt(phase, 0, 0);
        for (long time : times) {
            SCOPED_TRACE(std::string(phase) + " at " + std::to_string(time));
            Frame(time);
            const std::vector<SGLCall> normals = glrec::Find("glNormal3fv");
            ASSERT_EQ(normals.size(), 3u * 1024u);
            // Counting first gives one message per frame instead of one for each of up to 9216
            // components.
            int bad = 0;
            for (const SGLCall& n : normals) {
                for (double v : n.args) {
                    bad += std::isfinite(v) ? 0 : 1;
                }
            }
            EXPECT_EQ(bad, 0);
            // The stored face normals are checked as well as those sent to GL, so a NaN replaced
            // only while drawing would still be found.
            for (int i = 0; i < m_effect.m_mesh.m_numFaces; ++i) {
                const CVector3& n = m_effect.m_mesh.m_faces[i].normal;
                ASSERT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z)) << i;
            }
        }
    }
}

TEST_F(WinCubeEffectTest, PhaseOneAnimatesAndPhaseZeroKeepsTheShape) {
    // Taken before the first frame. In phase 1 the bumps are recomputed from the time, and at time
    // 0 their shift is 0, so the result must equal the shape from Init bit for bit.
    const std::vector<CVector3> initShape = Positions(m_effect.m_mesh);
    m_effect.ReceiveInt("PHASE1", 1, 0);
    Frame(0);
    const std::vector<CVector3> atZero = Positions(m_effect.m_mesh);
    for (size_t i = 0; i < initShape.size(); ++i) {
        ASSERT_EQ(atZero[i].x, initShape[i].x) << i;
        ASSERT_EQ(atZero[i].y, initShape[i].y) << i;
        ASSERT_EQ(atZero[i].z, initShape[i].z) << i;
    }

    Frame(1500);
    const std::vector<CVector3> moved = Positions(m_effect.m_mesh);
    // At 1500 ms the bumps have shifted by w1 = 3 and w2 = 2 radians: v(8, 0) now has radius
    // 3 + 1.5 sin(4 + 3) sin(0 + 2).
    EXPECT_NEAR(moved[V(8, 0)].x, 3 + 1.5 * std::sin(7.0) * std::sin(2.0), 1e-5);
    // Kept for the comparison below, as the next frame clears the recording.
    const std::vector<SGLCall> drawnInPhase1 = glrec::Find("glVertex3fv");

    m_effect.ReceiveInt("PHASE0", 0, 0);
    // Phase 0 does not recompute the blob: 7.5 seconds later it still has the bumps of the last
    // phase 1 frame and does not return to the shape from Init.
    Frame(9000);
    const std::vector<CVector3> frozen = Positions(m_effect.m_mesh);
    for (size_t i = 0; i < moved.size(); ++i) {
        ASSERT_EQ(frozen[i].x, moved[i].x) << i;
        ASSERT_EQ(frozen[i].y, moved[i].y) << i;
        ASSERT_EQ(frozen[i].z, moved[i].z) << i;
    }
    const std::vector<SGLCall> drawnInPhase0 = glrec::Find("glVertex3fv");
    ASSERT_EQ(drawnInPhase0.size(), drawnInPhase1.size());
    for (size_t i = 0; i < drawnInPhase0.size(); ++i) {
        // The vertices sent to GL agree too, although phase 0 scales the blob, because the scaling
        // is done by the matrix and not in the mesh.
        ASSERT_EQ(drawnInPhase0[i].args, drawnInPhase1[i].args) << i;
    }
}

TEST_F(WinCubeEffectTest, SwitchesAtEachDraw) {
    // Switches are compared as complete sets for each draw, so one that leaks from the panels into
    // the blob is noticed, as is one that is missing.
    const std::set<unsigned int> panels = {GL_LIGHTING,   GL_LIGHT0,    GL_COLOR_MATERIAL,
                                           GL_DEPTH_TEST, GL_CULL_FACE, GL_TEXTURE_2D};
    std::set<unsigned int> solidBlob = panels;
    solidBlob.insert({GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_NORMALIZE});
    // Lighting, depth test and culling are off for this draw. GL_LIGHT0 and GL_COLOR_MATERIAL stay
    // on from the panels, but have no effect while GL_LIGHTING is off.
    const std::set<unsigned int> seeThroughBlob = {GL_LIGHT0, GL_COLOR_MATERIAL, GL_TEXTURE_2D,
                                                   GL_BLEND,  GL_TEXTURE_GEN_S,  GL_TEXTURE_GEN_T};
    const std::vector<float> panelColor = {1, 1, 1, 0.85f};
    const struct {
        const char* what;
        const char* phase;
        int draw;
        std::set<unsigned int> enabled;
        std::vector<float> color;
        bool blob;
    } cases[] = {
        {"outside: panels", "PHASE0", 0, panels, panelColor, false},
        {"outside: the solid blob", "PHASE0", 1, solidBlob, panelColor, true},
        {"inside: panels", "PHASE1", 0, panels, panelColor, false},
        {"inside: the translucent, unlit blob", "PHASE1", 1, seeThroughBlob, {1, 1, 1, 0.4f}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_effect.ReceiveInt(c.phase, 0, 0);
        Frame(2500);
        const std::vector<SGLDraw>& draws = glrec::Draws();
        ASSERT_EQ(draws.size(), 2u);
        const SGLDraw& draw = draws[c.draw];
        // draw.call is the position of the draw in the full recording. Looking up its name
        // confirms that draw 0 is the display list and draw 1 the blob.
        EXPECT_EQ(glrec::Calls()[draw.call].name, c.blob ? "glBegin" : "glCallList");
        EXPECT_EQ(draw.enabled, c.enabled);
        EXPECT_EQ(draw.color, c.color);
        EXPECT_EQ(draw.colorMaterial[0], unsigned(GL_FRONT_AND_BACK));
        EXPECT_EQ(draw.colorMaterial[1], unsigned(GL_AMBIENT_AND_DIFFUSE));
        EXPECT_EQ(draw.texture, c.blob ? m_effect.m_blobTexture : m_effect.m_panelTexture);
        if (c.blob) {
            EXPECT_EQ(draw.texGen[0], unsigned(GL_SPHERE_MAP));
            EXPECT_EQ(draw.texGen[1], unsigned(GL_SPHERE_MAP));
        }
        // The blend function is checked where blending is on, which is the blob in phase 1;
        // elsewhere it does not influence the picture.
        if (draw.Enabled(GL_BLEND)) {
            EXPECT_EQ(draw.blend[0], unsigned(GL_SRC_ALPHA));
            EXPECT_EQ(draw.blend[1], unsigned(GL_ONE_MINUS_SRC_ALPHA));
        }
    }
}

} // namespace
