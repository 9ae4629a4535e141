/*
 * Uploads a glyph atlas as one alpha texture and draws strings from it as textured quads, one per
 * byte of text. Draw finds a glyph purely by arithmetic on the cell and atlas sizes, so these must
 * belong to the picture uploaded with them. The texture name doubles as the ready flag: while it
 * is zero, Draw and Destroy do nothing.
 */
#include "Font.h"

#include "FontAtlas.h"
#include "Textures.h"

#include <GL/gl.h>

#include <cmath>

CFont::~CFont() {
    Destroy();
}

bool CFont::Create(CTextureStore& textures, int pixelHeight) {
    SFontAtlas atlas;
    return RasteriseFont(pixelHeight, atlas) && Create(textures, atlas);
}

bool CFont::Create(CTextureStore& textures, const SFontAtlas& atlas) {
    m_cellWidth = atlas.cellWidth;
    m_cellHeight = atlas.cellHeight;
    m_atlasWidth = atlas.width;
    m_atlasHeight = atlas.height;
    m_texture = textures.ReserveName();
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // Only level 0 is uploaded; GL's default minifying filter expects mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Rows are packed without padding; the default alignment of 4 would misread a width that is
    // not a multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Atlas row 0 (the top of the glyphs) goes to texture t = 0; Draw maps it accordingly.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, m_atlasWidth, m_atlasHeight, 0, GL_ALPHA,
                 GL_UNSIGNED_BYTE, atlas.alpha.data());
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
    // Saves the enables, blend function, texture binding and environment mode changed below, so
    // that glPopAttrib gives the caller's state back.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const float du = static_cast<float>(m_cellWidth) / m_atlasWidth;
    const float dv = static_cast<float>(m_cellHeight) / m_atlasHeight;
    const int strideX = m_cellWidth + 2 * kFontGap;
    const int strideY = m_cellHeight + 2 * kFontGap;
    // Texels land on whole pixels only from a whole-pixel origin.
    x = std::floor(x + 0.5f);
    y = std::floor(y + 0.5f);
    glBegin(GL_QUADS);
    float penX = x;
    for (char c : text) {
        int g = static_cast<unsigned char>(c) - kFontFirstGlyph;
        if (g < 0 || g >= kFontGlyphCount) {
            g = '?' - kFontFirstGlyph;
        }
        // 'A' is 65, so g = 33: column 1, row 2. With cells 8 wide, strideX is 10 and the glyph
        // starts at texel 1 * 10 + 1 = 11.
        const float u0 = static_cast<float>((g % kFontColumns) * strideX + kFontGap) / m_atlasWidth;
        const float v0 =
            static_cast<float>((g / kFontColumns) * strideY + kFontGap) / m_atlasHeight;
        const float x1 = penX + m_cellWidth;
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
