// The console font's atlas as the web build reads it from a file: what the native rasteriser
// makes comes back whole, and anything that is not such an atlas is refused.
#include "FontAtlas.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// Builds the 20 bytes that precede the pixels: four magic bytes, then each value as 32 bits,
// lowest byte first, so 256 becomes 0, 1, 0, 0. The cast to unsigned lets a negative side through
// as its two's complement bits: -256 becomes 0, 255, 255, 255.
std::vector<uint8_t> Header(int cellWidth, int cellHeight, int width, int height) {
    std::vector<uint8_t> bytes = {'B', 'R', 'F', 'A'};
    for (int v : {cellWidth, cellHeight, width, height}) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        }
    }
    return bytes;
}

} // namespace

TEST(FontAtlas, TheRasterisedFontComesBackFromItsFile) {
    for (const int size : {12, 18}) {
        SFontAtlas atlas;
        // Without a font the skip ends the whole test, so the remaining size is not tried either.
        if (!RasteriseFont(size, atlas)) {
            GTEST_SKIP() << "no monospace font file (fonts-dejavu-core)";
        }
        SFontAtlas read;
        std::string error;
        ASSERT_TRUE(ParseFontAtlas(SerialiseFontAtlas(atlas), read, error)) << error;
        EXPECT_EQ(read.cellWidth, atlas.cellWidth);
        EXPECT_EQ(read.cellHeight, atlas.cellHeight);
        EXPECT_EQ(read.width, atlas.width);
        EXPECT_EQ(read.height, atlas.height);
        EXPECT_EQ(read.alpha, atlas.alpha);
        // Some glyph was drawn: the atlas is not blank.
        EXPECT_NE(std::count(read.alpha.begin(), read.alpha.end(), 0),
                  static_cast<long>(read.alpha.size()));
    }
}

TEST(FontAtlas, WhatIsNoAtlasIsRefused) {
    const size_t pixels = 256 * 128;
    std::vector<uint8_t> good = Header(8, 14, 256, 128);
    // One byte per pixel: 20 + 256 * 128 = 32788 bytes in all. The cases below each depart from
    // this in one respect.
    good.resize(good.size() + pixels, 7);
    std::vector<uint8_t> wrongMagic = good;
    wrongMagic[3] = 'X';
    std::vector<uint8_t> short1 = Header(8, 14, 256, 128);
    short1.resize(short1.size() + pixels - 1, 7);
    std::vector<uint8_t> long1 = Header(8, 14, 256, 128);
    long1.resize(long1.size() + pixels + 1, 7);
    // The byte count fits the 256 x 128 picture here, so only the cell width can get this one
    // refused.
    std::vector<uint8_t> cellsTooLarge = Header(20, 14, 256, 128);
    cellsTooLarge.resize(cellsTooLarge.size() + 256 * 128);
    std::vector<uint8_t> negative = Header(8, 14, -256, 128);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"empty", {}, "not a font atlas"},
        {"another file", wrongMagic, "not a font atlas"},
        {"header only", Header(8, 14, 256, 128), "font atlas of wrong size"},
        {"a byte short", short1, "font atlas of wrong size"},
        {"a byte long", long1, "font atlas of wrong size"},
        {"cells wider than the picture holds", cellsTooLarge, "font atlas of wrong size"},
        {"negative side", negative, "font atlas of wrong size"},
    };
    for (const auto& c : cases) {
        SFontAtlas atlas;
        // No header above holds a width of 99, so a parser that stored the width before refusing
        // the file would be caught.
        atlas.width = 99;
        std::string error;
        EXPECT_FALSE(ParseFontAtlas(c.bytes, atlas, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(atlas.width, 99) << c.what << ": a refused file changes nothing";
    }
    // The unaltered bytes must pass, or the refusals above would prove nothing. The first and the
    // last header field are checked.
    SFontAtlas atlas;
    std::string error;
    EXPECT_TRUE(ParseFontAtlas(good, atlas, error)) << error;
    EXPECT_EQ(atlas.cellWidth, 8);
    EXPECT_EQ(atlas.height, 128);
}
