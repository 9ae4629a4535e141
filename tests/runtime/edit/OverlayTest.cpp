// The text of the "what runs now" overlay and of the reload errors: music positions, numbers,
// the effect lines, the error list.
#include "Timeline.h"
#include "edit/Overlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct SPositionCase {
    int ms;
    double bpm;
    int beatsPerBar;
    const char* expected;
};

TEST(Overlay, MusicPositionCountsBarsBeatsAndSixteenthsFromOne) {
    const SPositionCase cases[] = {
        {0, 120.0, 4, "@1.1.1"},    {124, 120.0, 4, "@1.1.1"},  {125, 120.0, 4, "@1.1.2"},
        {499, 120.0, 4, "@1.1.4"},  {500, 120.0, 4, "@1.2.1"},  {1999, 120.0, 4, "@1.4.4"},
        {2000, 120.0, 4, "@2.1.1"}, {1500, 120.0, 3, "@2.1.1"}, {61000, 120.0, 4, "@31.3.1"},
        {480, 125.0, 4, "@1.2.1"},  {1000, 0.0, 4, ""},         {1000, 120.0, 0, ""},
    };
    for (const SPositionCase& c : cases) {
        EXPECT_EQ(MusicPosition(c.ms, c.bpm, c.beatsPerBar), c.expected)
            << c.ms << " ms at " << c.bpm << " bpm, " << c.beatsPerBar << " beats a bar";
    }
}

// A position written in the script, turned into whole milliseconds the way the script does
// ((bar - 1) × beats a bar + beat - 1) × 60000 / bpm + (sixteenth - 1) × 15000 / bpm, rounded),
// reads back as itself, also at tempos whose beats are no whole number of milliseconds.
TEST(Overlay, MusicPositionGivesBackTheWrittenPosition) {
    for (const double bpm : {120.0, 133.0, 97.5, 174.0}) {
        for (int bar = 1; bar <= 40; ++bar) {
            for (int beat = 1; beat <= 3; ++beat) {
                for (int sixteenth = 1; sixteenth <= 4; ++sixteenth) {
                    const double exact = ((bar - 1) * 3 + beat - 1) * 60000.0 / bpm +
                                         (sixteenth - 1) * 15000.0 / bpm;
                    const int ms = static_cast<int>(std::lround(exact));
                    const std::string written = "@" + std::to_string(bar) + "." +
                                                std::to_string(beat) + "." +
                                                std::to_string(sixteenth);
                    EXPECT_EQ(MusicPosition(ms, bpm, 3), written) << ms << " ms at " << bpm;
                }
            }
        }
    }
}

TEST(Overlay, NumbersAreTheShortestTextOfTheSameFloat) {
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
        EXPECT_EQ(std::strtof(OverlayNumber(c.first).c_str(), nullptr), c.first);
    }
}

TEST(Overlay, LinesListTheRunningEffectsInDrawingOrder) {
    SOverlayState state;
    state.time = 71250;
    state.paused = true;
    state.bpm = 120.0;
    state.beatsPerBar = 4;
    state.running = {
        {"CLEAR", 0, 2, {{"COLORBUFFER", "0"}, {"CLEARCOLOR", "255"}}},
        {"LIFE2D", 10, 22, {{"SPEED", "600"}, {"RUN", "1"}}},
        {"FADE", 90, 31, {}},
    };
    EXPECT_EQ(OverlayLines(state), (std::vector<std::string>{
                                       "1:11.250  @36.3.3  paused",
                                       "layer   0  CLEAR   line 2    COLORBUFFER=0 CLEARCOLOR=255",
                                       "layer  10  LIFE2D  line 22   SPEED=600 RUN=1",
                                       "layer  90  FADE    line 31",
                                   }));
    state.paused = false;
    state.bpm = 0.0;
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
