// The closing scene: a picture scrolling two ways behind two grey-blue cogwheels that turn
// against each other and shrink to their final size, a translucent picture over them, and in
// front a lit, textured, blocky object tumbling about all three axes.
#pragma once

#include "DemoGL.h"

#include <cstdint>

class CEndEffect : public CEffect {
public:
    uint32_t m_overlayTexture = 0; // translucent full-screen picture
    uint32_t m_meshTexture = 0;    // texture of the tumbling object
    uint32_t m_tvTexture = 0;      // the scrolling background picture
    uint32_t m_meshList = 0;       // display list of the tumbling object
    uint32_t m_gearList = 0;       // display list of one cogwheel, radius 4 at scale 1
    int32_t m_startTime = -1;      // milliseconds; -1 = the cogwheels start shrinking next frame

    // Also normalises the stored object's vertex table in place: run once per process.
    int Init(int width, int height) override;
    int Prepare() override;
    void RenderFrame(long time) override;
    int End() override;
    int ReceiveFloat(const char* name, float value, long time) override;

protected:
    void DrawBackground(float t, float negT);
    void DrawCogwheels(float t, float negT, float shrink);
    void DrawOverlay();
    void DrawObject(float t);
};
