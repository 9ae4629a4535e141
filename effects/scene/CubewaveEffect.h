// A field of 16 x 16 faint, translucent blue-white columns on the plane y = 0 whose heights
// ripple as travelling sine waves; the field turns slowly, seen tilted from above, and fades in
// from transparent to a low fixed opacity.
#pragma once

#include "DemoGL.h"

#include <cstdint>

class CCubewaveEffect : public CEffect {
public:
    int32_t m_startTime = -1;     // milliseconds; -1 = the fade-in starts next frame
    float m_distance = -40.0f;    // z translation of the field, world units ("DISTANCE")
    float m_tilt = 30.0f;         // tilt about the x axis, degrees ("RX")
    float m_fadeSpeed = 20000.0f; // milliseconds for the opacity to rise 0 -> 1 ("FADESPEED")

    int Prepare() override;
    void RenderFrame(long time) override;
    int ReceiveFloat(const char* name, float value, long time) override;

protected:
    // One box of footprint 2 x 2 centred on (x, z), from y = 0 up to h, without its normals.
    static void DrawColumn(float x, float z, float h);
};
