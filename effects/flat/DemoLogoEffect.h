// Shows the production's logo filling the frame through a perspective camera; its horizontal
// scale and its opacity move linearly from start to end values and then hold.
#pragma once

#include "DemoGL.h"

#include <cstdint>

class CDemoLogoEffect : public CEffect {
public:
    uint32_t m_texture;  // the logo picture; 0 = not loaded
    float m_scaleX0;     // horizontal scale at the start of the ramp
    float m_scaleX1;     // horizontal scale at the end of the ramp
    float m_alpha0;      // opacity at the start of the ramp
    float m_alpha1;      // opacity at the end of the ramp
    float m_speed;       // ramp duration, milliseconds
    int32_t m_startTime; // milliseconds of the ramp's first frame; -1 = not started

    CDemoLogoEffect();
    ~CDemoLogoEffect() override = default;

    int Init(int width, int height) override;
    int Prepare() override;
    void RenderFrame(long time) override;
    int End() override;
    int ReceiveFloat(const char* name, float value, long time) override;
};
