// A lit, textured Menger sponge seen from a camera that circles it, its texture growing,
// shrinking and turning over the faces, while 200 glowing sprites fly through its tunnels.
#pragma once

#include "DemoGL.h"
#include "Vector3.h"

#include <cstdint>

struct SMengerParticle {
    float phase;  // starting position along the path, in path segments (0 to 16)
    float period; // milliseconds per path segment, whole number 500 to 999
};

// One particle's position in the current frame, kept for the far-to-near sort.
struct SMengerSortEntry {
    CVector3 world;
    CVector3 eye; // world transformed by the frame's modelview matrix
};

class CMengerEffect : public CEffect {
public:
    static const int kPathPoints = 14; // after the last point the path returns to point 0
    static const int kParticles = 200;

    uint32_t m_spongeTexture;
    uint32_t m_spongeList;
    uint32_t m_particleTexture;
    CVector3 m_path[kPathPoints]; // world units
    SMengerParticle m_particles[kParticles];
    SMengerSortEntry m_sortBuffer[kParticles]; // scratch, rewritten every frame

    // Seeds DemoRandom with 666 and draws two values per particle.
    CMengerEffect();

    int Init(int width, int height) override;
    int Prepare() override;
    void RenderFrame(long time) override;
    int End() override;

private:
    // Fills m_sortBuffer with every particle's position at time t (milliseconds) and its
    // position under the modelview matrix, then sorts it from far to near.
    void PlaceParticles(float t, const float* modelview);
    // One camera-facing sprite per sort entry; right and up are the camera's axes in world
    // space.
    void DrawParticles(const CVector3& right, const CVector3& up) const;
};
