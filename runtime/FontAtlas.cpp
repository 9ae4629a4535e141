/*
 * Turns a font atlas into a flat run of bytes and back. Writer and reader share one field order
 * and one pair of number helpers, so a change to either side has to be made in the other as well.
 */
#include "FontAtlas.h"

#include <algorithm>

namespace {

const char kMagic[4] = {'B', 'R', 'F', 'A'};
const size_t kHeaderBytes = 4 + 4 * 4;
// Sides beyond this are no font atlas of ours (the largest, 18 pixels high, is 256 x 128).
const int kMaxSide = 4096;

// Lowest byte first whatever the machine's own order: 256 is written as 0, 1, 0, 0.
void PutNumber(std::vector<uint8_t>& out, int value) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

int GetNumber(const std::vector<uint8_t>& in, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        v |= static_cast<uint32_t>(in[at + i]) << (8 * i);
    }
    return static_cast<int>(v);
}

} // namespace

std::vector<uint8_t> SerialiseFontAtlas(const SFontAtlas& atlas) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    PutNumber(out, atlas.cellWidth);
    PutNumber(out, atlas.cellHeight);
    PutNumber(out, atlas.width);
    PutNumber(out, atlas.height);
    out.insert(out.end(), atlas.alpha.begin(), atlas.alpha.end());
    return out;
}

bool ParseFontAtlas(const std::vector<uint8_t>& bytes, SFontAtlas& atlas, std::string& error) {
    // The length is tested first: it keeps the comparison and the fixed-offset reads below within
    // the bytes.
    if (bytes.size() < kHeaderBytes || !std::equal(kMagic, kMagic + 4, bytes.begin())) {
        error = "not a font atlas";
        return false;
    }
    // Filled aside, so that a refused file leaves the caller's atlas as it was.
    SFontAtlas read;
    read.cellWidth = GetNumber(bytes, 4);
    read.cellHeight = GetNumber(bytes, 8);
    read.width = GetNumber(bytes, 12);
    read.height = GetNumber(bytes, 16);
    const bool sidesOk = read.width > 0 && read.height > 0 && read.width <= kMaxSide &&
                         read.height <= kMaxSide && read.cellWidth > 0 && read.cellHeight > 0 &&
                         (read.cellWidth + 2 * kFontGap) * kFontColumns <= read.width &&
                         (read.cellHeight + 2 * kFontGap) * kFontRows <= read.height;
    // The length must match exactly: a 256 x 128 atlas has 32768 alpha bytes, so 32788 with the
    // header.
    if (!sidesOk || bytes.size() - kHeaderBytes !=
                        static_cast<size_t>(read.width) * static_cast<size_t>(read.height)) {
        error = "font atlas of wrong size";
        return false;
    }
    read.alpha.assign(bytes.begin() + kHeaderBytes, bytes.end());
    atlas = std::move(read);
    return true;
}
