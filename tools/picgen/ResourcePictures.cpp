/*
 * Paints the two resource pictures in full colour and reduces each to a fixed 16-colour palette.
 * Later blends cover earlier ones, so backgrounds, shadows and glow have to come before the
 * lettering. Quantize runs last and turns the finished canvas into palette indices. The icon hands
 * it a coverage mask to get clear corners, while the loading banner is opaque throughout. Palettes
 * are written 0xRRGGBBAA, whereas the drawing colours have no alpha byte.
 */
#include "Pictures.h"

#include <cmath>

namespace {

// 4 x 4 ordered-dither thresholds, 0..15.
const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Picks the palette entry nearest to each pixel after an ordered-dither nudge of `spread`.
// Pixels whose coverage is under one half take entry 0 when the palette's entry 0 is clear.
SPalettePicture Quantize(const CCanvas& canvas, const CMask* coverage,
                         const std::vector<uint32_t>& palette, double spread) {
    SPalettePicture out;
    out.width = canvas.Width();
    out.height = canvas.Height();
    for (uint32_t entry : palette) {
        out.palette.push_back(static_cast<uint8_t>(entry >> 24));
        out.palette.push_back(static_cast<uint8_t>(entry >> 16));
        out.palette.push_back(static_cast<uint8_t>(entry >> 8));
        out.palette.push_back(static_cast<uint8_t>(entry));
    }
    out.indices.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            uint8_t& index = out.indices[static_cast<size_t>(y) * out.width + x];
            // The mask's soft edge is cut at one half, so a pixel is either clear or opaque. The
            // alpha of entry 0 is not looked at: a palette used with a mask has to begin with its
            // clear colour.
            if (coverage != nullptr && coverage->At(x, y) < 0.5) {
                index = 0;
                continue;
            }
            // Thresholds 0 and 15 give -0.469 and +0.469, and the nudges average zero over a 4 x 4
            // block. A spread of 0.06 moves a channel by at most about 7 steps of 255, enough to
            // break a smooth gradient into a mix of nearby entries.
            const double nudge = (kBayer[y % 4][x % 4] + 0.5) / 16.0 - 0.5;
            const SColor c = canvas.At(x, y);
            const double r = c.r + nudge * spread;
            const double g = c.g + nudge * spread;
            const double b = c.b + nudge * spread;
            double best = 1e9;
            for (size_t i = 0; i < palette.size(); ++i) {
                // Only opaque entries compete; otherwise the clear entry 0x00000000 would win for
                // black pixels inside the shape.
                if ((palette[i] & 0xFF) != 0xFF) {
                    continue;
                }
                const double pr = ((palette[i] >> 24) & 0xFF) / 255.0 - r;
                const double pg = ((palette[i] >> 16) & 0xFF) / 255.0 - g;
                const double pb = ((palette[i] >> 8) & 0xFF) / 255.0 - b;
                // Weighted by the eye's sensitivity to each primary.
                const double d = 0.3 * pr * pr + 0.59 * pg * pg + 0.11 * pb * pb;
                if (d < best) {
                    best = d;
                    index = static_cast<uint8_t>(i);
                }
            }
        }
    }
    return out;
}

// Turns a mask a quarter turn anticlockwise (text then reads from bottom to top).
CMask TurnLeft(const CMask& mask) {
    CMask out(mask.Height(), mask.Width());
    for (int y = 0; y < mask.Height(); ++y) {
        for (int x = 0; x < mask.Width(); ++x) {
            // The sides swap. In a mask 100 wide, column 0 goes to row 99 and column 99 to row 0,
            // which puts the start of the text at the bottom.
            out.Ref(y, mask.Width() - 1 - x) = mask.At(x, y);
        }
    }
    return out;
}

} // namespace

SPalettePicture MakeIcon(const SFonts& fonts) {
    const int size = 32;
    CCanvas canvas(size, size);
    CMask coverage(size, size);
    // A rounded tile, violet at the top left to deep blue at the bottom right, with a bold "b".
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double d = RoundBoxDistance(x + 0.5, y + 0.5, 16.0, 16.0, 15.5, 15.5, 6.0);
            coverage.Ref(x, y) = Cover(d);
            const double t = (x + y) / 62.0;
            SColor c = Mix(Hex(0x8a3ab9), Hex(0x1c1f5e), t);
            // d is negative inside the tile. The test also takes in the pixels outside it, so edge
            // pixels that pass Quantize's one-half cut are dark as well.
            if (d > -1.5) {
                c = Hex(0x0b0b1e);
            }
            canvas.Ref(x, y) = c;
        }
    }
    int baseline = 0;
    const CMask letter = fonts.bold.Render("b", 30, 1.0, 0.0, 2, baseline);
    const CMask shadow = letter.Grown(1.2);
    const int x0 = 16 - letter.Width() / 2;
    // Mask row `baseline` lands on canvas row 27: a baseline of 24 gives y0 = 3.
    const int y0 = 27 - baseline;
    canvas.BlendMask(shadow, x0 + 1, y0 + 1, Hex(0x0b0b1e), 1.0);
    for (int y = 0; y < letter.Height(); ++y) {
        for (int x = 0; x < letter.Width(); ++x) {
            const double t = static_cast<double>(y0 + y) / size;
            canvas.Blend(x0 + x, y0 + y, Mix(Hex(0xffe45c), Hex(0xff7a1a), t), letter.At(x, y));
        }
    }
    // A spark at the top right.
    canvas.Blend(25, 6, Hex(0xffffff), 1.0);
    canvas.Blend(24, 6, Hex(0xffe45c), 0.8);
    canvas.Blend(26, 6, Hex(0xffe45c), 0.8);
    canvas.Blend(25, 5, Hex(0xffe45c), 0.8);
    canvas.Blend(25, 7, Hex(0xffe45c), 0.8);
    // Entry 0 is kept for the clear corners. Sixteen entries are the limit, since both the PNG and
    // the packed arrays give an index four bits.
    const std::vector<uint32_t> palette = {
        0x00000000, 0x0b0b1eff, 0x1c1f5eff, 0x2b2a7aff, 0x3d2f8fff, 0x5a35a3ff,
        0x7a3ab3ff, 0x8a3ab9ff, 0xff7a1aff, 0xff9a2eff, 0xffb840ff, 0xffd050ff,
        0xffe45cff, 0xfff4b0ff, 0xffffffff, 0x141440ff,
    };
    return Quantize(canvas, &coverage, palette, 0.06);
}

SPalettePicture MakeLoadingBitmap(const SFonts& fonts) {
    const int width = 91;
    const int height = 433;
    CCanvas canvas(width, height);
    // A night-blue banner that brightens towards the foot, framed by a thin orange rule, with
    // the title running up its middle and a column of diamonds on either side.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double t = static_cast<double>(y) / (height - 1);
            SColor c = Mix(Hex(0x0a0a24), Hex(0x3a2466), t * t);
            // edge counts pixels from the nearest side: 0 is the dark outline, 1 and 2 are the
            // orange rule.
            const double edge = std::min(std::min(x, width - 1 - x), std::min(y, height - 1 - y));
            if (edge < 1.0) {
                c = Hex(0x05050f);
            } else if (edge < 3.0) {
                c = Hex(0xff8a2a);
            }
            canvas.Ref(x, y) = c;
        }
    }
    for (int k = 0; k < 18; ++k) {
        // The last diamond sits at 16 + 17 * 23.6 = 417.2, about as far from the foot as the first
        // is from the top.
        const double cy = 16.0 + k * 23.6;
        for (int side = 0; side < 2; ++side) {
            const double cx = side == 0 ? 12.0 : width - 13.0;
            for (int y = static_cast<int>(cy) - 6; y <= static_cast<int>(cy) + 6; ++y) {
                for (int x = static_cast<int>(cx) - 6; x <= static_cast<int>(cx) + 6; ++x) {
                    // |dx| + |dy| makes a diamond reaching 4 pixels from its centre; the 6-pixel
                    // window leaves room for the soft edge.
                    const double d = std::fabs(x + 0.5 - cx) + std::fabs(y + 0.5 - cy) - 4.0;
                    const double fade = static_cast<double>(k) / 17.0;
                    canvas.Blend(x, y, Mix(Hex(0x4fd6ff), Hex(0xffd050), fade), Cover(d));
                }
            }
        }
    }
    int baseline = 0;
    // The text is rendered level and turned afterwards, which is why a figure taken from the
    // banner's height, 433 - 60 = 373, goes to RenderFit.
    const CMask title =
        TurnLeft(fonts.bold.RenderFit("brimselzaplex", 52, height - 60, 1.0, 1.0, 4, baseline));
    const CMask glow = title.Blurred(8.0);
    const int x0 = (width - title.Width()) / 2;
    const int y0 = (height - title.Height()) / 2;
    canvas.AddMask(glow, x0, y0, Hex(0xff5ab4), 0.9);
    canvas.BlendMask(title.Grown(2.0), x0, y0, Hex(0x05050f), 1.0);
    for (int y = 0; y < title.Height(); ++y) {
        for (int x = 0; x < title.Width(); ++x) {
            // The gradient spans the title's own height, and as the text reads upwards its first
            // letters are the orange ones.
            const double t = static_cast<double>(y) / title.Height();
            canvas.Blend(x0 + x, y0 + y, Mix(Hex(0xffe45c), Hex(0xff6a1a), t), title.At(x, y));
        }
    }
    // Entry 0 is an ordinary near-black here, so this palette goes with a null mask and every
    // pixel is matched by colour.
    const std::vector<uint32_t> palette = {
        0x05050fff, 0x0a0a24ff, 0x141436ff, 0x1e1a48ff, 0x2a2058ff, 0x3a2466ff,
        0x7a2a8aff, 0xff5ab4ff, 0xff6a1aff, 0xff8a2aff, 0xffb840ff, 0xffe45cff,
        0x4fd6ffff, 0x9fe8ffff, 0xffffffff, 0xa8789aff,
    };
    return Quantize(canvas, nullptr, palette, 0.07);
}
