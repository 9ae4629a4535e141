// Which steps of the loading bar reach the window: the first and the last always, the ones in
// between only once a refresh has passed since the last picture was shown.
#include "LoadingScreen.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

struct SPaceCase {
    const char* name;
    double refreshMs;
    int total;
    int stepUs;                // from one step to the next, the picture's showing included
    int showUs;                // how long showing a picture takes, within the step
    std::vector<int> expected; // the steps shown
};

TEST(LoadingPace, ShowsTheFirstTheLastAndOneStepARefresh) {
    const SPaceCase cases[] = {
        {"steps quicker than a refresh", 1000.0 / 60.0, 24, 4500, 0, {0, 4, 8, 12, 16, 20, 24}},
        {"steps slower than a refresh", 1000.0 / 60.0, 3, 20000, 0, {0, 1, 2, 3}},
        {"a step just short of a refresh", 10.0, 3, 9999, 0, {0, 2, 3}},
        {"a step of exactly a refresh", 10.0, 3, 10000, 0, {0, 1, 2, 3}},
        // The wait counts from when the picture was shown, not from when its drawing began.
        {"showing takes most of a refresh", 10.0, 4, 6000, 5000, {0, 3, 4}},
        {"unknown refresh: 60 Hz", 0.0, 6, 8000, 0, {0, 3, 6}},
        {"nothing to load", 1000.0 / 60.0, 0, 1000, 0, {0}},
    };
    for (const SPaceCase& c : cases) {
        CLoadingPace pace(c.refreshMs);
        const Clock::time_point start = Clock::now();
        std::vector<int> shown;
        for (int done = 0; done <= c.total; ++done) {
            const Clock::time_point reached = start + microseconds(c.stepUs) * done;
            if (pace.Due(done, c.total, reached)) {
                shown.push_back(done);
                pace.Shown(reached + microseconds(c.showUs));
            }
        }
        EXPECT_EQ(shown, c.expected) << c.name;
    }
}

// The last step is shown even right after another: the bar is seen full before the show.
TEST(LoadingPace, TheLastStepIsShownRightAfterAnother) {
    CLoadingPace pace(1000.0 / 60.0);
    const Clock::time_point now = Clock::now();
    ASSERT_TRUE(pace.Due(0, 2, now));
    pace.Shown(now);
    EXPECT_FALSE(pace.Due(1, 2, now));
    EXPECT_TRUE(pace.Due(2, 2, now));
}

} // namespace
