/*
 * Rasterises a line of text with FreeType, glyph by glyph, into a coverage mask. Render first lays
 * out the glyphs, copying each bitmap and growing a bounding box, and only then creates the mask
 * and adds the copies to it. RenderFit repeats that at shrinking sizes until the text is narrow
 * enough. Opening a font reports failure only through Ok(), so check it before rendering.
 */
#include "Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

struct CFont::SImpl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

CFont::CFont(const std::string& path) : m_impl(std::make_unique<SImpl>()) {
    if (FT_Init_FreeType(&m_impl->library) != 0) {
        m_impl->library = nullptr;
        return;
    }
    if (FT_New_Face(m_impl->library, path.c_str(), 0, &m_impl->face) != 0) {
        m_impl->face = nullptr;
    }
}

// The face goes first, because FT_Done_FreeType also destroys any faces the library still owns.
CFont::~CFont() {
    if (m_impl->face != nullptr) {
        FT_Done_Face(m_impl->face);
    }
    if (m_impl->library != nullptr) {
        FT_Done_FreeType(m_impl->library);
    }
}

bool CFont::Ok() const {
    return m_impl->face != nullptr;
}

CMask CFont::Render(const std::string& text, int pixelHeight, double stretchX, double spacing,
                    int margin, int& baseline) const {
    FT_Face face = m_impl->face;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight));
    FT_Matrix matrix;
    // 16.16 fixed point: a stretch of 1.5 becomes 98304.
    matrix.xx = static_cast<FT_Fixed>(std::lround(stretchX * 65536.0));
    matrix.xy = 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;

    struct SGlyph {
        int x, y, width, height;
        std::vector<uint8_t> coverage;
    };
    std::vector<SGlyph> glyphs;
    // Pen position in 26.6 fixed point; y grows downwards from the baseline.
    double penX = 0.0;
    FT_UInt previous = 0;
    // Starting from one pixel at the baseline gives empty text a mask of 1 + 2 * margin each way.
    int minX = 0, maxX = 1, minY = 0, maxY = 1;
    for (unsigned char ch : text) {
        const FT_UInt index = FT_Get_Char_Index(face, ch);
        if (previous != 0 && FT_HAS_KERNING(face)) {
            FT_Vector kern;
            FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern);
            // FreeType's transform leaves kerning alone, so it is stretched here; the advance
            // added below is already stretched.
            penX += kern.x / 64.0 * stretchX;
        }
        FT_Vector origin;
        // The fraction goes to FreeType for subpixel placement and the whole pixels are added to
        // g.x: 12.25 gives whole 12 and origin.x 16.
        const double whole = std::floor(penX);
        origin.x = static_cast<FT_Pos>(std::lround((penX - whole) * 64.0));
        origin.y = 0;
        FT_Set_Transform(face, &matrix, &origin);
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) {
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        SGlyph g;
        g.x = static_cast<int>(whole) + slot->bitmap_left;
        g.y = -slot->bitmap_top;
        g.width = static_cast<int>(slot->bitmap.width);
        g.height = static_cast<int>(slot->bitmap.rows);
        // The next load overwrites the slot, so the bitmap is copied, row by row because pitch can
        // exceed the width.
        g.coverage.resize(static_cast<size_t>(g.width) * g.height);
        for (int row = 0; row < g.height; ++row) {
            const uint8_t* src = slot->bitmap.buffer + row * slot->bitmap.pitch;
            std::copy(src, src + g.width, g.coverage.begin() + row * g.width);
        }
        if (g.width > 0 && g.height > 0) {
            minX = std::min(minX, g.x);
            maxX = std::max(maxX, g.x + g.width);
            minY = std::min(minY, g.y);
            maxY = std::max(maxY, g.y + g.height);
        }
        glyphs.push_back(std::move(g));
        penX += slot->advance.x / 64.0 + spacing;
        previous = index;
    }
    // Trailing spaces have no bitmap but still count towards the width through the pen.
    maxX = std::max(maxX, static_cast<int>(std::ceil(penX)));

    CMask mask(maxX - minX + 2 * margin, maxY - minY + 2 * margin);
    baseline = margin - minY;
    for (const SGlyph& g : glyphs) {
        for (int row = 0; row < g.height; ++row) {
            for (int col = 0; col < g.width; ++col) {
                double& v = mask.Ref(g.x - minX + margin + col, g.y - minY + margin + row);
                // Overlapping glyphs add up, capped at full coverage: 0.7 and 0.6 give 1.0.
                v = std::min(1.0, v + g.coverage[static_cast<size_t>(row) * g.width + col] / 255.0);
            }
        }
    }
    return mask;
}

CMask CFont::RenderFit(const std::string& text, int pixelHeight, int maxWidth, double stretchX,
                       double spacing, int margin, int& baseline) const {
    // Size 4 is the floor and is returned whatever its width.
    for (int size = pixelHeight; size > 4; --size) {
        CMask mask = Render(text, size, stretchX, spacing, margin, baseline);
        if (mask.Width() - 2 * margin <= maxWidth) {
            return mask;
        }
    }
    return Render(text, 4, stretchX, spacing, margin, baseline);
}
