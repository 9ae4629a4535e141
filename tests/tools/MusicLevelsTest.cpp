// tools/music-levels on sounds whose bands, width and loudness are known: it must find what is
// wrong with each, and only that.
#include "tests/runtime/ProgramRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using progrun::CTempDir;
using progrun::Shell;
using progrun::SRun;

// Writes `seconds` of ffmpeg's lavfi source `source` as a stereo WAV and measures it.
SRun MeasureSound(const CTempDir& dir, const std::string& source, int seconds) {
    const std::string file = dir.Path("sound.wav");
    const SRun made =
        Shell("ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i '" + source + "' -t " +
              std::to_string(seconds) + " -ac 2 -ar 44100 '" + file + "' 2>&1");
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return Shell(std::string(BRIMSEL_TEST_DATA_DIR) + "/tools/music-levels '" + file + "' 2>&1");
}

// The number printed after `label` on its line, or NaN.
double Figure(const std::string& output, const std::string& label) {
    const size_t at = output.find(label);
    if (at == std::string::npos) {
        return std::nan("");
    }
    return std::strtod(output.c_str() + at + label.size(), nullptr);
}

const char* const kLowPresence = "FAIL: less than 8 % of the energy from 2 to 8 kHz";
const char* const kLowAir = "FAIL: less than 2 % of the energy above 8 kHz";
const char* const kNarrow = "FAIL: left and right correlate more than 0.85";

TEST(MusicLevels, FindsTheBandsAndTheWidthOfKnownSounds) {
    if (!progrun::OnPath("ffmpeg")) {
        GTEST_SKIP() << "no ffmpeg";
    }
    const struct {
        const char* name;
        const char* source;
        // The figures it must print (bands within 2 %, the correlation within 0.03).
        double presence, air, correlation;
        std::vector<const char*> fails, passes;
    } cases[] = {
        // White noise spreads its energy evenly up to 22.05 kHz: 6/22.05 of it lies from 2 to
        // 8 kHz, 14.05/22.05 above; the same noise on both sides is mono.
        {"the same white noise on both sides",
         "anoisesrc=c=white:a=0.3:r=44100:seed=7",
         27.2,
         63.7,
         1.0,
         {kNarrow},
         {kLowPresence, kLowAir}},
        // Two noises with no relation between them: as wide as it gets.
        {"unrelated noises left and right",
         "anoisesrc=c=white:a=0.3:r=44100:seed=7[l];anoisesrc=c=white:a=0.3:r=44100:seed=99[r];"
         "[l][r]amerge=inputs=2",
         27.2,
         63.7,
         0.0,
         {},
         {kNarrow, kLowPresence, kLowAir}},
        // A low tone has nothing in the high bands.
        {"a 100 Hz sine",
         "sine=f=100:r=44100",
         0.0,
         0.0,
         1.0,
         {kLowPresence, kLowAir, kNarrow},
         {}},
        // A 3 kHz tone, half as loud on the right and upside down there: presence (less the
        // 4 % the filter at the band's 2 kHz edge takes from it), no air, left and right
        // correlating -1.
        {"a 3 kHz sine, inverted on one side",
         "sine=f=3000:r=44100,pan=stereo|c0=c0|c1=-0.5*c0",
         96.2,
         0.0,
         -1.0,
         {kLowAir},
         {kLowPresence, kNarrow}},
    };
    for (const auto& c : cases) {
        CTempDir dir;
        const SRun run = MeasureSound(dir, c.source, 6);
        EXPECT_NEAR(Figure(run.output, "2-8 kHz"), c.presence, 2.0) << c.name << "\n" << run.output;
        EXPECT_NEAR(Figure(run.output, "above 8 kHz"), c.air, 2.0) << c.name;
        EXPECT_NEAR(Figure(run.output, "correlation L/R"), c.correlation, 0.03) << c.name;
        for (const char* line : c.fails) {
            EXPECT_NE(run.output.find(line), std::string::npos) << c.name << ": " << line;
        }
        for (const char* line : c.passes) {
            EXPECT_EQ(run.output.find(line), std::string::npos) << c.name << ": " << line;
        }
        EXPECT_EQ(run.exitCode, 1) << c.name;
    }
}

// Over the whole show's length the peak (2:00 to 2:14) must stand 2 LU above every other
// scene.
TEST(MusicLevels, HoldsThePeakTwoLoudnessUnitsAboveEveryOtherScene) {
    if (!progrun::OnPath("ffmpeg")) {
        GTEST_SKIP() << "no ffmpeg";
    }
    const struct {
        const char* name;
        const char* lift; // the peak's amplitude over the rest
        std::vector<const char*> fails, passes;
    } cases[] = {
        {"a peak 1.6 dB up",
         "1.2",
         {"logo is less than", "landscape is less than", "discs is less than", "end is less than"},
         {}},
        {"a peak 3.5 dB up", "1.5", {}, {"is less than 2 LU below argh"}},
    };
    for (const auto& c : cases) {
        CTempDir dir;
        const std::string source = std::string("sine=f=1000:r=44100,volume=0.1,volume=") + c.lift +
                                   ":enable=between(t\\,120\\,134)";
        const SRun run = MeasureSound(dir, source, 194);
        EXPECT_NE(run.output.find("120 s  argh"), std::string::npos) << c.name << "\n"
                                                                     << run.output;
        for (const char* line : c.fails) {
            EXPECT_NE(run.output.find(line), std::string::npos) << c.name << ": " << line;
        }
        for (const char* line : c.passes) {
            EXPECT_EQ(run.output.find(line), std::string::npos) << c.name << ": " << line;
        }
    }
}

} // namespace
