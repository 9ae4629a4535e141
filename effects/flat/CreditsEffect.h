// Shows the credits picture one horizontal band at a time on a small wide panel at the lower
// right of the frame, cross-fading to the next of its eight bands every 220 ms, then holding
// the last one.
#pragma once

#include "DemoGL.h"

#include <cstdint>

class CCreditsEffect : public CEffect {
public:
    uint32_t m_texture;  // the credits picture; 0 = not loaded
    int32_t m_startTime; // milliseconds of the first frame drawn; -1 = not yet drawn

    CCreditsEffect();
    ~CCreditsEffect() override = default;

    int Init(int width, int height) override;
    int Prepare() override;
    void RenderFrame(long time) override;
    int End() override;

    // Draws band 0..7 of the picture (band 0 at the top, texture t = 1) over the panel, 8 units
    // wide and 2 high, at the given opacity.
    void DrawBand(int band, float alpha);
};
