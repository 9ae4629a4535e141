/*
 * Checks a Game of Life effect on an 18 by 32 grid whose edges wrap, through both its fields and
 * the GL calls it makes. The fixture clears the two recorders, then runs Init, which seeds the
 * grid, and Prepare, which clears the timer, so a test starts from the same six live cells. Tests
 * send parameters, render frames at chosen times and compare the stored grid with what was drawn.
 * A frame draws the grid first and steps it afterwards, so after a step the drawn count lags the
 * stored one until the next frame.
 */
#include "flat/Life2DEffect.h"

#include "FakeRuntime.h"
#include "GLRecorder.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using SCellList = std::vector<std::pair<int, int>>; // (row, column), row-major order

// Scans row by row, so the result can be compared directly with a literal list, which must be
// sorted by row and then by column. A value other than 0 or 1 is reported, but the scan goes on.
SCellList LiveCells(const CLife2DEffect& effect) {
    SCellList live;
    for (int r = 0; r < CLife2DEffect::kRows; ++r) {
        for (int c = 0; c < CLife2DEffect::kColumns; ++c) {
            EXPECT_TRUE(effect.m_cells[r][c].current == 0 || effect.m_cells[r][c].current == 1);
            if (effect.m_cells[r][c].current != 0) {
                live.emplace_back(r, c);
            }
        }
    }
    return live;
}

// Replaces the current generation only; next, the timer and the parameters keep their values. The
// pairs index m_cells unchecked, so rows must lie in 0 to 17 and columns in 0 to 31.
void SetCells(CLife2DEffect& effect, const SCellList& live) {
    for (auto& row : effect.m_cells) {
        for (SLifeCell& cell : row) {
            cell.current = 0;
        }
    }
    for (const auto& rc : live) {
        effect.m_cells[rc.first][rc.second].current = 1;
    }
}

// The seed, in the order LiveCells returns. It grows to 8, 10, 12 and 16 cells in its first four
// steps, so a test can tell from the count alone how many steps have run.
const SCellList kStaircase = {{7, 14}, {8, 14}, {8, 15}, {9, 15}, {9, 16}, {10, 16}};

class Life2DEffectTest : public ::testing::Test {
protected:
    // StepPaceFollowsSpeed also calls this by hand, to put the same m_effect back to its starting
    // state between cases.
    void SetUp() override {
        glrec::Reset();
        fakert::Reset();
        ASSERT_EQ(m_effect.Init(640, 360), 0);
        m_effect.Prepare();
    }

    // Draws one frame and returns how many live cells it drew.
    int DrawnCells(long time) {
        // Vertices of earlier frames would be counted too without this reset. A cell is a quad of
        // four vertices, so 24 vertices mean 6 cells.
        glrec::Reset();
        m_effect.RenderFrame(time);
        return int(glrec::Find("glVertex2i").size()) / 4;
    }

    CLife2DEffect m_effect;
};

TEST_F(Life2DEffectTest, InitSeedsTheStaircaseAndTiming) {
    EXPECT_EQ(LiveCells(m_effect), kStaircase);
    EXPECT_EQ(m_effect.m_speed, 1000);
    EXPECT_EQ(m_effect.m_running, 1);
    EXPECT_EQ(m_effect.m_stepRequested, 0);
    // -1 marks a timer that has not started; the next frame drawn while running takes its own time
    // as the start.
    EXPECT_EQ(m_effect.m_startTime, -1);
}

TEST_F(Life2DEffectTest, InitSeedsTheGridEvenWhenThePictureFails) {
    // The failure must be set before Init, and a second effect is needed because the fixture's one
    // has already loaded its picture.
    fakert::FailLoad("textures\\cell2d.jpg");
    CLife2DEffect effect;
    EXPECT_EQ(effect.Init(640, 360), 1);
    EXPECT_EQ(LiveCells(effect), kStaircase);
    EXPECT_EQ(effect.m_speed, 1000);
    EXPECT_EQ(effect.m_running, 1);
}

TEST_F(Life2DEffectTest, InitClearsAnEarlierGrid) {
    m_effect.m_cells[0][0].current = 1;
    // Seeding has to clear the next generation as well as the current one, so a cell is planted in
    // each.
    m_effect.m_cells[3][3].next = 1;
    m_effect.m_running = 0;
    m_effect.Init(640, 360);
    EXPECT_EQ(LiveCells(m_effect), kStaircase);
    EXPECT_EQ(m_effect.m_cells[3][3].next, 0);
    EXPECT_EQ(m_effect.m_running, 1);
}

TEST_F(Life2DEffectTest, FirstGenerationsOnTheDefaultTimer) {
    // Each generation is held until the first frame more than 1000 ms after the frame that
    // first showed it; a generation computed in a frame is drawn from the next frame on.
    struct SFrame {
        long time;
        int drawn;
        int liveAfter;
    };
    const SFrame frames[] = {
        {0, 6, 6},     {1000, 6, 6},   {1001, 6, 8},   {1002, 8, 8},   {2002, 8, 8},
        {2003, 8, 10}, {2004, 10, 10}, {3005, 10, 12}, {3006, 12, 12},
    };
    // The wait is strict: 1000 is not yet more than 1000 ms after 0, but 1001 is. The new
    // generation is first shown at 1002, which restarts the wait, so 2002 still holds and 2003
    // steps.
    for (const SFrame& f : frames) {
        SCOPED_TRACE(f.time);
        EXPECT_EQ(DrawnCells(f.time), f.drawn);
        EXPECT_EQ(int(LiveCells(m_effect).size()), f.liveAfter);
    }
}

TEST_F(Life2DEffectTest, OneStepFromTheStaircase) {
    // The value of NEXTGEN does not matter: 0 requests a step just as 1 and 7 do in other tests.
    m_effect.ReceiveInt("NEXTGEN", 0, 0);
    m_effect.RenderFrame(0);
    // Cell (7, 15) is born because (7, 14), (8, 14) and (8, 15) make three neighbours. Cells (8,
    // 15) and (9, 15) have four each and die, which opens the hole in the middle.
    EXPECT_EQ(
        LiveCells(m_effect),
        (SCellList{{7, 14}, {7, 15}, {8, 14}, {8, 16}, {9, 14}, {9, 16}, {10, 15}, {10, 16}}));
}

TEST_F(Life2DEffectTest, EdgesWrapAround) {
    struct SCase {
        const char* title;
        SCellList before;
        SCellList after;
    };
    const SCase cases[] = {
        {"a block straddling the corner stays",
         {{0, 0}, {0, 31}, {17, 0}, {17, 31}},
         {{0, 0}, {0, 31}, {17, 0}, {17, 31}}},
        {"a blinker across the left and right edges turns upright",
         {{5, 31}, {5, 0}, {5, 1}},
         {{4, 0}, {5, 0}, {6, 0}}},
        {"a blinker across the top and bottom edges lies down",
         {{17, 5}, {0, 5}, {1, 5}},
         {{0, 4}, {0, 5}, {0, 6}}},
        {"a lone cell in a corner dies", {{17, 31}}, {}},
    };
    // In the second case (4, 0) is born from (5, 31), (5, 0) and (5, 1); the first counts as a
    // neighbour only because column 0 wraps to column 31.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.title);
        SetCells(m_effect, c.before);
        m_effect.ReceiveInt("NEXTGEN", 1, 0);
        // Time stays at 0 through all the cases, so the timer never runs out and the request alone
        // causes one step per case.
        m_effect.RenderFrame(0);
        EXPECT_EQ(LiveCells(m_effect), c.after);
    }
}

TEST_F(Life2DEffectTest, NextGenWhileStoppedStepsOnceAndStaysStopped) {
    m_effect.ReceiveInt("RUN", 0, 0);
    EXPECT_EQ(DrawnCells(0), 6);
    // However long the gap, a stopped effect neither steps nor starts its timer.
    EXPECT_EQ(DrawnCells(50000), 6);
    EXPECT_EQ(m_effect.m_startTime, -1);
    m_effect.ReceiveInt("NEXTGEN", 7, 0);
    EXPECT_EQ(m_effect.m_stepRequested, 1);
    // The requested step runs after the drawing, so this frame still shows 6 cells while the grid
    // already holds 8. The request is used up, and the frame at 90000 steps no further.
    EXPECT_EQ(DrawnCells(50001), 6);
    EXPECT_EQ(LiveCells(m_effect).size(), 8u);
    EXPECT_EQ(DrawnCells(90000), 8);
    EXPECT_EQ(LiveCells(m_effect).size(), 8u);
    EXPECT_EQ(m_effect.m_running, 0);
    EXPECT_EQ(m_effect.m_stepRequested, 0);
}

TEST_F(Life2DEffectTest, RunZeroClearsTheTimer) {
    DrawnCells(0);
    DrawnCells(900);
    m_effect.ReceiveInt("RUN", 0, 0);
    EXPECT_EQ(m_effect.m_running, 0);
    EXPECT_EQ(m_effect.m_startTime, -1);
    // Any nonzero value is stored as 1.
    m_effect.ReceiveInt("RUN", 5, 0);
    EXPECT_EQ(m_effect.m_running, 1);
    // The wait starts afresh at the next frame, not at time 0.
    DrawnCells(1500);
    EXPECT_EQ(m_effect.m_startTime, 1500);
    // Exactly 1000 ms after the new start, so nothing moves until 2501. Had the old start of 0
    // survived, the frame at 1500 would already have stepped.
    DrawnCells(2500);
    EXPECT_EQ(LiveCells(m_effect).size(), 6u);
    DrawnCells(2501);
    EXPECT_EQ(LiveCells(m_effect).size(), 8u);
}

TEST_F(Life2DEffectTest, StepPaceFollowsSpeed) {
    // Live cells after each frame, 10 ms apart, starting from the staircase.
    struct SCase {
        int speed;
        std::vector<int> liveAfter;
    };
    const SCase cases[] = {
        {0, {6, 8, 8, 10}},    // every second frame
        {-1, {8, 10, 12, 16}}, // every frame
        {15, {6, 6, 8, 8}},    // the second frame is 10 ms on, the third 20 ms
        {1000, {6, 6, 6, 6}},
    };
    // With speed 0 the frame at 10 starts the timer, 20 steps because 10 > 0, 30 starts it again
    // and 40 steps. With -1 even the starting frame passes, since 0 > -1, so no frame is spent
    // waiting.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.speed);
        SetUp();
        m_effect.ReceiveInt("SPEED", c.speed, 0);
        std::vector<int> live;
        for (long t = 10; t <= 40; t += 10) {
            m_effect.RenderFrame(t);
            live.push_back(int(LiveCells(m_effect).size()));
        }
        EXPECT_EQ(live, c.liveAfter);
    }
}

TEST_F(Life2DEffectTest, TimerCountsDistanceEitherWay) {
    DrawnCells(5000);
    // A clock that runs backwards counts too: 4000 is 1000 ms from the start and holds, 3999 is
    // 1001 ms away and steps.
    DrawnCells(4000);
    EXPECT_EQ(LiveCells(m_effect).size(), 6u);
    DrawnCells(3999);
    EXPECT_EQ(LiveCells(m_effect).size(), 8u);
}

TEST_F(Life2DEffectTest, PrepareClearsTheTimerButKeepsTheGrid) {
    m_effect.ReceiveInt("NEXTGEN", 0, 0);
    DrawnCells(0);
    // Leaves a started timer behind, so that the -1 checked below can only come from Prepare.
    DrawnCells(100);
    m_effect.Prepare();
    EXPECT_EQ(m_effect.m_startTime, -1);
    EXPECT_EQ(LiveCells(m_effect).size(), 8u);
}

TEST_F(Life2DEffectTest, FloatParametersAreIgnored) {
    m_effect.ReceiveFloat("RUN", 0.0f, 0);
    m_effect.ReceiveFloat("SPEED", 5.0f, 0);
    m_effect.ReceiveFloat("NEXTGEN", 1.0f, 0);
    // Names are matched by case, so this integer is ignored as well.
    m_effect.ReceiveInt("run", 0, 0);
    EXPECT_EQ(m_effect.m_running, 1);
    EXPECT_EQ(m_effect.m_speed, 1000);
    EXPECT_EQ(m_effect.m_stepRequested, 0);
}

TEST_F(Life2DEffectTest, DrawsBackgroundThenOneTexturedSquarePerLiveCell) {
    glrec::Reset();
    m_effect.RenderFrame(0);
    const std::string names = glrec::Names();
    // Everything before the first texture coordinate is set-up and background, and its order
    // matters: the rectangle is drawn before texturing is enabled, so it stays a plain colour.
    EXPECT_EQ(names.substr(0, names.find(" glTexCoord2f")),
              "glPushAttrib glMatrixMode glLoadIdentity glOrtho glMatrixMode glLoadIdentity "
              "glDisable glColor3ub glRecti glEnable glBindTexture glColor3f glBegin");
    EXPECT_EQ(names.substr(names.rfind("glVertex2i")), "glVertex2i glEnd glPopAttrib");
    EXPECT_EQ(glrec::Find("glOrtho")[0].args, (std::vector<double>{0, 640, 0, 360, -10, 10}));
    EXPECT_EQ(glrec::Find("glDisable")[0][0], double(GL_DEPTH_TEST));
    EXPECT_EQ(glrec::Find("glColor3ub")[0].args, (std::vector<double>{128, 144, 160}));
    EXPECT_EQ(glrec::Find("glRecti")[0].args, (std::vector<double>{0, 0, 640, 360}));
    EXPECT_EQ(glrec::Find("glEnable")[0][0], double(GL_TEXTURE_2D));
    EXPECT_EQ(glrec::Find("glBindTexture")[0].args,
              (std::vector<double>{GL_TEXTURE_2D, double(m_effect.m_texture)}));
    EXPECT_EQ(glrec::Find("glColor3f")[0].args, (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(glrec::Find("glBegin")[0][0], double(GL_QUADS));
    // The squares are drawn without setting up blending.
    EXPECT_TRUE(glrec::Find("glBlendFunc").empty());

    // The first live cell in row-major order is (7, 14): the square from (281, 141) to
    // (299, 159), with the picture's t = 0 edge at the top.
    const std::vector<SGLCall> tex = glrec::Find("glTexCoord2f");
    // Four vertices per cell run top right, top left, bottom left, bottom right. A cell is 20
    // pixels wide with a one pixel margin: column 14 gives 14 * 20 + 1 = 281 to 14 * 20 + 19 =
    // 299.
    const std::vector<SGLCall> pos = glrec::Find("glVertex2i");
    ASSERT_EQ(pos.size(), 24u);
    ASSERT_EQ(tex.size(), 24u);
    const double texCorners[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    const double corners[4][2] = {{299, 159}, {281, 159}, {281, 141}, {299, 141}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tex[i].args, (std::vector<double>{texCorners[i][0], texCorners[i][1]}));
        EXPECT_EQ(pos[i].args, (std::vector<double>{corners[i][0], corners[i][1]}));
    }
    // The last, (10, 16), from (321, 201) to (339, 219).
    EXPECT_EQ(pos[20].args, (std::vector<double>{339, 219}));
    EXPECT_EQ(pos[22].args, (std::vector<double>{321, 201}));
    EXPECT_EQ(glrec::AttribDepth(), 0);
}

TEST_F(Life2DEffectTest, CornerCellsDrawAtTheViewsCorners) {
    SetCells(m_effect, {{0, 0}, {17, 31}});
    m_effect.ReceiveInt("RUN", 0, 0);
    glrec::Reset();
    m_effect.RenderFrame(0);
    const std::vector<SGLCall> pos = glrec::Find("glVertex2i");
    ASSERT_EQ(pos.size(), 8u);
    // Index 2 is the bottom left corner of the first cell and index 4 the top right corner of the
    // second, the two points nearest the view's own corners.
    EXPECT_EQ(pos[2].args, (std::vector<double>{1, 1}));
    EXPECT_EQ(pos[4].args, (std::vector<double>{639, 359}));
}

} // namespace
