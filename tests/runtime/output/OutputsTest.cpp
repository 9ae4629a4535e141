// What the outputs need is checked before the show plays: a shot whose frame would lie at or
// after the end stops the program before any effect loads (names that cannot be written:
// OutputFilesTest). A shot that finds the disk full leaves the earlier shot of that name whole.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace progrun;

namespace {

const char* const kOneSecond = "0 start CLEAR layer 0\n"
                               "0 int CLEAR CLEARCOLOR 255\n"
                               "1000 end\n";

SRun RunIn(const CDataFolder& data, const std::string& args) {
    return Shell("env -u DISPLAY timeout 60 " + Brimsel() + " --headless --size 160x90 --data " +
                 data.Dir() + " " + args + " 2>&1");
}

} // namespace

TEST(Outputs, WhatCannotBeWrittenIsReportedBeforeTheShowPlays) {
    CDataFolder data(kOneSecond);
    struct SCase {
        std::string args;
        std::string error; // the whole of standard error
    };
    const SCase cases[] = {
        {"--shots 1000 --out " + data.Dir(),
         "brimsel: shot at 1000 ms lies after the end of the show (0:01.000)\n"},
        // At 30 fps the frames nearest the end lie at 967 and 1000 ms: 995 would be taken from
        // the frame at 1000, which is not drawn.
        {"--fps 30 --shots 0,995 --out " + data.Dir(),
         "brimsel: shot at 995 ms lies after the end of the show (0:01.000)\n"},
        {"--fps 60 --shots 500,990 --out " + data.Dir(),
         "brimsel: shot at 990 ms lies after the end of the show (0:01.000)\n"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.args);
        const SRun run =
            Shell("env -u DISPLAY timeout 60 " + Brimsel() + " --headless --size 160x90 --data " +
                  data.Dir() + " " + c.args + " 2>&1 >/dev/null");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output, c.error);
        EXPECT_FALSE(Exists(data.Path("shot_0.png")));
        EXPECT_FALSE(Exists(data.Path("shot_500.png")));
    }
    // The last frame before the end can be taken.
    const SRun run = RunIn(data, "--fps 60 --shots 980 --out " + data.Dir());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Exists(data.Path("shot_980.png"))) << run.output;
}

// A disk of 64 kB holds a small earlier shot; the new one, of a full-size textured frame, does
// not fit. The run fails saying why, the earlier shot is as it was, nothing else is left.
TEST(Outputs, AShotOnAFullDiskLeavesTheEarlierOneWhole) {
    CDataFolder data("0 start PLASMA layer 0\n"
                     "1000 end\n");
    const CSmallDisk fullDisk(data.Path("disk"));
    if (!fullDisk.Mounted()) {
        GTEST_SKIP() << fullDisk.Error();
    }
    const std::string& disk = fullDisk.Path();
    const SRun small = Shell("env -u DISPLAY timeout 60 " + Brimsel() +
                             " --headless --size 32x18 --shots 0 --out " + disk + " --data " +
                             data.Dir() + " 2>&1");
    ASSERT_EQ(small.exitCode, 0) << small.output;
    const std::string before = ReadFile(disk + "/shot_0.png");
    ASSERT_FALSE(before.empty());

    const SRun large = Shell("env -u DISPLAY timeout 60 " + Brimsel() +
                             " --headless --size 1280x720 --shots 0 --out " + disk + " --data " +
                             data.Dir() + " 2>&1 >/dev/null");
    EXPECT_EQ(large.exitCode, 1) << large.output;
    EXPECT_EQ(large.output, "brimsel: cannot write shot: " + disk +
                                "/shot_0.png: cannot write: No space left on device\n");
    EXPECT_EQ(ReadFile(disk + "/shot_0.png"), before);
    EXPECT_EQ(List(disk), std::vector<std::string>{"shot_0.png"});
}
