// The console font rasterised with FreeType.
#include "FontAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// Tried in this order; the first that opens is used.
const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf",
    "/usr/share/fonts/truetype/freefont/FreeMono.ttf",
};

// The smallest power of two not below n: 160 gives 256, 128 stays 128, and anything up to 1 gives
// 1.
int NextPowerOfTwo(int n) {
    int p = 1;
    while (p < n) {
        p *= 2;
    }
    return p;
}

} // namespace

// The atlas is written only once a face is open, so both failure returns leave it unchanged.
bool RasteriseFont(int pixelHeight, SFontAtlas& atlas) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return false;
    }
    FT_Face face = nullptr;
    for (const char* file : kFontFiles) {
        if (FT_New_Face(library, file, 0, &face) == 0) {
            break;
        }
        face = nullptr;
    }
    if (face == nullptr) {
        FT_Done_FreeType(library);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, pixelHeight);
    // FreeType gives these metrics in 1/64 pixel; the shift drops the fraction.
    atlas.cellHeight = static_cast<int>(face->size->metrics.height >> 6);
    atlas.cellWidth = static_cast<int>(face->size->metrics.max_advance >> 6);
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int strideX = atlas.cellWidth + 2 * kFontGap;
    const int strideY = atlas.cellHeight + 2 * kFontGap;
    atlas.width = NextPowerOfTwo(strideX * kFontColumns);
    atlas.height = NextPowerOfTwo(strideY * kFontRows);
    // Starts fully transparent, so the gaps, the unused last slot and a glyph that fails to load
    // stay blank.
    atlas.alpha.assign(static_cast<size_t>(atlas.width) * atlas.height, 0);
    for (int g = 0; g < kFontGlyphCount; ++g) {
        if (FT_Load_Char(face, kFontFirstGlyph + g, FT_LOAD_RENDER) != 0) {
            continue;
        }
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const int cellX = (g % kFontColumns) * strideX + kFontGap;
        const int cellY = (g / kFontColumns) * strideY + kFontGap;
        const int glyphX = cellX + face->glyph->bitmap_left;
        // bitmap_top counts up from the baseline while rows count down, and the baseline lies
        // `ascender` rows below the cell's top: with ascender 14 and bitmap_top 10 the glyph
        // starts 4 rows down.
        const int glyphY = cellY + ascender - face->glyph->bitmap_top;
        for (unsigned int row = 0; row < bitmap.rows; ++row) {
            for (unsigned int col = 0; col < bitmap.width; ++col) {
                const int x = glyphX + static_cast<int>(col);
                const int y = glyphY + static_cast<int>(row);
                // Whatever reaches past the cell is cut off rather than drawn into another.
                if (x >= cellX && y >= cellY && x < cellX + atlas.cellWidth &&
                    y < cellY + atlas.cellHeight) {
                    // Bitmap rows lie `pitch` bytes apart, which can be more than the glyph's
                    // width.
                    atlas.alpha[static_cast<size_t>(y) * atlas.width + x] =
                        bitmap.buffer[row * bitmap.pitch + col];
                }
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}
