/*
 * Keeps a sliding window of frame times and turns it, with the area sizes set beforehand, into one
 * line of text over a dark box. The rate depends on Presented being called for each shown frame;
 * Draw only reads what was gathered.
 */
#include "StatsOverlay.h"

#include "Font.h"
#include "TextPanel.h"
#include "Timeline.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

void CStatsOverlay::Presented(std::chrono::steady_clock::time_point when) {
    m_presented.push_back(when);
    // The newest time is in the queue, zero from itself, so the loop stops before emptying it.
    while (when - m_presented.front() > std::chrono::seconds(1)) {
        m_presented.pop_front();
    }
}

void CStatsOverlay::Draw(int width, int height, int time, bool paused) const {
    if (!m_font.Ok()) {
        return;
    }
    double fps = 0.0;
    if (m_presented.size() >= 2) {
        const double span =
            std::chrono::duration<double>(m_presented.back() - m_presented.front()).count();
        // N times bound N - 1 intervals: 61 times across one second give 60 fps and 16.7 ms.
        fps = span > 0.0 ? (m_presented.size() - 1) / span : 0.0;
    }
    char line[200];
    // Half the divisor rounds to nearest: 1280 of 1920 gives 67, not 66.
    const int percent = m_fullWidth > 0 ? (m_areaWidth * 100 + m_fullWidth / 2) / m_fullWidth : 0;
    std::snprintf(line, sizeof line, "%s%s  frame %.1f ms  %.0f fps  area %dx%d %d%%",
                  FormatTimelineTime(time < 0 ? 0 : time).c_str(), paused ? " paused" : "",
                  fps > 0.0 ? 1000.0 / fps : 0.0, fps, m_areaWidth, m_areaHeight, percent);
    const CPixelOverlayState overlay(width, height);
    const float textWidth = static_cast<float>(m_font.CellWidth() * std::strlen(line));
    const float top = static_cast<float>(height - 8);
    glColor4f(0.0f, 0.0f, 0.0f, 0.6f);
    glRectf(4.0f, top - m_font.CellHeight() - 4.0f, 12.0f + textWidth, top + 4.0f);
    glColor4f(1.0f, 1.0f, 0.8f, 1.0f);
    m_font.Draw(8.0f, top, line);
}
