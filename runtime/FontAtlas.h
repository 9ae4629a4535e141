// The console font's glyphs as one alpha picture: 95 printable ASCII glyphs laid out 16 to a
// row, each in a cell with a blank border of one texel. The native program rasterises it with
// FreeType when it starts; the web build reads one rasterised at build time from a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SFontAtlas {
    int cellWidth = 0; // pixels
    int cellHeight = 0;
    int width = 0; // the picture's sides, powers of two
    int height = 0;
    std::vector<uint8_t> alpha; // width x height, row 0 = the top of the first glyph row
};

constexpr int kFontFirstGlyph = 32;
constexpr int kFontGlyphCount = 95;
constexpr int kFontColumns = 16;
constexpr int kFontRows = 6;
constexpr int kFontGap = 1;

// Rasterises the first font found among the system's monospace fonts at `pixelHeight`. False
// when no font file is found.
bool RasteriseFont(int pixelHeight, SFontAtlas& atlas);

// The atlas as a file: "BRFA", then cell width, cell height, width and height as 32-bit
// little-endian numbers, then the alpha bytes.
std::vector<uint8_t> SerialiseFontAtlas(const SFontAtlas& atlas);
// False with `error` when `bytes` is not an atlas, or its sides do not match its length.
bool ParseFontAtlas(const std::vector<uint8_t>& bytes, SFontAtlas& atlas, std::string& error);
