// Metaballs as blocks: three moving blobs make a field sampled on an 8 x 8 x 8 grid, and every
// point where it is strong enough becomes a lit, textured cube sized by the field; the block
// tumbles and flies from one position to another under the timeline's control.
#pragma once

#include "DemoGL.h"

#include <cstdint>

struct SBlob {
    float x, y, z; // centre in grid units (grid points lie at 0 ... 7 on each axis)
    float strength;
};

class CCublobsEffect : public CEffect {
public:
    // Field value per grid point (0, or 0.25 ... 1); point (x, y, z) is element 64z + 8y + x.
    float m_field[512] = {};
    SBlob m_blobs[3] = {{0, 0, 0, 0.6f}, {0, 0, 0, 0.6f}, {0, 0, 0, 0.6f}};
    uint32_t m_texture = 0;
    float m_from[3] = {10.0f, 0.0f, -30.0f}; // flight start ("X0", "Y0", "Z0")
    float m_to[3] = {10.0f, 0.0f, -30.0f};   // flight end ("X1", "Y1", "Z1")
    int32_t m_startTime = -1;                // milliseconds; -1 = the flight starts next frame
    float m_speed = 1000.0f;                 // flight duration, milliseconds ("SPEED")

    int Init(int width, int height) override;
    int Prepare() override;
    void RenderFrame(long time) override;
    int End() override;
    int ReceiveFloat(const char* name, float value, long time) override;

protected:
    // Places the blobs for the float time t (milliseconds).
    void MoveBlobs(float t);
    // Samples the blobs' field on the grid into m_field.
    void FillField();
    // One cube of half-edge h centred at (x, y, z), textured at 16 model units per picture.
    static void DrawCube(float x, float y, float z, float h);
};
