// A flat textured disc fills the frame head-on; only its texture coordinates move. The disc is
// 10 concentric rings of 129 points, and each frame recomputes every texture coordinate from
// the time alone; the picture and that step are what one disc effect does differently from
// another.
#pragma once

#include "DemoGL.h"

#include <cstdint>

class CUglyDiscEffect : public CEffect {
public:
    static const int kRings = 10;
    static const int kRingPoints = 129;

    uint32_t m_texture = 0;
    // Ring i (radius i, plane z = 0), point j at element i * 129 + j.
    float m_vertices[kRings * kRingPoints][3] = {};
    float m_texCoords[kRings * kRingPoints][2] = {}; // (s, t), rewritten every frame

    int Init(int width, int height) override;
    int Prepare() override;
    void RenderFrame(long time) override;
    int End() override;

protected:
    // The picture's file name, inside the data folder.
    virtual const char* PictureFile() const = 0;
    // Rewrites m_texCoords for the time in milliseconds.
    virtual void UpdateTexCoords(long time) = 0;
};
