#include "scene/Ugly2Effect.h"

#include <cmath>

const char* CUgly2Effect::PictureFile() const {
    return "textures\\awfultexture.jpg";
}

void CUgly2Effect::UpdateTexCoords(long time) {
    const float tf = static_cast<float>(time);
    // The picture turns by one width (half a turn) every 2000 ms.
    const double turn = time * double(0.0005f);
    // Ripple phase and strength, radians; the ripple repeats every 2 pi / 0.002 ms.
    const double rippleA = double(tf) * double(0.002f);
    const double rippleStrength = std::sin(rippleA);
    // Radial scale: rings per picture height, 5 ... 35, period 2 pi * 700 ms.
    const double scale = 20.0 + 15.0 * std::sin(double(tf) * double(0.0014285714f));
    // The ripple depends on the position around a ring alone: one value per point of a ring,
    // shared by every ring.
    double ripple[kRingPoints];
    for (int j = 0; j < kRingPoints; ++j) {
        ripple[j] = rippleStrength * std::sin(rippleA + (2 * j) * double(0.19634955f)) * 0.125;
    }
    for (int i = 0; i < kRings; ++i) {
        const double r = i / scale;
        for (int j = 0; j < kRingPoints; ++j) {
            float* st = m_texCoords[i * kRingPoints + j];
            // s covers two picture widths around a ring; the ripple runs through 8 full waves.
            st[0] = static_cast<float>(turn + j * 0.015625);
            st[1] = static_cast<float>(r + ripple[j]);
        }
    }
}
