// Where the show is: the clock that gives each frame's time and the timeline player that
// follows it. Jumps go through here so that both move together.
#pragma once

#include "Clock.h"
#include "Timeline.h"

#include <algorithm>
#include <cstdint>

class CPlayhead {
public:
    // `stopTime`: the show time the show stops at, ms.
    CPlayhead(CClock& clock, CTimelinePlayer& player, int startTime, int stopTime)
        : m_clock(&clock), m_player(player), m_startTime(startTime), m_stopTime(stopTime) {}

    // Jumps the way --start does: the effects are ended and brought to where playback would
    // have them at `time`, which stays inside the show. A paused show draws the frame at the
    // new time once.
    void Seek(int64_t time) {
        const int inside = static_cast<int>(
            std::max<int64_t>(0, std::min<int64_t>(time, std::max(0, m_stopTime - 1))));
        m_player.Seek(inside);
        m_clock->Seek(inside);
        m_redraw = m_clock->Paused();
    }
    CClock& Clock() { return *m_clock; }
    // Another clock from now on (the sound's, when the music is read anew).
    void SetClock(CClock& clock) { m_clock = &clock; }
    CTimelinePlayer& Player() { return m_player; }
    int StartTime() const { return m_startTime; }
    int StopTime() const { return m_stopTime; }
    // A script saved while the show plays may end elsewhere.
    void SetStopTime(int stopTime) { m_stopTime = stopTime; }
    // True once after a jump while paused: that frame is drawn although the clock stands.
    bool TakeRedraw() {
        const bool redraw = m_redraw;
        m_redraw = false;
        return redraw;
    }

private:
    CClock* m_clock; // never null
    CTimelinePlayer& m_player;
    int m_startTime;
    int m_stopTime;
    bool m_redraw = false;
};
