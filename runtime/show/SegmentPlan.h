// Where the segments of a stretch begin, when the stretch is rendered in N pieces side by side
// and joined. A segment that starts late draws every frame of the grid before its start first
// (OffscreenRun.cpp's catch-up): small before the last frame that cleared the whole picture at
// or before its start, at the full size from that clear on (UnseenPlan.h). So a segment
// starting just after a clear is cheap, and one starting deep inside a stretch that never
// clears is dear. Pure: frames are counted on the show's grid from 0:00.
#pragma once

#include <vector>

// What drawing one frame costs, in any unit: at the full size, and unseen at an eighth per side.
struct SFrameCosts {
    long long full = 0;
    long long small = 0;
};

// 100 for a frame at the full size against 3 for an unseen one. Measured on 2 pinned cores
// (llvmpipe, LP_NUM_THREADS=2) over the show's first 600 frames at 60 fps, drawn at the full
// size and then as the catch-up of a start at 0:10 (the survey's 0.04 s taken out):
// 1920x1080 11.4 ms against 0.45 ms a frame (4 %), 3840x2160 37.3 ms against 0.90 ms (2.4 %).
SFrameCosts MeasuredFrameCosts();

struct SSegment {
    long long first = 0;  // grid frame
    long long frames = 0; // frames of the stretch it renders, 1 or more
};

// The N segments of the stretch [first, end) (grid frames, first < end, end - first >= n >= 1),
// in order, tiling it: boundaries placed to make the dearest segment as cheap as it can be,
// and among plans that cheap the one with the shortest longest segment. `clears`: ascending
// grid frames that clear the whole picture (those after `end` are not looked at).
std::vector<SSegment> PlanSegments(long long first, long long end,
                                   const std::vector<long long>& clears, int n,
                                   const SFrameCosts& costs);

// The unseen frames drawn before `first`, and how many of them at the full size.
void UnseenBefore(long long first, const std::vector<long long>& clears, long long& unseen,
                  long long& full);

// What the segment costs: the frames before it, then its own at the full size.
long long SegmentCost(const SSegment& segment, const std::vector<long long>& clears,
                      const SFrameCosts& costs);
