// Show clocks: the fixed rate of headless runs and video (frame n at round(n × 1000 / fps)
// after the start) and the wall clock of a window, with pausing and jumping.
#include "Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

TEST(FixedRateClock, FrameTimesAreRoundedFromTheStart) {
    const struct {
        int fps;
        int start;
        std::vector<int> times; // frames 0, 1, 2, ...
    } cases[] = {
        {10, 0, {0, 100, 200, 300}},
        {30, 0, {0, 33, 67, 100, 133, 167, 200}},
        {60, 1000, {1000, 1017, 1033, 1050, 1067}},
        {7, 5, {5, 148, 291, 434, 576, 719, 862, 1005}},
    };
    for (const auto& c : cases) {
        CFixedRateClock clock(c.fps);
        clock.Seek(c.start);
        for (size_t n = 0; n < c.times.size(); ++n) {
            EXPECT_EQ(clock.Now(), c.times[n]) << c.fps << " fps, frame " << n;
            clock.FrameDone();
        }
    }
}

TEST(FixedRateClock, SeekCountsFramesAfreshAndPauseHolds) {
    CFixedRateClock clock(30);
    for (int n = 0; n < 45; ++n) {
        clock.FrameDone();
    }
    EXPECT_EQ(clock.Now(), 1500);
    clock.Seek(250);
    EXPECT_EQ(clock.Now(), 250);
    clock.FrameDone();
    EXPECT_EQ(clock.Now(), 283);
    clock.SetPaused(true);
    clock.FrameDone();
    clock.FrameDone();
    EXPECT_TRUE(clock.Paused());
    EXPECT_EQ(clock.Now(), 283);
    clock.SetPaused(false);
    clock.FrameDone();
    EXPECT_EQ(clock.Now(), 317);
}

TEST(RealTimeClock, PauseStopsTimeAndJumpsMoveIt) {
    using std::chrono::milliseconds;
    CRealTimeClock clock;
    clock.Seek(10000);
    std::this_thread::sleep_for(milliseconds(30));
    const int running = clock.Now();
    EXPECT_GE(running, 10030);
    EXPECT_LT(running, 10030 + 1000);

    clock.SetPaused(true);
    const int pausedAt = clock.Now();
    EXPECT_GE(pausedAt, running);
    std::this_thread::sleep_for(milliseconds(30));
    EXPECT_EQ(clock.Now(), pausedAt);
    clock.SetPaused(true); // pausing twice changes nothing
    EXPECT_EQ(clock.Now(), pausedAt);

    // A jump while paused stays paused at the new time.
    clock.Seek(5000);
    std::this_thread::sleep_for(milliseconds(30));
    EXPECT_TRUE(clock.Paused());
    EXPECT_EQ(clock.Now(), 5000);

    // Resuming goes on from where it stood, not from where the wall clock is.
    clock.SetPaused(false);
    std::this_thread::sleep_for(milliseconds(30));
    const int resumed = clock.Now();
    EXPECT_GE(resumed, 5030);
    EXPECT_LT(resumed, 5030 + 1000);
}
