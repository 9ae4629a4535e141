// Frame hashes and the stretches of one-colour frames that --verify reports.
#include "FrameCheck.h"

#include <gtest/gtest.h>

#include <array>

namespace {

std::vector<uint8_t> Frame(std::initializer_list<std::array<uint8_t, 4>> pixels) {
    std::vector<uint8_t> rgba;
    for (const auto& p : pixels) {
        // Channels are packed without padding, so a two-pixel frame is 8 bytes.
        rgba.insert(rgba.end(), p.begin(), p.end());
    }
    return rgba;
}

} // namespace

TEST(FrameCheck, HashSeesColourButNotAlpha) {
    const auto a = Frame({{10, 20, 30, 255}, {1, 2, 3, 255}});
    const auto sameColourOtherAlpha = Frame({{10, 20, 30, 7}, {1, 2, 3, 0}});
    // One step in a single channel, blue 30 to 31, must already change the hash.
    const auto otherColour = Frame({{10, 20, 31, 255}, {1, 2, 3, 255}});
    EXPECT_EQ(CFrameCheck::Hash(a), CFrameCheck::Hash(sameColourOtherAlpha));
    EXPECT_NE(CFrameCheck::Hash(a), CFrameCheck::Hash(otherColour));
}

TEST(FrameCheck, ConsecutiveOneColourFramesFormOneStretch) {
    CFrameCheck check;
    const auto picture = Frame({{0, 0, 0, 255}, {200, 0, 0, 255}});
    const auto black = Frame({{0, 0, 0, 255}, {0, 0, 0, 255}});
    // The pixels differ in alpha alone, which must not stop the frame counting as one colour.
    const auto grey = Frame({{9, 9, 9, 255}, {9, 9, 9, 0}});
    check.Inspect(0, black);
    // Grey extends the stretch black opened at 0 despite the new colour; the picture at 200 ends
    // it there.
    check.Inspect(100, grey);
    check.Inspect(200, picture);
    check.Inspect(300, picture);
    check.Inspect(400, black);
    // No frame follows the black one at 400, so this end time closes its stretch.
    check.Finish(500);
    const auto& stretches = check.UniformStretches();
    ASSERT_EQ(stretches.size(), 2u);
    EXPECT_EQ(CFrameCheck::Describe(stretches[0]), "0:00.000-0:00.200 black to (9,9,9)");
    EXPECT_EQ(CFrameCheck::Describe(stretches[1]), "0:00.400-0:00.500 black");
    // The repeated picture at 300 keeps an entry of its own.
    EXPECT_EQ(check.Hashes().size(), 5u);
    EXPECT_EQ(check.Hashes()[2].first, 200);
}
