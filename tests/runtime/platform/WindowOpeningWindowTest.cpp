// Opening the window reads nothing it does not need: X's table of compose sequences serves
// typed text, which no key of the show is, and the window opens without it.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

using namespace progrun;

namespace {

// ~/.XCompose is a FIFO no one writes to: reading it, as X does for its compose table when
// XCOMPOSEFILE names none, would wait for ever. A program that never shows its first frame is
// let go by opening the FIFO's other end. Then a key still acts.
const char* const kDriver = R"sh(
unset XCOMPOSEFILE
mkdir home
mkfifo home/.XCompose
HOME=$PWD/home SDL_AUDIODRIVER=dummy BRIMSEL_MARK_SHOWN=1 "$1" --data "$2" --windowed \
    --size 320x180 > log.txt 2>&1 &
pid=$!
n=0
until grep -q "^shown " log.txt 2>/dev/null; do
    n=$((n + 1))
    if [ $n -gt 600 ] || ! kill -0 $pid 2>/dev/null; then
        exec 3<> home/.XCompose
        fail "no first frame: the window's opening read ~/.XCompose"
    fi
    sleep 0.1
done
find_window
xdotool windowfocus --sync "$WINDOW"
press space "paused at" 1
xdotool key Escape
wait $pid
echo $? > exit.txt
)sh";

} // namespace

TEST(WindowOpening, LeavesTheComposeTableUnreadAndKeysStillAct) {
    if (!OnPath("xvfb-run") || !OnPath("xdotool")) {
        GTEST_SKIP() << "needs xvfb-run and xdotool";
    }
    CDataFolder data("0 start CLEAR layer 0\n"
                     "0 int CLEAR CLEARCOLOR 255\n"
                     "60000 end\n");
    const SRun run = RunDriverUnderX(data.Dir(), kDriver, Brimsel() + " '" + data.Dir() + "'");
    const std::string log = ReadFile(data.Path("log.txt"));
    ASSERT_EQ(run.exitCode, 0) << ReadFile(data.Path("failed.txt")) << run.output << log;
    EXPECT_EQ(ReadFile(data.Path("exit.txt")), "0\n") << log;
}
