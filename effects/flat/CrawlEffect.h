// Lays the crawl picture over the whole frame, blended over what was drawn before it, with an
// opacity that moves linearly from a start to an end value and then holds (a one-second fade-in
// by default).
#pragma once

#include "DemoGL.h"

#include <cstdint>

class CCrawlEffect : public CEffect {
public:
    uint32_t m_texture;  // the picture; 0 = not loaded
    int32_t m_startTime; // milliseconds of the ramp's first frame; -1 = not started
    float m_speed;       // ramp duration, milliseconds
    float m_alpha0;      // opacity at the start of the ramp
    float m_alpha1;      // opacity at the end of the ramp

    CCrawlEffect();
    ~CCrawlEffect() override = default;

    int Init(int width, int height) override;
    int Prepare() override;
    void RenderFrame(long time) override;
    int End() override;
    int ReceiveFloat(const char* name, float value, long time) override;
};
