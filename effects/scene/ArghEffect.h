// A wobbling, turning textured grid fills the background; twenty lit cubes pulse in size along
// a horizontal band while the group tumbles, and 222 glowing sprites spiral along the x axis.
#pragma once

#include "DemoGL.h"
#include "Vector3.h"

#include <cstdint>

struct SArghParticle {
    CVector3 offset; // fixed displacement from the helix point, each component 0 ... 0.1
    float period;    // milliseconds per unit of travel along the helix, whole number 800 ... 999
    float phase;     // starting position along the helix in units, whole number 0 ... 32767
};

class CArghEffect : public CEffect {
public:
    // Background grid: 19 rows x 33 columns, row i column j at element 33 * i + j.
    CVector3 m_gridPositions[627];
    float m_gridTexCoords[627][2] = {}; // (u, v), rewritten every frame
    uint32_t m_backgroundTexture = 0;
    // The 20 cubes as tightly packed GL arrays, 24 vertices (six quads) per cube.
    CVector3 m_cubeVertices[480];
    CVector3 m_cubeNormals[480];
    float m_cubeTexCoords[480][2] = {};
    uint32_t m_cubeTexture = 0;
    uint32_t m_particleTexture = 0;
    SArghParticle m_particles[222] = {};

    int Init(int width, int height) override;
    int Prepare() override;
    void RenderFrame(long time) override;
    int End() override;

protected:
    void DrawBackground(long time);
    // Fills the 24 vertices of cube k (0 ... 19; any other index changes nothing) with
    // half-edge s around centre.
    void BuildCube(int k, float s, CVector3 centre);
};
