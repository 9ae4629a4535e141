// A window on a system with no sound card and no sound server plays silent with one line of
// its own: nothing from ALSA, which SDL would otherwise ask for a card that is not there.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace progrun;

TEST(SoundCard, NoneOpensQuietly) {
    if (!OnPath("xvfb-run")) {
        GTEST_SKIP() << "needs xvfb-run";
    }
    std::ifstream cards("/proc/asound/cards");
    for (std::string line; std::getline(cards, line);) {
        if (line.find_first_of("0123456789") == line.find_first_not_of(' ')) {
            GTEST_SKIP() << "this machine has a sound card: " << line;
        }
    }
    CDataFolder data("music music/brimsel.xm\n0 start CLEAR layer 0\n600000 end\n");
    Shell("ln -s '" + std::string(BRIMSEL_TEST_DATA_DIR) + "/music' '" + data.Path("music") + "'");
    // No sound server answers either: PulseAudio's and PipeWire's are sent nowhere.
    const char* const driver = R"sh(
env -u SDL_AUDIODRIVER PULSE_SERVER=unix:/nonexistent/pulse PIPEWIRE_REMOTE=/nonexistent/pw \
    XDG_RUNTIME_DIR=/nonexistent "$1" --data "$2" --size 320x180 --windowed > log.txt 2>&1 &
pid=$!
wait_for "playing from" 1
kill -TERM $pid
wait $pid
echo $? > exit.txt
)sh";
    const SRun run =
        RunDriverUnderX(data.Dir(), driver, Brimsel() + " '" + data.Dir() + "'", "640x360", 120);
    const std::string log = ReadFile(data.Path("log.txt"));
    ASSERT_EQ(run.exitCode, 0) << ReadFile(data.Path("failed.txt")) << run.output << log;
    EXPECT_EQ(ReadFile(data.Path("exit.txt")), "0\n") << log;
    EXPECT_EQ(LinesStartingWith(log, "no audio device: playing without sound").size(), 1u) << log;
    EXPECT_EQ(log.find("ALSA"), std::string::npos) << log;
}
