#include "scene/Ugly3Effect.h"

#include <cmath>

const char* CUgly3Effect::PictureFile() const {
    return "textures\\stillawfultexture.jpg";
}

void CUgly3Effect::UpdateTexCoords(long time) {
    // Turn in picture widths (one per 2000 ms); its sine swings the twist with a period of
    // 2 pi / 0.0005 ms.
    const double turn = time * double(0.0005f);
    const double swing = std::sin(turn);
    for (int i = 0; i < kRings; ++i) {
        // Ring i sits at a fixed radial coordinate, 0 at the centre to 0.9 at the rim, and
        // leads the centre by up to i / 4 picture widths.
        const float t = static_cast<float>(double(static_cast<float>(i)) * double(0.1f));
        const double shift = turn + swing * (i * 0.25);
        for (int j = 0; j < kRingPoints; ++j) {
            float* st = m_texCoords[i * kRingPoints + j];
            st[0] = static_cast<float>(shift + j * 0.015625);
            st[1] = t;
        }
    }
}
