// Shots and the line a show ends with, as a user runs them: times written either way, a line for
// each file in the order written, a progress line on a terminal only, and one closing line that
// says what played, how many frames and their median time.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace progrun;

namespace {

// Two seconds of a red frame.
const char* const kRedShow = "0 start CLEAR layer 0\n"
                             "0 int CLEAR CLEARCOLOR 255\n"
                             "2000 end\n";

} // namespace

TEST(Shots, EachFileSaidAndTheShowSummedUp) {
    CDataFolder data(kRedShow);
    const struct {
        const char* args;
        std::vector<std::string> written; // "shot written to" lines, OUT for the folder
        std::vector<std::string> files;   // the folder's names afterwards
        const char* summary;              // the closing line, up to the median's figure
    } cases[] = {
        // Frames at 30 fps: the shot at 0:00.500 is frame 15; the run stops there.
        {"--shots 0:00.500,0 --fps 30",
         {"OUT/shot_0.png", "OUT/shot_500.png"},
         {"shot_0.png", "shot_500.png"},
         "played brimsel.zaplex 0:00.000-0:00.500: 16 frames in "},
        // 1001 ms lies between frames at 1000 and 1100: the later one is written.
        {"--shots 1001 --fps 10 --from 0:00.500 --quick-start",
         {"OUT/shot_1001.png"},
         {"shot_1001.png"},
         "played brimsel.zaplex 0:00.500-0:01.100: 7 frames in "},
        // Without shots a headless run plays to the end of the script.
        {"--fps 10", {}, {}, "played brimsel.zaplex 0:00.000-0:02.000: 20 frames in "},
        {"--fps 10 --to 0:00.700", {}, {}, "played brimsel.zaplex 0:00.000-0:00.700: 7 frames in "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        CTempDir out;
        const SRun run = Shell("env -u DISPLAY " + Brimsel() + " --headless --size 64x36 --data " +
                               data.Dir() + " --out " + out.Dir() + " " + c.args + " 2>&1");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        std::vector<std::string> said;
        for (const std::string& line : LinesStartingWith(run.output, "shot written to ")) {
            said.push_back("OUT" +
                           line.substr(std::string("shot written to ").size() + out.Dir().size()));
        }
        EXPECT_EQ(said, c.written) << run.output;
        EXPECT_EQ(List(out.Dir()), c.files);
        const std::vector<std::string> summary = LinesStartingWith(run.output, "played ");
        ASSERT_EQ(summary.size(), 1u) << run.output;
        EXPECT_EQ(summary[0].compare(0, std::string(c.summary).size(), c.summary), 0) << summary[0];
        EXPECT_EQ(summary[0].substr(summary[0].size() - 3), " ms") << summary[0];
        // No progress line in a pipe.
        EXPECT_EQ(run.output.find('\r'), std::string::npos) << run.output;
    }
}

// On a terminal the progress line counts the frames up to the last shot, and each file's line
// stands on a line of its own, not after the bar.
TEST(Shots, ProgressLineOnATerminal) {
    if (!OnPath("script")) {
        GTEST_SKIP() << "needs script(1)";
    }
    CDataFolder data(kRedShow);
    CTempDir out;
    const SRun run = Shell("env -u DISPLAY script -qefc \"" + Brimsel() +
                           " --headless --size 64x36 --fps 10 --data " + data.Dir() + " --out " +
                           out.Dir() + " --shots 500,1500\" /dev/null");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("\r[####################] 100%  frame 16/16  "), std::string::npos)
        << run.output;
    for (const char* name : {"shot_500.png", "shot_1500.png"}) {
        const std::string line = "shot written to " + out.Path(name);
        const size_t at = run.output.find(line);
        ASSERT_NE(at, std::string::npos) << run.output;
        // The bar was wiped (blanks, then a carriage return) before the line was written.
        EXPECT_TRUE(at == 0 || run.output[at - 1] == '\n' ||
                    (run.output[at - 1] == '\r' && run.output[at - 2] == ' '))
            << run.output;
    }
}

// The frames before a shot are drawn small, except those since the last frame that cleared the
// whole picture, whose pixels the shot's frame may still show: each shot of the whole show,
// scene by scene, is exactly the frame of a run that draws every frame at the full size (a
// hash file takes every frame), and most of the frames before them were drawn small.
TEST(Shots, ShotsAreTheFramesOfARunThatDrawsEveryFrame) {
    const std::string shots = "3000,15000,20000,35000,40000,52000,58000,65000,84000,100000,"
                              "110000,125000,140000,155000,170000,180000,185000";
    CTempDir quick;
    CTempDir whole;
    const std::string common = "env -u DISPLAY BRIMSEL_RUN_REPORT=1 " + Brimsel() +
                               " --headless --size 96x54 --fps 20 --data " + BRIMSEL_TEST_DATA_DIR +
                               " --shots " + shots;
    const SRun fast = Shell(common + " --out " + quick.Dir() + " 2>&1");
    ASSERT_EQ(fast.exitCode, 0) << fast.output;
    const SRun full =
        Shell(common + " --out " + whole.Dir() + " --hash-frames " + whole.Path("h.txt") + " 2>&1");
    ASSERT_EQ(full.exitCode, 0) << full.output;
    const std::vector<std::string> files = List(quick.Dir());
    ASSERT_EQ(files.size(), 17u);
    for (const std::string& file : files) {
        EXPECT_TRUE(ReadFile(quick.Path(file)) == ReadFile(whole.Path(file))) << file;
    }
    // "run 1: N unseen frames drawn small, M at the full size for the pictures after them"
    long small = 0;
    long kept = 0;
    for (const std::string& line : LinesStartingWith(fast.output, "run 1: ")) {
        if (line.find(" unseen frames drawn small, ") != std::string::npos) {
            std::sscanf(line.c_str(), "run 1: %ld unseen frames drawn small, %ld", &small, &kept);
        }
    }
    EXPECT_GT(small, 2 * kept) << fast.output;
    EXPECT_EQ(full.output.find("unseen frames"), std::string::npos) << full.output;
}
