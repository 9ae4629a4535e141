/*
 * Checks when and how a credits panel cross-fades between neighbouring bands of one texture. The
 * fixture prepares an effect for each test; BandsAt clears the GL recorder and renders one frame,
 * and DrawnBands turns the recorded calls back into band numbers and opacities. The first frame an
 * effect renders fixes its start time, so the timing tests render one frame as the zero point
 * before they check a later one.
 */
#include "flat/CreditsEffect.h"

#include "FakeRuntime.h"
#include "GLRecorder.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct SBandDraw {
    int band;
    double alpha;
};

// The two bands one frame drew, in order: which band (from its top texture coordinate) and at
// what opacity.
std::vector<SBandDraw> DrawnBands() {
    // One colour is set per band, followed by four texture corners, so colour i belongs to corners
    // 4i to 4i + 3. The counts use EXPECT because gtest's ASSERT macros need a void function; the
    // loop condition keeps the indexing in range when a count is wrong.
    const std::vector<SGLCall> colors = glrec::Find("glColor4f");
    const std::vector<SGLCall> tex = glrec::Find("glTexCoord2f");
    EXPECT_EQ(colors.size(), 2u);
    EXPECT_EQ(tex.size(), 8u);
    std::vector<SBandDraw> bands;
    for (size_t i = 0; i < colors.size() && 4 * i + 3 < tex.size(); ++i) {
        const double tTop = tex[4 * i][1];
        const double tBottom = tex[4 * i + 3][1];
        EXPECT_EQ(tTop - tBottom, 0.125);
        // Corner 0 lies on the band's top edge and corner 3 on its bottom edge. A top of 0.875
        // gives (1 - 0.875) / 0.125 = 1; eighths are exact in binary, so the cast cuts nothing
        // off.
        bands.push_back({int((1.0 - tTop) / 0.125), colors[i][3]});
    }
    return bands;
}

class CreditsEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        glrec::Reset();
        fakert::Reset();
        ASSERT_EQ(m_effect.Init(640, 360), 0);
        m_effect.Prepare();
    }

    std::vector<SBandDraw> BandsAt(long time) {
        glrec::Reset();
        m_effect.RenderFrame(time);
        return DrawnBands();
    }

    CCreditsEffect m_effect;
};

TEST_F(CreditsEffectTest, ConstructorDefaults) {
    const CCreditsEffect effect;
    EXPECT_EQ(effect.m_texture, 0u);
    EXPECT_EQ(effect.m_startTime, -1);
}

TEST_F(CreditsEffectTest, BandsCrossFadeEvery220Milliseconds) {
    struct SCase {
        long elapsed;
        int band;
        double alphaThis;
        double alphaNext;
        double tolerance;
    };
    const SCase cases[] = {
        {0, 0, 1.0, 0.0, 0.0},
        {110, 0, 0.5, 0.5, 1e-6},
        {220, 0, 0.0, 1.0, 1e-6}, // still just short of band 1
        {221, 1, 1.0 - 1.0 / 220, 1.0 / 220, 1e-6},
        {1540, 6, 0.0, 1.0, 1e-6},
        {1541, 6, 0.0500002, 0.9499998, 1e-7},
        {100000, 6, 0.0500002, 0.9499998, 1e-7},
        {-110, 0, 0.5, 0.5, 1e-6}, // before the first frame counts by its distance
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.elapsed);
        // Runs Init and Prepare again on the same object. Each case starts from 20000, so the
        // elapsed time comes out the same whether or not the previous case's start time is still
        // held.
        SetUp();
        BandsAt(20000);
        const std::vector<SBandDraw> bands = BandsAt(20000 + c.elapsed);
        ASSERT_EQ(bands.size(), 2u);
        EXPECT_EQ(bands[0].band, c.band);
        EXPECT_EQ(bands[1].band, c.band + 1);
        EXPECT_NEAR(bands[0].alpha, c.alphaThis, c.tolerance);
        EXPECT_NEAR(bands[1].alpha, c.alphaNext, c.tolerance);
    }
}

// The tolerance in the table above would also accept exactly 0 and 1, so strict comparisons pin
// the turn: at 220 ms the old band is still faintly there.
TEST_F(CreditsEffectTest, AtTheTurnOfABandTheNextIsNotYetReached) {
    BandsAt(0);
    const std::vector<SBandDraw> bands = BandsAt(220);
    EXPECT_GT(bands[0].alpha, 0.0);
    EXPECT_LT(bands[1].alpha, 1.0);
    const std::vector<SBandDraw> last = BandsAt(1540);
    EXPECT_EQ(last[0].band, 6);
    EXPECT_LT(last[1].alpha, 1.0);
}

TEST_F(CreditsEffectTest, SequenceRunsOnceInTheEffectsLife) {
    BandsAt(1000);
    m_effect.End();
    m_effect.Prepare();
    m_effect.ReceiveFloat("RESET", 0.0f, 0);
    m_effect.ReceiveInt("RESTART", 1, 0);
    // A later showing continues from the first frame of the first one.
    EXPECT_EQ(m_effect.m_startTime, 1000);
    // 59000 ms after the first frame the blend is at its held end; a restarted sequence would show
    // band 0 here.
    const std::vector<SBandDraw> bands = BandsAt(60000);
    EXPECT_EQ(bands[0].band, 6);
    EXPECT_NEAR(bands[1].alpha, 0.9499998, 1e-7);
}

TEST_F(CreditsEffectTest, DrawsThePanelAtTheLowerRight) {
    // The recorder was last cleared before Init and Prepare, so the exact call list also requires
    // that neither makes a recorded GL call.
    m_effect.RenderFrame(0);
    const std::string band = " glColor4f glBegin glTexCoord2f glVertex2f glTexCoord2f glVertex2f "
                             "glTexCoord2f glVertex2f glTexCoord2f glVertex2f glEnd";
    EXPECT_EQ(glrec::Names(), "glPushAttrib glMatrixMode glLoadIdentity glFrustum glMatrixMode "
                              "glLoadIdentity glTranslatef glDisable glEnable glBindTexture "
                              "glEnable glBlendFunc" +
                                  band + band + " glPopAttrib");
    EXPECT_EQ(glrec::Find("glFrustum")[0].args,
              (std::vector<double>{-double(0.4f), double(0.4f), -double(0.225f), double(0.225f), 1,
                                   1000}));
    // At distance 40 the frustum reaches 0.4 * 40 = 16 units to each side. The panel spans 13 - 4
    // to 13 + 4, so its last unit is cut off by the right edge.
    EXPECT_EQ(glrec::Find("glTranslatef")[0].args, (std::vector<double>{13, double(-2.2f), -40}));
    EXPECT_EQ(glrec::Find("glDisable")[0][0], double(GL_DEPTH_TEST));
    EXPECT_EQ(glrec::Find("glEnable")[0][0], double(GL_TEXTURE_2D));
    EXPECT_EQ(glrec::Find("glEnable")[1][0], double(GL_BLEND));
    EXPECT_EQ(glrec::Find("glBindTexture")[0].args,
              (std::vector<double>{GL_TEXTURE_2D, double(m_effect.m_texture)}));
    EXPECT_EQ(glrec::Find("glBlendFunc")[0].args,
              (std::vector<double>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    const std::vector<SGLCall> tex = glrec::Find("glTexCoord2f");
    const std::vector<SGLCall> pos = glrec::Find("glVertex2f");
    // Band 0 then band 1, each over the same 8 x 2 panel.
    const double texCorners[8][2] = {{1, 1},     {0, 1},     {0, 0.875}, {1, 0.875},
                                     {1, 0.875}, {0, 0.875}, {0, 0.75},  {1, 0.75}};
    const double corners[4][2] = {{4, 1}, {-4, 1}, {-4, -1}, {4, -1}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(tex[i].args, (std::vector<double>{texCorners[i][0], texCorners[i][1]}));
        EXPECT_EQ(pos[i].args, (std::vector<double>{corners[i % 4][0], corners[i % 4][1]}));
    }
    const std::vector<SGLCall> colors = glrec::Find("glColor4f");
    EXPECT_EQ(colors[0].args, (std::vector<double>{1, 1, 1, 1}));
    EXPECT_EQ(colors[1].args, (std::vector<double>{1, 1, 1, 0}));
    EXPECT_EQ(glrec::AttribDepth(), 0);
}

} // namespace
