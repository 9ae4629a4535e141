// Shows the scared picture full-frame with ten stacked, blended copies of itself that are
// scaled, turned and faded over a ramp: copies that swirl in and settle (mode 0), pulse out
// and back (mode 1) or burst outward (mode 2).
#pragma once

#include "DemoGL.h"

#include <cstdint>

class CScaredEffect : public CEffect {
public:
    uint32_t m_texture;  // the picture; 0 = not loaded
    int32_t m_startTime; // milliseconds of the ramp's first frame; -1 = not started
    float m_speed;       // ramp duration, milliseconds
    int32_t m_mode;      // animation 0, 1 or 2; any other value draws nothing

    CScaredEffect();
    ~CScaredEffect() override = default;

    int Init(int width, int height) override;
    int Prepare() override;
    void RenderFrame(long time) override;
    int End() override;
    int ReceiveFloat(const char* name, float value, long time) override;

    // One copy of the picture, turned by angle degrees about the view's centre, scaled
    // (1 fills the frame) and drawn at the given opacity.
    void DrawCopy(float angle, float scale, float alpha);
};
