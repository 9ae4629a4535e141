#include "DemoRandom.h"

#include <gtest/gtest.h>

namespace {

TEST(DemoRandomTest, SequenceOfTheSharedGenerator) {
    // state = state * 214013 + 2531011 (mod 2^32), each draw bits 16 to 30 of the new state.
    struct SCase {
        unsigned seed;
        int draws[5];
    };
    const SCase cases[] = {
        {1, {41, 18467, 6334, 26500, 19169}},
        {0, {38, 7719, 21238, 2437, 8855}},
        // The first four states have bit 31 set; it never shows in a draw (0 ... 32767).
        {10100, {252, 6240, 28762, 1649, 16584}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.seed);
        DemoRandom.Seed(c.seed);
        for (int expected : c.draws) {
            EXPECT_EQ(DemoRandom.Draw(), expected);
        }
    }
}

TEST(DemoRandomTest, SeedingStartsTheSequenceAgain) {
    DemoRandom.Seed(666);
    const int first = DemoRandom.Draw();
    DemoRandom.Draw();
    DemoRandom.Seed(666);
    EXPECT_EQ(DemoRandom.Draw(), first);
}

} // namespace
