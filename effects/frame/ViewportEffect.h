// Restricts drawing to a rectangle of the drawing area, given as fractions of its size; the
// viewport stays set for every effect drawn after it.
#pragma once

#include "DemoGL.h"

class CViewportEffect : public CEffect {
public:
    int m_width;  // drawing area, pixels
    int m_height;
    float m_x0;   // left, bottom, right and top edges as fractions of the area
    float m_y0;
    float m_x1;
    float m_y1;

    int Init(int width, int height) override;
    void RenderFrame(long time) override;
    int ReceiveFloat(const char* name, float value, long time) override;
};
