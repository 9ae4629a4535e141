/*
 * Checks an effect that draws up to ten turned, scaled and faded copies of one picture, driven by
 * a ramp p from 0 to 1. The first frame after Init and Prepare, or after a reset, records its time
 * as the start; later frames divide their distance from it by the duration in m_speed. The mode
 * chooses how p shapes the copies and whether a finished ramp leaves one copy or ten. The tests
 * rebuild the copies from the recorded transform and colour calls, so they check what reaches GL
 * and not how it was computed.
 */
#include "flat/ScaredEffect.h"

#include "FakeRuntime.h"
#include "GLRecorder.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// One drawn copy as it was passed to GL: the angle in degrees, the common scale factor and the
// alpha, which is recorded unclamped and may be negative or above 1.
struct SCopy {
    double angle;
    double scale;
    double alpha;
};

// The copies one frame drew, in drawing order, read back from the calls that place them.
std::vector<SCopy> DrawnCopies() {
    // The k-th rotation, scale and colour belong to the same copy, which holds only while a copy
    // makes exactly one call of each kind.
    const std::vector<SGLCall> rotations = glrec::Find("glRotatef");
    const std::vector<SGLCall> scales = glrec::Find("glScalef");
    const std::vector<SGLCall> colors = glrec::Find("glColor4f");
    EXPECT_EQ(rotations.size(), scales.size());
    EXPECT_EQ(colors.size(), scales.size());
    std::vector<SCopy> copies;
    // A size mismatch is reported above without stopping the test, so the loop is limited by the
    // shortest list to keep the indexing in range.
    for (size_t i = 0; i < scales.size() && i < rotations.size() && i < colors.size(); ++i) {
        // The scale must be the same on all three axes and the rotation about z, or the three
        // numbers in SCopy would not describe the copy fully.
        EXPECT_EQ(scales[i][1], scales[i][0]);
        EXPECT_EQ(scales[i][2], scales[i][0]);
        EXPECT_EQ((std::vector<double>(rotations[i].args.begin() + 1, rotations[i].args.end())),
                  (std::vector<double>{0, 0, 1}));
        copies.push_back({rotations[i][0], scales[i][0], colors[i][3]});
    }
    return copies;
}

class ScaredEffectTest : public ::testing::Test {
protected:
    // Loops over cases also call this directly. Its Prepare clears the start time, so the next
    // frame begins a new ramp.
    void SetUp() override {
        glrec::Reset();
        fakert::Reset();
        ASSERT_EQ(m_effect.Init(640, 360), 0);
        m_effect.Prepare();
    }

    std::vector<SCopy> CopiesAt(long time) {
        // Only the calls of this one frame may be paired up by DrawnCopies.
        glrec::Reset();
        m_effect.RenderFrame(time);
        return DrawnCopies();
    }

    CScaredEffect m_effect;
};

TEST_F(ScaredEffectTest, ConstructorDefaults) {
    const CScaredEffect effect;
    EXPECT_EQ(effect.m_texture, 0u);
    EXPECT_EQ(effect.m_startTime, -1);
    EXPECT_EQ(effect.m_speed, 3000.0f);
    EXPECT_EQ(effect.m_mode, 0);
}

TEST_F(ScaredEffectTest, CopiesOfEachModeAlongTheRamp) {
    // With the default 3000 ms ramp started at 10000 ms: p = 0 at 10000, 0.5 at 11500, 1 at
    // 13000. Copies 1 and 9 are checked when ten are drawn.
    struct SCase {
        int mode;
        long time;
        size_t count;
        SCopy copy0;
        SCopy copy1;
        SCopy copy9;
    };
    const SCase cases[] = {
        {0, 10000, 10, {0, 1, 1}, {40, 2, 1}, {360, 10, 1}},
        {0, 11500, 10, {0, 1, 1}, {20, 1.5, 0.5}, {180, 5.5, -3.5}},
        {0, 13000, 1, {0, 1, 1}, {}, {}},
        {0, 40000, 1, {0, 1, 1}, {}, {}},
        {0, 8500, 10, {0, 1, 1}, {20, 1.5, 0.5}, {180, 5.5, -3.5}}, // 1500 ms before the start
        {1, 10000, 10, {0, 1, 1}, {0, 1, 1}, {0, 1, 1}},
        {1, 11500, 10, {0, 1, 1}, {0, 2, 0.5}, {0, 10, -3.5}},
        {1, 13000, 1, {0, 1, 1}, {}, {}},
        {2, 10000, 10, {0, 1, 1}, {0, 1, 0}, {0, 1, -8}},
        {2, 11500, 10, {0, 1, 1}, {40, 2, 1}, {360, 10, 1}},
        {2, 13000, 10, {0, 1, 1}, {80, 3, 2}, {720, 19, 10}},
        {2, 40000, 10, {0, 1, 1}, {80, 3, 2}, {720, 19, 10}},
    };
    // At p = 0.5 in mode 0, copy k has angle 40k * 0.5, scale 1 + 0.5k and alpha 1 - 0.5k, so copy
    // 9 gets 180, 5.5 and -3.5. Mode 2 grows instead: at p = 1 copy 9 has angle 80 * 9 = 720,
    // scale 1 + 2 * 9 = 19 and alpha 1 + 9 = 10.
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.time << " ms");
        SetUp();
        m_effect.m_mode = c.mode;
        // Starts the ramp, so this frame's copies are not looked at. Times past 13000 keep p at 1,
        // and a time before the start counts by its distance, so 8500 gives the same copies as
        // 11500.
        CopiesAt(10000);
        const std::vector<SCopy> copies = CopiesAt(c.time);
        ASSERT_EQ(copies.size(), c.count);
        // Leaves room for float rounding in angles as large as 720.
        const double tolerance = 2e-5;
        EXPECT_NEAR(copies[0].angle, c.copy0.angle, tolerance);
        EXPECT_NEAR(copies[0].scale, c.copy0.scale, tolerance);
        EXPECT_NEAR(copies[0].alpha, c.copy0.alpha, tolerance);
        // When the ramp of mode 0 or 1 is complete only copy 0 is left, and reading copies 1 and 9
        // would run past the end.
        if (c.count == 10) {
            EXPECT_NEAR(copies[1].angle, c.copy1.angle, tolerance);
            EXPECT_NEAR(copies[1].scale, c.copy1.scale, tolerance);
            EXPECT_NEAR(copies[1].alpha, c.copy1.alpha, tolerance);
            EXPECT_NEAR(copies[9].angle, c.copy9.angle, tolerance);
            EXPECT_NEAR(copies[9].scale, c.copy9.scale, tolerance);
            EXPECT_NEAR(copies[9].alpha, c.copy9.alpha, tolerance);
        }
    }
}

TEST_F(ScaredEffectTest, FirstFrameOfModeZeroIsExact) {
    // The first frame is its own start, whatever its time, so p is exactly 0 and the results can
    // be compared without a tolerance.
    const std::vector<SCopy> copies = CopiesAt(777);
    ASSERT_EQ(copies.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(copies[k].angle, 40.0 * k);
        EXPECT_EQ(copies[k].scale, 1.0 + k);
        EXPECT_EQ(copies[k].alpha, 1.0);
    }
}

TEST_F(ScaredEffectTest, ModeParameterTruncatesTowardZero) {
    struct SCase {
        float value;
        int32_t mode;
        size_t copiesAtStart;
    };
    const SCase cases[] = {
        {2.9f, 2, 10},
        {-0.5f, 0, 10},
        {1.99f, 1, 10},
        {3.0f, 3, 0},
        {-1.5f, -1, 0},
        {1e20f, INT32_MIN, 0},
        {std::numeric_limits<float>::quiet_NaN(), INT32_MIN, 0},
    };
    // Dropping the fraction turns 2.9 into 2 and -0.5 into 0, both valid modes. 1e20 and NaN fit
    // no int32_t, and a plain C++ cast of them is undefined, yet INT32_MIN is expected here. Modes
    // outside 0 to 2 draw no copies.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.value);
        SetUp();
        m_effect.ReceiveFloat("MODE", c.value, 0);
        EXPECT_EQ(m_effect.m_mode, c.mode);
        EXPECT_EQ(CopiesAt(0).size(), c.copiesAtStart);
        // The state is saved and restored whether or not anything is drawn.
        EXPECT_EQ(glrec::Find("glPushAttrib").size(), 1u);
        EXPECT_EQ(glrec::Find("glPopAttrib").size(), 1u);
        EXPECT_EQ(glrec::AttribDepth(), 0);
    }
}

TEST_F(ScaredEffectTest, ResetAndPrepareRestartTheRamp) {
    CopiesAt(1000);
    // 4000 ms into a 3000 ms ramp: complete, so mode 0 draws one copy.
    EXPECT_EQ(CopiesAt(5000).size(), 1u);
    // The value is 0 and the ramp still restarts; the name alone triggers it.
    m_effect.ReceiveFloat("RESET", 0.0f, 0);
    EXPECT_EQ(m_effect.m_startTime, -1);
    EXPECT_EQ(CopiesAt(6000).size(), 10u);
    EXPECT_EQ(CopiesAt(9000).size(), 1u);
    m_effect.Prepare();
    // The same time gave one copy just before, so the ten copies come from Prepare clearing the
    // start.
    EXPECT_EQ(CopiesAt(9000).size(), 10u);
}

TEST_F(ScaredEffectTest, SpeedSetsTheRampLength) {
    m_effect.ReceiveFloat("SPEED", 1000.0f, 0);
    CopiesAt(0);
    const std::vector<SCopy> half = CopiesAt(500);
    ASSERT_EQ(half.size(), 10u);
    // Half of the 1000 ms ramp: 40 * 0.5 = 20 degrees for copy 1. With the default 3000 ms it
    // would be about 33.
    EXPECT_NEAR(half[1].angle, 20.0, 2e-5);
    EXPECT_EQ(CopiesAt(1000).size(), 1u);
}

TEST_F(ScaredEffectTest, ZeroDurationIsARampAlreadyComplete) {
    struct SCase {
        int mode;
        size_t copies;
        double lastAlpha;
    };
    const SCase cases[] = {{0, 1, 1.0}, {1, 1, 1.0}, {2, 10, 10.0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.mode);
        SetUp();
        m_effect.m_mode = c.mode;
        m_effect.ReceiveFloat("SPEED", 0.0f, 0);
        // On the first frame the elapsed time is 0 as well, so a plain division would be 0 / 0.
        // The result must be p = 1 instead: one copy in modes 0 and 1, and a last alpha of 1 + 9 =
        // 10 in mode 2.
        const std::vector<SCopy> copies = CopiesAt(100);
        ASSERT_EQ(copies.size(), c.copies);
        EXPECT_EQ(copies.back().alpha, c.lastAlpha);
    }
}

TEST_F(ScaredEffectTest, IntegerParametersAreIgnored) {
    m_effect.ReceiveInt("MODE", 2, 0);
    m_effect.ReceiveInt("SPEED", 10, 0);
    CopiesAt(0);
    m_effect.ReceiveInt("RESET", 1, 0);
    EXPECT_EQ(m_effect.m_mode, 0);
    EXPECT_EQ(m_effect.m_speed, 3000.0f);
    // The start is still the time of the frame at 0; an accepted RESET would have put it back to
    // -1.
    EXPECT_EQ(m_effect.m_startTime, 0);
}

TEST_F(ScaredEffectTest, DrawsEachCopyOverTheOrthographicFrame) {
    m_effect.m_mode = 2;
    glrec::Reset();
    m_effect.RenderFrame(0);
    // Every copy has its own push and pop, so its scale and rotation do not build up on those of
    // the copy before.
    const std::string copy = " glPushMatrix glScalef glRotatef glColor4f glBegin glTexCoord2f "
                             "glVertex2f glTexCoord2f glVertex2f glTexCoord2f glVertex2f "
                             "glTexCoord2f glVertex2f glEnd glPopMatrix";
    std::string expected = "glPushAttrib glMatrixMode glLoadIdentity glOrtho glMatrixMode "
                           "glLoadIdentity glDisable glEnable glBlendFunc glEnable glBindTexture";
    for (int k = 0; k < 10; ++k) {
        expected += copy;
    }
    EXPECT_EQ(glrec::Names(), expected + " glPopAttrib");
    // The bounds are floats widened to double, and double(0.4f) differs from 0.4, so the expected
    // values are widened in the same way. 0.4 to 0.225 is the 16 to 9 shape of the 640 by 360
    // view.
    EXPECT_EQ(
        glrec::Find("glOrtho")[0].args,
        (std::vector<double>{-double(0.4f), double(0.4f), -double(0.225f), double(0.225f), -1, 1}));
    EXPECT_EQ(glrec::Find("glDisable")[0][0], double(GL_DEPTH_TEST));
    EXPECT_EQ(glrec::Find("glEnable")[0][0], double(GL_BLEND));
    EXPECT_EQ(glrec::Find("glEnable")[1][0], double(GL_TEXTURE_2D));
    EXPECT_EQ(glrec::Find("glBlendFunc")[0].args,
              (std::vector<double>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(glrec::Find("glBindTexture")[0].args,
              (std::vector<double>{GL_TEXTURE_2D, double(m_effect.m_texture)}));
    const std::vector<SGLCall> tex = glrec::Find("glTexCoord2f");
    const std::vector<SGLCall> pos = glrec::Find("glVertex2f");
    const double texCorners[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    const double w = 0.4f, h = 0.225f;
    // Before its transform a copy fills the whole projection, so at scale 1 it covers the view
    // exactly.
    const double corners[4][2] = {{w, h}, {-w, h}, {-w, -h}, {w, -h}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tex[i].args, (std::vector<double>{texCorners[i][0], texCorners[i][1]}));
        EXPECT_EQ(pos[i].args, (std::vector<double>{corners[i][0], corners[i][1]}));
    }
    EXPECT_EQ(glrec::AttribDepth(), 0);
}

} // namespace
