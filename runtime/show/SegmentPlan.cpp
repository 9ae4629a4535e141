#include "SegmentPlan.h"

#include <algorithm>

namespace {

// The last clearing frame at or before `frame`, or 0 when none: with none, every frame from
// 0:00 is drawn at the full size, as from a clear at 0:00.
long long LastClear(const std::vector<long long>& clears, long long frame) {
    const auto after = std::upper_bound(clears.begin(), clears.end(), frame);
    return after == clears.begin() ? 0 : *(after - 1);
}

// The greedy plan under a largest cost `most` and a longest segment `longest`: each segment as
// long as both allow while leaving a frame for each one after it, the next one starting at the
// last clear at or before that end if that lies after the current start (its reach depends only
// on the last clear before its start, so the earlier start loses nothing). Empty when the
// stretch cannot be covered so.
std::vector<SSegment> Greedy(long long first, long long end, const std::vector<long long>& clears,
                             int n, const SFrameCosts& costs, long long most, long long longest) {
    std::vector<SSegment> plan;
    long long start = first;
    for (int i = 0; i < n; ++i) {
        const long long clear = LastClear(clears, start);
        const long long before = costs.small * clear;
        if (most < before) {
            return {};
        }
        long long reach = clear + (most - before) / costs.full;
        reach = std::min({reach, start + longest, end - (n - 1 - i)});
        if (reach <= start) {
            return {};
        }
        long long next = reach;
        if (i + 1 < n) {
            const long long cut = LastClear(clears, reach);
            if (cut > start) {
                next = cut;
            }
        } else if (reach != end) {
            return {};
        }
        plan.push_back(SSegment{start, next - start});
        start = next;
    }
    return plan;
}

} // namespace

SFrameCosts MeasuredFrameCosts() {
    return SFrameCosts{100, 3};
}

std::vector<SSegment> PlanSegments(long long first, long long end,
                                   const std::vector<long long>& clears, int n,
                                   const SFrameCosts& costs) {
    const long long all = end - first;
    // One segment over the whole stretch costs at least as much as any segment of a plan.
    long long low = 0;
    long long high = SegmentCost(SSegment{first, all}, clears, costs);
    while (low < high) {
        const long long mid = low + (high - low) / 2;
        if (Greedy(first, end, clears, n, costs, mid, all).empty()) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    const long long most = high;
    long long shortest = 1;
    long long longest = all;
    while (shortest < longest) {
        const long long mid = shortest + (longest - shortest) / 2;
        if (Greedy(first, end, clears, n, costs, most, mid).empty()) {
            shortest = mid + 1;
        } else {
            longest = mid;
        }
    }
    return Greedy(first, end, clears, n, costs, most, longest);
}

void UnseenBefore(long long first, const std::vector<long long>& clears, long long& unseen,
                  long long& full) {
    unseen = first;
    full = first - LastClear(clears, first);
}

long long SegmentCost(const SSegment& segment, const std::vector<long long>& clears,
                      const SFrameCosts& costs) {
    long long unseen = 0;
    long long full = 0;
    UnseenBefore(segment.first, clears, unseen, full);
    return costs.small * (unseen - full) + costs.full * (full + segment.frames);
}
