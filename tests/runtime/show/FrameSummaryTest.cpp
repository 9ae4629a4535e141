// The frame summary a run prints at its end: count, rate, median, p99 and worst frame, and in a
// window the frames that ran late.
#include "RunReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// `count` frames: `ms` repeated, then the given tail.
std::vector<double> Frames(int count, double ms, std::vector<double> tail) {
    // The tail adds to the count: Frames(98, 2, {50, 70}) is 100 frames long, so a percentile's
    // rank has to be worked out from both arguments.
    std::vector<double> frames(count, ms);
    frames.insert(frames.end(), tail.begin(), tail.end());
    return frames;
}

} // namespace

// The median of an even count is the upper of the two middle frames: 10, 16.6, 16.7, 20, 33.3, 34
// gives 20. Late means strictly over the refresh: with 16.65 ms the frames 16.7, 20, 33.3 and 34
// are late, but 33.3 is exactly two refreshes and so only 34 counts as over two.
TEST(FrameSummary, FiguresOfKnownFrames) {
    const struct {
        const char* what;
        std::vector<double> frames;
        double seconds;
        // With 0 the expected line ends at the worst frame; a positive refresh adds the late
        // counts, even when they are zero.
        double refreshMs;
        std::string line;
    } cases[] = {
        {"no frames",
         {},
         0.0,
         0.0,
         "0 frames in 0.00 s (0.0 fps), median frame 0.00 ms, p99 0.00 ms, worst 0.00 ms"},
        {"order does not matter",
         {9, 1, 5},
         1.0,
         0.0,
         "3 frames in 1.00 s (3.0 fps), median frame 5.00 ms, p99 9.00 ms, worst 9.00 ms"},
        {"p99 of 100 frames is the 99th", Frames(98, 2, {50, 70}), 2.0, 0.0,
         "100 frames in 2.00 s (50.0 fps), median frame 2.00 ms, p99 50.00 ms, worst 70.00 ms"},
        {"p99 of 200 frames is the 198th", Frames(197, 2, {30, 40, 60}), 4.0, 0.0,
         "200 frames in 4.00 s (50.0 fps), median frame 2.00 ms, p99 30.00 ms, worst 60.00 ms"},
        {"late frames in a window",
         {10, 16.6, 16.7, 20, 34, 33.3},
         1.0,
         16.65,
         "6 frames in 1.00 s (6.0 fps), median frame 20.00 ms, p99 34.00 ms, worst 34.00 ms, "
         "4 late (over 16.6 ms), 1 over two refreshes"},
        {"none late",
         {4, 5, 6},
         1.0,
         1000.0 / 60.0,
         "3 frames in 1.00 s (3.0 fps), median frame 5.00 ms, p99 6.00 ms, worst 6.00 ms, "
         "0 late (over 16.7 ms), 0 over two refreshes"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FrameSummary(c.frames, c.seconds, c.refreshMs), c.line) << c.what;
    }
}
