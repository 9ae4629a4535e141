// The statistics line drawn over the window (F1): show time, then the time from one shown frame
// to the next and frames per second, both over the last second, then the size the drawing area
// is drawn at and its share of the full size per side.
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
    // The size frames are drawn at, pixels, and the full size.
    void SetArea(int width, int height, int fullWidth) {
        m_areaWidth = width;
        m_areaHeight = height;
        m_fullWidth = fullWidth;
    }
    // Context current, the window's framebuffer bound: draws the line in its top-left corner.
    void Draw(int width, int height, int time, bool paused) const;

private:
    const CFont& m_font;
    bool m_shown;
    // When the window showed its recent frames, for the rate on the line.
    std::deque<std::chrono::steady_clock::time_point> m_presented;
    int m_areaWidth = 0;
    int m_areaHeight = 0;
    int m_fullWidth = 0;
};
