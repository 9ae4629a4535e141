// A module cut short anywhere is damaged (the project's XM, a MOD), the whole one is not; and
// the --check warnings about the module a script names: a song much shorter than the show, a
// tempo line that does not match the module's tempo and speed, what libopenmpt said while
// loading.
#include "audio/ModuleCheck.h"

#include "XmWriter.h"

#include <libopenmpt/libopenmpt.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A file that can't be opened yields an empty vector here, without an error; the size check at the
// start of the first test is what reports it.
std::vector<uint8_t> ProjectModule() {
    std::ifstream file(std::string(BRIMSEL_TEST_DATA_DIR) + "/music/brimsel.xm", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// Runs LintMusic into an empty list and returns each diagnostic as its formatted text, so the
// cases below compare whole lines: file, line number, severity, wording and order.
std::vector<std::string> Lint(const STimeline& timeline, const SModuleFacts& facts) {
    std::vector<SDiagnostic> warnings;
    LintMusic(timeline, facts, warnings);
    std::vector<std::string> lines;
    for (const SDiagnostic& d : warnings) {
        lines.push_back(d.Format());
    }
    return lines;
}

} // namespace

TEST(ModuleCheck, TheProjectsModuleIsWholeAndEveryCutOfItIsDamaged) {
    const std::vector<uint8_t> module = ProjectModule();
    // Stops the test if the file is absent or tiny. With an empty vector, size() - 1 further down
    // would wrap round to a huge length.
    ASSERT_GT(module.size(), 100000u);
    SModuleLayout layout;
    std::string problem;
    // The walk counts what the header declares and what is there in full separately; in an uncut
    // file the two must agree.
    ASSERT_TRUE(WalkModuleLayout(module.data(), module.size(), layout, problem)) << problem;
    EXPECT_TRUE(layout.known);
    EXPECT_EQ(layout.patterns, 28);
    EXPECT_EQ(layout.wholePatterns, 28);
    EXPECT_EQ(layout.instruments, 15);
    EXPECT_EQ(layout.wholeInstruments, 15);
    EXPECT_EQ(layout.samples, 15);
    SModuleFacts facts;
    std::string error;
    openmpt_module* whole = LoadModule(module.data(), module.size(), facts, error);
    ASSERT_NE(whole, nullptr) << error;
    // A module that LoadModule returns belongs to the caller and has to be destroyed by it.
    openmpt_module_destroy(whole);
    EXPECT_DOUBLE_EQ(facts.seconds, 194.0);
    EXPECT_EQ(facts.tempo, 120);
    EXPECT_EQ(facts.speed, 6);
    EXPECT_TRUE(facts.notes.empty());

    // Cuts inside the header, the patterns, the instruments and the last sample's data: none
    // loads. libopenmpt itself refuses those that end inside the header.
    std::vector<size_t> cuts = {80, 400, 1000, module.size() - 1};
    // Thirty-nine more cuts, at each fortieth of the file. Starting at 1 and stopping before 40
    // leaves out the empty file and the whole one, which must load.
    for (size_t i = 1; i < 40; ++i) {
        cuts.push_back(module.size() * i / 40);
    }
    for (size_t cut : cuts) {
        openmpt_module* loaded = LoadModule(module.data(), cut, facts, error);
        EXPECT_EQ(loaded, nullptr) << "cut at " << cut;
        // EXPECT_EQ does not leave the loop, so a cut that loads against expectation still reaches
        // this call and is released.
        openmpt_module_destroy(loaded);
        // rfind with position 0 can match only at the start of the string, which makes it a prefix
        // test.
        const bool refused = error.rfind("not a module that can be played", 0) == 0;
        // The same error string serves all cuts. The cut's own byte number in the expected text
        // keeps a damage message left over from an earlier cut from matching.
        EXPECT_TRUE(refused || error.rfind("damaged module: cut short at byte " +
                                               std::to_string(cut) + ", in ",
                                           0) == 0)
            << error;
    }
    // Two cuts are checked to the full wording, because the loop accepts whatever follows "in ".
    // Patterns are counted from 1 in the message.
    ASSERT_TRUE(LoadModule(module.data(), 1000, facts, error) == nullptr);
    EXPECT_EQ(error,
              "damaged module: cut short at byte 1000, in pattern 1 of the 28 patterns its header "
              "declares");
    // Losing a single byte is enough: it belongs to the last sample, so the message names the last
    // instrument.
    ASSERT_TRUE(LoadModule(module.data(), module.size() - 1, facts, error) == nullptr);
    EXPECT_EQ(error, "damaged module: cut short at byte " + std::to_string(module.size() - 1) +
                         ", in the sample data of instrument 15 of the 15 instruments its "
                         "header declares");
}

TEST(ModuleCheck, AModCutShortInAPatternOrASampleIsDamaged) {
    for (int channels : {4, 6}) {
        const std::vector<uint8_t> mod = WriteMod(channels);
        // The sample data starts after a header of 1084 bytes and two patterns of 64 rows, at 4
        // bytes a channel in each row. With 4 channels that is 1084 + 2048 = 3132, with 6 it is
        // 1084 + 3072 = 4156; the 1000 bytes after it are the sample.
        const size_t patterns = 1084 + 2 * 64 * 4 * static_cast<size_t>(channels);
        ASSERT_EQ(mod.size(), patterns + 1000);
        // The sizes sit on both sides of a boundary. A cut at exactly `patterns` leaves both
        // patterns whole and the sample without a byte, so the sample is blamed; one byte less and
        // it is pattern 2.
        const struct {
            size_t size;
            const char* error; // "" = loads
        } cases[] = {
            {mod.size(), ""},
            {patterns + 999, "in the data of sample 1 of the 31 its header declares"},
            {patterns, "in the data of sample 1 of the 31 its header declares"},
            {patterns - 1, "in pattern 2 of the 2 patterns its order list names"},
            {1084 + 100, "in pattern 1 of the 2 patterns its order list names"},
        };
        for (const auto& c : cases) {
            SModuleFacts facts;
            std::string error;
            openmpt_module* module = LoadModule(mod.data(), c.size, facts, error);
            const std::string what =
                std::to_string(channels) + " channels, " + std::to_string(c.size) + " bytes";
            if (c.error[0] == '\0') {
                EXPECT_NE(module, nullptr) << what << ": " << error;
                EXPECT_EQ(facts.tempo, 125) << what;
            } else {
                EXPECT_EQ(module, nullptr) << what;
                // The expected text is put together from the length passed in and the case's own
                // ending, so the reported byte must be the length of the cut file.
                EXPECT_EQ(error, "damaged module: cut short at byte " + std::to_string(c.size) +
                                     ", " + c.error)
                    << what;
            }
            openmpt_module_destroy(module);
        }
    }
}

TEST(ModuleCheck, WarnsOfAShortSongAMismatchedTempoAndWhatLibopenmptSaid) {
    // A row lasts speed * 2.5 / tempo seconds: 0.12 s at tempo 125, speed 6. A beat of 120 lasts
    // 0.5 s, or 4.167 rows, and is warned of. Beats of 2, 3, 4 and 8 rows pass, while 5 rows,
    // though a whole number, do not. Small mismatches count by their drift over the show: 4 ms in
    // 194 s passes, 103 ms does not. A song may end up to 5 s early without a warning.
    const struct {
        const char* what;
        // In thousandths of a beat a minute: 62500 is tempo 62.5.
        int milliBpm; // the script's tempo line, 0 for none
        double seconds;
        int tempo;
        int speed;
        // One case holds a raw escape byte, which the warning must show as the text \x1B so that
        // it can't act on the terminal.
        std::vector<std::string> notes;
        std::vector<std::string> warnings;
    } cases[] = {
        {"as long as the show, on its tempo", 120000, 194.0, 120, 6, {}, {}},
        {"no tempo line", 0, 194.0, 125, 6, {}, {}},
        {"ends 5 s before the show", 120000, 189.0, 120, 6, {}, {}},
        {"longer than the show", 120000, 600.0, 120, 6, {}, {}},
        {"ends 5.001 s before the show",
         120000,
         188.999,
         120,
         6,
         {},
         {"s.zaplex:1: warning: music/song.xm lasts 3:08.999, the show 3:14.000: the last "
          "0:05.001 play in silence"}},
        {"a second of song",
         0,
         1.0,
         125,
         6,
         {},
         {"s.zaplex:1: warning: music/song.xm lasts 0:01.000, the show 3:14.000: the last "
          "3:13.000 play in silence"}},
        {"125 bpm under 120",
         120000,
         194.0,
         125,
         6,
         {},
         {"s.zaplex:2: warning: tempo 120 does not match music/song.xm, which starts at tempo "
          "125, speed 6: 125 beats a minute at four rows a beat (a beat of 120 is 4.167 rows)"}},
        {"speed 3 under its own tempo", 250000, 194.0, 125, 3, {}, {}},
        {"half time: eight rows a beat", 62500, 194.0, 125, 6, {}, {}},
        {"double time: two rows a beat", 250000, 194.0, 125, 6, {}, {}},
        {"beats of three rows", 166667, 194.0, 125, 6, {}, {}},
        {"a beat of five rows",
         100000,
         194.0,
         125,
         6,
         {},
         {"s.zaplex:2: warning: tempo 100 does not match music/song.xm, which starts at tempo "
          "125, speed 6: 125 beats a minute at four rows a beat (a beat of 100 is 5 rows)"}},
        {"a tempo of repeating decimals", 107143, 194.0, 125, 7, {}, {}},
        {"two thousandths off: 4 ms by the end", 107145, 194.0, 125, 7, {}, {}},
        {"a twentieth of a beat a minute off: 103 ms by the end",
         107200,
         194.0,
         125,
         7,
         {},
         {"s.zaplex:2: warning: tempo 107.2 does not match music/song.xm, which starts at "
          "tempo 125, speed 7: 107.143 beats a minute at four rows a beat (a beat of 107.2 is "
          "3.998 rows)"}},
        {"libopenmpt's notes",
         0,
         194.0,
         120,
         6,
         {"Unknown effect", "bad\x1b[2Jbytes"},
         {"s.zaplex:1: warning: music/song.xm: libopenmpt: \"Unknown effect\"",
          "s.zaplex:1: warning: music/song.xm: libopenmpt: \"bad\\x1B[2Jbytes\""}},
    };
    for (const auto& c : cases) {
        STimeline timeline;
        timeline.file = "s.zaplex";
        timeline.music = "music/song.xm";
        timeline.musicLine = 1;
        // Without a tempo line the timeline keeps its default tempo, and no case expects a tempo
        // warning then, whatever the module's tempo is.
        if (c.milliBpm != 0) {
            // The last value is the script line that tempo warnings point to, hence s.zaplex:2 in
            // them, while warnings about length and notes point to the music line, 1.
            timeline.tempo = {c.milliBpm, 4, 2};
        }
        STimelineEvent end;
        // In milliseconds: 194 s, the 3:14.000 that the warnings give as the show's length.
        end.time = 194000;
        end.line = 3;
        timeline.events.push_back(end);
        SModuleFacts facts;
        facts.seconds = c.seconds;
        facts.tempo = c.tempo;
        facts.speed = c.speed;
        facts.notes = c.notes;
        EXPECT_EQ(Lint(timeline, facts), c.warnings) << c.what;
    }
}
