// Fixed-rate runs of a stretch of the show (--from, --to): the frames lie on the show's grid,
// round(n × 1000 / fps) from 0:00, and are the very frames a run from 0:00 draws there, so that
// stretches rendered apart put together make the whole.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace progrun;

namespace {

std::vector<std::string> HashLines(const std::string& file, int from) {
    std::vector<std::string> kept;
    std::istringstream in(ReadFile(file));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && std::stoi(line) >= from) {
            kept.push_back(line);
        }
    }
    return kept;
}

TEST(FrameGrid, AStretchRenderedAloneHasTheFramesOfARunFromTheStart) {
    const struct {
        const char* what;
        int fps;
        int from;
        int to;
        const char* firstFrame; // the grid's first frame at or after `from`, in ms
    } cases[] = {
        // The logo unfolds from its own first frame: the stretch must not restart it.
        {"logo", 30, 4010, 4400, "4033"},
        // Filaments and the crawling picture build up in the drawing area over many frames.
        {"plasma", 20, 33310, 33700, "33350"},
    };
    CTempDir dir;
    for (const auto& c : cases) {
        const std::string common = Brimsel() + " --headless --size 160x90 --fps " +
                                   std::to_string(c.fps) + " --to " + std::to_string(c.to) +
                                   " --hash-frames ";
        const SRun whole = Shell(common + dir.Path("whole.txt") + " 2>&1");
        ASSERT_EQ(whole.exitCode, 0) << whole.output;
        const SRun stretch =
            Shell(common + dir.Path("stretch.txt") + " --from " + std::to_string(c.from) + " 2>&1");
        ASSERT_EQ(stretch.exitCode, 0) << stretch.output;

        const std::vector<std::string> expected = HashLines(dir.Path("whole.txt"), c.from);
        const std::vector<std::string> got = HashLines(dir.Path("stretch.txt"), 0);
        ASSERT_FALSE(got.empty()) << c.what;
        EXPECT_EQ(got.front().substr(0, got.front().find(' ')), c.firstFrame) << c.what;
        EXPECT_EQ(got, expected) << c.what;
    }
}

} // namespace
