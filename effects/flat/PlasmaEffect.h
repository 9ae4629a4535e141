// A sine plasma: a full-screen grid of 32 x 18 circular sprites whose opacities follow three
// moving sine waves, so bright blobs drift and pulse, under a full-screen overlay picture at
// half brightness.
#pragma once

#include "DemoGL.h"

#include <cstdint>

class CPlasmaEffect : public CEffect {
public:
    static const int kRows = 18;    // row 0 is the bottom of the screen
    static const int kColumns = 32; // column 0 is the left edge

    uint32_t m_overlayTexture; // the full-screen overlay picture; 0 = not loaded
    uint32_t m_circleTexture;  // the sprite picture; 0 = not loaded
    // Opacity of each sprite, 0 to 1.44; above 1 GL clamps it.
    float m_opacity[kRows][kColumns];

    CPlasmaEffect();
    ~CPlasmaEffect() override = default;

    int Init(int width, int height) override;
    int Prepare() override;
    void RenderFrame(long time) override;
    int End() override;

    // Fills m_opacity for a time in milliseconds.
    void UpdatePlasma(long time);
};
