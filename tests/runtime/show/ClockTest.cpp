// Show clocks: the fixed rate of headless runs and video (frame n at round(n × 1000 / fps)
// from the show's start, whatever time a run starts at) and the wall clock of a window, with
// pausing and jumping.
#include "Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

TEST(FixedRateClock, FramesLieOnTheShowsGridWhereverARunStarts) {
    const struct {
        int fps;
        int start;
        std::vector<long long> times; // the run's frames 0, 1, 2, ...
    } cases[] = {
        {10, 0, {0, 100, 200, 300}},
        {30, 0, {0, 33, 67, 100, 133, 167, 200}},
        {60, 1000, {1000, 1017, 1033, 1050, 1067}},
        // A start between two frames of the grid begins at the next one, not at the start.
        {7, 5, {143, 286, 429, 571, 714, 857, 1000}},
        {30, 250, {267, 300, 333, 367}},
        {24, 1001, {1042, 1083, 1125}},
        // One frame a second: frame times are whole seconds.
        {1, 1, {1000, 2000}},
        // Near the largest time a script may hold, the count goes on past 32 bits instead of
        // wrapping to a negative time that never reaches the end.
        {60, 2147483600, {2147483600, 2147483617, 2147483633, 2147483650, 2147483667}},
    };
    for (const auto& c : cases) {
        CFixedRateClock clock(c.fps);
        clock.Seek(c.start);
        for (size_t n = 0; n < c.times.size(); ++n) {
            EXPECT_EQ(clock.Now(), c.times[n])
                << c.fps << " fps from " << c.start << ", frame " << n;
            clock.FrameDone();
        }
    }
}

// Stretches [a, b) and [b, c) rendered apart must give exactly the frames of [a, c): the first
// frame at or after a time is the one after the last frame before it, at every rate.
TEST(FixedRateClock, FirstFrameAtOrAfterATimeSplitsTheGridWithoutGapOrOverlap) {
    for (int fps : {1, 7, 24, 25, 30, 60, 144, 999, 1000}) {
        long long previous = 0;
        for (int time = 0; time <= 3000; ++time) {
            const long long frame = GridFrameAtOrAfter(time, fps);
            ASSERT_GE(GridFrameTime(frame, fps), time) << fps << " fps at " << time;
            if (frame > 0) {
                ASSERT_LT(GridFrameTime(frame - 1, fps), time) << fps << " fps at " << time;
            }
            ASSERT_TRUE(frame == previous || frame == previous + 1) << fps << " fps at " << time;
            previous = frame;
        }
    }
}

TEST(FixedRateClock, SeekGoesToTheGridAndPauseHolds) {
    CFixedRateClock clock(30);
    for (int n = 0; n < 45; ++n) {
        clock.FrameDone();
    }
    EXPECT_EQ(clock.Now(), 1500);
    EXPECT_EQ(clock.Frame(), 45);
    clock.Seek(250);
    EXPECT_EQ(clock.Now(), 267);
    EXPECT_EQ(clock.Frame(), 8);
    clock.FrameDone();
    EXPECT_EQ(clock.Now(), 300);
    clock.SetPaused(true);
    clock.FrameDone();
    clock.FrameDone();
    EXPECT_TRUE(clock.Paused());
    EXPECT_EQ(clock.Now(), 300);
    clock.SetPaused(false);
    clock.FrameDone();
    EXPECT_EQ(clock.Now(), 333);
    clock.Seek(0);
    EXPECT_EQ(clock.Now(), 0);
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
