// A lit, mirror-like landscape of moving waves turning slowly, with glowing sprites gliding
// along eight straight lanes above it and a cluster of twelve pulsing cubes tumbling at its centre.
#pragma once

#include "DemoGL.h"
#include "TriMesh.h"

#include <cstdint>

class CFlimmorBrimselEffect : public CEffect {
public:
    // The landscape: kGridSize x kGridSize vertices, vertex 32 * row + column.
    static const int kGridSize = 32;
    // Particles 0 to 119 run along z in four lanes of 30, particles 120 to 239 along x.
    static const int kParticles = 240;

    uint32_t m_texture;         // sphere map of the landscape and skin of the cubes
    uint32_t m_particleTexture; // the glowing sprites
    CTriMesh m_mesh;            // the landscape
    // This frame's sprite quads, quad k at vertices 4k to 4k + 3, and their (s, t).
    float m_quadVertices[4 * kParticles][3];
    float m_quadTexCoords[4 * kParticles][2];
    float m_particleSpeed[kParticles];  // units per millisecond along the lane, -0.005 to 0.005
    float m_particlePhase[kParticles];  // start offset along the lane, whole number 0 to 32767
    float m_particleHeight[kParticles]; // y of the sprite, 2 to 2.2

    // Builds the landscape's faces; its positions stay zero until the first frame.
    CFlimmorBrimselEffect();

    int Init(int width, int height) override;
    int Prepare() override;
    void RenderFrame(long time) override;
    int End() override;

private:
    // time in milliseconds; halfSize in world units.
    void DrawParticles(int32_t time);
    void DrawCubes(int32_t time, float halfSize);
    static void DrawCube(float halfSize);
};
