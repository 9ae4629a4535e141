// Feeding the sound card: the samples each request gets after a start, a jump, muting and
// pausing, and the position heard one buffer after it was handed over.
#include "audio/AudioOut.h"
#include "audio/Music.h"

#include "FakeAudioDevice.h"
#include "XmWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

// Frames per request. Samples are interleaved stereo, so a request carries 2048 int16 values and
// lasts 21.3 ms at 48 kHz. The tests call the fake device's Request() by hand and compare what it
// received, m_last, with the same stretch read straight from the music.
constexpr int kBuffer = 1024;

// A three-second module of notes and rests, rendered, in a file removed afterwards.
class CToneMusic {
public:
    // mkstemp creates the file to reserve a unique name; the descriptor is closed because the
    // module is then written by path. Rendering is waited for here, so that the device and
    // Expected() later read the same finished samples.
    CToneMusic() {
        char name[] = "/tmp/brimsel-audioout-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) {
            close(fd);
        }
        m_path = name;
        WriteXmFile(ToneSong(24, {0, 3, 7, 12, 18}, {2, 5, 10, 16, 21}), m_path);
        m_music.Open(m_path);
        m_music.WaitRendered(INT64_MAX);
    }
    ~CToneMusic() { std::remove(m_path.c_str()); }
    CMusic& Music() { return m_music; }
    // Reads from the very CMusic the output plays, so a mismatch points to a wrong frame position
    // or to muting, not to rendering.
    std::vector<int16_t> Expected(int64_t from, int frames) const {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        m_music.Read(from, frames, out.data());
        return out;
    }

private:
    std::string m_path;
    CMusic m_music;
};

} // namespace

TEST(AudioOut, EachRequestGetsTheMusicFromWhereTheShowIs) {
    CToneMusic tone;
    // 144000 frames are three seconds. The start at 2990 ms is frame 143520, so its first request
    // holds 480 frames of music and 544 of silence, and the next two are silent throughout.
    ASSERT_EQ(tone.Music().Frames(), 24 * 6000);
    const struct {
        int startMs;
        std::vector<int> seekMs; // a jump before each further request
    } cases[] = {
        {0, {}},
        {1001, {2500, 17, 2999}},
        {333, {334, 0, 1999, 125}},
        {2990, {}}, // runs off the end of the song into silence
    };
    for (const auto& c : cases) {
        auto owned = std::make_unique<CFakeAudioDevice>(kBuffer);
        // The reference is taken before ownership moves into the CAudioOut, and is valid only
        // while that object keeps the device.
        CFakeAudioDevice& device = *owned;
        CAudioOut out(tone.Music(), std::move(owned));
        std::string error;
        ASSERT_TRUE(out.Start(CMusic::FrameAt(c.startMs), error)) << error;
        EXPECT_TRUE(device.m_paused);
        // A request refused while paused must not use up music: the first accepted one below still
        // starts at the start frame.
        EXPECT_FALSE(device.Request());
        out.SetPaused(false);
        EXPECT_FALSE(device.m_paused);
        int64_t at = CMusic::FrameAt(c.startMs);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(device.Request());
            EXPECT_EQ(device.m_last, tone.Expected(at, kBuffer)) << "from " << c.startMs << " ms";
            at += kBuffer;
        }
        for (int ms : c.seekMs) {
            out.Seek(CMusic::FrameAt(ms));
            ASSERT_TRUE(device.Request());
            // The frame is worked out as ms * 48, independently of FrameAt(), so a rounding error
            // there would show.
            EXPECT_EQ(device.m_last, tone.Expected(ms * 48, kBuffer)) << "after a jump to " << ms;
        }
        // Consumed() counts frames handed over, whatever their position: three requests and three
        // jumps give 6 * 1024 = 6144.
        EXPECT_EQ(out.Consumed(), (3 + static_cast<int64_t>(c.seekMs.size())) * kBuffer);
    }
}

TEST(AudioOut, MutedTheDeviceGetsSilenceAndTheMusicGoesOn) {
    CToneMusic tone;
    auto owned = std::make_unique<CFakeAudioDevice>(kBuffer);
    CFakeAudioDevice& device = *owned;
    CAudioOut out(tone.Music(), std::move(owned));
    std::string error;
    ASSERT_TRUE(out.Start(0, error)) << error;
    out.SetPaused(false);
    const std::vector<int16_t> silence(kBuffer * 2, 0);
    // Mute and unmute at these requests; every request is checked against the music at the
    // frame it would have had unmuted.
    const bool muted[] = {false, true, true, false, true, false, false};
    for (size_t i = 0; i < sizeof muted / sizeof muted[0]; ++i) {
        out.SetMuted(muted[i]);
        EXPECT_EQ(out.Muted(), muted[i]);
        ASSERT_TRUE(device.Request());
        const std::vector<int16_t> music =
            tone.Expected(static_cast<int64_t>(i) * kBuffer, kBuffer);
        // On a silent stretch, muted and unmuted output would be equal and the next check would
        // prove nothing.
        ASSERT_NE(music, silence) << "request " << i << " should fall on a note";
        EXPECT_EQ(device.m_last, muted[i] ? silence : music) << "request " << i;
        // The last factor keeps request 0 at frame 0 instead of -1024; requests 1 and 2 then give
        // 0 and 1024.
        EXPECT_EQ(out.Position().heardFrame, (static_cast<int64_t>(i) - 1) * kBuffer * (i > 0))
            << "request " << i;
    }
}

TEST(AudioOut, TheHeardFrameLagsTheHandedOverOneBufferAndHoldsAfterAJump) {
    CToneMusic tone;
    int64_t now = 5000000;
    auto owned = std::make_unique<CFakeAudioDevice>(kBuffer);
    CFakeAudioDevice& device = *owned;
    CAudioOut out(tone.Music(), std::move(owned), [&now] { return now; });
    std::string error;
    ASSERT_TRUE(out.Start(48000, error)) << error;
    out.SetPaused(false);
    EXPECT_EQ(out.LatencyFrames(), kBuffer);
    // Each row is one request, in order, on the same output. The start frame shows twice: first
    // held while nothing of it sounds, then as its buffer begins to be heard. The jump to 500 ms,
    // frame 24000, repeats that pattern.
    const struct {
        int seekMs;    // -1: no jump before the request
        int64_t heard; // frame heard at the request
        bool sounding;
    } steps[] = {
        {-1, 48000, false}, // the first request's frames are not heard yet
        {-1, 48000, true},   {-1, 48000 + kBuffer, true},
        {500, 24000, false}, // a jump: the device still plays what it had
        {-1, 24000, true},   {-1, 24000 + kBuffer, true},
    };
    for (const auto& s : steps) {
        if (s.seekMs >= 0) {
            out.Seek(CMusic::FrameAt(s.seekMs));
        }
        // One buffer's duration in nanoseconds: 1024 / 48000 s.
        now += 21333333;
        ASSERT_TRUE(device.Request());
        const CAudioOut::SPosition p = out.Position();
        EXPECT_EQ(p.heardFrame, s.heard);
        EXPECT_EQ(p.sounding, s.sounding) << "at frame " << s.heard;
        EXPECT_EQ(p.atNs, now);
    }
}

TEST(AudioOut, PausingStopsTheRequestsAndNoDeviceIsNoError) {
    CToneMusic tone;
    auto owned = std::make_unique<CFakeAudioDevice>(kBuffer);
    CFakeAudioDevice& device = *owned;
    CAudioOut out(tone.Music(), std::move(owned));
    std::string error;
    ASSERT_TRUE(out.Start(0, error));
    out.SetPaused(false);
    out.SetPaused(true);
    EXPECT_TRUE(out.Paused());
    EXPECT_FALSE(device.Request());
    out.SetPaused(false);
    EXPECT_TRUE(device.Request());
    // Pausing and resuming before any request was served loses nothing, so the music still begins
    // at frame 0.
    EXPECT_EQ(device.m_last, tone.Expected(0, kBuffer));

    // A device that fails to open and a null device both make Start() return false, each with its
    // own message.
    CAudioOut silent(tone.Music(), std::make_unique<CFakeAudioDevice>(kBuffer, false));
    EXPECT_FALSE(silent.Start(0, error));
    EXPECT_EQ(error, "no such device");
    CAudioOut none(tone.Music(), nullptr);
    EXPECT_FALSE(none.Start(0, error));
    EXPECT_EQ(error, "no audio device");
}
