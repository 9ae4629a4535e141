/*
 * Turns a system font into one alpha texture and draws strings from it as textured quads. Create
 * opens a font, copies each glyph into its cell of an atlas in memory, uploads the atlas and lets
 * FreeType go again. Draw then needs just the texture and the stored cell and atlas sizes, and
 * finds a glyph with the same cell arithmetic that Create used, so the two must change together. A
 * texture name of 0 means there is no font, and Draw then does nothing.
 */
#include "Font.h"

#include "Textures.h"

#include <GL/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <vector>

namespace {

const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf",
    "/usr/share/fonts/truetype/freefont/FreeMono.ttf",
};

// 95 printable ASCII glyphs laid out 16 to a row. Each cell keeps a blank border of kGap
// texels, so that sampling at a cell's edge never picks up a neighbour's pixels.
const int kFirstGlyph = 32;
// Codes 32 to 126. At 16 to a row they need 6 rows, whose 96 cells leave the last one empty.
const int kGlyphCount = 95;
const int kColumns = 16;
const int kRows = 6;
const int kGap = 1;

// The smallest power of two that is not below n: 300 gives 512, 256 stays 256, and anything up to
// 1 gives 1.
int NextPowerOfTwo(int n) {
    int p = 1;
    while (p < n) {
        p *= 2;
    }
    return p;
}

} // namespace

// Deletes a texture if one is left, so the GL context must still be current then; after an earlier
// Destroy it does nothing.
CFont::~CFont() {
    Destroy();
}

bool CFont::Create(CTextureStore& textures, int pixelHeight) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return false;
    }
    FT_Face face = nullptr;
    // The first file that opens wins. The face is set back to null after each failure, so null
    // after the loop means that none opened.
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
    // FreeType gives these sizes in 1/64 pixel, and the shift drops the fraction: 1216 becomes 19
    // pixels.
    m_cellHeight = static_cast<int>(face->size->metrics.height >> 6);
    m_cellWidth = static_cast<int>(face->size->metrics.max_advance >> 6);
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int strideX = m_cellWidth + 2 * kGap;
    const int strideY = m_cellHeight + 2 * kGap;
    m_atlasWidth = NextPowerOfTwo(strideX * kColumns);
    m_atlasHeight = NextPowerOfTwo(strideY * kRows);
    std::vector<unsigned char> atlas(static_cast<size_t>(m_atlasWidth) * m_atlasHeight, 0);
    for (int g = 0; g < kGlyphCount; ++g) {
        if (FT_Load_Char(face, kFirstGlyph + g, FT_LOAD_RENDER) != 0) {
            // A glyph that fails to load leaves its cell blank; the others keep their places.
            continue;
        }
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        // For 'A', code 65, g is 33, which is column 1 of row 2.
        const int cellX = (g % kColumns) * strideX + kGap;
        const int cellY = (g / kColumns) * strideY + kGap;
        const int glyphX = cellX + face->glyph->bitmap_left;
        // bitmap_top counts upwards from the baseline, which lies ascender rows below the cell's
        // top. With an ascender of 15 and a bitmap_top of 11, the glyph starts 4 rows down.
        const int glyphY = cellY + ascender - face->glyph->bitmap_top;
        for (unsigned int row = 0; row < bitmap.rows; ++row) {
            for (unsigned int col = 0; col < bitmap.width; ++col) {
                const int x = glyphX + static_cast<int>(col);
                const int y = glyphY + static_cast<int>(row);
                // Whatever reaches past the cell is cut off rather than drawn into another.
                if (x >= cellX && y >= cellY && x < cellX + m_cellWidth &&
                    y < cellY + m_cellHeight) {
                    // FT_LOAD_RENDER yields one coverage byte per pixel. Source rows are pitch
                    // bytes apart, which can be more than the width.
                    atlas[static_cast<size_t>(y) * m_atlasWidth + x] =
                        bitmap.buffer[row * bitmap.pitch + col];
                }
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    m_texture = textures.ReserveName();
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // The default minifying filter wants mipmaps, and none are made here, so without this line the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Atlas row 0 (the top of the glyphs) goes to texture t = 0; Draw maps it accordingly.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, m_atlasWidth, m_atlasHeight, 0, GL_ALPHA,
                 GL_UNSIGNED_BYTE, atlas.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void CFont::Destroy() {
    if (m_texture != 0) {
        glDeleteTextures(1, &m_texture);
        m_texture = 0;
    }
}

void CFont::Draw(float x, float y, const std::string& text) const {
    if (m_texture == 0) {
        return;
    }
    // Saves the enables, blend function, texture binding and texture environment changed below, so
    // the caller finds them as they were.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The texture holds alpha alone, so the current colour shows through unchanged and the glyph's
    // coverage scales its alpha.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const float du = static_cast<float>(m_cellWidth) / m_atlasWidth;
    const float dv = static_cast<float>(m_cellHeight) / m_atlasHeight;
    const int strideX = m_cellWidth + 2 * kGap;
    const int strideY = m_cellHeight + 2 * kGap;
    // Texels land on whole pixels only from a whole-pixel origin.
    x = std::floor(x + 0.5f);
    y = std::floor(y + 0.5f);
    glBegin(GL_QUADS);
    float penX = x;
    for (char c : text) {
        // The cast matters where char is signed. Byte 233 gives 201, past the last glyph, and a
        // newline gives -22; both become '?'. A multi-byte UTF-8 character draws one '?' per byte.
        int g = static_cast<unsigned char>(c) - kFirstGlyph;
        if (g < 0 || g >= kGlyphCount) {
            g = '?' - kFirstGlyph;
        }
        const float u0 = static_cast<float>((g % kColumns) * strideX + kGap) / m_atlasWidth;
        const float v0 = static_cast<float>((g / kColumns) * strideY + kGap) / m_atlasHeight;
        const float x1 = penX + m_cellWidth;
        // y grows upwards, so the cell's bottom edge is at the smaller y and takes the larger t.
        const float y1 = y - m_cellHeight;
        glTexCoord2f(u0, v0);
        glVertex2f(penX, y);
        glTexCoord2f(u0, v0 + dv);
        glVertex2f(penX, y1);
        glTexCoord2f(u0 + du, v0 + dv);
        glVertex2f(x1, y1);
        glTexCoord2f(u0 + du, v0);
        glVertex2f(x1, y);
        penX = x1;
    }
    glEnd();
    glPopAttrib();
}
