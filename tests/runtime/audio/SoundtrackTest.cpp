// Which clock a run in a window plays by, the one line when there is no audio device, and
// muting that carries into the run.
#include "audio/AudioClock.h"
#include "audio/Soundtrack.h"

#include "FakeAudioDevice.h"
#include "XmWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// A song file for the test, removed afterwards.
class CSongFile {
public:
    CSongFile() {
        char name[] = "/tmp/brimsel-soundtrack-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) {
            close(fd);
        }
        m_path = name;
        WriteXmFile(ToneSong(16, {0, 8}, {6}), m_path);
    }
    ~CSongFile() { std::remove(m_path.c_str()); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

TEST(Soundtrack, TheSoundsClockWhenTheMusicPlaysOnADevice) {
    CSongFile song;
    const struct {
        bool music;  // the script names a module
        bool sound;  // the run wants sound (not --mute's "leave it out", not headless)
        bool device; // the machine has an audio device
        bool audioClock;
        const char* notice;
    } cases[] = {
        {true, true, true, true, ""},
        {true, true, false, false, "no audio device: playing without sound"},
        {true, false, true, false, ""},
        {false, true, true, false, ""},
    };
    for (const auto& c : cases) {
        int opened = 0;
        CSoundtrack soundtrack([&] {
            ++opened;
            return std::make_unique<CFakeAudioDevice>(1024, c.device);
        });
        if (c.music) {
            soundtrack.Open(song.Path());
        }
        std::string error;
        ASSERT_TRUE(soundtrack.WaitLoaded(error)) << error;
        std::string notice = "stale";
        std::unique_ptr<CClock> clock = soundtrack.WindowClock(c.sound, 1500, notice);
        const std::string what = std::string(c.music ? "music" : "no music") +
                                 (c.sound ? ", sound" : ", no sound") +
                                 (c.device ? ", device" : ", no device");
        EXPECT_EQ(dynamic_cast<CAudioClock*>(clock.get()) != nullptr, c.audioClock) << what;
        EXPECT_EQ(dynamic_cast<CRealTimeClock*>(clock.get()) != nullptr, !c.audioClock) << what;
        EXPECT_EQ(soundtrack.Playing(), c.audioClock) << what;
        EXPECT_EQ(notice, c.notice) << what;
        EXPECT_EQ(opened, c.music && c.sound ? 1 : 0) << what;
        // Either clock starts where the run does (the system's has run on a little).
        const int now = clock->Now();
        EXPECT_GE(now, 1500) << what;
        EXPECT_LT(now, c.audioClock ? 1501 : 2500) << what;
    }
}

// A device that would not open goes with the soundtrack, not when the run starts without it:
// letting go of SDL's audio waits for its device watch, just before the first frame. A second
// refusal keeps the first one.
TEST(Soundtrack, ARefusedDeviceIsLetGoWithTheSoundtrack) {
    CSongFile song;
    bool gone[2] = {false, false};
    int made = 0;
    {
        CSoundtrack soundtrack([&] {
            bool* flag = &gone[std::min(made++, 1)];
            return std::make_unique<CFakeAudioDevice>(1024, false, flag);
        });
        soundtrack.Open(song.Path());
        std::string error;
        ASSERT_TRUE(soundtrack.WaitLoaded(error)) << error;
        std::string notice;
        std::unique_ptr<CClock> clock = soundtrack.WindowClock(true, 0, notice);
        EXPECT_EQ(notice, "no audio device: playing without sound");
        EXPECT_EQ(made, 1);
        EXPECT_FALSE(gone[0]);
        clock = soundtrack.WindowClock(true, 100, notice);
        EXPECT_EQ(made, 2);
        EXPECT_FALSE(gone[0]);
        EXPECT_TRUE(gone[1]);
    }
    EXPECT_TRUE(gone[0]);
}

TEST(Soundtrack, MutingCarriesIntoTheRunAndBackOut) {
    CSongFile song;
    CFakeAudioDevice* device = nullptr;
    CSoundtrack soundtrack([&device] {
        auto made = std::make_unique<CFakeAudioDevice>(1024);
        device = made.get();
        return made;
    });
    soundtrack.Open(song.Path());
    soundtrack.SetMuted(true);
    std::string notice;
    std::unique_ptr<CClock> clock = soundtrack.WindowClock(true, 0, notice);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(clock->Now(), 0);
    std::vector<int16_t> music(2048);
    soundtrack.Music().Read(0, 1024, music.data());
    ASSERT_NE(music, std::vector<int16_t>(2048, 0));
    ASSERT_TRUE(device->Request());
    EXPECT_EQ(device->m_last, std::vector<int16_t>(2048, 0));
    soundtrack.SetMuted(false);
    EXPECT_FALSE(soundtrack.Muted());
    ASSERT_TRUE(device->Request());
    soundtrack.Music().Read(1024, 1024, music.data());
    EXPECT_EQ(device->m_last, music);
}

TEST(Soundtrack, AMissingModuleIsAnErrorNamingIt) {
    CSoundtrack soundtrack(nullptr);
    soundtrack.Open("/nonexistent/brimsel-song.xm");
    std::string error;
    EXPECT_FALSE(soundtrack.WaitLoaded(error));
    EXPECT_EQ(error.rfind("/nonexistent/brimsel-song.xm: ", 0), 0u) << error;
}
