/*
 * Checks a strip that falls through a 640 x 360 view and adds its light to the frame beneath.
 * StripY renders one frame and reads the strip's height from the single recorded translation. The
 * first frame an effect renders fixes the start time for good, so the timing tests draw one frame
 * as the zero point and then measure from it.
 */
#include "flat/GreetingsEffect.h"

#include "FakeRuntime.h"
#include "GLRecorder.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

class GreetingsEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        glrec::Reset();
        fakert::Reset();
        ASSERT_EQ(m_effect.Init(640, 360), 0);
        m_effect.Prepare();
    }

    // The height of the strip's lower edge in one frame.
    double StripY(long time) {
        glrec::Reset();
        m_effect.RenderFrame(time);
        const std::vector<SGLCall> moves = glrec::Find("glTranslatef");
        EXPECT_EQ(moves.size(), 1u);
        // EXPECT does not stop the function, so this return keeps the indexing below off an empty
        // vector.
        if (moves.empty()) {
            return 0.0;
        }
        EXPECT_EQ(moves[0][0], 0.0);
        EXPECT_EQ(moves[0][2], 0.0);
        return moves[0][1];
    }

    CGreetingsEffect m_effect;
};

TEST_F(GreetingsEffectTest, ConstructorDefaults) {
    const CGreetingsEffect effect;
    EXPECT_EQ(effect.m_texture, 0u);
    EXPECT_EQ(effect.m_startTime, -1);
}

TEST_F(GreetingsEffectTest, StripFallsOneUnitPer23Milliseconds) {
    struct SCase {
        long elapsed;
        double y;
        double tolerance;
    };
    // The height is 360 - elapsed / 23: 2300 ms gives 360 - 100 = 260, and 20056 ms gives 360 -
    // 872 = -512, minus the strip's own height. A tolerance of 0 demands the exact value; the
    // others leave room for rounding.
    const SCase cases[] = {
        {0, 360, 0},          // just above the view
        {2300, 260, 0},       // the lowest 100 units show at the top
        {20056, -512, 1e-4},  // the upper edge reaches the bottom
        {-2300, 260, 0},      // before the first frame counts by its distance
        {46000, -1640, 1e-3}, // and keeps falling
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.elapsed);
        // The object is reused, but each case begins with a frame at 7000, so a start time kept
        // from the previous case gives the same elapsed time.
        SetUp();
        StripY(7000);
        EXPECT_NEAR(StripY(7000 + c.elapsed), c.y, c.tolerance);
    }
}

TEST_F(GreetingsEffectTest, ScrollRunsOnceInTheEffectsLife) {
    StripY(1000);
    m_effect.End();
    m_effect.Prepare();
    m_effect.ReceiveFloat("RESET", 0.0f, 0);
    m_effect.ReceiveInt("RESET", 1, 0);
    // 3300 is 2300 ms after the first frame at 1000, hence 260. Had End, Prepare or either RESET
    // restarted the scroll, this frame would be a first one and give 360.
    EXPECT_EQ(StripY(3300), 260.0);
}

TEST_F(GreetingsEffectTest, DrawsTheStripAdditivelyAtTheLeftEdge) {
    m_effect.RenderFrame(0);
    EXPECT_EQ(glrec::Names(),
              "glPushAttrib glMatrixMode glLoadIdentity glOrtho glMatrixMode glLoadIdentity "
              "glTranslatef glDisable glEnable glBindTexture glColor4f glEnable glBlendFunc "
              "glBegin glTexCoord2f glVertex2f glTexCoord2f glVertex2f glTexCoord2f glVertex2f "
              "glTexCoord2f glVertex2f glEnd glPopAttrib");
    EXPECT_EQ(glrec::Find("glOrtho")[0].args, (std::vector<double>{0, 640, 0, 360, -1, 1}));
    EXPECT_EQ(glrec::Find("glDisable")[0][0], double(GL_DEPTH_TEST));
    EXPECT_EQ(glrec::Find("glEnable")[0][0], double(GL_TEXTURE_2D));
    EXPECT_EQ(glrec::Find("glEnable")[1][0], double(GL_BLEND));
    EXPECT_EQ(glrec::Find("glBindTexture")[0].args,
              (std::vector<double>{GL_TEXTURE_2D, double(m_effect.m_texture)}));
    EXPECT_EQ(glrec::Find("glColor4f")[0].args, (std::vector<double>{1, 1, 1, 1}));
    // With both factors at GL_ONE the texture colour is added to the frame unscaled, so black
    // parts of the picture leave the frame unchanged and alpha has no say.
    EXPECT_EQ(glrec::Find("glBlendFunc")[0].args, (std::vector<double>{GL_ONE, GL_ONE}));
    const std::vector<SGLCall> tex = glrec::Find("glTexCoord2f");
    const std::vector<SGLCall> pos = glrec::Find("glVertex2f");
    // A 128 x 512 strip with the picture's t = 0 edge at its bottom.
    const double texCorners[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    const double corners[4][2] = {{128, 0}, {0, 0}, {0, 512}, {128, 512}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tex[i].args, (std::vector<double>{texCorners[i][0], texCorners[i][1]}));
        EXPECT_EQ(pos[i].args, (std::vector<double>{corners[i][0], corners[i][1]}));
    }
    // Depth 0 means the attribute push was matched by its pop, so the state changed here does not
    // leak into what is drawn next.
    EXPECT_EQ(glrec::AttribDepth(), 0);
}

} // namespace
