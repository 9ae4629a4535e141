// How many rasterizer threads a window run asks for when the user has not said: a core each,
// but no more than the area drawn needs.
#include "System.h"

#include <gtest/gtest.h>

TEST(RasterizerThreads, OneACoreUpToWhatTheAreaNeeds) {
    const struct {
        int cores;
        int width, height;
        int threads;
    } cases[] = {
        {1, 1280, 720, 1},  {2, 1280, 720, 2},    {4, 1280, 720, 4},
        {15, 1280, 720, 8}, {15, 160, 90, 2},     {15, 1920, 1080, 15},
        {15, 1281, 720, 9}, {64, 3840, 2160, 64}, {2, 160, 90, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RasterizerThreadsFor(c.cores, static_cast<long long>(c.width) * c.height),
                  c.threads)
            << c.cores << " cores, " << c.width << "x" << c.height;
    }
}
