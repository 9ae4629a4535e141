// The finer seeking keys and the "what runs now" overlay in a real window on a virtual X
// server, pressed as a viewer presses them (xdotool): frame steps, one-second jumps, scenes,
// End, a jump past the end that stops there instead of quitting, F2, a broken save's error on
// screen, a save caught halfway that leaves the show playing, and Esc saying what it does.
// Skips when xvfb-run, xdotool or ffmpeg is missing.
#include "Timeline.h"
#include "tests/runtime/ProgramRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace progrun;

namespace {

const int kWidth = 320;
const int kHeight = 180;

// A minute of red fading in, with CRAWL running from 0:20 to 0:40: effects start at 0:00 and
// 0:20.
const char* const kShow = "0     start CLEAR layer 0\n"
                          "0     int   CLEAR CLEARCOLOR 255\n"
                          "0     start FADE layer 9\n"
                          "0     float FADE SPEED 60000\n"
                          "20000 start CRAWL layer 5\n"
                          "40000 stop  CRAWL\n"
                          "60000 end\n";

const char* const kDriver = R"sh(
BRIMSEL_MARK_SHOWN=1 "$1" --data "$2" --edit --size 320x180 --windowed --no-vsync \
    --start 0:10.000 > log.txt 2>&1 &
pid=$!
wait_for "playing from" 1
find_window
xdotool windowfocus --sync "$WINDOW"
press space "paused at" 1
press period "stepped to" 1
press comma "stepped to" 2
press shift+Right "jumped to" 1
press shift+Left "jumped to" 2
press Next "next effect start at" 1
press Prior "previous effect start at" 1
press End "jumped to" 3
wait_shown
grab plain.rgb
press F2 "overlay shown" 1
wait_shown
grab overlay.rgb
press F2 "overlay hidden" 1
press Right "stopped at the last frame" 1
# The show goes on past the end: frames keep being shown.
wait_shown 20
kill -0 $pid 2>/dev/null || fail "a jump past the end ended the show"
grab last.rgb
save "$2/brimsel.zaplex" < broken.zaplex
wait_for "has errors" 1
wait_shown
grab errors.rgb
save "$2/brimsel.zaplex" < show.zaplex
wait_for "reloaded brimsel.zaplex at" 1
wait_shown
grab fixed.rgb
press Escape "quit at" 1
wait $pid
echo $? > exit.txt
)sh";

std::vector<std::string> Said(const std::string& log, const std::string& prefix) {
    std::vector<std::string> rest;
    for (const std::string& line : LinesStartingWith(log, prefix)) {
        rest.push_back(line.substr(prefix.size()));
    }
    return rest;
}

// The show time at the start of `text` ("0:10.017 ..."), or -1.
int TimeOf(const std::string& text) {
    int ms = -1;
    return ParseTimelineTime(text.substr(0, text.find(' ')), ms) ? ms : -1;
}

int Different(const std::string& a, const std::string& b, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const size_t at = (static_cast<size_t>(y) * kWidth + x) * 3;
            for (int c = 0; c < 3; ++c) {
                if (std::abs(static_cast<unsigned char>(a[at + c]) -
                             static_cast<unsigned char>(b[at + c])) > 24) {
                    ++count;
                    break;
                }
            }
        }
    }
    return count;
}

} // namespace

TEST(EditKeys, FinerSeekingAndWhatRunsNowInAWindow) {
    for (const char* tool : {"xvfb-run", "xdotool", "ffmpeg"}) {
        if (!OnPath(tool)) {
            GTEST_SKIP() << tool << " is not installed (tools/install-packages test)";
        }
    }
    CDataFolder data(kShow);
    CTempDir dir;
    WriteFile(dir.Path("show.zaplex"), kShow);
    WriteFile(dir.Path("broken.zaplex"), std::string(kShow) + "61000 strat CLEAR\n");
    const SRun run = RunDriverUnderX(dir.Dir(), kDriver, Brimsel() + " '" + data.Dir() + "'");
    const std::string log = ReadFile(dir.Path("log.txt"));
    ASSERT_EQ(run.exitCode, 0) << ReadFile(dir.Path("failed.txt")) << run.output << log;
    EXPECT_EQ(ReadFile(dir.Path("exit.txt")), "0\n") << log;

    const std::vector<std::string> paused = Said(log, "paused at ");
    ASSERT_EQ(paused.size(), 1u) << log;
    const int at = TimeOf(paused[0]);
    ASSERT_GE(at, 10000) << log;

    // Frame steps: "stepped to TIME (one frame at RATE Hz)", onto the grid of that rate.
    const std::vector<std::string> steps = Said(log, "stepped to ");
    ASSERT_EQ(steps.size(), 2u) << log;
    const size_t rateAt = steps[0].find(" at ");
    ASSERT_NE(rateAt, std::string::npos) << steps[0];
    const double rate = std::atof(steps[0].c_str() + rateAt + 4);
    ASSERT_GE(rate, 20.0) << steps[0];
    const auto grid = [rate](long long k) {
        return static_cast<int>(std::lround(k * 1000.0 / rate));
    };
    long long k = 0;
    while (grid(k) <= at) {
        ++k;
    }
    EXPECT_EQ(TimeOf(steps[0]), grid(k)) << log;
    EXPECT_EQ(TimeOf(steps[1]), grid(k - 1)) << log;
    const int stepped = grid(k - 1);

    // One-second jumps, scenes, End: the show stays paused through all of them.
    EXPECT_EQ(Said(log, "jumped to "),
              (std::vector<std::string>{FormatTimelineTime(stepped + 1000),
                                        FormatTimelineTime(stepped), "0:55.000"}))
        << log;
    // A start is said as what starts there: one effect, or all that start together.
    EXPECT_EQ(Said(log, "next effect start at "), std::vector<std::string>{"0:20.000: CRAWL"})
        << log;
    EXPECT_EQ(Said(log, "previous effect start at "),
              std::vector<std::string>{"0:00.000: CLEAR, FADE"})
        << log;
    EXPECT_EQ(Said(log, "stopped at the last frame "), std::vector<std::string>{"0:59.999"}) << log;
    EXPECT_EQ(Said(log, "quit at "), std::vector<std::string>{"0:59.999"}) << log;
    EXPECT_TRUE(Said(log, "resumed at ").empty()) << log;

    // F2 lists what runs at 0:55, as the window shows it: CRAWL has stopped at 0:40.
    const std::vector<std::string> shown = Said(log, "overlay shown");
    ASSERT_EQ(shown.size(), 1u);
    const std::string overlay = log.substr(log.find("overlay shown"));
    EXPECT_NE(overlay.find("\n  0:55.000  paused\n"
                           "  layer   0  CLEAR  line 1    CLEARCOLOR=255\n"
                           "  layer   9  FADE   line 3    SPEED=60000\n"),
              std::string::npos)
        << log;
    const std::string plain = ReadFile(dir.Path("plain.rgb"));
    const std::string drawn = ReadFile(dir.Path("overlay.rgb"));
    ASSERT_EQ(plain.size(), static_cast<size_t>(kWidth * kHeight * 3));
    ASSERT_EQ(drawn.size(), plain.size());
    EXPECT_GT(Different(plain, drawn, 0, 60), 200) << "no overlay in the top-left corner";
    EXPECT_EQ(Different(plain, drawn, 100, kHeight), 0) << "the overlay covers the picture";

    // A broken save at the last frame: its error line along the bottom of the window, over the
    // picture that stays; a good save takes it away again.
    EXPECT_EQ(LinesStartingWith(log, "brimsel.zaplex:8: ").size(), 1u) << log;
    const std::string last = ReadFile(dir.Path("last.rgb"));
    const std::string errors = ReadFile(dir.Path("errors.rgb"));
    const std::string fixed = ReadFile(dir.Path("fixed.rgb"));
    ASSERT_EQ(last.size(), plain.size());
    ASSERT_EQ(errors.size(), plain.size());
    ASSERT_EQ(fixed.size(), plain.size());
    EXPECT_GT(Different(last, errors, kHeight - 30, kHeight), 200) << "no error on screen";
    EXPECT_EQ(Different(last, errors, 0, kHeight - 40), 0);
    EXPECT_EQ(Different(last, fixed, 0, kHeight), 0) << "the error stayed after a good save";
}

namespace {

const char* const kMusicDriver = R"sh(
SDL_AUDIODRIVER=dummy "$1" --data "$2" --edit --size 320x180 --windowed > log.txt 2>&1 &
pid=$!
wait_for "playing from" 1
save "$2/music/song.xm" < junk.txt
wait_for "the previous music plays on" 1
save "$2/music/song.xm" < "$3"
wait_for "reloaded music/song.xm at" 1
sleep 1
find_window
xdotool windowfocus --sync "$WINDOW"
xdotool key space
wait_for "paused at" 1
xdotool key Escape
wait $pid
echo $? > exit.txt
)sh";

} // namespace

// The music saved while the show plays: a file that does not load leaves the old music
// playing and says so; a good one plays on from where the show is, and the show's clock
// goes on with it.
TEST(EditKeys, MusicSavedWhileTheShowPlays) {
    for (const char* tool : {"xvfb-run", "xdotool"}) {
        if (!OnPath(tool)) {
            GTEST_SKIP() << tool << " is not installed (tools/install-packages test)";
        }
    }
    const std::string module = BRIMSEL_TEST_DATA_DIR "/music/brimsel.xm";
    if (!Exists(module)) {
        GTEST_SKIP() << "no soundtrack module in the project";
    }
    CDataFolder data("music music/song.xm\n"
                     "0 start CLEAR layer 0\n"
                     "0 int CLEAR CLEARCOLOR 255\n"
                     "60000 end\n");
    mkdir(data.Path("music").c_str(), 0755);
    ASSERT_EQ(Shell("cp '" + module + "' '" + data.Path("music/song.xm") + "'").exitCode, 0);
    CTempDir dir;
    WriteFile(dir.Path("junk.txt"), "not a module\n");
    const SRun run = RunDriverUnderX(dir.Dir(), kMusicDriver,
                                     Brimsel() + " '" + data.Dir() + "' '" + module + "'");
    const std::string log = ReadFile(dir.Path("log.txt"));
    ASSERT_EQ(run.exitCode, 0) << ReadFile(dir.Path("failed.txt")) << run.output << log;
    EXPECT_EQ(ReadFile(dir.Path("exit.txt")), "0\n") << log;
    const std::vector<std::string> kept = LinesStartingWith(log, data.Path("music/song.xm") + ": ");
    ASSERT_EQ(kept.size(), 1u) << log;
    EXPECT_NE(kept[0].find("(the previous music plays on)"), std::string::npos) << kept[0];
    const std::vector<std::string> reloaded = Said(log, "reloaded music/song.xm at ");
    const std::vector<std::string> paused = Said(log, "paused at ");
    ASSERT_EQ(reloaded.size(), 1u) << log;
    ASSERT_EQ(paused.size(), 1u) << log;
    EXPECT_GT(TimeOf(paused[0]), TimeOf(reloaded[0]) + 500) << "the clock stood after the reload";
}

namespace {

const char* const kHalfSaveDriver = R"sh(
"$1" --data "$2" --edit --size 320x180 --windowed --no-vsync --start 0:16.000 > log.txt 2>&1 &
pid=$!
wait_for "playing from" 1
save "$2/brimsel.zaplex" < half.zaplex
wait_for "the script ends at 0:07.000" 1
save "$2/brimsel.zaplex" < show.zaplex
wait_for "reloaded brimsel.zaplex at" 1
find_window
xdotool windowfocus --sync "$WINDOW"
press space "paused at" 1
press Escape "quit at" 1
wait $pid
echo $? > exit.txt
)sh";

} // namespace

// A save caught halfway, ending before the time the window shows, neither stops the show at
// its new end nor leaves it standing there: the show plays on, and the good save after it is
// taken where the show is by then.
TEST(EditKeys, ASaveThatEndsBeforeTheShowTimeLeavesTheWindowPlaying) {
    for (const char* tool : {"xvfb-run", "xdotool"}) {
        if (!OnPath(tool)) {
            GTEST_SKIP() << tool << " is not installed (tools/install-packages test)";
        }
    }
    CDataFolder data(kShow);
    CTempDir dir;
    WriteFile(dir.Path("show.zaplex"), kShow);
    // The first four lines: a script of their own that ends at 0:07, before 0:16.
    const std::string show = kShow;
    size_t cut = 0;
    for (int i = 0; i < 4; ++i) {
        cut = show.find('\n', cut) + 1;
    }
    WriteFile(dir.Path("half.zaplex"), show.substr(0, cut) + "7000 int CLEAR CLEARCOLOR 0\n");
    const SRun run =
        RunDriverUnderX(dir.Dir(), kHalfSaveDriver, Brimsel() + " '" + data.Dir() + "'");
    const std::string log = ReadFile(dir.Path("log.txt"));
    ASSERT_EQ(run.exitCode, 0) << ReadFile(dir.Path("failed.txt")) << run.output << log;
    EXPECT_EQ(ReadFile(dir.Path("exit.txt")), "0\n") << log;
    const std::vector<std::string> refused = Said(log, "brimsel.zaplex: the script ends at ");
    const std::vector<std::string> reloaded = Said(log, "reloaded brimsel.zaplex at ");
    const std::vector<std::string> paused = Said(log, "paused at ");
    ASSERT_EQ(refused.size(), 1u) << log;
    ASSERT_EQ(reloaded.size(), 1u) << log;
    ASSERT_EQ(paused.size(), 1u) << log;
    const int refusedAt = TimeOf(refused[0].substr(refused[0].find("before ") + 7));
    const size_t colon = reloaded[0].find(": ");
    const int reloadedAt = TimeOf(reloaded[0].substr(0, colon));
    EXPECT_GE(refusedAt, 16000) << log;
    EXPECT_GT(reloadedAt, refusedAt) << "the show stood still after the half save: " << log;
    EXPECT_GE(TimeOf(paused[0]), reloadedAt) << log;
    EXPECT_EQ(reloaded[0].substr(colon), ": 7 events, ends at 1:00.000") << log;
}
