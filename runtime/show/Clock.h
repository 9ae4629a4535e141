// Show clocks: where the show time (milliseconds since the show began) comes from. The frame
// loop asks one clock for the time of each frame; a soundtrack's playback position can later
// stand in as another CClock without the loop changing.
#pragma once

#include <chrono>
#include <cmath>

class CClock {
public:
    virtual ~CClock() = default;
    // Show time of the frame about to be drawn, milliseconds.
    virtual int Now() = 0;
    // Called after each drawn frame.
    virtual void FrameDone() {}
    // Jumps to a show time; the next Now() returns it (or just after it, for real time).
    virtual void Seek(int time) = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual bool Paused() const = 0;
};

// Fixed frame rate for headless runs and video: frame n of a run started at time s is at
// s + round(n × 1000 / fps), so every run gives the same frames.
class CFixedRateClock : public CClock {
public:
    explicit CFixedRateClock(int fps) : m_fps(fps) {}
    int Now() override {
        return m_start +
               static_cast<int>(std::lround(static_cast<double>(m_frame) * 1000.0 / m_fps));
    }
    void FrameDone() override {
        if (!m_paused) {
            ++m_frame;
        }
    }
    void Seek(int time) override {
        m_start = time;
        m_frame = 0;
    }
    void SetPaused(bool paused) override { m_paused = paused; }
    bool Paused() const override { return m_paused; }
    long long Frame() const { return m_frame; }

private:
    int m_fps;
    int m_start = 0;
    long long m_frame = 0;
    bool m_paused = false;
};

// Wall-clock time for playing in a window; pausing stops it, seeking moves it.
class CRealTimeClock : public CClock {
public:
    CRealTimeClock() { Seek(0); }
    int Now() override {
        if (m_paused) {
            return m_pausedAt;
        }
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - m_origin);
        return static_cast<int>(elapsed.count());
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
            Seek(m_pausedAt);
        }
    }
    bool Paused() const override { return m_paused; }

private:
    std::chrono::steady_clock::time_point m_origin;
    int m_pausedAt = 0;
    bool m_paused = false;
};
