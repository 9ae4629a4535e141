// Show clocks: where the show time (milliseconds since the show began) comes from. The frame
// loop asks one clock for the time of each frame; a soundtrack's playback position can later
// stand in as another CClock without the loop changing.
#pragma once

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>

class CClock {
public:
    virtual ~CClock() = default;
    // Show time of the frame about to be drawn, milliseconds. 64 bits: a show that runs near
    // the largest time a script may hold passes 32 bits before it sees its end.
    virtual int64_t Now() = 0;
    // Called after each drawn frame.
    virtual void FrameDone() {}
    // Jumps to a show time; the next Now() returns it (or just after it, for real time).
    virtual void Seek(int time) = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual bool Paused() const = 0;
};

// The show's frame grid at `fps` frames per second: frame n lies at round(n × 1000 / fps)
// milliseconds, counted from the show's start whatever time a run starts at, so that a frame
// is the same in every run and runs of adjacent stretches put together make the whole run.
// `fps` is 1 to 1000, so that every frame has its own millisecond.
inline int64_t GridFrameTime(long long frame, int fps) {
    return std::llround(static_cast<double>(frame) * 1000.0 / fps);
}

// The first frame of the grid at or after `time` (ms, 0 or more).
inline long long GridFrameAtOrAfter(int time, int fps) {
    long long frame = static_cast<long long>(time) * fps / 1000;
    while (GridFrameTime(frame, fps) < time) {
        ++frame;
    }
    while (frame > 0 && GridFrameTime(frame - 1, fps) >= time) {
        --frame;
    }
    return frame;
}

// Fixed frame rate for headless runs and video: the frames of the grid above, one per
// FrameDone, so every run gives the same frames.
class CFixedRateClock : public CClock {
public:
    explicit CFixedRateClock(int fps) : m_fps(fps) {}
    int64_t Now() override { return GridFrameTime(m_frame, m_fps); }
    void FrameDone() override {
        if (!m_paused) {
            ++m_frame;
        }
    }
    // Goes to the first frame of the grid at or after `time`.
    void Seek(int time) override { m_frame = GridFrameAtOrAfter(time < 0 ? 0 : time, m_fps); }
    void SetPaused(bool paused) override { m_paused = paused; }
    bool Paused() const override { return m_paused; }
    long long Frame() const { return m_frame; }

private:
    int m_fps;
    long long m_frame = 0; // on the grid, from the show's start
    bool m_paused = false;
};

// Wall-clock time for playing in a window; pausing stops it, seeking moves it.
class CRealTimeClock : public CClock {
public:
    CRealTimeClock() { Seek(0); }
    int64_t Now() override {
        if (m_paused) {
            return m_pausedAt;
        }
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - m_origin);
        return static_cast<int64_t>(elapsed.count());
    }
    void Seek(int time) override {
        m_origin = std::chrono::steady_clock::now() - std::chrono::milliseconds(time);
        m_pausedAt = time;
    }
    void SetPaused(bool paused) override {
        if (paused == m_paused) {
            return;
        }
        if (paused) {
            m_pausedAt = Now();
            m_paused = true;
        } else {
            m_paused = false;
            Seek(static_cast<int>(std::min<int64_t>(m_pausedAt, INT_MAX)));
        }
    }
    bool Paused() const override { return m_paused; }

private:
    std::chrono::steady_clock::time_point m_origin;
    int64_t m_pausedAt = 0;
    bool m_paused = false;
};
