/*
 * Turns a seek key into a show time. SeekTarget first picks an unbounded target for the key, then
 * applies the limits at 0 and at the end in one place for all keys. SceneStarts prepares the
 * sorted list that the scene keys search.
 */
#include "Seek.h"

#include "Timeline.h"

#include <algorithm>
#include <cmath>

namespace {

// Frame k of the grid lies at round(k × 1000 / rate) ms, as a headless run at that rate draws
// it.
int GridTime(long long frame, double rate) {
    return static_cast<int>(std::lround(static_cast<double>(frame) * 1000.0 / rate));
}

// Gives the first grid time strictly after `now`. The division only estimates the frame; the loops
// correct it against the rounded times. At 60 frames per second and now = 17, the estimate is
// frame 1, which lies at 17 itself, so frame 2 at 33 is returned.
int NextGridTime(int now, double rate) {
    long long frame = static_cast<long long>(std::floor(now * rate / 1000.0));
    while (GridTime(frame, rate) <= now) {
        ++frame;
    }
    while (frame > 0 && GridTime(frame - 1, rate) > now) {
        --frame;
    }
    return GridTime(frame, rate);
}

// The mirror case, the last grid time before `now`: from 33 it gives 17. Frame 0 is the floor, so
// from 0 it stays at 0.
int PreviousGridTime(int now, double rate) {
    long long frame = static_cast<long long>(std::ceil(now * rate / 1000.0));
    while (frame > 0 && GridTime(frame, rate) >= now) {
        --frame;
    }
    while (GridTime(frame + 1, rate) < now) {
        ++frame;
    }
    return std::min(GridTime(frame, rate), now);
}

} // namespace

SSeekResult SeekTarget(ESeek seek, const SSeekContext& context) {
    const int now = context.now;
    // A rate of zero or less would break the grid's division, so 60 takes its place.
    const double rate = context.frameRate > 0.0 ? context.frameRate : 60.0;
    const std::vector<int>& starts = context.sceneStarts;
    SSeekResult result;
    result.paused = context.paused;
    // Long arithmetic: a jump from near the largest time must not wrap.
    long long target = now;
    switch (seek) {
    case ESeek::FrameBack:
        target = PreviousGridTime(now, rate);
        result.paused = true;
        break;
    case ESeek::FrameForward:
        target = NextGridTime(now, rate);
        result.paused = true;
        break;
    case ESeek::Back1s:
        target = now - 1000LL;
        break;
    case ESeek::Forward1s:
        target = now + 1000LL;
        break;
    case ESeek::Back5s:
        target = now - 5000LL;
        break;
    case ESeek::Forward5s:
        target = now + 5000LL;
        break;
    case ESeek::PreviousScene: {
        const long long before = static_cast<long long>(now) - kSeekSceneGrace;
        // With starts at 0, 4000 and 9000, now = 9300 searches from 8800 and goes to 4000, while
        // now = 9600 searches from 9100 and goes to 9000.
        auto it = std::lower_bound(starts.begin(), starts.end(), before);
        target = it == starts.begin() ? 0 : *(it - 1);
        break;
    }
    case ESeek::NextScene: {
        auto it = std::upper_bound(starts.begin(), starts.end(), now);
        // After the last start the target is endTime, which the limit below turns into the last
        // frame, paused.
        target = it == starts.end() ? context.endTime : *it;
        break;
    }
    case ESeek::Home:
        target = context.startTime;
        break;
    case ESeek::End:
        target = std::max(0LL, static_cast<long long>(context.endTime) - kSeekEndLead);
        break;
    }
    const int last = std::max(0, context.endTime - 1);
    if (target >= context.endTime) {
        result.time = last;
        result.paused = true;
        result.atEnd = true;
    } else {
        result.time = static_cast<int>(std::max(0LL, target));
    }
    return result;
}

std::vector<int> SceneStarts(const STimeline& timeline) {
    const int end = timeline.EndTime();
    std::vector<int> starts;
    for (const STimelineEvent& event : timeline.events) {
        // Comparing with the last entry alone removes duplicates only if events come in time
        // order; the binary searches in SeekTarget need that order too.
        if (event.type == ETimelineEventType::Start && event.time < end &&
            (starts.empty() || starts.back() != event.time)) {
            starts.push_back(event.time);
        }
    }
    return starts;
}
