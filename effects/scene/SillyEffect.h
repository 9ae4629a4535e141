// A column with a plus-shaped cross-section near the right edge of the screen, twisting,
// wobbling and turning, drawn as a grey-blue wireframe under a lit surface whose transparency
// moves in waves; it slides in from the right when the effect starts.
#pragma once

#include "DemoGL.h"
#include "TriMesh.h"

#include <cstdint>

class CSillyEffect : public CEffect {
public:
    // 11 rings of the 12 cross-section points, vertex 12 * ring + point, ring 0 at the bottom.
    static const int kRings = 11;
    static const int kProfilePoints = 12;

    CTriMesh m_mesh;
    // Milliseconds of the first frame after Prepare; -1 = not started.
    int32_t m_startTime;

    CSillyEffect();

    int Init(int width, int height) override;
    int Prepare() override;
    void RenderFrame(long time) override;
    int End() override;
};
