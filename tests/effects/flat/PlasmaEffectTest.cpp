/*
 * Checks a plasma effect that draws an 18 by 32 grid of sprites, whose opacities depend on the
 * frame time alone, and then a picture over the whole view. The constructor already fills the
 * opacities for time 0; Init loads the two textures, Prepare uploads them, RenderFrame recomputes
 * the opacities before drawing, and End releases the textures. The tests read m_opacity directly
 * and compare the recorded GL and runtime calls with exact sequences. Sprites are drawn in
 * row-major order, so sprite i belongs to row i / 32 and column i % 32.
 */
#include "flat/PlasmaEffect.h"

#include "FakeRuntime.h"
#include "GLRecorder.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

class PlasmaEffectTest : public ::testing::Test {
protected:
    // Besides clearing the recorded calls, resetting the fake runtime makes texture handles count
    // from 1 again, which later tests rely on. The effect is not a fixture member, because several
    // tests need it before Init or after a failed one.
    void SetUp() override {
        glrec::Reset();
        fakert::Reset();
    }
};

TEST_F(PlasmaEffectTest, OpacityFollowsTheThreeWaves) {
    struct SCase {
        long time;
        int row;
        int column;
        float opacity;
    };
    const SCase cases[] = {
        {0, 0, 0, 0.0f},          {0, 0, 6, 0.581737f},      {0, 5, 10, 0.064507f},
        {1000, 0, 0, 0.0021836f}, {1000, 17, 31, 0.100053f}, {5000, 9, 16, 0.196648f},
    };
    // One effect serves all the cases, so values carried over from an earlier time would show up
    // as wrong opacities. Neither Init nor a GL context is needed to compute them.
    CPlasmaEffect effect;
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << " ms, cell " << c.row << "," << c.column);
        effect.UpdatePlasma(c.time);
        // The tolerance is half a unit in the sixth decimal, the precision to which most expected
        // values are written.
        EXPECT_NEAR(effect.m_opacity[c.row][c.column], c.opacity, 5e-7);
    }
}

TEST_F(PlasmaEffectTest, ConstructedWithTheOpacitiesOfTimeZero) {
    const CPlasmaEffect effect;
    EXPECT_EQ(effect.m_overlayTexture, 0u);
    EXPECT_EQ(effect.m_circleTexture, 0u);
    // The same two cells are checked at time 0 through UpdatePlasma above, so the constructor and
    // a later update must agree.
    EXPECT_NEAR(effect.m_opacity[0][6], 0.581737f, 5e-7);
    EXPECT_NEAR(effect.m_opacity[5][10], 0.064507f, 5e-7);
}

TEST_F(PlasmaEffectTest, EachFrameDrawsTheOpacitiesOfItsOwnTime) {
    CPlasmaEffect effect;
    effect.Init(640, 360);
    effect.Prepare();
    // A later frame, then an earlier one: the plasma runs backwards with the clock.
    effect.RenderFrame(5000);
    // Drops the calls of the frame at 5000, so that index 0 below is the first sprite of the frame
    // at 1000.
    glrec::Reset();
    effect.RenderFrame(1000);
    const std::vector<SGLCall> colors = glrec::Find("glColor4f");
    // One colour for each of the 18 * 32 = 576 sprites, plus one for the overlay.
    ASSERT_EQ(colors.size(), 577u);
    EXPECT_NEAR(colors[0][3], 0.0021836, 5e-7);
    EXPECT_NEAR(colors[575][3], 0.100053, 5e-7);
    for (int i = 0; i < 576; ++i) {
        // Exact equality holds because the float passed to GL widens to double without loss. It
        // also shows that the opacities are updated before drawing, not after it.
        EXPECT_EQ(colors[i][3], double(effect.m_opacity[i / 32][i % 32]));
    }
}

TEST_F(PlasmaEffectTest, DrawsSpritesEdgeToEdgeThenTheOverlay) {
    CPlasmaEffect effect;
    effect.Init(640, 360);
    effect.Prepare();
    effect.RenderFrame(0);

    const std::string names = glrec::Names();
    // Blending is enabled and its function set before the first sprite, since the opacities travel
    // in the alpha of glColor4f.
    EXPECT_EQ(names.substr(0, names.find(" glColor4f")),
              "glPushAttrib glMatrixMode glLoadIdentity glOrtho glMatrixMode glLoadIdentity "
              "glDisable glEnable glBindTexture glEnable glBlendFunc glBegin");
    // The last glEnd followed by a colour closes the sprites, so the string from there on is the
    // overlay alone: a new colour, a new texture and one quad.
    EXPECT_EQ(names.substr(names.rfind("glEnd glColor4f")),
              "glEnd glColor4f glBindTexture glBegin glTexCoord2f glVertex2f glTexCoord2f "
              "glVertex2f glTexCoord2f glVertex2f glTexCoord2f glVertex2f glEnd glPopAttrib");
    EXPECT_EQ(glrec::Find("glOrtho")[0].args, (std::vector<double>{0, 640, 0, 360, -10, 10}));
    EXPECT_EQ(glrec::Find("glDisable")[0][0], double(GL_DEPTH_TEST));
    EXPECT_EQ(glrec::Find("glEnable")[0][0], double(GL_TEXTURE_2D));
    EXPECT_EQ(glrec::Find("glEnable")[1][0], double(GL_BLEND));
    EXPECT_EQ(glrec::Find("glBlendFunc")[0].args,
              (std::vector<double>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    const std::vector<SGLCall> binds = glrec::Find("glBindTexture");
    // The sprites share one bind, and the overlay's texture is bound after them. Distinct handles
    // make a mix-up of the two visible.
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(binds[0][1], double(effect.m_circleTexture));
    EXPECT_EQ(binds[1][1], double(effect.m_overlayTexture));
    EXPECT_NE(effect.m_circleTexture, effect.m_overlayTexture);

    const std::vector<SGLCall> colors = glrec::Find("glColor4f");
    const std::vector<SGLCall> tex = glrec::Find("glTexCoord2f");
    const std::vector<SGLCall> pos = glrec::Find("glVertex2f");
    // 577 quads of four vertices: 576 sprites and the overlay.
    ASSERT_EQ(pos.size(), 2308u);
    ASSERT_EQ(tex.size(), 2308u);
    for (int i = 0; i < 576; ++i) {
        EXPECT_EQ(colors[i].args[0], 1.0);
        EXPECT_EQ(colors[i].args[2], 1.0);
    }
    const double texCorners[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    // Sprite (0, 0) covers (0, 0) to (20, 20); sprite (17, 31), the last, (620, 340) to
    // (640, 360); the overlay covers the whole view.
    const double first[4][2] = {{20, 20}, {0, 20}, {0, 0}, {20, 0}};
    const double last[4][2] = {{640, 360}, {620, 360}, {620, 340}, {640, 340}};
    const double overlay[4][2] = {{640, 360}, {0, 360}, {0, 0}, {640, 0}};
    // Quads start at 4 times their index, so the last sprite begins at 575 * 4 = 2300 and the
    // overlay at 576 * 4 = 2304. Corners run top right, top left, bottom left, bottom right.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pos[i].args, (std::vector<double>{first[i][0], first[i][1]}));
        EXPECT_EQ(pos[2300 + i].args, (std::vector<double>{last[i][0], last[i][1]}));
        EXPECT_EQ(pos[2304 + i].args, (std::vector<double>{overlay[i][0], overlay[i][1]}));
        EXPECT_EQ(tex[i].args, (std::vector<double>{texCorners[i][0], texCorners[i][1]}));
        EXPECT_EQ(tex[2304 + i].args, (std::vector<double>{texCorners[i][0], texCorners[i][1]}));
    }
    // Sprite (1, 2), row-major: starts at (40, 20).
    EXPECT_EQ(pos[4 * 34 + 2].args, (std::vector<double>{40, 20}));
    // The overlay is drawn at half brightness with an alpha of 1.
    EXPECT_EQ(colors[576].args, (std::vector<double>{0.5, 0.5, 0.5, 1}));
    EXPECT_EQ(glrec::AttribDepth(), 0);
}

TEST_F(PlasmaEffectTest, InitLoadsBothPicturesThenWritesToTheConsole) {
    CPlasmaEffect effect;
    ASSERT_EQ(effect.Init(640, 360), 0);
    // Init goes through the runtime only and makes no GL call itself.
    EXPECT_TRUE(glrec::Calls().empty());
    const std::vector<SRuntimeCall>& calls = fakert::Calls();
    ASSERT_EQ(calls.size(), 4u);
    const std::vector<double> loadArgs = {1, 0, GL_REPEAT, GL_REPEAT, GL_LINEAR, GL_LINEAR,
                                          0, 1, 0,         0,         2};
    EXPECT_EQ(calls[0].name, "DEMOGL_TextureLoad");
    EXPECT_EQ(calls[0].text, "textures\\strom.jpg");
    // Both pictures must be loaded with the same settings. The last recorded argument is left out
    // of the comparison.
    EXPECT_EQ(std::vector<double>(calls[0].args.begin(), calls[0].args.end() - 1), loadArgs);
    EXPECT_EQ(calls[1].name, "DEMOGL_TextureLoad");
    EXPECT_EQ(calls[1].text, "textures\\circle.jpg");
    EXPECT_EQ(std::vector<double>(calls[1].args.begin(), calls[1].args.end() - 1), loadArgs);
    EXPECT_EQ(calls[2].name, "DEMOGL_ConsoleLogLine");
    EXPECT_EQ(calls[2].text, "noch n bisschen geduld...");
    EXPECT_EQ(calls[2].args, std::vector<double>{1});
    EXPECT_EQ(calls[3].name, "DEMOGL_ConsoleLogLine");
    EXPECT_EQ(calls[3].text, "");
    EXPECT_EQ(calls[3].args, std::vector<double>{1});
    EXPECT_EQ(effect.m_overlayTexture, 1u);
    EXPECT_EQ(effect.m_circleTexture, 2u);

    effect.Prepare();
    effect.End();
    const std::vector<SRuntimeCall> uploads = fakert::Find("DEMOGL_TextureUpload");
    const std::vector<SRuntimeCall> releases = fakert::Find("DEMOGL_TextureUnUpload");
    ASSERT_EQ(uploads.size(), 2u);
    ASSERT_EQ(releases.size(), 2u);
    // Upload and release both follow the load order, overlay first and circle second.
    EXPECT_EQ(uploads[0].args[0], 1.0);
    EXPECT_EQ(uploads[1].args[0], 2.0);
    EXPECT_EQ(releases[0].args[0], 1.0);
    EXPECT_EQ(releases[1].args[0], 2.0);
}

TEST_F(PlasmaEffectTest, FailedLoadStopsInitSilently) {
    struct SCase {
        const char* failing;
        size_t loadsMade;
        std::vector<double> released; // handles End gives back
    };
    const SCase cases[] = {
        {"textures\\strom.jpg", 1, {}},
        {"textures\\circle.jpg", 2, {1}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.failing);
        // Forgets the failure set by the previous case; otherwise the overlay would fail again in
        // the second case and the circle would never be tried.
        fakert::Reset();
        fakert::FailLoad(c.failing);
        CPlasmaEffect effect;
        EXPECT_EQ(effect.Init(640, 360), 1);
        // Init stops at the first failure: when the overlay fails, the circle is not even
        // requested.
        EXPECT_EQ(fakert::Find("DEMOGL_TextureLoad").size(), c.loadsMade);
        EXPECT_TRUE(fakert::Find("DEMOGL_ConsoleLogLine").empty());
        effect.Prepare();
        // Prepare uploads both textures whether or not they were loaded, while End gives back only
        // handles that a load returned.
        EXPECT_EQ(fakert::Find("DEMOGL_TextureUpload").size(), 2u);
        effect.End();
        std::vector<double> released;
        for (const SRuntimeCall& call : fakert::Find("DEMOGL_TextureUnUpload")) {
            released.push_back(call.args[0]);
        }
        EXPECT_EQ(released, c.released);
    }
}

TEST_F(PlasmaEffectTest, ParametersHaveNoEffect) {
    CPlasmaEffect effect;
    effect.Init(640, 360);
    effect.ReceiveFloat("SPEED", 100.0f, 0);
    effect.ReceiveInt("RESET", 1, 0);
    effect.RenderFrame(1000);
    // The same value that time 1000 gives without parameters, so neither the pace nor the start of
    // the plasma has moved.
    EXPECT_NEAR(effect.m_opacity[0][0], 0.0021836f, 5e-7);
    EXPECT_EQ(effect.m_overlayTexture, 1u);
    EXPECT_EQ(effect.m_circleTexture, 2u);
}

} // namespace
