// The statistics line drawn over the window (F1): show time, then the time from one shown frame
// to the next and frames per second, both over the last second.
#pragma once

#include <chrono>
#include <deque>

class CFont;

class CStatsOverlay {
public:
    CStatsOverlay(const CFont& font, bool shown) : m_font(font), m_shown(shown) {}
    bool Shown() const { return m_shown; }
    void Toggle() { m_shown = !m_shown; }
    // After each frame the window showed.
    void Presented(std::chrono::steady_clock::time_point when);
    // Context current, the window's framebuffer bound: draws the line in its top-left corner.
    void Draw(int width, int height, int time, bool paused) const;

private:
    const CFont& m_font;
    bool m_shown;
    // When the window showed its recent frames, for the rate on the line.
    std::deque<std::chrono::steady_clock::time_point> m_presented;
};
