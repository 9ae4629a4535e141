// The show's script against its soundtrack: every scene that starts (an effect started on a
// scene layer, 10 to 30) falls on the first row of a bar of the module and every flash (FADE
// started) on the first row of a beat, as libopenmpt times the rows; the script's beat grid is the
// module's own. The game of life steps only on that grid, and the show as played never stands still
// for two seconds.
#include "HostEffectParams.h"
#include "ProgramRun.h"
#include "Timeline.h"

#include <libopenmpt/libopenmpt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kRegistered = {
    "CLEAR",          "VIEWPORT", "CUBLOBS", "FADE",  "LIFE2D",    "CUBEWAVE", "DEMOLOGO",
    "FLIMMORBRIMSEL", "SCARED",   "SILLY",   "CRAWL", "ENDEFFECT", "WINCUBE",  "PLASMA",
    "ARGH",           "UGLY2",    "MENGER",  "UGLY3", "CREDITS",   "GREETINGS"};

constexpr int kSceneLayerLow = 10;
constexpr int kSceneLayerHigh = 30;
// An XM row is `speed` ticks of 2.5 / tempo s, so at speed 6 a beat of the module's tempo is
// 24 / 6 = 4 rows.
constexpr int kTicksPerBeat = 24;

struct SModuleDeleter {
    void operator()(openmpt_module* module) const { openmpt_module_destroy(module); }
};
using ModulePtr = std::unique_ptr<openmpt_module, SModuleDeleter>;

ModulePtr LoadModule(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
    if (bytes.empty()) {
        return nullptr;
    }
    return ModulePtr(openmpt_module_create_from_memory2(
        bytes.data(), bytes.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

// The distance (s) from `seconds` to the nearest of the sorted `times`.
double DistanceToNearest(const std::vector<double>& times, double seconds) {
    const auto next = std::lower_bound(times.begin(), times.end(), seconds);
    double nearest = 1e9;
    if (next != times.end()) {
        nearest = std::min(nearest, std::fabs(*next - seconds));
    }
    if (next != times.begin()) {
        nearest = std::min(nearest, std::fabs(*(next - 1) - seconds));
    }
    return nearest;
}

// The times (s) of every row that starts a beat, stepping through the order list.
std::vector<double> BeatTimes(openmpt_module* module, int rowsPerBeat) {
    std::vector<double> beats;
    int row = 0;
    for (int order = 0; order < openmpt_module_get_num_orders(module); ++order) {
        const int pattern = openmpt_module_get_order_pattern(module, order);
        for (int r = 0; r < openmpt_module_get_pattern_num_rows(module, pattern); ++r, ++row) {
            if (row % rowsPerBeat == 0) {
                openmpt_module_set_position_order_row(module, order, r);
                beats.push_back(openmpt_module_get_position_seconds(module));
            }
        }
    }
    return beats;
}

class CSceneBeats : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string data = BRIMSEL_TEST_DATA_DIR;
        std::vector<SDiagnostic> diagnostics;
        ASSERT_TRUE(LoadTimeline(data + "/brimsel.zaplex", "brimsel.zaplex", kRegistered,
                                 HostEffectParams(), m_timeline, diagnostics));
        ASSERT_FALSE(m_timeline.music.empty()) << "the script names no music";
        m_module = LoadModule(data + "/" + m_timeline.music);
        ASSERT_NE(m_module, nullptr) << m_timeline.music << " does not load";
    }

    STimeline m_timeline;
    ModulePtr m_module;
};

TEST_F(CSceneBeats, TheScriptsBeatGridIsTheModules) {
    const int speed = openmpt_module_get_current_speed(m_module.get());
    const int tempo = openmpt_module_get_current_tempo(m_module.get());
    ASSERT_EQ(kTicksPerBeat % speed, 0)
        << "a beat is not a whole number of rows at speed " << speed;
    EXPECT_EQ(m_timeline.tempo.milliBpm, tempo * 1000);
    EXPECT_EQ(m_timeline.tempo.beatsPerBar, 4);
    // The show lasts as long as the song, to the beat.
    EXPECT_NEAR(m_timeline.EndTime() / 1000.0, openmpt_module_get_duration_seconds(m_module.get()),
                60.0 / tempo);
}

TEST_F(CSceneBeats, EverySceneStartAndFlashFallsOnABeat) {
    const int speed = openmpt_module_get_current_speed(m_module.get());
    ASSERT_GT(speed, 0);
    const std::vector<double> beats = BeatTimes(m_module.get(), kTicksPerBeat / speed);
    ASSERT_GT(beats.size(), 300u);
    const std::vector<double> bars =
        BeatTimes(m_module.get(), m_timeline.tempo.beatsPerBar * kTicksPerBeat / speed);

    int checked = 0;
    for (const STimelineEvent& event : m_timeline.events) {
        const bool sceneStart = event.type == ETimelineEventType::Start &&
                                event.layer >= kSceneLayerLow && event.layer <= kSceneLayerHigh;
        const bool flash = event.type == ETimelineEventType::Start && event.effect == "FADE";
        if (!sceneStart && !flash) {
            continue;
        }
        ++checked;
        const double nearest = DistanceToNearest(sceneStart ? bars : beats, event.time / 1000.0);
        EXPECT_LE(nearest, 0.001) << "line " << event.line << ": " << event.effect << " at "
                                  << FormatTimelineTime(event.time) << " is "
                                  << std::lround(nearest * 1000) << " ms off the nearest "
                                  << (sceneStart ? "bar" : "beat");
    }
    // Twelve scenes and the flashes between them.
    EXPECT_GE(checked, 30);
}

// LIFE2D's own timer holds a generation for SPEED ms and then one or two frames more, so at
// 30 or 60 frames a second its steps drift off the beat whatever SPEED is. In the show it never
// runs on that timer: RUN is 0 whenever it is drawn, and each generation is a NEXTGEN on a row
// of the module (a sixteenth), which steps at the first frame of that row.
TEST_F(CSceneBeats, TheGameOfLifeStepsOnlyOnTheRowsOfTheMusic) {
    const int speed = openmpt_module_get_current_speed(m_module.get());
    ASSERT_GT(speed, 0);
    const std::vector<double> rows = BeatTimes(m_module.get(), 1);

    bool running = true; // the effect's RUN before any parameter
    bool shown = false;
    int steps = 0;
    for (const STimelineEvent& event : m_timeline.events) {
        if (event.effect != "LIFE2D") {
            continue;
        }
        if (event.type == ETimelineEventType::Start) {
            shown = true;
        } else if (event.type == ETimelineEventType::Stop) {
            shown = false;
        } else if (event.param == "RUN") {
            running = event.intValue != 0;
        } else if (event.param == "NEXTGEN") {
            ++steps;
            const double nearest = DistanceToNearest(rows, event.time / 1000.0);
            EXPECT_LE(nearest, 0.001)
                << "line " << event.line << ": NEXTGEN at " << FormatTimelineTime(event.time)
                << " is " << std::lround(nearest * 1000) << " ms off the nearest row";
        }
        EXPECT_FALSE(shown && running)
            << "line " << event.line << ": LIFE2D is drawn at " << FormatTimelineTime(event.time)
            << " with RUN on, stepping on its own timer";
    }
    EXPECT_GT(steps, 30) << "the grid hardly develops";
}

// The show as it plays, frame by frame: no two seconds on end without a change, apart from the
// first second and the fade that closes the show. Frames are compared by their hashes, at a
// size and rate at which any motion still changes them.
TEST_F(CSceneBeats, TheShowNeverStandsStillForTwoSeconds) {
    int lastFade = 0;
    for (const STimelineEvent& event : m_timeline.events) {
        if (event.type == ETimelineEventType::Start && event.effect == "FADE" &&
            event.time < m_timeline.EndTime()) {
            lastFade = event.time;
        }
    }
    progrun::CTempDir dir;
    const std::string hashes = dir.Path("hashes.txt");
    const progrun::SRun run =
        progrun::Shell("env -u DISPLAY " + progrun::Brimsel() +
                       " --headless --mute --size 96x54 --fps 10 --data " + BRIMSEL_TEST_DATA_DIR +
                       " --hash-frames " + hashes + " 2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    std::istringstream lines(progrun::ReadFile(hashes));
    int time = 0;
    std::string hash;
    int runStart = -1;
    std::string runHash;
    int frames = 0;
    int longest = 0;
    int longestStart = 0;
    while (lines >> time >> hash) {
        ++frames;
        if (hash != runHash) {
            runStart = time;
            runHash = hash;
        }
        // A run of equal frames counts from its first frame to this one, which still shows it;
        // outside the first second and before the closing fade.
        const int from = std::max(runStart, 1000);
        const int to = std::min(time, lastFade);
        if (to - from > longest) {
            longest = to - from;
            longestStart = from;
        }
    }
    EXPECT_GT(frames, m_timeline.EndTime() / 100 - 2) << "hashes of too few frames";
    EXPECT_LT(longest, 2000) << "the show stands still for " << longest << " ms from "
                             << FormatTimelineTime(longestStart);
}

} // namespace
