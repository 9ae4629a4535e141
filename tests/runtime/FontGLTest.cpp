// Text of the runtime's own screens (loading console, statistics line), drawn for real: each
// glyph shows itself and nothing of its neighbours in the glyph atlas.
#include "Font.h"
#include "HeadlessGL.h"
#include "Textures.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

namespace {

const int kTop = 150; // top edge of the glyph cell, pixels from the bottom

// Lit pixels of the cell drawn from column `left` within `rows` rows from its top edge down.
int LitInTopRows(const CHeadlessGL& gl, const CFont& font, int left, int rows) {
    int lit = 0;
    for (int k = 1; k <= rows; ++k) {
        for (int x = left - 1; x <= left + font.CellWidth(); ++x) {
            lit += gl.Pixel(x, kTop - k).r > 40 ? 1 : 0;
        }
    }
    return lit;
}

} // namespace

TEST(FontGL, GlyphsShowNothingOfTheirAtlasNeighbours) {
    CHeadlessGL gl(320, 180);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 320.0, 0.0, 180.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const struct {
        char glyph;
        bool reachesTop; // into the top third of the cell
    } cases[] = {
        // Small letters without ascenders leave the top third of the cell empty; in the atlas
        // some sit right below letters that descend ('g' above 'w', 'j' above 'z').
        {'w', false},
        {'z', false},
        {'x', false},
        {'a', false},
        {'o', false},
        {'m', false},
        // Capitals and tall letters do reach there.
        {'H', true},
        {'l', true},
    };
    // The two sizes the runtime uses (below and from 720 rows of drawing area), each at a
    // whole and at a fractional position, as the loading screen's text column may be.
    for (const int size : {12, 18}) {
        CTextureStore textures;
        CFont font;
        if (!font.Create(textures, size)) {
            GTEST_SKIP() << "no monospace font file (fonts-dejavu-core)";
        }
        const int third = font.CellHeight() / 3;
        for (const float left : {20.0f, 111.7f}) {
            const int column = static_cast<int>(left + 0.5f);
            for (const auto& c : cases) {
                glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
                glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
                font.Draw(left, static_cast<float>(kTop), std::string(1, c.glyph));
                const int lit = LitInTopRows(gl, font, column, third);
                if (c.reachesTop) {
                    EXPECT_GT(lit, 0) << c.glyph << " at " << size << " px, x " << left;
                } else {
                    EXPECT_EQ(lit, 0) << c.glyph << " at " << size << " px, x " << left;
                }
                EXPECT_GT(LitInTopRows(gl, font, column, font.CellHeight()), 5)
                    << c.glyph << " at " << size << " px draws nothing";
            }
        }
        font.Destroy();
    }
}
