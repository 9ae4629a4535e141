// A window run is paced to the display: the virtual X server grants no vsync, as software GL,
// remote X and many virtual machines do not, and the run then keeps to one frame a refresh by
// the clock instead of drawing as fast as it can. --no-vsync leaves the start-up record's frame
// cap (90 by default).
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace progrun;

namespace {

const char* const kTwoSeconds = "0 start CLEAR layer 0\n"
                                "0 start FADE layer 9\n"
                                "0 float FADE SPEED 2000\n"
                                "2000 end\n";

const char* const kDriver = R"sh(
BRIMSEL_RUN_REPORT=1 BRIMSEL_FRAME_SUMMARY=1 SDL_AUDIODRIVER=dummy "$1" --data "$2" \
    --size 160x90 --windowed $3 > log.txt 2>&1
echo $? > exit.txt
)sh";

struct SPacingCase {
    const char* options;
    const char* pacing; // the run report's pacing line
    int fps;            // the most frames a second
};

const SPacingCase kCases[] = {
    {"", "paced by the clock, one frame a refresh of 16.67 ms (the display grants no vsync)", 60},
    {"--no-vsync",
     "paced by the clock, at most 90 frames a second (--no-vsync, the start-up "
     "record's cap)",
     90},
};

} // namespace

TEST(WindowPacing, WithoutVsyncTheClockKeepsToTheRefresh) {
    if (!OnPath("xvfb-run")) {
        GTEST_SKIP() << "needs xvfb-run";
    }
    for (const SPacingCase& c : kCases) {
        SCOPED_TRACE(std::string("options '") + c.options + "'");
        CDataFolder data(kTwoSeconds);
        const SRun run = RunDriverUnderX(data.Dir(), kDriver,
                                         Brimsel() + " '" + data.Dir() + "' '" + c.options + "'");
        const std::string log = ReadFile(data.Path("log.txt"));
        ASSERT_EQ(ReadFile(data.Path("exit.txt")), "0\n") << run.output << log;
        EXPECT_EQ(LinesStartingWith(log, c.pacing).size(), 1u) << log;
        const std::vector<std::string> played = LinesStartingWith(log, "played ");
        ASSERT_EQ(played.size(), 1u) << log;
        int frames = 0;
        double seconds = 0.0;
        // "played brimsel.zaplex 0:00.000-0:02.000: 120 frames in 2.00 s (60.0 fps), ..."
        const std::string& line = played[0];
        const size_t counts = line.rfind(": ", line.find(" frames in "));
        ASSERT_NE(counts, std::string::npos) << line;
        ASSERT_EQ(std::sscanf(line.c_str() + counts, ": %d frames in %lf s", &frames, &seconds), 2)
            << line;
        // Paced, a frame waits for its deadline: never more frames than that, whatever the load.
        EXPECT_LE(frames, static_cast<int>(seconds * c.fps) + 2) << line;
    }
}

namespace {

// On the given cores, with the user's LP_NUM_THREADS or without.
const char* const kThreadsDriver = R"sh(
env $3 BRIMSEL_RUN_REPORT=1 SDL_AUDIODRIVER=dummy taskset -c $4 "$1" --data "$2" --size 160x90 \
    --windowed --to 0:00.200 > log.txt 2>&1
echo $? > exit.txt
)sh";

struct SThreadsCase {
    const char* cores;       // as taskset takes them
    const char* environment; // before the program, as env takes it
    const char* count;       // the run report's lines: how many threads
    const char* placed;      // and where they run
};

const SThreadsCase kThreadsCases[] = {
    {"0", "-u LP_NUM_THREADS",
     "rasterizer threads: 1, one a core this process may run on (LP_NUM_THREADS unset; more "
     "threads than cores made more late frames)",
     "rasterizer threads held to a core each: 0"},
    {"0,1", "-u LP_NUM_THREADS",
     "rasterizer threads: 2, one a core this process may run on (LP_NUM_THREADS unset; more "
     "threads than cores made more late frames)",
     "rasterizer threads held to a core each: 0, 1"},
    {"0", "LP_NUM_THREADS=3", "rasterizer threads: 3, as LP_NUM_THREADS says",
     "rasterizer threads left to the scheduler: more threads (3) than cores (1)"},
};

} // namespace

// Unless the user says otherwise, the software renderer runs a rasterizer thread a core the
// program may run on, each held to a core of its own, and the run report says which count is in
// force and where the threads run.
TEST(WindowPacing, TheRasterizerHasAThreadACoreUnlessTheUserSaysOtherwise) {
    if (!OnPath("xvfb-run") || !OnPath("taskset")) {
        GTEST_SKIP() << "needs xvfb-run and taskset";
    }
    for (const SThreadsCase& c : kThreadsCases) {
        SCOPED_TRACE(std::string(c.environment) + " on cores " + c.cores);
        CDataFolder data(kTwoSeconds);
        const SRun run = RunDriverUnderX(data.Dir(), kThreadsDriver,
                                         Brimsel() + " '" + data.Dir() + "' '" + c.environment +
                                             "' '" + c.cores + "'");
        const std::string log = ReadFile(data.Path("log.txt"));
        ASSERT_EQ(ReadFile(data.Path("exit.txt")), "0\n") << run.output << log;
        EXPECT_EQ(LinesStartingWith(log, "rasterizer threads: "), std::vector<std::string>{c.count})
            << log;
        std::vector<std::string> placed = LinesStartingWith(log, "rasterizer threads held");
        for (const std::string& line : LinesStartingWith(log, "rasterizer threads left")) {
            placed.push_back(line);
        }
        EXPECT_EQ(placed, std::vector<std::string>{c.placed}) << log;
    }
}
