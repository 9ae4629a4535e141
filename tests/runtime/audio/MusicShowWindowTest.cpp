// The soundtrack in a window: the sound device (SDL's disk driver writes what it was given)
// plays it from --start on, or the show says in one line that there is no device; M mutes and
// unmutes.
#include "tests/runtime/ProgramRun.h"
#include "MusicFolder.h"
#include "audio/Music.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace progrun;

// In a window on a virtual X server, with SDL's disk audio driver: the device gets the music
// from --start on; M mutes and unmutes, each said on standard output.
TEST(MusicShow, AWindowPlaysTheMusicFromItsStartAndMKeyMutes) {
    for (const char* tool : {"xvfb-run", "xdotool"}) {
        if (!OnPath(tool)) {
            GTEST_SKIP() << tool << " is not installed (tools/install-packages test)";
        }
    }
    const std::vector<uint8_t> module = Song();
    CMusicFolder data(module);
    const std::string driver = R"sh(
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=sound.raw "$1" --data "$2" --size 160x90 --windowed \
    --start 0:01.200 > log.txt 2>&1 &
pid=$!
wait_for "playing from" 1
find_window
xdotool windowfocus --sync "$WINDOW"
# M only once the device has taken a second of sound from here on (48 kHz, 4 bytes a frame),
# so that the music compared below lies before the mute.
heard=$(($(stat -c %s sound.raw) + 192000))
n=0
while [ "$(stat -c %s sound.raw)" -lt $heard ]; do
    n=$((n + 1))
    [ $n -gt 600 ] && fail "the device took no sound"
    sleep 0.1
done
press m "^muted" 1
press m "^unmuted" 1
xdotool key Escape
wait $pid
echo $? > exit.txt
SDL_AUDIODRIVER=no-such-driver "$1" --data "$2" --size 160x90 --windowed --start 0:02.500 \
    --to 0:03.000 > silent.txt 2>&1
echo $? >> exit.txt
)sh";
    const SRun run =
        RunDriverUnderX(data.Dir(), driver, "'" + Brimsel() + "' '" + data.Dir() + "'");
    ASSERT_EQ(run.exitCode, 0) << ReadFile(data.Path("failed.txt")) << run.output
                               << ReadFile(data.Path("log.txt"));
    EXPECT_EQ(ReadFile(data.Path("exit.txt")), "0\n0\n");
    const std::string log = ReadFile(data.Path("log.txt"));
    EXPECT_EQ(log.find("no audio device"), std::string::npos) << log;
    EXPECT_NE(ReadFile(data.Path("silent.txt")).find("no audio device: playing without sound"),
              std::string::npos)
        << ReadFile(data.Path("silent.txt"));

    // The device plays silence while it waits for the first frame; the first sound it gets is
    // the music from 0:01.200 on (a note sounds there), sample for sample.
    CMusic music;
    music.Open(data.Song());
    ASSERT_TRUE(music.WaitRendered(INT64_MAX));
    const int frames = 4096;
    std::vector<int16_t> expected(frames * 2);
    music.Read(CMusic::FrameAt(1200), frames, expected.data());
    ASSERT_TRUE(expected[0] != 0 || expected[1] != 0);
    const std::string sound = ReadFile(data.Path("sound.raw"));
    std::vector<int16_t> device(sound.size() / 2);
    std::memcpy(device.data(), sound.data(), device.size() * 2);
    size_t first = 0;
    while (first < device.size() && device[first] == 0) {
        ++first;
    }
    first -= first % 2;
    ASSERT_GE(device.size(), first + expected.size()) << "the device got no sound";
    const std::vector<int16_t> played(device.begin() + first,
                                      device.begin() + first + expected.size());
    size_t diff = 0;
    while (diff < played.size() && played[diff] == expected[diff]) {
        ++diff;
    }
    EXPECT_EQ(played, expected) << "first difference at sample " << diff << " of " << played.size()
                                << ": " << (diff < played.size() ? played[diff] : 0) << " vs "
                                << (diff < played.size() ? expected[diff] : 0);
}
