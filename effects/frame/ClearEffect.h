// Clears the frame's buffers at the start of a frame; the timeline picks which buffers and the
// red part of the clear colour, which stays in force for later clears in the frame.
#pragma once

#include "DemoGL.h"

class CClearEffect : public CEffect {
public:
    unsigned int m_clearMask;  // GL buffer bits handed to glClear
    float m_clearColor[4];     // red, green, blue, alpha

    int Init(int width, int height) override;
    void RenderFrame(long time) override;
    int ReceiveInt(const char* name, int value, long time) override;
};
