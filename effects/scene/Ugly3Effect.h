// A flat disc fills the frame with a picture wrapped twice around its centre; the picture turns
// steadily while a twist that grows towards the rim swings back and forth.
#pragma once

#include "scene/UglyDiscEffect.h"

class CUgly3Effect : public CUglyDiscEffect {
protected:
    const char* PictureFile() const override;
    void UpdateTexCoords(long time) override;
};
