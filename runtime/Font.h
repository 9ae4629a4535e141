// Text for the runtime's own screens (loading console, frame statistics): ASCII glyphs of a
// system monospace font rasterised once with FreeType into one alpha texture
// (FontAtlas.h).
#pragma once

#include <string>

class CTextureStore;
struct SFontAtlas;

class CFont {
public:
    ~CFont();
    // Context current. False (and no text is drawn later) when no font file is found.
    bool Create(CTextureStore& textures, int pixelHeight);
    // Context current. The glyphs of an atlas rasterised before.
    bool Create(CTextureStore& textures, const SFontAtlas& atlas);
    void Destroy();
    bool Ok() const { return m_texture != 0; }
    // Draws text with the top-left of its first glyph cell at (x, y), in a projection of
    // pixels with y growing upwards, in the current colour. Characters outside printable
    // ASCII draw as '?'.
    void Draw(float x, float y, const std::string& text) const;
    int CellWidth() const { return m_cellWidth; }
    int CellHeight() const { return m_cellHeight; }

private:
    unsigned int m_texture = 0;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_atlasWidth = 0;
    int m_atlasHeight = 0;
};
