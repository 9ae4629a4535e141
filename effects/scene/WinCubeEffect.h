// A cube of six metal window panels with a bumpy, mirror-like blob inside. Phase 0 orbits far
// outside the turning cube; phase 1 circles close to the blob, now small, moving and see-through.
#pragma once

#include "DemoGL.h"
#include "TriMesh.h"

#include <cstdint>

class CWinCubeEffect : public CEffect {
public:
    // The blob: rings 0 (lower pole) to 16 (upper pole) of 32 vertices, vertex 32 * ring + b.
    static const int kRings = 17;
    static const int kRingVertices = 32;

    uint32_t m_displayList; // the six panels
    uint32_t m_panelTexture;
    int32_t m_phase;        // 0: outside view, 1: inside view
    CTriMesh m_mesh;        // the blob
    uint32_t m_blobTexture; // sphere map of the blob

    CWinCubeEffect();

    int Init(int width, int height) override;
    int Prepare() override;
    void RenderFrame(long time) override;
    int End() override;
    // "PHASE0" and "PHASE1" select the camera set-up; the value is not read.
    int ReceiveInt(const char* name, int value, long time) override;

private:
    // time in milliseconds.
    void DrawPhase0(int32_t time);
    void DrawPhase1(int32_t time);
};
