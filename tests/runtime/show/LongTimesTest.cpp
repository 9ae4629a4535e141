// Shows that start late: from the latest start the command line takes, a run plays up to the
// script's own end, or to its last shot, and stops there with exit code 0.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace progrun;

namespace {

std::string Script(const std::string& end) {
    return "0 start CLEAR layer 0\n"
           "0 int CLEAR CLEARCOLOR 255\n" +
           end + " end\n";
}

SRun RunLate(const CDataFolder& data, const std::string& args) {
    return Shell("env -u DISPLAY timeout 60 " + Brimsel() +
                 " --headless --quick-start --size 160x90 --fps 60 --start 1073741823 --data " +
                 data.Dir() + " " + args + " 2>&1");
}

} // namespace

// Every frame up to the end is hashed, none at or after it. Frames lie on the show's grid
// (frame n at round(n x 1000 / 60)): the first at or after the start is 1073741833, then
// ...850, ...867, ...883; the next, ...900, is the end.
TEST(LongTimes, ARunFromTheLatestStartPlaysToTheScriptsEnd) {
    CDataFolder data(Script("1073741900"));
    const SRun run = RunLate(data, "--hash-frames " + data.Path("hashes.txt"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::istringstream lines(ReadFile(data.Path("hashes.txt")));
    std::vector<long long> times;
    for (std::string line; std::getline(lines, line);) {
        times.push_back(std::stoll(line));
    }
    const std::vector<long long> expected = {1073741833, 1073741850, 1073741867, 1073741883};
    EXPECT_EQ(times, expected) << run.output;
}

TEST(LongTimes, ARunFromTheLatestStartBeforeTheLargestEndStopsAfterItsShot) {
    CDataFolder data(Script("2147483647"));
    const SRun run = RunLate(data, "--shots 1073741823 --out " + data.Dir());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Exists(data.Path("shot_1073741823.png"))) << run.output;
}
