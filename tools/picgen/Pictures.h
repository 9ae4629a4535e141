// The demo's pictures, each made from code alone: every call gives the same pixels.
#pragma once

#include "Canvas.h"
#include "Output.h"
#include "Text.h"

struct SFonts {
    const CFont& bold;
    const CFont& regular;
    const CFont& serifBold;
};

// Flat-screen pictures (textures/).
CCanvas MakeParticle();
CCanvas MakeCircle();
CCanvas MakeStrom();
CCanvas MakeCell2D();
CCanvas MakeScared(const SFonts& fonts);
CCanvas MakeCrawl(const SFonts& fonts);
CCanvas MakeLogo(const SFonts& fonts);
CCanvas MakeCredits(const SFonts& fonts);
CCanvas MakeGreetings(const SFonts& fonts);

// Scene pictures (textures/).
CCanvas MakeAwfulTexture();
CCanvas MakeUglyTexture();
CCanvas MakeStillAwfulTexture();
CCanvas MakeSphereMap();
CCanvas MakeBuckleMetal();
CCanvas MakeStrange();
CCanvas MakeTv();
CCanvas MakeIndustry();

// The runtime's resources: 16 colours each.
SPalettePicture MakeIcon(const SFonts& fonts);
SPalettePicture MakeLoadingBitmap(const SFonts& fonts);

// Shared by the picture makers: pixel (px, py) of a canvas shown at `aspect` (width / height on
// screen) has the design position (U, V), V from 0 at the top to 1 at the bottom and U from 0 to
// `aspect`; one design unit is `height` pixels tall.
struct SDesign {
    int width;
    int height;
    double aspect;

    double U(double px) const { return (px + 0.5) / width * aspect; }
    double V(double py) const { return (py + 0.5) / height; }
    // A design-space distance in (vertical) pixels, for anti-aliased edges.
    double Px(double distance) const { return distance * height; }
    // How much wider a glyph must be drawn in the texture to look right on screen.
    double Stretch() const { return width / (aspect * height); }
};

// Places a text mask on the canvas with its centre at design position (u, v).
void PlaceCentered(CCanvas& canvas, const SDesign& d, const CMask& mask, double u, double v,
                   const SColor& color, double alpha, bool additive);
