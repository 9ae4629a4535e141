// Pictures the program carries for the runtime itself: the window icon and the picture that
// stands beside the loading bar. RGBA8, row 0 at the top.
#pragma once

#include <cstdint>

struct SResourceImage {
    int width;
    int height;
    const uint8_t* rgba;
};

const SResourceImage& ResourceIcon();
const SResourceImage& ResourceLoadingBitmap();
