// The soundtrack's lines: the music file a script names, the tempo it declares, and times
// written as music positions on that tempo's beat grid.
#include "Timeline.h"
#include "TimelineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace timeline_test;

// Demands a parse without errors or warnings. It uses EXPECT because gtest's ASSERT macros can
// only return from void functions, so a timeline comes back even after a failure. Scripts given to
// it may lack an end or stop an effect not started: ParseTimeline reports neither, whereas
// LoadTimeline warns of both.
STimeline ParseClean(const std::string& text) {
    STimeline timeline;
    std::vector<SDiagnostic> diagnostics;
    EXPECT_TRUE(ParseTimeline(text, "s", kNames, timeline, diagnostics)) << text;
    EXPECT_EQ(Formatted(diagnostics), Lines{}) << text;
    return timeline;
}

TEST(TimelineMusic, PositionsBecomeMillisecondsOnTheDeclaredGrid) {
    // The time is (bar - 1) * beats per bar + (beat - 1) beats plus (sixteenth - 1) quarter beats,
    // at 60000 / BPM ms a beat. Rounding happens once, on the total: at 130 BPM a beat is 461.54
    // ms, so @2.1 is 1846, while four beats rounded to 462 would drift to 1848.
    struct SCase {
        const char* tempo;
        const char* written;
        int ms;
    } cases[] = {
        {"tempo 120 4", "@1.1", 0},
        {"tempo 120 4", "@1.2", 500},
        {"tempo 120 4", "@1.4", 1500},
        {"tempo 120 4", "@2.1", 2000},
        {"tempo 120 4", "@1.1.2", 125},
        {"tempo 120 4", "@1.1.1", 0},
        {"tempo 120 4", "@3.4.4", 5875},  // (2*4 + 3) beats of 500 ms + 3 sixteenths of 125
        {"tempo 120 3", "@3.1", 3000},    // three beats a bar
        {"tempo 130 4", "@1.1.2", 115},   // 115.38 rounds down
        {"tempo 130 4", "@1.2", 462},     // 461.54 rounds up
        {"tempo 130 4", "@2.1", 1846},    // 1846.15
        {"tempo 80 4", "@1.1.2", 188},    // 187.5: halves round up
        {"tempo 80 4", "@1.1.4", 563},    // 562.5
        {"tempo 125.5 3", "@2.1", 1434},  // 1434.26
        {"tempo 99.999 4", "@2.1", 2400}, // 2400.02
        {"tempo 1 1", "@2.1", 60000},
        {"tempo 1000 32", "@1.32.4", 1905}, // 31 beats of 60 ms and 3 sixteenths of 15 ms
        {"tempo 1 1", "@35791.1", 2147400000},
    };
    for (const SCase& c : cases) {
        const std::string script = std::string(c.tempo) + "\n" + c.written + " stop FADE";
        STimeline timeline = ParseClean(script);
        // An ASSERT, since events[0] below would be out of bounds on an empty list.
        ASSERT_EQ(timeline.events.size(), 1u) << script;
        EXPECT_EQ(timeline.events[0].time, c.ms) << script;
        EXPECT_EQ(timeline.events[0].line, 2) << script;
    }
}

TEST(TimelineMusic, ThePositionAtATimeIsTheOneWrittenForIt) {
    // Every sixteenth of the first bars on grids whose sixteenths are whole, halves and
    // repeating fractions of a millisecond: the time written for a position maps back to it,
    // and the millisecond before belongs to the sixteenth before.
    const STimelineTempo tempos[] = {{120000, 4, 1}, {130000, 4, 1},   {80000, 3, 1},
                                     {125500, 7, 1}, {1000000, 32, 1}, {33333, 2, 1}};
    for (const STimelineTempo& tempo : tempos) {
        // Starts afresh for each tempo. Its initial value is not compared: the first position,
        // @1.1.1, falls at 0 ms, and the check against it is skipped there.
        SMusicalPosition previous;
        for (int bar = 1; bar <= 3; ++bar) {
            for (int beat = 1; beat <= tempo.beatsPerBar; ++beat) {
                for (int sixteenth = 1; sixteenth <= 4; ++sixteenth) {
                    const SMusicalPosition position{bar, beat, sixteenth};
                    const std::string written = FormatMusicalPosition(position);
                    int ms = -1;
                    ASSERT_TRUE(MusicalTimeMs(tempo, position, ms)) << written;
                    // Rounding makes this more than a division. At 130 BPM the second sixteenth
                    // starts at 115.38 ms but is written as 115; flooring 115 / 115.38 would give
                    // the first sixteenth, yet 115 must map to @1.1.2.
                    EXPECT_EQ(FormatMusicalPosition(MusicalPosition(tempo, ms)), written)
                        << tempo.milliBpm << " " << ms;
                    if (ms > 0) {
                        // The other side of the boundary: at 80 BPM the second sixteenth starts at
                        // 187.5 ms and is written as 188, so 187 still belongs to @1.1.1.
                        EXPECT_EQ(FormatMusicalPosition(MusicalPosition(tempo, ms - 1)),
                                  FormatMusicalPosition(previous))
                            << tempo.milliBpm << " " << written;
                    }
                    // The loops run in time order, so this is the sixteenth just before the next
                    // one even across a bar line: @1.4.4 comes before @2.1.1 with four beats a
                    // bar.
                    previous = position;
                }
            }
        }
    }
    EXPECT_EQ(FormatMusicalPosition({12, 3, 1}), "@12.3.1");
}

TEST(TimelineMusic, MusicAndTempoAreKeptWithTheirLines) {
    struct SCase {
        const char* script;
        const char* music;
        int musicLine;
        int milliBpm;
        int beatsPerBar;
        int tempoLine;
    } cases[] = {
        {"0 end", "", 0, 0, 0, 0},
        {"music music/brimsel.xm\n0 end", "music/brimsel.xm", 1, 0, 0, 0},
        {"# soundtrack\n  music\tbrimsel.xm  # comment\n0 end", "brimsel.xm", 2, 0, 0, 0},
        {"music ./music/a..b.xm\n0 end", "./music/a..b.xm", 1, 0, 0, 0},
        {"0 start FADE layer 1\ntempo 120 4\n@2.1 end", "", 0, 120000, 4, 2},
        {"tempo 117.5 3\nmusic x.xm\n0 end", "x.xm", 2, 117500, 3, 1},
        {"tempo 99.999 32\n0 end", "", 0, 99999, 32, 1},
    };
    for (const SCase& c : cases) {
        STimeline timeline = ParseClean(c.script);
        EXPECT_EQ(timeline.music, c.music) << c.script;
        EXPECT_EQ(timeline.musicLine, c.musicLine) << c.script;
        // The tempo is held in thousandths of a beat per minute, so three decimals fit an integer
        // exactly: 117.5 becomes 117500 and 99.999 becomes 99999.
        EXPECT_EQ(timeline.tempo.milliBpm, c.milliBpm) << c.script;
        EXPECT_EQ(timeline.tempo.beatsPerBar, c.beatsPerBar) << c.script;
        EXPECT_EQ(timeline.tempo.line, c.tempoLine) << c.script;
        // EXPECT_EQ compares the doubles exactly, with no tolerance.
        EXPECT_EQ(timeline.tempo.Bpm(), c.milliBpm / 1000.0) << c.script;
    }
}

TEST(TimelineMusic, BadLinesGiveOneMessageEach) {
    const std::string position = ": write @BAR.BEAT or @BAR.BEAT.SIXTEENTH, counted from @1.1";
    const std::string bpm = ": beats per minute, 1 to 1000 with up to three decimals";
    const std::string beats = ": a whole number, 1 to 32";
    // The upper limit 35791:23.647 is 35791 * 60000 + 23647 = 2147483647 ms, the largest 32-bit
    // int. At one beat a minute, @35793.1 would be 35792 * 60000 = 2147520000 and is refused.
    // Order is judged in milliseconds whatever the spelling: @2.1 is 2000 ms at 120 BPM, hence
    // earlier than 0:02.001.
    struct SCase {
        std::string script;
        std::string message;
        int line = 0; // the line the message is about; 0 = the script's last
    } cases[] = {
        {"@1.1 stop FADE", "music position \"@1.1\" before a tempo line: declare the beat grid "
                           "first (tempo BPM BEATS_PER_BAR)"},
        {"@1.1 stop FADE\ntempo 120 4",
         "music position \"@1.1\" before a tempo line: declare the beat grid first (tempo BPM "
         "BEATS_PER_BAR)",
         1},
        {"tempo 120 4\n@1.5 stop FADE", "beat 5 in \"@1.5\" is outside 1..4 (tempo on line 1)"},
        {"tempo 120 3\n@2.0 stop FADE", "beat 0 in \"@2.0\" is outside 1..3 (tempo on line 1)"},
        {"tempo 120 4\n@1.1.5 stop FADE", "sixteenth 5 in \"@1.1.5\" is outside 1..4"},
        {"tempo 120 4\n@1.1.0 stop FADE", "sixteenth 0 in \"@1.1.0\" is outside 1..4"},
        {"tempo 120 4\n@0.1 stop FADE", "bar 0 in \"@0.1\": bars count from 1"},
        {"tempo 120 4\n@1 stop FADE", "malformed music position \"@1\"" + position},
        {"tempo 120 4\n@ stop FADE", "malformed music position \"@\"" + position},
        {"tempo 120 4\n@1.1.1.1 stop FADE", "malformed music position \"@1.1.1.1\"" + position},
        {"tempo 120 4\n@1..1 stop FADE", "malformed music position \"@1..1\"" + position},
        {"tempo 120 4\n@1.1. stop FADE", "malformed music position \"@1.1.\"" + position},
        {"tempo 120 4\n@a.1 stop FADE", "malformed music position \"@a.1\"" + position},
        {"tempo 120 4\n@+1.1 stop FADE", "malformed music position \"@+1.1\"" + position},
        {"tempo 1 1\n@35793.1 end", "music position \"@35793.1\" is out of range (up to "
                                    "35791:23.647)"},
        {"tempo 120 4\n@99999999999999999999.1 end",
         "music position \"@99999999999999999999.1\" is out of range (up to 35791:23.647)"},
        {"tempo 120 4\n@2.1 stop FADE\n@1.4 stop FADE",
         "time \"@1.4\" is earlier than 0:02.000 on line 2: times may not go backwards"},
        {"tempo 120 4\n0:02.001 stop FADE\n@2.1 stop FADE",
         "time \"@2.1\" is earlier than 0:02.001 on line 2: times may not go backwards"},
        {"tempo 0 4", "malformed tempo \"0\"" + bpm},
        {"tempo 0.999 4", "malformed tempo \"0.999\"" + bpm},
        {"tempo 1000.001 4", "malformed tempo \"1000.001\"" + bpm},
        {"tempo 120.0001 4", "malformed tempo \"120.0001\"" + bpm},
        {"tempo 120, 4", "malformed tempo \"120,\"" + bpm},
        {"tempo -120 4", "malformed tempo \"-120\"" + bpm},
        {"tempo 120 0", "malformed beats per bar \"0\"" + beats},
        {"tempo 120 33", "malformed beats per bar \"33\"" + beats},
        {"tempo 120 +4", "malformed beats per bar \"+4\"" + beats},
        {"tempo 120 4.5", "malformed beats per bar \"4.5\"" + beats},
        {"tempo 120", "\"tempo 120\" is incomplete: write tempo BPM BEATS_PER_BAR"},
        {"tempo 120 4 4", "unexpected \"4\" after tempo BPM BEATS_PER_BAR"},
        {"tempo 120 4\ntempo 60 4",
         "a second tempo line: the beat grid was declared on line 1 (one tempo a script)"},
        {"0 tempo 120 4", "tempo lines take no time: write tempo BPM BEATS_PER_BAR"},
        {"0 music a.xm", "music lines take no time: write music FILE"},
        {"music", "\"music\" is incomplete: write music FILE"},
        {"music a.xm b.xm", "unexpected \"b.xm\" after music FILE"},
        {"music /home/x/a.xm", "music path \"/home/x/a.xm\" is absolute: write it relative to "
                               "the data folder (music/brimsel.xm)"},
        {"music ../a.xm", "music path \"../a.xm\" has a \"..\" component: it must stay inside "
                          "the data folder"},
        {"music music/../../a.xm", "music path \"music/../../a.xm\" has a \"..\" component: it "
                                   "must stay inside the data folder"},
        {"music music/..", "music path \"music/..\" has a \"..\" component: it must stay inside "
                           "the data folder"},
        {"music a.xm\nmusic b.xm",
         "a second music line: the soundtrack was named on line 1 (one soundtrack a script)"},
    };
    for (const SCase& c : cases) {
        // The scripts end without a line break, so the last line is the number of breaks plus one.
        // A trailing '\n' in a case would push the expected number one too far.
        const int line =
            c.line != 0 ? c.line
                        : 1 + static_cast<int>(std::count(c.script.begin(), c.script.end(), '\n'));
        STimeline timeline;
        std::vector<SDiagnostic> diagnostics;
        EXPECT_FALSE(ParseTimeline(c.script, "s", kNames, timeline, diagnostics)) << c.script;
        // The whole list is compared, so a bad line must not set off a second complaint.
        EXPECT_EQ(Formatted(diagnostics), Lines{"s:" + std::to_string(line) + ": " + c.message})
            << c.script;
    }
}

TEST(TimelineMusic, APositionOffTheGridIsRefusedOutsideTheScriptToo) {
    const STimelineTempo grid{120000, 4, 1};
    // MusicalTimeMs must check its arguments itself, as callers can hand it values that no parsed
    // line would give. An undeclared tempo has 0 milliBpm, which cannot give a beat length. In the
    // largest bar, 2147483646 * 4 + 3 beats already overflow a 32-bit int before they are turned
    // into milliseconds.
    struct SCase {
        STimelineTempo tempo;
        SMusicalPosition position;
    } cases[] = {
        {{}, {1, 1, 1}},   // no tempo declared
        {grid, {0, 1, 1}}, // bars count from 1
        {grid, {1, 5, 1}}, // past the bar's last beat
        {grid, {1, 0, 1}},
        {grid, {1, 1, 5}}, // past the beat's last sixteenth
        {grid, {1, 1, 0}},
        {grid, {2147483647, 4, 4}},   // past 2^31 - 1 ms
        {{999, 4, 1}, {1, 1, 1}},     // below 1 BPM
        {{120000, 33, 1}, {1, 1, 1}}, // more beats a bar than a tempo line may give
    };
    for (const SCase& c : cases) {
        // A value no position can yield, since times start at 0. Finding it unchanged shows that a
        // refusal leaves the caller's variable alone.
        int ms = -7;
        EXPECT_FALSE(MusicalTimeMs(c.tempo, c.position, ms))
            << c.tempo.milliBpm << " " << FormatMusicalPosition(c.position);
        EXPECT_EQ(ms, -7);
    }
}

} // namespace
