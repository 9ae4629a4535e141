/*
 * Draws a block of text lines over a dark box. The sizes are worked out first from the font's
 * fixed cell; then a CPixelOverlayState sets up pixel coordinates and blending for the box and the
 * text, and restores the saved attributes when the function returns.
 */
#include "TextPanel.h"

#include "Font.h"

#include <GL/gl.h>

#include <algorithm>

CPixelOverlayState::CPixelOverlayState(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Must come before the switches below are changed. The three groups cover the enable flags,
    // the blend function and the current colour.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

CPixelOverlayState::~CPixelOverlayState() {
    glPopAttrib();
}

void DrawTextPanel(const CFont& font, int width, int height, EPanelPlace place, int offset,
                   const std::vector<std::string>& lines, const float color[3]) {
    if (!font.Ok() || lines.empty()) {
        return;
    }
    const int cell = font.CellWidth();
    // Text starts at x = 8 and leaves 8 pixels on the right: a width of 800 with 10-pixel cells
    // fits 78 characters.
    const size_t fit = cell > 0 ? static_cast<size_t>(std::max(1, (width - 16) / cell)) : 0;
    size_t longest = 0;
    for (const std::string& line : lines) {
        longest = std::max(longest, std::min(line.size(), fit));
    }
    const float lineHeight = static_cast<float>(font.CellHeight());
    // The extra 8 pixels are a margin of 4 above and 4 below the text.
    const float boxHeight = lineHeight * static_cast<float>(lines.size()) + 8.0f;
    // y of the box's top edge, in pixels from the bottom.
    const float top = place == EPanelPlace::Top ? static_cast<float>(height - 4 - offset)
                                                : static_cast<float>(4 + offset) + boxHeight;
    const CPixelOverlayState overlay(width, height);
    glColor4f(0.0f, 0.0f, 0.0f, 0.7f);
    glRectf(4.0f, top - boxHeight, 12.0f + static_cast<float>(cell * longest), top);
    glColor4f(color[0], color[1], color[2], 1.0f);
    float y = top - 4.0f;
    for (const std::string& line : lines) {
        font.Draw(8.0f, y, line.substr(0, fit));
        y -= lineHeight;
    }
}
