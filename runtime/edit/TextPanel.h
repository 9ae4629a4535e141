// Lines of text drawn over the window in a dark box: the "what runs now" overlay (F2) below
// the top-left corner and the reload errors along the bottom edge.
#pragma once

#include <string>
#include <vector>

class CFont;

enum class EPanelPlace { Top, Bottom };

// Context current, the window's framebuffer bound (`width` x `height` pixels). `offset`:
// pixels kept free from the panel's edge of the window (below the statistics line, say).
// Lines too long for the window are cut at its right edge. Leaves the GL state it found,
// apart from the projection and modelview matrices, which it loads.
void DrawTextPanel(const CFont& font, int width, int height, EPanelPlace place, int offset,
                   const std::vector<std::string>& lines, const float color[3]);
