// Scrolls the tall greetings picture down the left edge of the frame, entering from above at
// 1/23 unit per millisecond and never stopping; it is added to the frame, so its dark parts
// leave what lies beneath unchanged.
#pragma once

#include "DemoGL.h"

#include <cstdint>

class CGreetingsEffect : public CEffect {
public:
    uint32_t m_texture;  // the greetings picture; 0 = not loaded
    int32_t m_startTime; // milliseconds of the first frame drawn; -1 = not yet drawn

    CGreetingsEffect();
    ~CGreetingsEffect() override = default;

    int Init(int width, int height) override;
    int Prepare() override;
    void RenderFrame(long time) override;
    int End() override;
};
