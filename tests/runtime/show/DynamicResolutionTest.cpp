// Dynamic resolution: which sizes a window run's drawing area takes for scenes of known cost.
// A scene costs `fixedMs` per frame plus `pixelMs` at the full size, the latter shrinking with
// the area; frames follow each other without waits, as in a window run without vsync.
#include "DynamicResolution.h"

#include "ShowProfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SStretch {
    double lengthMs; // how long the scene plays
    double pixelMs;  // pixel work of one frame at the full size
    double fixedMs;  // work that does not depend on the size
};

struct SChange {
    double atMs;
    int eighths;
};

// Plays the stretches one after the other; every change of size with its time.
std::vector<SChange> Play(CDynamicResolution& control, const std::vector<SStretch>& stretches) {
    std::vector<SChange> changes;
    double now = 0.0;
    for (const SStretch& s : stretches) {
        const double end = now + s.lengthMs;
        while (now < end) {
            const double ratio = control.Eighths() / 8.0;
            const double frame = s.fixedMs + s.pixelMs * ratio * ratio;
            now += frame;
            if (control.FrameShown(now, frame)) {
                changes.push_back({now, control.Eighths()});
            }
        }
    }
    return changes;
}

std::vector<int> Sizes(const std::vector<SChange>& changes) {
    std::vector<int> sizes;
    for (const SChange& c : changes) {
        sizes.push_back(c.eighths);
    }
    return sizes;
}

} // namespace

TEST(DynamicResolution, SizesTakenForScenesOfKnownCost) {
    const double k60Hz = 1000.0 / 60.0;
    const struct {
        const char* what;
        double refreshMs;
        std::vector<SStretch> stretches;
        std::vector<int> sizes; // eighths per side after each change, in order
    } cases[] = {
        {"a light scene keeps the full size", k60Hz, {{3000, 8, 0}}, {}},
        {"twice the refresh halves the size in one step", k60Hz, {{3000, 40, 0}}, {4}},
        {"a little late takes one eighth off", k60Hz, {{3000, 17, 0}}, {7}},
        {"late by a fifth: down to the first size that fits", k60Hz, {{3000, 20, 0}}, {6}},
        {"never below half, however late", k60Hz, {{3000, 100, 0}}, {4}},
        {"size-independent work counts in the prediction", k60Hz, {{3000, 40, 4}}, {4}},
        {"one hitch among light frames changes nothing",
         k60Hz,
         {{500, 8, 0}, {1, 80, 0}, {2000, 8, 0}},
         {}},
        {"heavy then light: back up one eighth at a time",
         k60Hz,
         {{1000, 40, 0}, {4000, 2, 0}},
         {4, 5, 6, 7, 8}},
        {"light then heavy then light",
         k60Hz,
         {{1000, 6, 0}, {1000, 30, 0}, {3000, 6, 0}},
         {5, 6, 7, 8}},
        {"at 30 Hz the same scene fits", 1000.0 / 30.0, {{3000, 20, 0}}, {}},
        {"an unknown refresh is taken as 60 Hz", 0.0, {{3000, 20, 0}}, {6}},
    };
    for (const auto& c : cases) {
        CDynamicResolution control(c.refreshMs);
        const std::vector<SChange> changes = Play(control, c.stretches);
        EXPECT_EQ(Sizes(changes), c.sizes) << c.what;
        double last = 0.0;
        for (const SChange& change : changes) {
            EXPECT_GE(change.atMs - last, 250.0) << c.what;
            last = change.atMs;
        }
    }
}

// A scene whose frames alternate between late and in time, or sit just under the refresh at
// the reduced size, settles on one size: no switching back and forth.
TEST(DynamicResolution, ScenesNearTheLimitSettle) {
    const double refresh = 1000.0 / 60.0;
    const struct {
        const char* what;
        std::vector<double> pattern; // full-size frame times, repeated
        int settled;
    } cases[] = {
        {"every other frame late", {20, 8}, 6},
        {"two late, one in time", {18, 18, 9}, 7},
        {"just over the refresh", {16.8}, 7},
        {"just under the refresh", {16.5}, 8},
    };
    for (const auto& c : cases) {
        CDynamicResolution control(refresh);
        double now = 0.0;
        int changes = 0;
        for (int i = 0; i < 600; ++i) {
            const double ratio = control.Eighths() / 8.0;
            const double frame = c.pattern[i % c.pattern.size()] * ratio * ratio;
            now += frame;
            changes += control.FrameShown(now, frame) ? 1 : 0;
        }
        EXPECT_EQ(control.Eighths(), c.settled) << c.what;
        EXPECT_LE(changes, 1) << c.what;
    }
}

// Steps up wait for 500 ms of room since the last change: a scene that turns light shortly
// after a step down is not met by a step up sooner.
TEST(DynamicResolution, StepsUpWaitForRoom) {
    CDynamicResolution control(1000.0 / 60.0);
    const std::vector<SChange> changes = Play(control, {{600, 40, 0}, {3000, 2, 0}});
    ASSERT_GE(changes.size(), 2u);
    EXPECT_EQ(changes[0].eighths, 4);
    for (size_t i = 1; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].eighths, changes[i - 1].eighths + 1);
        EXPECT_GE(changes[i].atMs - changes[i - 1].atMs, 500.0);
    }
}

TEST(DynamicResolution, ScaledSizes) {
    const struct {
        int full;
        int eighths;
        int scaled;
    } cases[] = {
        {1280, 8, 1280}, {1280, 6, 960}, {720, 7, 630}, {720, 4, 360},
        {1919, 4, 959},  {1080, 5, 675}, {1, 4, 1},     {16, 5, 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CDynamicResolution::ScaledSize(c.full, c.eighths), c.scaled)
            << c.full << " at " << c.eighths << "/8";
    }
}

namespace {

// A show of scenes at fixed show times, played in a window at 60 Hz: each frame is drawn for
// the show time it starts at and the next starts one refresh later, or when it is done if it
// ran late.
struct SScene {
    int fromMs; // show time the scene starts at; it lasts until the next one's
    double pixelMs;
    double fixedMs;
};

struct SPlayed {
    int late = 0;             // frames over one refresh
    std::vector<int> times;   // each frame's show time
    std::vector<int> eighths; // and its size
};

SPlayed PlayShow(CDynamicResolution& control, const std::vector<SScene>& scenes, int endMs,
                 CShowProfile* learnt = nullptr) {
    const double refresh = 1000.0 / 60.0;
    SPlayed played;
    double now = 0.0;
    while (now < endMs) {
        const int time = static_cast<int>(now);
        const SScene* scene = &scenes.front();
        for (const SScene& s : scenes) {
            if (s.fromMs <= time) {
                scene = &s;
            }
        }
        const int eighths = control.Eighths(time);
        const double ratio = eighths / 8.0;
        const double frame = scene->fixedMs + scene->pixelMs * ratio * ratio;
        control.FrameShown(now + frame, frame);
        if (learnt != nullptr) {
            learnt->Record(time, eighths, frame);
        }
        played.late += frame > refresh ? 1 : 0;
        played.times.push_back(time);
        played.eighths.push_back(eighths);
        now += std::max(refresh, frame);
    }
    return played;
}

// The size of the first frame at or after `time`.
int SizeAt(const SPlayed& played, int time) {
    for (size_t i = 0; i < played.times.size(); ++i) {
        if (played.times[i] >= time) {
            return played.eighths[i];
        }
    }
    return -1;
}

} // namespace

// The profile a run that drew every frame from 0:00 to `endMs` at the full size, each taking
// `fullMs(time)`, leaves for the next.
template <typename F> CShowProfile Learnt(int endMs, F fullMs) {
    CShowProfile run;
    for (int time = 0; time < endMs; time += 16) {
        run.Record(time, 8, fullMs(time));
    }
    CShowProfile learnt;
    const SProfileKey key;
    EXPECT_TRUE(learnt.Read(run.Text(key), key));
    return learnt;
}

// A light scene, one that needs half the size per side from 2:050 to 4:030 (cuts off the
// profile's 100 ms stretches), and a light one again. The first run learns the show from its
// frames, late ones included; the next, planning from what it learnt, is at the small size on
// the heavy scene's first frame and back at the full size on the first frame after it.
TEST(DynamicResolution, APlannedRunMeetsEachSceneAtItsSize) {
    const double refresh = 1000.0 / 60.0;
    const std::vector<SScene> show = {{0, 8, 1}, {2050, 48, 1}, {4030, 7, 1}};
    const int end = 7000;

    CShowProfile profile;
    CDynamicResolution first(refresh);
    const SPlayed reacting = PlayShow(first, show, end, &profile);
    // Late frames alone bring the size down only after the heavy scene has started.
    EXPECT_EQ(SizeAt(reacting, 2050), 8);
    EXPECT_GT(reacting.late, 0);

    CShowProfile learnt;
    const SProfileKey key;
    ASSERT_TRUE(learnt.Read(profile.Text(key), key));
    CDynamicResolution planned(refresh);
    planned.SetProfile(&learnt);
    const SPlayed played = PlayShow(planned, show, end);
    EXPECT_EQ(played.late, 0);
    EXPECT_EQ(SizeAt(played, 0), 8);
    EXPECT_EQ(SizeAt(played, 2050 - CDynamicResolution::kPlanAheadMs - 100), 8);
    EXPECT_LE(SizeAt(played, 2050), 5);
    EXPECT_EQ(SizeAt(played, 4030 + CDynamicResolution::kPlanBehindMs + 100), 8);
}

// A profile that does not hold on this machine: where it promises light frames and they are
// heavy, late frames still bring the size down; where it asks for less than needed the size
// stays where the plan puts it.
TEST(DynamicResolution, LateFramesStillCountWhenTheProfileIsWrong) {
    const double refresh = 1000.0 / 60.0;
    const CShowProfile light = Learnt(6000, [](int) { return 6.0; });
    CDynamicResolution control(refresh);
    control.SetProfile(&light);
    const SPlayed played = PlayShow(control, {{0, 6, 0}, {1000, 40, 0}}, 6000);
    EXPECT_EQ(SizeAt(played, 900), 8);
    EXPECT_EQ(SizeAt(played, 2000), 4);
    EXPECT_LE(played.late, 5);
}

// The plan's sizes for stretches of known cost: the largest that fits 0.7 of the refresh, seen
// or estimated from the nearest size seen; below half only where half does not fit; where no
// size fits, the quickest, which need not be the smallest.
TEST(DynamicResolution, ThePlanFitsEachStretch) {
    const struct {
        const char* what;
        std::vector<std::pair<int, double>> seen; // eighths, ms a frame
        int planned;
    } cases[] = {
        {"nothing seen", {}, 8},
        {"light", {{8, 11.5}}, 8},
        {"a little heavy", {{8, 12.0}}, 7},
        {"heavier", {{8, 29.0}}, 5},
        {"half fits", {{8, 46.0}}, 4},
        {"half does not fit", {{8, 47.0}}, 3},
        {"nothing fits, estimated", {{8, 500.0}}, 3},
        {"seen to fit at half", {{8, 40.0}, {4, 11.0}}, 4},
        {"seen not to fit smaller: the next size down is tried", {{8, 18.0}, {6, 21.0}}, 4},
        {"smaller is slower", {{8, 18}, {7, 19}, {6, 20}, {5, 21}, {4, 22}, {3, 23}}, 8},
        {"the quickest in between", {{8, 18}, {7, 19}, {6, 14}, {5, 21}, {4, 22}, {3, 23}}, 6},
    };
    for (const auto& c : cases) {
        CShowProfile run;
        for (int time = 0; time < 1000; time += 17) {
            for (const auto& size : c.seen) {
                run.Record(time, size.first, size.second);
            }
        }
        CShowProfile profile;
        const SProfileKey key;
        ASSERT_TRUE(profile.Read(run.Text(key), key)) << c.what;
        CDynamicResolution control(1000.0 / 60.0);
        control.SetProfile(&profile);
        EXPECT_EQ(control.Planned(500), c.planned) << c.what;
        EXPECT_EQ(control.Eighths(500), c.planned) << c.what;
    }
}
