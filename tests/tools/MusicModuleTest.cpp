// The soundtrack as committed (music/brimsel.xm), read through libopenmpt as the show plays it:
// one tempo from start to end, a pattern starting on every scene's bar, no long stretch of one
// pattern repeated, and a real ending in silence at the show's length.
#include "Score.h"

#include <libopenmpt/libopenmpt.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr double kRowSeconds = 0.125; // 6 ticks of 2.5 / 120 s
constexpr double kShowSeconds = 194.0;

std::vector<char> ReadModule() {
    std::ifstream file(std::string(BRIMSEL_TEST_DATA_DIR) + "/music/brimsel.xm", std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), {});
}

class CMusicModule : public ::testing::Test {
protected:
    void SetUp() override {
        m_bytes = ReadModule();
        ASSERT_FALSE(m_bytes.empty()) << "music/brimsel.xm is missing";
    }
    openmpt::module Module() const { return openmpt::module(m_bytes.data(), m_bytes.size()); }

    std::vector<char> m_bytes;
};

TEST_F(CMusicModule, EveryRowIsAnEighthOfASecondAtOneTempo) {
    openmpt::module module = Module();
    int rowsBefore = 0;
    for (int order = 0; order < module.get_num_orders(); ++order) {
        const int rows = module.get_pattern_num_rows(module.get_order_pattern(order));
        for (int row = 0; row < rows; ++row) {
            const double seconds = module.set_position_order_row(order, row);
            ASSERT_NEAR(seconds, (rowsBefore + row) * kRowSeconds, 1e-6)
                << "order " << order << " row " << row;
            ASSERT_EQ(module.get_current_speed(), kSongSpeed) << "order " << order;
            ASSERT_EQ(module.get_current_tempo(), kSongTempo) << "order " << order;
        }
        rowsBefore += rows;
    }
    EXPECT_EQ(rowsBefore, kSongBars * kRowsPerBar);
    EXPECT_NEAR(module.get_duration_seconds(), kShowSeconds, 1e-6);
}

TEST_F(CMusicModule, EverySectionStartsAPatternOnItsScenesBar) {
    openmpt::module module = Module();
    std::vector<int> patternStartRows;
    int row = 0;
    for (int order = 0; order < module.get_num_orders(); ++order) {
        patternStartRows.push_back(row);
        row += module.get_pattern_num_rows(module.get_order_pattern(order));
    }
    for (const SSection& section : SongSections()) {
        const int first = CArrangement::RowOf(section.m_firstBar, 0);
        EXPECT_NE(std::find(patternStartRows.begin(), patternStartRows.end(), first),
                  patternStartRows.end())
            << section.m_scene << " (bar " << section.m_firstBar << ") starts inside a pattern";
    }
}

TEST_F(CMusicModule, NoPatternRepeatsForMoreThanSixteenSeconds) {
    openmpt::module module = Module();
    int runRows = 0;
    int previous = -1;
    for (int order = 0; order < module.get_num_orders(); ++order) {
        const int pattern = module.get_order_pattern(order);
        const int rows = module.get_pattern_num_rows(pattern);
        runRows = pattern == previous ? runRows + rows : rows;
        EXPECT_LE(runRows * kRowSeconds, 16.0) << "pattern " << pattern << " at order " << order;
        previous = pattern;
    }
}

TEST_F(CMusicModule, EndsInSilenceAtTheShowsLengthWithoutLooping) {
    openmpt::module module = Module();
    const int rate = 48000;
    std::vector<float> left(static_cast<size_t>(rate));
    std::vector<float> right(left.size());
    // Peak of each tenth of a second over the whole song.
    std::vector<float> peaks;
    size_t frames = 0;
    for (;;) {
        const size_t count =
            module.read(rate, static_cast<size_t>(rate / 10), left.data(), right.data());
        if (count == 0) {
            break;
        }
        float peak = 0.0f;
        for (size_t i = 0; i < count; ++i) {
            peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
        }
        peaks.push_back(peak);
        frames += count;
    }
    // libopenmpt renders a tenth of a second past the song's end whatever the size of the reads.
    EXPECT_GE(static_cast<double>(frames) / rate, kShowSeconds);
    EXPECT_LE(static_cast<double>(frames) / rate, kShowSeconds + 0.2);
    ASSERT_GE(peaks.size(), 30u);
    const auto decibels = [](float v) { return 20.0 * std::log10(std::max(v, 1e-9f)); };
    // Sound up to the last chord (two seconds before the end), silence in the last tenth.
    for (size_t i = 0; i + 20 < peaks.size(); ++i) {
        EXPECT_GT(decibels(peaks[i]), -60.0) << "silent at " << i / 10.0 << " s";
    }
    EXPECT_LT(decibels(peaks.back()), -60.0) << "still sounding at the end";
}

} // namespace
