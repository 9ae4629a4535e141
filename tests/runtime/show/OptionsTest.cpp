// The command line of build/brimsel: what each option sets, and one clear line for each
// mistake.
#include "Options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Runs ParseOptions on a line given without the program's name. The arguments come by value
// because argv needs pointers to writable characters, and these point into this copy, which lives
// until the call returns.
bool Parse(std::vector<std::string> args, SOptions& options, std::string& error) {
    // The name has to go in before the pointers are taken: inserting moves the strings, and short
    // ones keep their characters inside the string object.
    args.insert(args.begin(), "brimsel");
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(&a[0]);
    }
    // As in main, argv ends with a null pointer that argc does not count, which is why the size
    // passed is that of args and not of argv.
    argv.push_back(nullptr);
    return ParseOptions(static_cast<int>(args.size()), argv.data(), options, error);
}

} // namespace

// Each group parses one line that must be accepted and checks the fields it sets. Among them are
// the values that stand for an option not given, and the limits of ranges that depend on another
// option.
TEST(Options, GoodLines) {
    SOptions o;
    std::string error;
    ASSERT_TRUE(
        Parse({"--headless", "--fps",    "30",         "--shots",    "1000,0,2500",
               "--out",      "/tmp/x",   "--size",     "640x360",    "--start",
               "5000",       "--to",     "9000",       "--no-vsync", "--data",
               "d",          "--loop=3", "--gl-check", "--edit",     "--no-dynamic-resolution"},
              o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.fps, 30);
    // The times stay in the order typed: 1000,0,2500 is not sorted.
    EXPECT_EQ(o.shots, (std::vector<int>{1000, 0, 2500}));
    EXPECT_EQ(o.settings.shotsDir, "/tmp/x");
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 360);
    EXPECT_EQ(o.start, 5000);
    EXPECT_EQ(o.settings.stopTime, 9000);
    EXPECT_TRUE(o.noVsync);
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.runs, 3);
    EXPECT_TRUE(o.settings.glCheck);
    EXPECT_TRUE(o.settings.edit);
    EXPECT_TRUE(o.noDynamicResolution);

    // An empty line shows what the fields hold when nothing is given. The -1 in windowMode, runs
    // and start keeps "not given" apart from real values such as a start at 0 or the 0 that a bare
    // --loop stores in runs.
    SOptions defaults;
    ASSERT_TRUE(Parse({}, defaults, error));
    EXPECT_FALSE(defaults.headless);
    EXPECT_FALSE(defaults.settings.edit);
    EXPECT_FALSE(defaults.noDynamicResolution);
    EXPECT_EQ(defaults.windowMode, -1);
    EXPECT_EQ(defaults.runs, -1);
    EXPECT_EQ(defaults.start, -1);

    // A bare --loop gives 0 runs, while --loop=3 above gives 3. The 0 can only come from the bare
    // form, since --loop=0 is refused in BadLinesGiveOneClearLine.
    SOptions modes;
    ASSERT_TRUE(Parse({"--fullscreen", "--loop"}, modes, error));
    EXPECT_EQ(modes.windowMode, 1);
    EXPECT_EQ(modes.runs, 0);

    // --from fills the same field as --start, and crf stays at -1 when --video comes without
    // --crf.
    SOptions video;
    ASSERT_TRUE(Parse({"--video", "v.mp4", "--from", "100"}, video, error));
    EXPECT_EQ(video.settings.videoFile, "v.mp4");
    EXPECT_EQ(video.start, 100);
    EXPECT_EQ(video.crf, -1);

    // The quality scale depends on the container: 63 is the top for .webm, and 0 is the lowest
    // value, taken here with .mov. The same options object serves three lines in a row, so each
    // check looks only at what the line just parsed has set.
    SOptions edges;
    ASSERT_TRUE(Parse({"--video", "v.webm", "--crf", "63", "--frames", "seq"}, edges, error))
        << error;
    EXPECT_EQ(edges.crf, 63);
    EXPECT_EQ(edges.settings.framesDir, "seq");
    ASSERT_TRUE(Parse({"--video", "v.mov", "--crf", "0"}, edges, error)) << error;
    EXPECT_EQ(edges.crf, 0);
    // This has to be asked before the next line is parsed, as that one does give --preset.
    EXPECT_FALSE(Given(edges, "--preset"));
    // --preset may come before the --video it belongs to.
    ASSERT_TRUE(Parse({"--preset", "ultrafast", "--video", "v.mkv"}, edges, error)) << error;
    EXPECT_EQ(edges.settings.preset, "ultrafast");
}

// Shots at show times written either way, in the order given.
TEST(Options, ShotTimesInMillisecondsOrMinutes) {
    SOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--shots", "3:05.000,0,1:05.250,100"}, o, error)) << error;
    // Minutes count 60000 ms: 3:05.000 is 3 x 60000 + 5000 = 185000, and 1:05.250 is 60000 + 5250
    // = 65250.
    EXPECT_EQ(o.shots, (std::vector<int>{185000, 0, 65250, 100}));
}

// The file's own extension, in any case, picks the container; anything else is refused at
// once with the list of what is accepted.
TEST(Options, VideoNameMustNameAContainer) {
    // Only an ending of the last path component counts, and it needs a name before it:
    // "show.mp4/out" has its dot in a folder, "out.mp4.txt" ends in .txt, and ".mp4" is all
    // ending. "a.b/show.webm" shows that a dot in a folder does no harm.
    const struct {
        const char* file;
        bool accepted;
    } cases[] = {
        {"show.mp4", true},  {"show.MOV", true}, {"dir/show.mkv", true},  {"a.b/show.webm", true},
        {"show.avi", false}, {"show", false},    {"show.mp4/out", false}, {"out.mp4.txt", false},
        {".mp4", false},     {"show.", false},   {"show.webm2", false},   {"/tmp/x.mp4/", false},
    };
    for (const auto& c : cases) {
        SOptions o;
        std::string error;
        EXPECT_EQ(Parse({"--video", c.file}, o, error), c.accepted) << c.file;
        if (!c.accepted) {
            EXPECT_EQ(error, std::string("option --video: '") + c.file +
                                 "' names no container brimsel writes; accepted: .mp4, .mov, "
                                 ".mkv (H.264 + AAC), .webm (VP9 + Opus)");
        }
    }
}

// Show times on the command line read as the script writes them.
TEST(Options, ShowTimesInMillisecondsOrMinutes) {
    // The digits after the point are a decimal fraction of a second, so 0:00.5 is 500 ms and not
    // 5. An end equal to the start is accepted, as in the last case; -1 is the end when --to is
    // not given.
    const struct {
        std::vector<std::string> args;
        int start;
        int to;
    } cases[] = {
        {{"--start", "65000"}, 65000, -1},
        {{"--start", "1:05.000"}, 65000, -1},
        {{"--from", "0:00.5", "--to", "3:05.250"}, 500, 185250},
        {{"--start", "0", "--to", "0"}, 0, 0},
    };
    for (const auto& c : cases) {
        SOptions o;
        std::string error;
        ASSERT_TRUE(Parse(c.args, o, error)) << c.args[1] << ": " << error;
        EXPECT_EQ(o.start, c.start) << c.args[1];
        EXPECT_EQ(o.settings.stopTime, c.to) << c.args[1];
    }
}

// The whole message is compared, so a change of wording in the options code has to be made here
// too. Some cases differ only in order: "--crf 64" before "--video v.webm" still gets the error
// about VP9's scale, which can be told only once the container is known. A word after an option
// that needs a value is taken as that value even if it begins with a dash, so "--start -5"
// complains about the time and not about an unknown option.
TEST(Options, BadLinesGiveOneClearLine) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus' (see --help)"},
        {{"--fps"}, "option --fps needs a value (see --help)"},
        {{"--fps", "0"}, "option --fps: '0' is not a frame rate from 1 to 1000"},
        {{"--fps", "30x"}, "option --fps: '30x' is not a frame rate from 1 to 1000"},
        {{"--size", "640"}, "option --size: '640' is not a size WxH from 16x16 to 8192x8192"},
        {{"--size", "10x10"}, "option --size: '10x10' is not a size WxH from 16x16 to 8192x8192"},
        {{"--shots", "1,,2"},
         "option --shots: '1,,2' is not a list of show times like 0,1000,2500 or "
         "0:01.000,1:05.000"},
        {{"--shots", "-5"},
         "option --shots: '-5' is not a list of show times like 0,1000,2500 or 0:01.000,1:05.000"},
        {{"--shots", "1000,1:75.000"},
         "option --shots: '1000,1:75.000' is not a list of show times like 0,1000,2500 or "
         "0:01.000,1:05.000"},
        {{"--start", "soon"},
         "option --start: 'soon' is not a show time like 65000 (milliseconds) or 1:05.000"},
        {{"--to", "1:75.000"},
         "option --to: '1:75.000' is not a show time like 65000 (milliseconds) or 1:05.000"},
        {{"--start", "-5"},
         "option --start: '-5' is not a show time like 65000 (milliseconds) or 1:05.000"},
        {{"--start", "5000", "--to", "1000"}, "option --to: 0:01.000 is before the start 0:05.000"},
        {{"--video", "v.mp4", "--loop"},
         "option --loop cannot go with --video, which encodes the show once"},
        {{"--loop=2", "--video", "v.mp4"},
         "option --loop cannot go with --video, which encodes the show once"},
        {{"--loop=0"}, "option --loop=N: '0' is not a count of 1 or more"},
        {{"--edit", "--video", "v.mp4"},
         "option --edit cannot go with --video, which encodes the show once"},
        {{"--check", "--edit"}, "option --edit cannot go with --check, which plays nothing"},
        {{"--frames", "seq", "--loop"},
         "option --loop cannot go with --frames, which writes the show once"},
        {{"--crf", "20"}, "option --crf sets the quality of --video, which is not given"},
        {{"--video", "v.mp4", "--crf", "52"},
         "option --crf: 52 is outside H.264's scale of 0 to 51"},
        {{"--crf", "64", "--video", "v.webm"},
         "option --crf: 64 is outside VP9's scale of 0 to 63"},
        {{"--video", "v.mp4", "--crf", "-1"},
         "option --crf: '-1' is not a quality number like 18 (lower is better)"},
        {{"--video", "v.mp4", "--crf", "high"},
         "option --crf: 'high' is not a quality number like 18 (lower is better)"},
        {{"--preset", "fast"},
         "option --preset sets the encoder's speed of --video, which is not given"},
        {{"--preset", "veryfast"},
         "option --preset sets the encoder's speed of --video, which is not given"},
        {{"--video", "v.webm", "--preset", "fast"},
         "option --preset chooses libx264's speed; 'v.webm' is encoded with VP9 at its own fixed "
         "speed"},
        {{"--video", "v.mp4", "--preset", "quick"},
         "option --preset: 'quick' is not one of libx264's presets: ultrafast, superfast, "
         "veryfast, faster, fast, medium, slow, slower, veryslow, placebo"},
        {{"headless"}, "unknown option 'headless' (see --help)"},
        {{"--out", ""}, "option --out needs a name, not an empty one"},
        {{"--data", ""}, "option --data needs a name, not an empty one"},
        {{"--hash-frames", ""}, "option --hash-frames needs a name, not an empty one"},
        {{"--video", ""}, "option --video needs a name, not an empty one"},
    };
    for (const auto& c : cases) {
        SOptions o;
        std::string error;
        // The options are fresh for each case, so nothing given on one line can clash with the
        // next.
        EXPECT_FALSE(Parse(c.args, o, error)) << c.args[0];
        EXPECT_EQ(error, c.error);
    }
}

// The README's section on running the program names every option of the table, and no option
// the table does not have: an option added, renamed or dropped on one side only fails here.
TEST(Options, TheReadmeAndTheTableNameTheSameOptions) {
    std::ifstream file(std::string(BRIMSEL_TEST_DATA_DIR) + "/README.md");
    ASSERT_TRUE(file.good());
    std::set<std::string> readme;
    bool inSection = false;
    for (std::string line; std::getline(file, line);) {
        // Each second-level heading switches the section on or off. A "### " heading does not
        // match these three characters, so subsections stay part of the section they are in.
        if (line.compare(0, 3, "## ") == 0) {
            inSection = line == "## Running build/brimsel";
            continue;
        }
        for (size_t at = line.find("--"); inSection && at != std::string::npos;
             at = line.find("--", at + 2)) {
            size_t end = at + 2;
            // The name ends at the first character that is neither a lower-case letter nor a
            // hyphen, so "--loop=3" yields "--loop". The cast is needed because islower takes no
            // negative values, which bytes of non-ASCII text can be where char is signed.
            while (end < line.size() &&
                   (std::islower(static_cast<unsigned char>(line[end])) || line[end] == '-')) {
                ++end;
            }
            // "--" before a letter: "--edit", not a table's rule or a dash.
            if (end > at + 2 && line[at + 2] != '-') {
                readme.insert(line.substr(at, end - at));
                // The loop goes on searching at at + 2, which is now the end of the name. In
                // "--fps 30 --to" the first name ends at 5, at becomes 3, and the next search
                // starts at 5.
                at = end - 2;
            }
        }
    }
    // If the heading is reworded nothing is collected; stopping here gives one failure instead of
    // one for each option.
    ASSERT_FALSE(readme.empty());
    std::set<std::string> table;
    for (const SOptionRow& row : OptionTable()) {
        EXPECT_EQ(readme.count(row.name), 1u) << row.name << " is not in the README";
        table.insert(row.name);
        // An alias may appear in the README but need not: it joins the accepted names without a
        // check of its own.
        if (row.alias != nullptr) {
            table.insert(row.alias);
        }
    }
    for (const std::string& name : readme) {
        EXPECT_EQ(table.count(name), 1u) << "the README names " << name << ", not an option";
    }
}

// Every environment variable the program reads is in --help and in the README, and the README
// names no BRIMSEL_ variable the table does not have.
TEST(Options, HelpAndTheReadmeNameEveryEnvironmentVariable) {
    std::ifstream file(std::string(BRIMSEL_TEST_DATA_DIR) + "/README.md");
    ASSERT_TRUE(file.good());
    // The empty braces become the end-of-stream iterator, so the whole file is read into one
    // string.
    const std::string readme((std::istreambuf_iterator<char>(file)), {});
    const std::string usage = OptionsUsage();
    std::set<std::string> table;
    for (const SEnvironmentRow& row : EnvironmentTable()) {
        table.insert(row.name);
        // The newline and two spaces tie the match to the start of an entry, so a mention of the
        // variable elsewhere in the help does not count. The README check below accepts the name
        // anywhere.
        EXPECT_NE(usage.find(std::string("\n  ") + row.name + "=" + row.value), std::string::npos)
            << row.name << " is not in --help";
        EXPECT_NE(readme.find(row.name), std::string::npos) << row.name << " is not in the README";
    }
    // The loop above sees only rows that are in the table, so a row dropped from it would go
    // unnoticed there; these names are written out to catch that.
    for (const char* read : {"BRIMSEL_DATA", "BRIMSEL_EDIT_INTERVAL_MS", "BRIMSEL_RUN_REPORT",
                             "BRIMSEL_FRAME_SUMMARY", "SDL_AUDIODRIVER"}) {
        EXPECT_EQ(table.count(read), 1u) << read << " is not in the table";
    }
    for (size_t at = readme.find("BRIMSEL_"); at != std::string::npos;
         at = readme.find("BRIMSEL_", at + 1)) {
        // A name runs as long as capitals and underscores do: "BRIMSEL_DATA=dir" gives
        // BRIMSEL_DATA. If the file ends with the name, end is npos and substr stops at the end of
        // the text.
        const size_t end = readme.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_", at);
        const std::string name = readme.substr(at, end - at);
        // BRIMSEL_TESTS and the like are CMake's settings, not the program's.
        if (name != "BRIMSEL_TESTS" && name != "BRIMSEL_BENCH" && name != "BRIMSEL_SANITIZE" &&
            name != "BRIMSEL_GL") {
            EXPECT_EQ(table.count(name), 1u) << "the README names " << name << ", not in the table";
        }
    }
}
