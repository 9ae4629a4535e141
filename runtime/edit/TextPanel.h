// Lines of text drawn over the window in a dark box: the "what runs now" overlay (F2) below
// the top-left corner and the reload errors along the bottom edge.
#pragma once

#include <string>
#include <vector>

class CFont;

enum class EPanelPlace { Top, Bottom };

// While it lives, drawing is in the window's pixels ((0, 0) at the bottom left of `width` x
// `height`), over the picture: alpha blended, without depth test or texture. It loads the
// projection and modelview matrices, and gives back the switches, blending and current colour
// it found when it goes.
class CPixelOverlayState {
public:
    CPixelOverlayState(int width, int height);
    ~CPixelOverlayState();
    CPixelOverlayState(const CPixelOverlayState&) = delete;
    CPixelOverlayState& operator=(const CPixelOverlayState&) = delete;
};

// Context current, the window's framebuffer bound (`width` x `height` pixels). `offset`:
// pixels kept free from the panel's edge of the window (below the statistics line, say).
// Lines too long for the window are cut at its right edge. Leaves the GL state it found,
// apart from the projection and modelview matrices, which it loads.
void DrawTextPanel(const CFont& font, int width, int height, EPanelPlace place, int offset,
                   const std::vector<std::string>& lines, const float color[3]);
