// The soundtrack in an exported video: an AAC or Opus stream at 48 kHz stereo beside the
// pictures, as long as they are, starting with the music at the export's first frame; none
// when no music is given.
#include "FrameBuffer.h"
#include "HeadlessGL.h"
#include "VideoExport.h"
#include "VideoFormat.h"
#include "audio/Music.h"

#include "XmWriter.h"
#include "tests/runtime/ProgramRun.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <unistd.h>

using namespace progrun;

namespace {

// Video frames in `file`, counted by decoding them.
int FramesIn(const std::string& file) {
    const SRun run = Shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                           "stream=nb_read_frames -of csv=p=0 '" +
                           file + "'");
    return std::atoi(run.output.c_str());
}

// The file's sound decoded to 48 kHz mono 16-bit samples.
std::vector<int16_t> DecodeSound(const std::string& file) {
    const SRun run =
        Shell("ffmpeg -v error -i '" + file + "' -vn -ac 1 -ar 48000 -f s16le - 2>/dev/null");
    std::vector<int16_t> samples(run.output.size() / 2);
    std::memcpy(samples.data(), run.output.data(), samples.size() * 2);
    return samples;
}

// First sample at or after `from` louder than a quiet floor; -1 if none.
int64_t FirstLoud(const std::vector<int16_t>& samples, int64_t from) {
    for (size_t i = static_cast<size_t>(from); i < samples.size(); ++i) {
        if (std::abs(samples[i]) > 2000) {
            return static_cast<int64_t>(i);
        }
    }
    return -1;
}

} // namespace

TEST(VideoSound, TheMusicRunsBesideTheFramesAndAsLong) {
    if (!OnPath("ffmpeg") || !OnPath("ffprobe")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    CHeadlessGL gl(64, 36);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    // Removed with the song and the videos in it, whichever way the test ends.
    CTempDir dir;
    const std::string song = dir.Path("song.xm");
    // Silence until row 12 (1.5 s), then noise to the end at 4 s.
    SXmSong noise = ToneSong(32, {12}, {});
    noise.noise = true;
    noise.cycleSamples = 8000;
    ASSERT_TRUE(WriteXmFile(noise, song));
    CMusic music;
    music.Open(song);
    std::string error;
    ASSERT_TRUE(music.WaitLoaded(error)) << error;

    const struct {
        const char* name;
        int fps;
        int frames;
        int fromMs;
        bool sound;
        const char* codec;
    } cases[] = {
        {"a.mp4", 30, 60, 0, true, "aac"},      {"b.mp4", 24, 50, 700, true, "aac"},
        {"c.webm", 25, 40, 1000, true, "opus"}, {"d.mp4", 30, 30, 0, false, ""},
        {"e.mp4", 30, 45, 1500, true, "aac"},
    };
    for (const auto& c : cases) {
        const std::string file = dir.Path(c.name);
        CFrameBuffer area;
        ASSERT_TRUE(area.Create(64, 36, error)) << error;
        CVideoExport video;
        SVideoSound sound;
        if (c.sound) {
            sound.music = &music;
            sound.fromFrame = CMusic::FrameAt(static_cast<int64_t>(c.fromMs));
            sound.frames = c.frames;
        }
        const int crf = CrfScale(VideoContainerFor(file)->video).byDefault;
        ASSERT_TRUE(video.Open(file, 64, 36, c.fps, crf, kDefaultH264Preset, error, sound))
            << error;
        for (int f = 0; f < c.frames; ++f) {
            area.BeginFrame();
            glClearColor(f / static_cast<float>(c.frames), 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            ASSERT_TRUE(video.AddFrame(area, error)) << error;
        }
        ASSERT_TRUE(video.Finish(error)) << c.name << ": " << error;
        area.Destroy();

        std::map<std::string, std::string> audio =
            ProbeStream(file, "a:0", "codec_name,sample_rate,channels,duration,bit_rate");
        if (!c.sound) {
            EXPECT_TRUE(audio.empty()) << c.name;
            std::remove(file.c_str());
            continue;
        }
        EXPECT_EQ(audio["codec_name"], c.codec) << c.name;
        EXPECT_EQ(audio["sample_rate"], "48000") << c.name;
        EXPECT_EQ(audio["channels"], "2") << c.name;
        // An encoder spends less on silence: the rate is held where the noise fills the file.
        // (WebM keeps no rate per stream.)
        if (c.fromMs >= 1500 && std::string(c.codec) == "aac") {
            EXPECT_GE(std::atof(audio["bit_rate"].c_str()), 160000.0) << c.name;
        }
        // Both streams last as long as the frames do, the sound within one frame.
        EXPECT_EQ(FramesIn(file), c.frames) << c.name;
        const std::vector<int16_t> samples = DecodeSound(file);
        EXPECT_NEAR(samples.size() / 48000.0, c.frames / static_cast<double>(c.fps), 1.0 / c.fps)
            << c.name;
        // The noise starts 1.5 s into the music, so this far into the file.
        const int64_t toneAt = 72000 - CMusic::FrameAt(static_cast<int64_t>(c.fromMs));
        const int64_t loud = FirstLoud(samples, 0);
        if (toneAt < c.frames * 48000 / c.fps) {
            EXPECT_NEAR(static_cast<double>(loud), static_cast<double>(toneAt), 48.0 * 5) << c.name;
        } else {
            EXPECT_EQ(loud, -1) << c.name;
        }
        std::remove(file.c_str());
    }
}
