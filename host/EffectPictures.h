// The pictures each registered effect loads in its Init, by the names it gives
// DEMOGL_TextureLoad, in the order it loads them. The runtime reads these files ahead while the
// display opens, and no other: a picture missing here is still loaded, only not ahead.
#pragma once

struct SEffectPicture {
    const char* effect; // registration name
    const char* file;   // as the effect names it, with backslashes
};

extern const SEffectPicture g_effectPictures[];
extern const int g_effectPictureCount;
