/*
 * Checks a fading textured effect by running it against a recording GL and reading back the calls
 * it made. Timing is tested with scripts of steps: parameters, Prepare calls and frames go to a
 * new effect in order, and the opacity of a frame is taken from its colour call. The remaining
 * tests look at the constructor's values, the first frame's exact opacity and the full GL call
 * sequence of one frame. The recorder is shared by all of them, so it has to be reset before the
 * calls that are to be examined.
 */
#include "flat/CrawlEffect.h"

#include "FakeRuntime.h"
#include "GLRecorder.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// One step of a scripted showing: a parameter sent through one of the two slots, a Prepare,
// or a frame whose opacity is checked.
struct SStep {
    // Decides which other fields count: the two parameter kinds read `name` and `value`, kFrame
    // reads `time` and `alpha`, and kPrepare reads none.
    enum EKind { kFloatParam, kIntParam, kPrepare, kFrame } kind;
    const char* name;
    float value;
    long time;
    float alpha;
};

SStep Float(const char* name, float value) {
    return {SStep::kFloatParam, name, value, 0, 0};
}
SStep Int(const char* name, int value) {
    // The integer travels as a float and is cast back when the step runs, which is exact for the
    // small values used here.
    return {SStep::kIntParam, name, float(value), 0, 0};
}
SStep Prep() {
    return {SStep::kPrepare, "", 0, 0, 0};
}
SStep Frame(long time, float alpha) {
    return {SStep::kFrame, "", 0, time, alpha};
}

struct SRampCase {
    const char* title;
    std::vector<SStep> steps;
};

// Draws one frame and returns the opacity it drew with.
float DrawnAlpha(CCrawlEffect& effect, long time) {
    // Without this reset, colour calls of earlier frames would be counted too and the first one
    // found would be stale.
    glrec::Reset();
    effect.RenderFrame(time);
    const std::vector<SGLCall> colors = glrec::Find("glColor4f");
    EXPECT_EQ(colors.size(), 1u);
    // NAN compares unequal to everything, so a frame that drew no colour also fails the caller's
    // check instead of crashing on an empty list.
    return colors.empty() ? NAN : float(colors[0][3]);
}

class CrawlEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        glrec::Reset();
        fakert::Reset();
        // A fatal failure here ends SetUp, and googletest then skips the test body.
        ASSERT_EQ(m_effect.Init(640, 360), 0);
        m_effect.Prepare();
    }

    CCrawlEffect m_effect;
};

TEST_F(CrawlEffectTest, ConstructorDefaults) {
    // The fixture's own effect has already been through Init and Prepare, so a new one is needed
    // to see what the constructor alone sets.
    const CCrawlEffect fresh;
    EXPECT_EQ(fresh.m_texture, 0u);
    EXPECT_EQ(fresh.m_startTime, -1);
    EXPECT_EQ(fresh.m_speed, 1000.0f);
    EXPECT_EQ(fresh.m_alpha0, 0.0f);
    EXPECT_EQ(fresh.m_alpha1, 1.0f);
}

TEST_F(CrawlEffectTest, OpacityRamp) {
    // The expected opacity is ALPHA0 + (ALPHA1 - ALPHA0) * t, where t is the distance from the
    // first frame's time divided by SPEED, capped at 1 but not at 0. In the mid-ramp case, 500 /
    // 2000 gives t = 0.25; with ALPHA0 at 0.5 that makes 0.625, and with ALPHA1 then at 0 it makes
    // 0.375.
    const SRampCase cases[] = {
        {"defaults fade in over one second and hold",
         {Frame(5000, 0.0f), Frame(5500, 0.5f), Frame(6000, 1.0f), Frame(9000, 1.0f)}},
        {"a time before the start counts by its distance",
         {Frame(5000, 0.0f), Frame(4700, 0.3f), Frame(3000, 1.0f)}},
        {"RESET restarts at the start opacity",
         {Frame(5000, 0.0f), Frame(5600, 0.6f), Float("RESET", 0.0f), Frame(7000, 0.0f),
          Frame(7250, 0.25f)}},
        {"Prepare restarts the ramp", {Frame(5000, 0.0f), Prep(), Frame(8000, 0.0f)}},
        {"mid-ramp changes apply at the next frame without a restart",
         {Frame(5000, 0.0f), Frame(5500, 0.5f), Float("SPEED", 2000.0f), Frame(5500, 0.25f),
          Float("ALPHA0", 0.5f), Frame(5500, 0.625f), Float("ALPHA1", 0.0f), Frame(5500, 0.375f)}},
        {"parameters sent as integers are ignored",
         {Frame(5000, 0.0f), Int("RESET", 1), Int("SPEED", 4000), Int("ALPHA0", 1),
          Int("ALPHA1", 0), Frame(5500, 0.5f), Frame(6000, 1.0f)}},
        {"unknown or near-miss names are ignored",
         {Frame(5000, 0.0f), Float("reset", 0.0f), Float("SPEED0", 10.0f), Float("ALPHA", 1.0f),
          Frame(5500, 0.5f)}},
        {"a negative duration drives the opacity beyond the start value",
         {Float("SPEED", -1000.0f), Frame(5000, 0.0f), Frame(5500, -0.5f), Frame(7000, -2.0f)}},
        {"a duration of 0 jumps to the end opacity at once",
         {Float("SPEED", 0.0f), Frame(5000, 1.0f), Frame(5001, 1.0f)}},
        {"a descending ramp",
         {Float("ALPHA0", 1.0f), Float("ALPHA1", 0.2f), Frame(100, 1.0f), Frame(350, 0.8f),
          Frame(1100, 0.2f)}},
    };
    for (const SRampCase& c : cases) {
        SCOPED_TRACE(c.title);
        // A new effect for each case keeps parameters and start time from leaking into the next
        // one.
        CCrawlEffect effect;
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
            case SStep::kFrame:
                EXPECT_NEAR(DrawnAlpha(effect, step.time), step.alpha, 1e-6) << "step " << i;
                break;
            }
        }
    }
}

TEST_F(CrawlEffectTest, FirstFrameUsesTheStartOpacityExactly) {
    m_effect.ReceiveFloat("ALPHA0", 0.3f, 0);
    m_effect.ReceiveFloat("ALPHA1", 0.9f, 0);
    // Compared exactly, without the ramp's tolerance: at zero elapsed time no rounding from the
    // end opacity may show.
    EXPECT_EQ(DrawnAlpha(m_effect, 123456), 0.3f);
    EXPECT_EQ(m_effect.m_startTime, 123456);
}

TEST_F(CrawlEffectTest, DrawsThePictureOverTheUnitSquare) {
    m_effect.RenderFrame(0);
    // The recorder was last reset before Init, so GL calls recorded during Init or Prepare would
    // appear in this list as well.
    EXPECT_EQ(glrec::Names(),
              "glPushAttrib glMatrixMode glLoadIdentity glOrtho glMatrixMode glLoadIdentity "
              "glDisable glColor4f glEnable glBindTexture glEnable glBlendFunc glBegin "
              "glTexCoord2f glVertex2f glTexCoord2f glVertex2f glTexCoord2f glVertex2f "
              "glTexCoord2f glVertex2f glEnd glPopAttrib");
    EXPECT_EQ(glrec::Find("glPushAttrib")[0][0], double(GL_ALL_ATTRIB_BITS));
    EXPECT_EQ(glrec::Find("glMatrixMode")[0][0], double(GL_PROJECTION));
    EXPECT_EQ(glrec::Find("glMatrixMode")[1][0], double(GL_MODELVIEW));
    EXPECT_EQ(glrec::Find("glOrtho")[0].args, (std::vector<double>{0, 1, 0, 1, -1, 1}));
    EXPECT_EQ(glrec::Find("glDisable")[0][0], double(GL_DEPTH_TEST));
    EXPECT_EQ(glrec::Find("glEnable")[0][0], double(GL_TEXTURE_2D));
    EXPECT_EQ(glrec::Find("glEnable")[1][0], double(GL_BLEND));
    EXPECT_EQ(glrec::Find("glBindTexture")[0].args,
              (std::vector<double>{GL_TEXTURE_2D, double(m_effect.m_texture)}));
    EXPECT_EQ(glrec::Find("glBlendFunc")[0].args,
              (std::vector<double>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(glrec::Find("glBegin")[0][0], double(GL_QUADS));
    const std::vector<SGLCall> tex = glrec::Find("glTexCoord2f");
    const std::vector<SGLCall> pos = glrec::Find("glVertex2f");
    // Counter-clockwise from the top right; GL_QUADS joins the corners in this order, so swapping
    // two neighbours would cross the quad's edges.
    const double corners[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        // The picture is upright and unmirrored: each corner's texture coordinate is its place.
        EXPECT_EQ(tex[i].args, (std::vector<double>{corners[i][0], corners[i][1]}));
        EXPECT_EQ(pos[i].args, (std::vector<double>{corners[i][0], corners[i][1]}));
    }
    // Zero depth means that the pushed attributes were popped again, leaving nothing on the stack
    // for later drawing.
    EXPECT_EQ(glrec::AttribDepth(), 0);
}

} // namespace
