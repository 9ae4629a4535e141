// A flat disc fills the frame with a picture wrapped twice around its centre; the picture
// turns, its radial scale swells and shrinks, and a ripple of eight waves runs around it.
#pragma once

#include "scene/UglyDiscEffect.h"

class CUgly2Effect : public CUglyDiscEffect {
protected:
    const char* PictureFile() const override;
    void UpdateTexCoords(long time) override;
};
