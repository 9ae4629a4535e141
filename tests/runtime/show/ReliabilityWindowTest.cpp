// A closed window ends the show with every running effect's End. Run alone with:
// ctest -R WindowClose.
#include "ProgramRun.h"
#include "RunReports.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using namespace progrun;

// A viewer closes the window through the window manager (Alt+F4 under openbox, which asks the
// program to close as any desktop does): the show stops at once, every running effect gets its
// End, and the exit code is the one of a show that played.
TEST(WindowClose, ClosingTheWindowEndsTheShowCleanly) {
    if (!OnPath("xvfb-run") || !OnPath("xdotool") || !OnPath("openbox")) {
        GTEST_SKIP() << "needs xvfb-run, xdotool and openbox";
    }
    CDataFolder data(kLongShow);
    const char* const driver = R"sh(
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
wait_for_wm
BRIMSEL_RUN_REPORT=1 "$1" --data "$2" --size 320x180 --windowed > log.txt 2>&1 &
pid=$!
wait_for "playing from" 1
window=$(xdotool search --sync --name '^brimselzaplex$' | head -n 1)
# On a busy machine the window manager may take a while to manage the new window and take the
# key: ask again every two seconds.
tries=0
while kill -0 $pid 2>/dev/null; do
    tries=$((tries + 1))
    if [ $tries -gt 15 ]; then
        echo "the program went on after its window was closed" > failed.txt
        kill -9 $pid
        break
    fi
    sleep 1
    xdotool windowactivate --sync "$window" 2>/dev/null
    xdotool key alt+F4
    n=0
    while kill -0 $pid 2>/dev/null && [ $n -lt 10 ]; do
        n=$((n + 1))
        sleep 0.1
    done
done
wait $pid
echo $? > exit.txt
kill $wm
)sh";
    const SRun run =
        RunDriverUnderX(data.Dir(), driver, Brimsel() + " '" + data.Dir() + "'", "640x360", 120);
    const std::string log = ReadFile(data.Path("log.txt"));
    ASSERT_EQ(run.exitCode, 0) << ReadFile(data.Path("failed.txt")) << run.output << log;
    EXPECT_EQ(ReadFile(data.Path("failed.txt")), "");
    EXPECT_EQ(ReadFile(data.Path("exit.txt")), "0\n") << log;
    const std::vector<SRunReport> reports = RunReports(log);
    ASSERT_EQ(reports.size(), 1u) << log;
    EXPECT_EQ(reports[0].textures, 0) << log;
    EXPECT_EQ(reports[0].lists, 0) << log;
    EXPECT_EQ(log.find("X Error"), std::string::npos) << log;
    EXPECT_FALSE(SanitizerSpoke(log)) << log;
}

// SIGTERM (from kill, a session that ends, a service manager) ends a playing window as Esc
// does: the line says where the show was, and the exit code is a quit's.
TEST(WindowClose, TerminateSaysWhereTheShowQuit) {
    if (!OnPath("xvfb-run")) {
        GTEST_SKIP() << "needs xvfb-run";
    }
    CDataFolder data(kLongShow);
    const char* const driver = R"sh(
BRIMSEL_MARK_SHOWN=1 "$1" --data "$2" --size 320x180 --windowed --mute > log.txt 2>&1 &
pid=$!
wait_for "^shown " 1
kill -TERM $pid
waited=0
while kill -0 $pid 2>/dev/null; do
    waited=$((waited + 1))
    [ $waited -gt 300 ] && fail "SIGTERM did not end the show"
    sleep 0.1
done
wait $pid
echo $? > exit.txt
)sh";
    const SRun run =
        RunDriverUnderX(data.Dir(), driver, Brimsel() + " '" + data.Dir() + "'", "640x360", 120);
    const std::string log = ReadFile(data.Path("log.txt"));
    ASSERT_EQ(run.exitCode, 0) << ReadFile(data.Path("failed.txt")) << run.output << log;
    EXPECT_EQ(ReadFile(data.Path("exit.txt")), "0\n") << log;
    const std::vector<std::string> quit = LinesStartingWith(log, "quit at ");
    ASSERT_EQ(quit.size(), 1u) << log;
    // "quit at M:SS.mmm" (std::regex trips GCC 12's maybe-uninitialized in the sanitizers' build).
    const std::string time = quit[0].substr(std::string("quit at ").size());
    const std::string shape = "0:00.000";
    bool likeATime =
        time.size() == shape.size() && time[4] == '.' && time[1] == ':' && time[2] <= '5';
    for (size_t i = 0; likeATime && i < time.size(); ++i) {
        likeATime = shape[i] == '0' ? std::isdigit(static_cast<unsigned char>(time[i])) != 0
                                    : time[i] == shape[i];
    }
    EXPECT_TRUE(likeATime) << quit[0];
}
