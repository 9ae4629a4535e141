// The soundtrack as a user meets it: --check and a run that stop on a missing or damaged
// module, and an export that carries it unless --mute leaves it out. In a window:
// MusicShowWindowTest.cpp.
#include "tests/runtime/ProgramRun.h"
#include "audio/Music.h"

#include "MusicFolder.h"
#include "XmWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace progrun;

namespace {

// The result has one entry per field asked for; the export test takes an empty map to mean that
// the file has no audio stream.
std::map<std::string, std::string> ProbeAudio(const std::string& file) {
    return ProbeStream(file, "a:0", "codec_name,sample_rate,channels");
}

// `kind` is ffprobe's stream letter, "v" or "a", and the first such stream is measured. The csv
// option leaves the bare number, which atof reads; output that doesn't start with a number gives
// 0.
double StreamSeconds(const std::string& file, const char* kind) {
    const SRun run = Shell(std::string("ffprobe -v error -select_streams ") + kind +
                           ":0 -show_entries stream=duration -of csv=p=0 '" + file + "'");
    return std::atof(run.output.c_str());
}

} // namespace

TEST(MusicShow, AMissingOrDamagedModuleStopsTheShowBeforeItPlays) {
    const std::vector<uint8_t> good = Song();
    // An empty module makes CMusicFolder write no file, which is the missing case. Both modes must
    // tell a file that is not a module at all (80 bytes of header, or 500 of 'x') from a module
    // that starts well and ends early.
    const struct {
        const char* what;
        std::vector<uint8_t> module;
        const char* mode;
        int exitCode;
        const char* said; // after "music/song.xm: "; "" = no line about the module
    } cases[] = {
        {"missing", {}, "--check", 1, "No such file or directory"},
        {"damaged", std::vector<uint8_t>(good.begin(), good.begin() + 80), "--check", 1,
         "not a module"},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 100), "--check", 1,
         "damaged module: cut short at byte"},
        {"good", good, "--check", 0, ""},
        {"missing", {}, "--headless --to 500", 1, "No such file or directory"},
        {"damaged", std::vector<uint8_t>(500, 'x'), "--headless --to 500", 1, "not a module"},
        {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + 1000),
         "--headless --to 500", 1, "damaged module: cut short at byte 1000"},
        {"good", good, "--headless --to 500", 0, ""},
    };
    for (const auto& c : cases) {
        CMusicFolder data(c.module);
        // Unsetting DISPLAY keeps the run off any X server. Standard error is joined to the
        // output, so the searches below find a message on either stream.
        const SRun run = Shell("env -u DISPLAY " + Brimsel() + " --data '" + data.Dir() + "' " +
                               c.mode + " 2>&1");
        const std::string what = std::string(c.what) + " module, " + c.mode;
        EXPECT_EQ(run.exitCode, c.exitCode) << what << "\n" << run.output;
        const size_t named = run.output.find("music/song.xm: ");
        if (c.said[0] == '\0') {
            EXPECT_EQ(named, std::string::npos) << what << "\n" << run.output;
        } else {
            // The search for the reason starts where the module is named, so the reason has to
            // come after the name; without the name there is nowhere to start.
            ASSERT_NE(named, std::string::npos) << what << "\n" << run.output;
            EXPECT_NE(run.output.find(c.said, named), std::string::npos) << what << "\n"
                                                                         << run.output;
            EXPECT_EQ(run.output.find("frames in"), std::string::npos) << what << ": played\n"
                                                                       << run.output;
        }
    }
}

TEST(MusicShow, CheckWarnsOfASongMuchShorterThanTheShowAndATempoUnlikeTheModules) {
    // At tempo 120 and speed 6 a row lasts 125 ms, so 160 rows fill the 20 s show, 152 last 19 s
    // and 32 last 4 s. At 125 a row lasts 120 ms and 160 rows last 19.2 s: 0.8 s short, too little
    // for the length warning, so only the tempo is reported.
    const struct {
        const char* what;
        int bpm; // the module's tempo at speed 6
        int rows;
        std::vector<std::string> warnings;
    } cases[] = {
        {"on the script's tempo, as long as the show", 120, 160, {}},
        {"a second short", 120, 152, {}},
        {"four seconds of twenty",
         120,
         32,
         {"brimsel.zaplex:1: warning: music/song.xm lasts 0:04.000, the show 0:20.000: the last "
          "0:16.000 play in silence"}},
        {"125 beats a minute",
         125,
         160,
         {"brimsel.zaplex:2: warning: tempo 120 does not match music/song.xm, which starts at "
          "tempo 125, speed 6: 125 beats a minute at four rows a beat (a beat of 120 is 4.167 "
          "rows)"}},
    };
    for (const auto& c : cases) {
        SXmSong song = ToneSong(c.rows, {0, 16}, {8});
        // Splits a long song into a pattern of 128 rows and one with the rest, 160 into 128 and
        // 32, played in turn. The rest must be copied before the resize drops those rows.
        if (c.rows > 128) {
            song.patterns.push_back(std::vector<std::vector<SXmCell>>(
                song.patterns[0].begin() + 128, song.patterns[0].end()));
            song.patterns[0].resize(128);
            song.order = {0, 1};
        }
        song.bpm = c.bpm;
        CDataFolder data("music music/song.xm\n"
                         "tempo 120 4\n"
                         "0 start CLEAR layer 0\n"
                         "@11.1 end\n");
        Shell("mkdir -p '" + data.Path("music") + "'");
        const std::vector<uint8_t> module = WriteXm(song);
        WriteFile(data.Path("music/song.xm"), std::string(module.begin(), module.end()));
        const SRun run =
            Shell("env -u DISPLAY " + Brimsel() + " --data '" + data.Dir() + "' --check 2>&1");
        // Warnings alone leave the exit code at 0.
        EXPECT_EQ(run.exitCode, 0) << c.what << "\n" << run.output;
        std::vector<std::string> warnings;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);) {
            // Keeps only the warning lines, since the output also holds the closing "ok" line
            // checked below.
            if (line.find("warning: ") != std::string::npos) {
                warnings.push_back(line);
            }
        }
        EXPECT_EQ(warnings, c.warnings) << c.what << "\n" << run.output;
        EXPECT_NE(run.output.find("brimsel.zaplex: ok, 1 effects used, show length 0:20.000"),
                  std::string::npos)
            << c.what << "\n"
            << run.output;
    }
}

TEST(MusicShow, AnExportCarriesTheMusicUnlessMuted) {
    if (!OnPath("ffmpeg") || !OnPath("ffprobe")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    CMusicFolder data(Song());
    // Both stretches with sound, 2 s and 1.75 s long, lie within the song's four seconds.
    const struct {
        const char* options;
        bool sound;
    } cases[] = {
        {"--fps 30 --to 2000", true},
        {"--fps 24 --from 0:00.500 --to 0:02.250", true},
        {"--fps 30 --to 2000 --mute", false},
    };
    for (const auto& c : cases) {
        const std::string file = data.Path("show.mp4");
        const SRun run = Shell("env -u DISPLAY " + Brimsel() + " --data '" + data.Dir() +
                               "' --size 160x90 --video '" + file + "' " + c.options + " 2>&1");
        // Ends the test on a failed export, as there may be no file to probe.
        ASSERT_EQ(run.exitCode, 0) << c.options << "\n" << run.output;
        // Not const, because operator[] adds an empty string for a missing key, which then shows
        // up as a failed comparison.
        std::map<std::string, std::string> audio = ProbeAudio(file);
        if (!c.sound) {
            EXPECT_TRUE(audio.empty()) << c.options;
        } else {
            EXPECT_EQ(audio["codec_name"], "aac") << c.options;
            EXPECT_EQ(audio["sample_rate"], "48000") << c.options;
            EXPECT_EQ(audio["channels"], "2") << c.options;
            const double video = StreamSeconds(file, "v");
            // Character 6 is the first digit after "--fps ", so each case's options must begin
            // with --fps and a rate of 30 or 24.
            const int fps = c.options[6] == '3' ? 30 : 24;
            // Rules out an unreadable duration: two zeros would otherwise pass as equal lengths.
            EXPECT_GT(video, 1.0) << c.options;
            // Sound and picture may differ by one video frame at most, 33 ms at 30 fps and 42 ms
            // at 24.
            EXPECT_NEAR(StreamSeconds(file, "a"), video, 1.0 / fps) << c.options;
        }
        // Each case exports to the same name, so the file is removed to keep a later case from
        // probing an earlier export.
        std::remove(file.c_str());
    }
}
