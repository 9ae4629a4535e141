// Fullscreen on a real X server (Xvfb): the drawing area takes the screen's own resolution,
// 16:9 inside it, unless --size says otherwise, and F12 writes a picture of that size.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

using namespace progrun;

namespace {

// Starts the show fullscreen with the given options, presses F12 until a screenshot is
// written, then Esc.
const char* const kDriver = R"sh(
"$1" --data "$2" --fullscreen --mute $3 > log.txt 2>&1 &
pid=$!
wait_for "playing from" 1
tries=0
# The window is looked up on every try: going fullscreen may hand the show a new one, and a
# focus request that is never granted must not hold the test.
until grep -q "screenshot written" log.txt; do
    tries=$((tries + 1))
    [ $tries -gt 40 ] && fail "no screenshot after 40 presses of F12"
    window=$(xdotool search --name '^brimselzaplex$' | head -n 1)
    timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key --window "$window" F12 2>/dev/null
    sleep 0.5
done
xdotool key --window "$window" Escape
waited=0
while kill -0 $pid 2>/dev/null; do
    waited=$((waited + 1))
    [ $waited -gt 100 ] && fail "Esc did not end the show"
    sleep 0.1
done
wait $pid
echo $? > exit.txt
)sh";

// Width and height from a PNG file's header.
bool PngSize(const std::string& png, int& width, int& height) {
    if (png.size() < 24 || png.compare(12, 4, "IHDR") != 0) {
        return false;
    }
    auto word = [&png](size_t at) {
        int value = 0;
        for (size_t i = 0; i < 4; ++i) {
            value = (value << 8) | static_cast<unsigned char>(png[at + i]);
        }
        return value;
    };
    width = word(16);
    height = word(20);
    return true;
}

} // namespace

TEST(Fullscreen, DrawsAtTheScreensSizeAndF12WritesIt) {
    if (!OnPath("xvfb-run") || !OnPath("xdotool")) {
        GTEST_SKIP() << "needs xvfb-run and xdotool";
    }
    const struct {
        const char* screen;
        const char* options;
        const char* area;
        int width;
        int height;
    } cases[] = {
        {"1920x1080", "", "1920x1080", 1920, 1080},
        // A 5:4 screen: 16:9 inside it.
        {"1280x1024", "", "1280x720", 1280, 720},
        {"1920x1080", "--size 640x360", "640x360", 640, 360},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.options);
        CDataFolder data("0 start CLEAR layer 0\n"
                         "0 int CLEAR CLEARCOLOR 255\n"
                         "60000 end\n");
        const SRun run =
            RunDriverUnderX(data.Dir(), kDriver,
                            Brimsel() + " '" + data.Dir() + "' '" + c.options + "'", c.screen, 120);
        const std::string log = ReadFile(data.Path("log.txt"));
        ASSERT_EQ(run.exitCode, 0) << ReadFile(data.Path("failed.txt")) << run.output << log;
        EXPECT_EQ(ReadFile(data.Path("exit.txt")), "0\n") << log;
        EXPECT_EQ(LinesStartingWith(log, std::string("drawing area ") + c.area).size(), 1u) << log;
        const std::vector<std::string> shots = List(data.Path("screenshots"));
        ASSERT_EQ(shots.size(), 1u) << log;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(PngSize(ReadFile(data.Path("screenshots/" + shots[0])), width, height));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

// F11 on an X server with no window manager, which would take no request to go fullscreen:
// the window itself covers the screen and shows the whole picture letterboxed in it (on a 4:3
// screen, bars above and below), and F11 again gives the window back its size.
TEST(Fullscreen, F11WithoutAWindowManagerCoversTheScreenWithTheWholePicture) {
    if (!OnPath("xvfb-run") || !OnPath("xdotool") || !OnPath("ffmpeg")) {
        GTEST_SKIP() << "needs xvfb-run, xdotool and ffmpeg";
    }
    CDataFolder data("0 start CLEAR layer 0\n"
                     "0 int CLEAR CLEARCOLOR 255\n"
                     "600000 end\n");
    const char* const driver = R"sh(
BRIMSEL_MARK_SHOWN=1 "$1" --data "$2" --windowed --size 1280x720 --mute > log.txt 2>&1 &
pid=$!
wait_for "playing from" 1
find_window
timeout 5 xdotool windowfocus --sync "$WINDOW" 2>/dev/null
xdotool key --window "$WINDOW" F11
wait_for "^fullscreen" 1
wait_shown
xdotool getwindowgeometry --shell "$WINDOW" | grep -E '^(WIDTH|HEIGHT)=' > full.txt
X=0 Y=0 WIDTH=1600 HEIGHT=1200 grab screen.rgb
xdotool key --window "$WINDOW" F11
wait_for "^windowed" 1
wait_shown
xdotool getwindowgeometry --shell "$WINDOW" | grep -E '^(WIDTH|HEIGHT)=' > back.txt
kill -TERM $pid
wait $pid
)sh";
    const SRun run =
        RunDriverUnderX(data.Dir(), driver, Brimsel() + " '" + data.Dir() + "'", "1600x1200", 120);
    const std::string log = ReadFile(data.Path("log.txt"));
    ASSERT_EQ(run.exitCode, 0) << ReadFile(data.Path("failed.txt")) << run.output << log;
    EXPECT_EQ(ReadFile(data.Path("full.txt")), "WIDTH=1600\nHEIGHT=1200\n") << log;
    EXPECT_EQ(ReadFile(data.Path("back.txt")), "WIDTH=1280\nHEIGHT=720\n") << log;
    const std::string screen = ReadFile(data.Path("screen.rgb"));
    ASSERT_EQ(screen.size(), 1600u * 1200u * 3u);
    const auto red = [&screen](int x, int y) {
        const size_t at = (static_cast<size_t>(y) * 1600 + x) * 3;
        return static_cast<unsigned char>(screen[at]) > 200 &&
               static_cast<unsigned char>(screen[at + 1]) < 50 &&
               static_cast<unsigned char>(screen[at + 2]) < 50;
    };
    const auto black = [&screen](int x, int y) {
        const size_t at = (static_cast<size_t>(y) * 1600 + x) * 3;
        return screen[at] == 0 && screen[at + 1] == 0 && screen[at + 2] == 0;
    };
    // The 16:9 picture is 1600x900 in the middle, its edges reaching the screen's sides.
    const struct {
        int x;
        int y;
        bool red;
    } points[] = {
        {800, 600, true},  {4, 600, true},   {1595, 600, true},  {800, 154, true},
        {800, 1045, true}, {800, 70, false}, {800, 1130, false}, {4, 4, false},
    };
    for (const auto& p : points) {
        EXPECT_TRUE(p.red ? red(p.x, p.y) : black(p.x, p.y))
            << p.x << "," << p.y << " should be " << (p.red ? "red" : "black");
    }
}
