/*
 * Checks a logo whose horizontal scale and opacity ramp together from start values to end values
 * over a settable duration. Most of the behaviour is tested by a table of scripted showings: small
 * builder functions make the steps, one loop plays them against a fresh effect, and DrawnLook
 * reads the resulting scale and opacity from the recorded GL calls. The first frame after
 * construction or after RESTART is the zero point of the ramp, so the order of steps within a
 * script matters. A separate test pins the full GL call sequence and the geometry.
 */
#include "flat/DemoLogoEffect.h"

#include "FakeRuntime.h"
#include "GLRecorder.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct SLook {
    float scaleX;
    float alpha;
};

// Draws one frame and returns the horizontal scale and the opacity it drew the logo with.
SLook DrawnLook(CDemoLogoEffect& effect, long time) {
    glrec::Reset();
    effect.RenderFrame(time);
    const std::vector<SGLCall> scales = glrec::Find("glScalef");
    const std::vector<SGLCall> colors = glrec::Find("glColor4f");
    EXPECT_EQ(scales.size(), 1u);
    EXPECT_EQ(colors.size(), 1u);
    // NAN fails any EXPECT_NEAR, so a frame without a scale or colour call also fails the caller's
    // comparison, and the indexing below never touches an empty vector.
    if (scales.empty() || colors.empty()) {
        return {NAN, NAN};
    }
    EXPECT_EQ(scales[0][1], 1.0);
    EXPECT_EQ(scales[0][2], 1.0);
    return {float(scales[0][0]), float(colors[0][3])};
}

// One step of a scripted showing: a float parameter, an integer parameter, a Prepare, or a
// frame whose scale and opacity are checked.
struct SStep {
    // The kind decides which other fields count: the two parameter kinds use name and value,
    // kFrame uses time and look, and kPrepare uses none. The builders below fill the rest with
    // neutral values.
    enum EKind { kFloatParam, kIntParam, kPrepare, kFrame } kind;
    const char* name;
    float value;
    long time;
    SLook look;
};

SStep Float(const char* name, float value) {
    return {SStep::kFloatParam, name, value, 0, {}};
}
SStep Int(const char* name, int value) {
    // The integer travels in the float field and is cast back when the step is played. That is
    // exact for the small values used here, such as 2000.
    return {SStep::kIntParam, name, float(value), 0, {}};
}
SStep Prep() {
    return {SStep::kPrepare, "", 0, 0, {}};
}
SStep Frame(long time, float scaleX, float alpha) {
    return {SStep::kFrame, "", 0, time, {scaleX, alpha}};
}

// The squeeze-in that the timeline asks for: from a vertical line to full width in 2 s.
const std::vector<SStep> kSqueezeIn = {Float("SCALEX0", 0.0f), Float("SCALEX", 1.0f),
                                       Float("SPEED", 2000.0f), Float("RESTART", 0.0f)};

// Takes head by value, so the shared kSqueezeIn script is copied and stays unchanged for the other
// cases.
std::vector<SStep> After(std::vector<SStep> head, const std::vector<SStep>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST(DemoLogoEffectTest, ConstructorDefaults) {
    const CDemoLogoEffect effect;
    EXPECT_EQ(effect.m_texture, 0u);
    EXPECT_EQ(effect.m_scaleX0, 1.0f);
    EXPECT_EQ(effect.m_scaleX1, 1.0f);
    EXPECT_EQ(effect.m_alpha0, 1.0f);
    EXPECT_EQ(effect.m_alpha1, 1.0f);
    EXPECT_EQ(effect.m_speed, 1.0f);
    EXPECT_EQ(effect.m_startTime, -1);
}

// Progress is the distance from the start time divided by SPEED, held at 1 once the duration has
// passed. With SPEED 2000 and a first frame at 5000, the frame at 6000 gives 1000 / 2000 = 0.5; an
// opacity from 0.2 to 0.6 then stands at 0.2 + 0.5 * 0.4 = 0.4.
TEST(DemoLogoEffectTest, ScaleAndOpacityRamp) {
    struct SCase {
        const char* title;
        std::vector<SStep> steps;
    };
    // Frames are chosen so that a wrong rule shows. In the RESTART case the frame at 8000 would
    // have scale 1 if the ramp still ran from 5000; in the SCALEX case the start scale stays 1, so
    // half way to 3 gives 2. With duration 0 a second frame at 5000 still shows the start values,
    // since what counts is zero distance in time, not the number of frames.
    const SCase cases[] = {
        {"defaults stand full-size and opaque", {Frame(700, 1, 1), Frame(701, 1, 1)}},
        {"squeeze-in from a line to full width",
         After(kSqueezeIn,
               {Frame(5000, 0, 1), Frame(6000, 0.5f, 1), Frame(7000, 1, 1), Frame(9000, 1, 1)})},
        {"a time before the start counts by its distance",
         After(kSqueezeIn, {Frame(5000, 0, 1), Frame(4500, 0.25f, 1)})},
        {"the opacity ramps alongside the scale",
         After(kSqueezeIn, {Float("ALPHA0", 0.2f), Float("ALPHA1", 0.6f), Frame(0, 0, 0.2f),
                            Frame(1000, 0.5f, 0.4f), Frame(3000, 1, 0.6f)})},
        {"RESTART starts the ramp again",
         After(kSqueezeIn, {Frame(5000, 0, 1), Frame(6000, 0.5f, 1), Float("RESTART", 1),
                            Frame(8000, 0, 1), Frame(8500, 0.25f, 1)})},
        {"Prepare leaves the ramp running",
         After(kSqueezeIn, {Frame(5000, 0, 1), Prep(), Frame(6000, 0.5f, 1)})},
        {"SCALEX sets only the end scale",
         {Float("SCALEX", 3.0f), Float("SPEED", 100.0f), Frame(0, 1, 1), Frame(50, 2, 1)}},
        {"a negative duration holds the start values",
         After(kSqueezeIn, {Float("SPEED", -100.0f), Frame(5000, 0, 1), Frame(5050, 0, 1),
                            Frame(90000, 0, 1)})},
        {"a duration of 0 shows the start values on the first frame only",
         After(kSqueezeIn, {Float("SPEED", 0.0f), Frame(5000, 0, 1), Frame(5000, 0, 1),
                            Frame(5001, 1, 1), Frame(4999, 1, 1)})},
        {"parameters sent as integers are ignored",
         {Int("SCALEX0", 0), Int("SPEED", 2000), Int("RESTART", 0), Frame(0, 1, 1),
          Int("ALPHA1", 0), Frame(1000, 1, 1)}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.title);
        glrec::Reset();
        fakert::Reset();
        // Parameters and the start time live in the effect, and Prepare does not reset the ramp,
        // so each case needs its own object.
        CDemoLogoEffect effect;
        effect.Init(640, 360);
        effect.Prepare();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const SStep& step = c.steps[i];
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
                const SLook look = DrawnLook(effect, step.time);
                EXPECT_NEAR(look.scaleX, step.look.scaleX, 1e-6) << "step " << i;
                EXPECT_NEAR(look.alpha, step.look.alpha, 1e-6) << "step " << i;
                break;
            }
            }
        }
    }
}

TEST(DemoLogoEffectTest, DrawsTheLogoFillingThePerspectiveView) {
    glrec::Reset();
    fakert::Reset();
    CDemoLogoEffect effect;
    effect.Init(640, 360);
    effect.Prepare();
    // The recorder is cleared before construction, so the call list below also shows that the
    // constructor, Init and Prepare make no recorded GL call.
    effect.RenderFrame(0);
    EXPECT_EQ(glrec::Names(),
              "glPushAttrib glMatrixMode glLoadIdentity glFrustum glMatrixMode glLoadIdentity "
              "glTranslatef glScalef glDisable glEnable glBlendFunc glEnable glBindTexture "
              "glColor4f glBegin glTexCoord2f glVertex2f glTexCoord2f glVertex2f glTexCoord2f "
              "glVertex2f glTexCoord2f glVertex2f glEnd glPopAttrib");
    // The side values are the floats 0.4 and 0.225 widened, not the doubles.
    EXPECT_EQ(glrec::Find("glFrustum")[0].args,
              (std::vector<double>{-double(0.4f), double(0.4f), -double(0.225f), double(0.225f), 1,
                                   1000}));
    EXPECT_EQ(glrec::Find("glMatrixMode")[0][0], double(GL_PROJECTION));
    EXPECT_EQ(glrec::Find("glMatrixMode")[1][0], double(GL_MODELVIEW));
    // At distance 20 the frustum is 0.4 * 20 = 8 units to each side and 0.225 * 20 = 4.5 up and
    // down, just the corners checked below. A change to this distance or to the frustum needs a
    // matching change of the quad.
    EXPECT_EQ(glrec::Find("glTranslatef")[0].args, (std::vector<double>{0, 0, -20}));
    EXPECT_EQ(glrec::Find("glDisable")[0][0], double(GL_DEPTH_TEST));
    EXPECT_EQ(glrec::Find("glEnable")[0][0], double(GL_BLEND));
    EXPECT_EQ(glrec::Find("glEnable")[1][0], double(GL_TEXTURE_2D));
    EXPECT_EQ(glrec::Find("glBlendFunc")[0].args,
              (std::vector<double>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(glrec::Find("glBindTexture")[0].args,
              (std::vector<double>{GL_TEXTURE_2D, double(effect.m_texture)}));
    const std::vector<SGLCall> tex = glrec::Find("glTexCoord2f");
    const std::vector<SGLCall> pos = glrec::Find("glVertex2f");
    const double texCorners[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    const double corners[4][2] = {{8, 4.5}, {-8, 4.5}, {-8, -4.5}, {8, -4.5}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tex[i].args, (std::vector<double>{texCorners[i][0], texCorners[i][1]}));
        EXPECT_EQ(pos[i].args, (std::vector<double>{corners[i][0], corners[i][1]}));
    }
    EXPECT_EQ(glrec::AttribDepth(), 0);
}

} // namespace
