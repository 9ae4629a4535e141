// Lays one full-screen rectangle of a single colour over the frame, blended by its alpha; the
// colour moves linearly from a start to an end colour over a set time. By default it fades the
// picture in from black over one second.
#pragma once

#include "DemoGL.h"

#include <cstdint>

class CFadeEffect : public CEffect {
public:
    float m_startColor[4] = {0.0f, 0.0f, 0.0f, 1.0f}; // red, green, blue, alpha
    float m_endColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_startTime = -1; // milliseconds of the ramp's first frame; -1 = not started
    float m_speed = 1000.0f;  // ramp duration, milliseconds

    int Init(int width, int height) override;
    int Prepare() override;
    void RenderFrame(long time) override;
    int ReceiveFloat(const char* name, float value, long time) override;
};
