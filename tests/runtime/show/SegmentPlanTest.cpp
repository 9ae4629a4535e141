// Where the segments of a stretch begin: small stretches whose best plans are worked out by
// hand, at 10 for a frame drawn at the full size and 1 for an unseen small one.
#include "SegmentPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const SFrameCosts kCosts{10, 1};

// Every frame from `from` to before `to`.
std::vector<long long> Frames(long long from, long long to) {
    std::vector<long long> frames;
    for (long long f = from; f < to; ++f) {
        frames.push_back(f);
    }
    return frames;
}

std::vector<long long> Join(std::vector<long long> a, const std::vector<long long>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string Text(const std::vector<SSegment>& plan) {
    std::string text;
    for (const SSegment& s : plan) {
        text += "[" + std::to_string(s.first) + "+" + std::to_string(s.frames) + "]";
    }
    return text;
}

long long Dearest(const std::vector<SSegment>& plan, const std::vector<long long>& clears) {
    long long most = 0;
    for (const SSegment& s : plan) {
        most = std::max(most, SegmentCost(s, clears, kCosts));
    }
    return most;
}

} // namespace

TEST(SegmentPlan, PlansTheCheapestDearestSegment) {
    // Frames 10..29 never clear: plasma over the picture before it.
    const std::vector<long long> gap = Join(Frames(0, 10), Frames(30, 40));
    const struct {
        const char* what;
        long long first;
        long long end;
        std::vector<long long> clears;
        int n;
        std::vector<SSegment> plan;
        long long dearest;
    } cases[] = {
        // A later segment also pays its small catch-up: 110 / 11 + 100 / 21 + 90.
        {"every frame clears", 0, 30, Frames(0, 30), 3, {{0, 11}, {11, 10}, {21, 9}}, 111},
        // Each segment draws everything from 0:00 at the full size, 1300 whatever the plan:
        // the plan then keeps the segments even.
        {"no frame clears", 100, 130, {}, 3, {{100, 10}, {110, 10}, {120, 10}}, 1300},
        // Split evenly, the second segment would draw 10..19 at the full size before its own
        // (9 + 310); starting it at the first clear after the run costs 30 + 100, and the
        // first segment 300.
        {"a stretch without clears in the middle", 0, 40, gap, 2, {{0, 30}, {30, 10}}, 300},
        // The last one: 8 small frames before its own.
        {"as many segments as frames", 5, 9, Frames(0, 9), 4, {{5, 1}, {6, 1}, {7, 1}, {8, 1}}, 18},
        // The first segment draws 9..19 at the full size whatever; the second starts where the
        // picture clears again: 9 + 210 and 30 + 100.
        {"a stretch starting inside a run without clears",
         20,
         40,
         gap,
         2,
         {{20, 10}, {30, 10}},
         219},
        {"one segment", 20, 40, gap, 1, {{20, 20}}, 319},
    };
    for (const auto& c : cases) {
        const std::vector<SSegment> plan = PlanSegments(c.first, c.end, c.clears, c.n, kCosts);
        EXPECT_EQ(Text(plan), Text(c.plan)) << c.what;
        EXPECT_EQ(Dearest(plan, c.clears), c.dearest) << c.what;
    }
}

TEST(SegmentPlan, BoundariesAtTheEdgesOfAClearlessRunCostLessThanAnEvenSplit) {
    const std::vector<long long> clears = Join(Frames(0, 10), Frames(30, 40));
    const std::vector<SSegment> even = {{0, 20}, {20, 20}};
    const std::vector<SSegment> plan = PlanSegments(0, 40, clears, 2, kCosts);
    EXPECT_LT(Dearest(plan, clears), Dearest(even, clears));
}

TEST(SegmentPlan, UnseenFramesBeforeAStart) {
    const std::vector<long long> clears = {0, 5, 12};
    const struct {
        long long first;
        long long unseen;
        long long full;
    } cases[] = {{0, 0, 0}, {4, 4, 4}, {5, 5, 0}, {11, 11, 6}, {12, 12, 0}, {20, 20, 8}};
    for (const auto& c : cases) {
        long long unseen = -1;
        long long full = -1;
        UnseenBefore(c.first, clears, unseen, full);
        EXPECT_EQ(unseen, c.unseen) << c.first;
        EXPECT_EQ(full, c.full) << c.first;
    }
    long long unseen = -1;
    long long full = -1;
    UnseenBefore(7, {}, unseen, full);
    EXPECT_EQ(full, 7) << "without a clear every frame before is drawn at the full size";
}
