// The text of the "what runs now" overlay and of the reload errors: music positions, numbers,
// the effect lines, the error list.
#include "DemoGL.h"
#include "Timeline.h"
#include "edit/Overlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// The head line: the show time, the music position on the script's grid when it declares
// one, and the pause.
TEST(Overlay, HeadLineGivesTimeMusicPositionAndPause) {
    struct SCase {
        int ms;
        // Thousandths of a beat per minute, so 120000 is 120 beats a minute; 0 stands for a script
        // without a grid, and the position is then left out.
        int milliBpm;
        int beatsPerBar;
        bool paused;
        const char* expected;
    };
    // The position is bar.beat.quarter of a beat, each counted from 1 and rounded down. At 120
    // beats a minute a beat lasts 500 ms and its quarter 125 ms, so 124 ms is still @1.1.1 and 125
    // ms is @1.1.2. 61000 ms is 122 beats, or 30 bars of four and 2 beats: @31.3.1. With three
    // beats to a bar, 1500 ms already opens bar 2. A time below zero is shown as zero.
    const SCase cases[] = {
        {0, 120000, 4, false, "0:00.000  @1.1.1"},
        {124, 120000, 4, false, "0:00.124  @1.1.1"},
        {125, 120000, 4, true, "0:00.125  @1.1.2  paused"},
        {2000, 120000, 4, false, "0:02.000  @2.1.1"},
        {1999, 120000, 4, false, "0:01.999  @1.4.4"},
        {1500, 120000, 3, false, "0:01.500  @2.1.1"},
        {61000, 120000, 4, false, "1:01.000  @31.3.1"},
        {61000, 0, 0, true, "1:01.000  paused"},
        {-20, 0, 0, false, "0:00.000"},
    };
    for (const SCase& c : cases) {
        SOverlayState state;
        state.time = c.ms;
        state.paused = c.paused;
        state.tempo.milliBpm = c.milliBpm;
        state.tempo.beatsPerBar = c.beatsPerBar;
        EXPECT_EQ(OverlayLines(state), std::vector<std::string>{c.expected}) << c.ms;
    }
}

TEST(Overlay, NumbersAreTheShortestTextOfTheSameFloat) {
    // 16777217 is 2^24 + 1, which a float cannot hold, so the literal itself is already 16777216.
    // A third needs all eight digits to read back as the same float, while 0.1 needs just one.
    const std::pair<float, const char*> cases[] = {
        {2000.0f, "2000"},
        {0.7f, "0.7"},
        {-3.0f, "-3"},
        {1e30f, "1e+30"},
        {0.0f, "0"},
        {16777217.0f, "16777216"},
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.33333334"},
        {0.000123f, "0.000123"},
        {-2.5e-7f, "-2.5e-07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OverlayNumber(c.first), c.second);
        // Exact comparison is meant here: the text must lead back to the very same float, not to a
        // near one.
        EXPECT_EQ(std::strtof(OverlayNumber(c.first).c_str(), nullptr), c.first);
    }
}

TEST(Overlay, LinesListTheRunningEffectsInDrawingOrder) {
    SOverlayState state;
    state.time = 71250;
    state.paused = true;
    state.tempo.milliBpm = 120000;
    state.tempo.beatsPerBar = 4;
    // Each entry gives name, layer, script line and parameters. They are handed over already in
    // layer order, so this test checks the layout and not any sorting.
    state.running = {
        {"CLEAR", 0, 2, {{"COLORBUFFER", "0"}, {"CLEARCOLOR", "255"}}},
        {"LIFE2D", 10, 22, {{"SPEED", "600"}, {"RUN", "1"}}},
        {"FADE", 90, 31, {}},
    };
    // Names are padded to the longest one, LIFE2D, and the line column is padded only where
    // parameters follow, so FADE ends without trailing blanks. 71250 ms is 570 quarters of a beat:
    // 35 bars of 16, then 2 beats and 2 quarters, hence @36.3.3.
    EXPECT_EQ(OverlayLines(state), (std::vector<std::string>{
                                       "1:11.250  @36.3.3  paused",
                                       "layer   0  CLEAR   line 2    COLORBUFFER=0 CLEARCOLOR=255",
                                       "layer  10  LIFE2D  line 22   SPEED=600 RUN=1",
                                       "layer  90  FADE    line 31",
                                   }));
    state.paused = false;
    state.tempo = STimelineTempo();
    state.running = {{"MENGER", 5, 0, {{"X", "1"}}}};
    EXPECT_EQ(OverlayLines(state), (std::vector<std::string>{"1:11.250", "layer   5  MENGER X=1"}));
    state.running.clear();
    EXPECT_EQ(OverlayLines(state), std::vector<std::string>{"1:11.250"});
}

TEST(Overlay, ErrorLinesShowTheFirstErrorsWithTheirLines) {
    std::vector<SDiagnostic> diagnostics;
    for (int line : {3, 5, 8, 13}) {
        SDiagnostic d;
        d.file = "brimsel.zaplex";
        d.line = line;
        d.warning = line == 5;
        d.message = "message " + std::to_string(line);
        diagnostics.push_back(d);
    }
    struct SCase {
        size_t shown;
        std::vector<std::string> expected;
    };
    // The closing count comes on top of the errors shown, so a limit of 2 can give three lines. It
    // is absent when the limit equals the 3 errors, and says "error" for one left over, "errors"
    // for two.
    const SCase cases[] = {
        {5,
         {"brimsel.zaplex:3: message 3", "brimsel.zaplex:8: message 8",
          "brimsel.zaplex:13: message 13"}},
        {3,
         {"brimsel.zaplex:3: message 3", "brimsel.zaplex:8: message 8",
          "brimsel.zaplex:13: message 13"}},
        {2, {"brimsel.zaplex:3: message 3", "brimsel.zaplex:8: message 8", "and 1 more error"}},
        {1, {"brimsel.zaplex:3: message 3", "and 2 more errors"}},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(ErrorLines(diagnostics, c.shown), c.expected) << c.shown;
    }
}

} // namespace

namespace {

// Draws nothing, so the player can start and stop effects here without a window or a graphics
// context.
class CSilentEffect : public CEffect {
public:
    void RenderFrame(long) override {}
};

// A script whose effects start, restart on another layer and are sent parameters again, with
// a beat grid of 120 beats a minute.
const char* const kScript = "tempo 120 4\n"
                            "0    start CLEAR layer 0\n"
                            "0    int   CLEAR CLEARCOLOR 255\n"
                            "0    start FADE layer 90\n"
                            "0    float FADE SPEED 2000\n"
                            "500  float FADE SPEED 700.5\n"
                            "500  int   CLEAR CLEARCOLOR 16\n"
                            "500  float FADE SRED 0.25\n"
                            "@1.3 start MENGER layer 10\n"
                            "1500 stop  FADE\n"
                            "2000 start FADE layer 5\n"
                            "2000 float MENGER SPEED 3\n"
                            "3000 end\n";

} // namespace

// The overlay of a playing show: after a jump and while playing on, each running effect in
// drawing order with its layer, the line that started it and what it was last sent.
TEST(Overlay, ListsWhatThePlayerRuns) {
    STimeline timeline;
    std::vector<SDiagnostic> diagnostics;
    const std::vector<std::string> names = {"CLEAR", "FADE", "MENGER"};
    ASSERT_TRUE(ParseTimeline(kScript, "test", names, timeline, diagnostics));
    // operator[] makes an effect the first time its name is asked for, and a std::map keeps its
    // elements in place as others are added, so the pointers handed out stay good. Declared before
    // the player, the map also outlives it.
    std::map<std::string, CSilentEffect> effects;
    CTimelinePlayer player(timeline, [&effects](const std::string& name) {
        return static_cast<CEffect*>(&effects[name]);
    });
    // 1200 ms is 9 full quarters of a beat, so @1.3.2. MENGER started at @1.3, which is 1000 ms.
    // Each parameter shows only its last value: the 500 ms lines have replaced 255 and 2000.
    const std::vector<std::string> at1200 = {
        "0:01.200  @1.3.2",
        "layer   0  CLEAR   line 2    CLEARCOLOR=16",
        "layer  10  MENGER  line 9",
        "layer  90  FADE    line 4    SPEED=700.5 SRED=0.25",
    };
    const std::vector<std::string> at2500 = {
        "0:02.500  @2.2.1  paused",
        "layer   0  CLEAR   line 2    CLEARCOLOR=16",
        "layer   5  FADE    line 11   SPEED=700.5 SRED=0.25",
        "layer  10  MENGER  line 9    SPEED=3",
    };
    player.Seek(1200);
    EXPECT_EQ(OverlayLines(OverlayState(player, timeline.tempo, 1200, false)), at1200);
    // Plays on from 1200 ms across the stop and the restart, the path that the later jump to 2500
    // ms has to match.
    player.Advance(2500);
    EXPECT_EQ(OverlayLines(OverlayState(player, timeline.tempo, 2500, true)), at2500);
    // A jump back forgets what was sent after it; a jump forward gives what playing gave.
    player.Seek(100);
    // Only the lines at 0 ms count at 100 ms, so 255 and 2000 are back and SRED is gone. Without
    // MENGER the name column narrows to five letters.
    EXPECT_EQ(
        OverlayLines(OverlayState(player, timeline.tempo, 100, false)),
        (std::vector<std::string>{"0:00.100  @1.1.1", "layer   0  CLEAR  line 2    CLEARCOLOR=255",
                                  "layer  90  FADE   line 4    SPEED=2000"}));
    player.Seek(2500);
    EXPECT_EQ(OverlayLines(OverlayState(player, timeline.tempo, 2500, true)), at2500);
    player.StopAll();
}
