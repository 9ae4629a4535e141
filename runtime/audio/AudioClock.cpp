#include "AudioClock.h"

#include "AudioOut.h"
#include "Music.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// How fast the shown time is pulled to the heard position: an error decays by e over this
// many milliseconds. A sound card 0.5 % off the system clock then leaves the picture about
// 1.3 ms behind or ahead of the sound.
constexpr double kSettleMs = 250.0;
// A heard position this far from the smoothed one (a device that stalled or skipped) is taken
// at once instead.
constexpr double kSnapMs = 100.0;
// Between requests the position runs on the system clock for at most this long: if the
// device stops asking, the sound has stopped and so does the show.
constexpr double kMaxAheadMs = 200.0;

double FramesToMs(double frames) {
    return frames * 1000.0 / CMusic::kRate;
}

} // namespace

CAudioClock::CAudioClock(CAudioOut& out) : m_out(out) {}

int64_t CAudioClock::Now() {
    if (m_paused) {
        return m_pausedAt;
    }
    // The sound starts with the first frame that asks for the time, not before.
    if (m_out.Paused()) {
        m_out.SetPaused(false);
    }
    const int64_t now = m_out.NowNs();
    const CAudioOut::SPosition heard = m_out.Position();
    double target = FramesToMs(static_cast<double>(heard.heardFrame));
    if (heard.sounding) {
        target += std::min(kMaxAheadMs, std::max(0.0, (now - heard.atNs) / 1e6));
    }
    const double elapsedMs = (now - m_estimateNs) / 1e6;
    m_estimateNs = now;
    if (!m_following) {
        // Holding the Seek's time until its sound is heard, then following from there.
        m_estimateMs = target;
        m_following = heard.sounding;
    } else {
        const double predicted = m_estimateMs + elapsedMs;
        const double error = target - predicted;
        if (std::fabs(error) > kSnapMs) {
            m_estimateMs = target;
        } else {
            m_estimateMs =
                predicted + error * (1.0 - std::exp(-std::max(0.0, elapsedMs) / kSettleMs));
        }
    }
    m_last = std::max(m_last, static_cast<int64_t>(std::floor(m_estimateMs)));
    return m_last;
}

void CAudioClock::Seek(int time) {
    m_out.Seek(CMusic::FrameAt(static_cast<int64_t>(time)));
    m_last = time;
    m_pausedAt = time;
    m_estimateMs = time;
    m_estimateNs = m_out.NowNs();
    m_following = false;
}

void CAudioClock::SetPaused(bool paused) {
    if (paused == m_paused) {
        return;
    }
    if (paused) {
        m_pausedAt = Now();
        m_paused = true;
        m_out.SetPaused(true);
    } else {
        m_paused = false;
        Seek(static_cast<int>(std::min<int64_t>(m_pausedAt, INT_MAX)));
        m_out.SetPaused(false);
    }
}
