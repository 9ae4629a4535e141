#include "DynamicResolution.h"

#include "ShowProfile.h"

#include <algorithm>

CDynamicResolution::CDynamicResolution(double refreshMs)
    : m_refreshMs(refreshMs > 0.0 ? refreshMs : 1000.0 / 60.0) {}

int CDynamicResolution::ScaledSize(int full, int eighths) {
    return std::max(1, static_cast<int>(static_cast<long long>(full) * eighths / kFull));
}

// Frame time at `eighths` per side for a frame that took `frameMs` at the current size: the
// pixel work goes with the area.
double CDynamicResolution::Predicted(double frameMs, int eighths) const {
    const double ratio = static_cast<double>(eighths) / m_drawn;
    return frameMs * ratio * ratio;
}

// The largest size whose frames fit, seen or estimated; when none does, the quickest (a frame
// drawn smaller is not always quicker).
int CDynamicResolution::Planned(int time) const {
    if (m_profile == nullptr || m_profile->Empty()) {
        return kFull;
    }
    const double fit = kPlanFit * m_refreshMs;
    int quickest = kFull;
    double quickestMs = 0.0;
    for (int eighths = kFull; eighths >= kPlanFloor; --eighths) {
        const double ms =
            m_profile->HighestFrameMs(time - kPlanBehindMs, time + kPlanAheadMs, eighths);
        if (ms <= fit) {
            return eighths;
        }
        if (eighths == kFull || ms < quickestMs) {
            quickest = eighths;
            quickestMs = ms;
        }
    }
    return quickest;
}

int CDynamicResolution::Eighths(int time) {
    const int eighths = std::min(Planned(time), m_eighths);
    // Frames of another size tell nothing of this one's.
    if (eighths != m_drawn) {
        m_drawn = eighths;
        m_recentCount = 0;
    }
    return eighths;
}

void CDynamicResolution::Change(int eighths, double nowMs) {
    m_eighths = eighths;
    m_drawn = eighths;
    m_changedAt = nowMs;
    m_roomSince = nowMs;
    m_recentCount = 0;
}

bool CDynamicResolution::FrameShown(double nowMs, double frameMs) {
    if (!m_started) {
        m_started = true;
        m_changedAt = nowMs;
        m_roomSince = nowMs;
    }
    if (m_recentCount == 3) {
        m_recent[0] = m_recent[1];
        m_recent[1] = m_recent[2];
        m_recentCount = 2;
    }
    m_recent[m_recentCount++] = frameMs;

    // The limit grows only where it is what holds the size down, not the plan.
    const bool room = m_eighths < kFull && m_drawn == m_eighths &&
                      Predicted(frameMs, m_eighths + 1) <= kGrowFit * m_refreshMs;
    if (!room) {
        m_roomSince = nowMs;
    }
    if (nowMs - m_changedAt < kMinChangeMs) {
        return false;
    }
    if (m_recentCount == 3) {
        double sorted[3] = {m_recent[0], m_recent[1], m_recent[2]};
        std::sort(sorted, sorted + 3);
        const double median = sorted[1];
        if (median > m_refreshMs && m_drawn > kFloor) {
            int eighths = m_drawn - 1;
            while (eighths > kFloor && Predicted(median, eighths) > kShrinkFit * m_refreshMs) {
                --eighths;
            }
            Change(eighths, nowMs);
            return true;
        }
    }
    if (room && nowMs - m_roomSince >= kRoomMs) {
        Change(m_eighths + 1, nowMs);
        return true;
    }
    return false;
}
