// Playing in a real window on a virtual X server: the keys pressed as a viewer presses them
// (through xdotool), the window icon, the loading screen's picture, fullscreen; and playing
// the show again with --loop. Window tests skip when xvfb-run or xdotool is missing.
#include "ProgramRun.h"
#include "Resources.h"
#include "Timeline.h"
#include "XmWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace progrun;

namespace {

const int kWidth = 320;
const int kHeight = 180;

// Black fading to red over a minute from wherever playback starts, so that every moment of
// it looks different.
const char* const kSlowFade = "0 start CLEAR layer 0\n"
                              "0 int CLEAR CLEARCOLOR 255\n"
                              "0 start FADE layer 9\n"
                              "0 float FADE SPEED 60000\n"
                              "60000 end\n";

// With music, whose sound device opens once every effect has loaded.
const char* const kRedShowWithMusic = "music music/song.xm\n"
                                      "0 start CLEAR layer 0\n"
                                      "0 int CLEAR CLEARCOLOR 255\n"
                                      "2000 end\n";

// A scene drawn with depth over a cleared frame, every frame alike at the same show time.
const char* const kDepthScene = "0 start CLEAR layer 0\n"
                                "0 start MENGER layer 10\n"
                                "20000 end\n";

// A window of the drawing area's size: paused, then Home and a jump draw the frame at 0:07.000
// (wherever the pause fell), shown again and again while paused; the window is looked at, and a
// screenshot taken.
const char* const kFullSizeDriver = R"sh(
BRIMSEL_MARK_SHOWN=1 BRIMSEL_RUN_REPORT=1 SDL_AUDIODRIVER=dummy "$1" --data "$2" \
    --size 320x180 --windowed --gl-check --start 0:02.000 > log.txt 2>&1 &
pid=$!
wait_for "playing from" 1
find_window
xdotool windowfocus --sync "$WINDOW"
press space "paused at" 1
press Home "restarted at" 1
press Right "jumped to" 1
wait_shown 3
grab window.rgb
press F12 "screenshot written" 1
xdotool key Escape
wait $pid
echo $? > exit.txt
)sh";

// Plays from 0:10.000 and goes through every key but F11 (which needs a window manager).
const char* const kKeysDriver = R"sh(
BRIMSEL_MARK_SHOWN=1 "$1" --data "$2" --size 320x180 --windowed --no-vsync --start 0:10.000 \
    > log.txt 2>&1 &
pid=$!
wait_for "playing from" 1
find_window
xdotool windowfocus --sync "$WINDOW"
press space "paused at" 1
wait_shown
grab plain.rgb
press F1 "statistics shown" 1
wait_shown
grab stats.rgb
press F1 "statistics hidden" 1
press F12 "screenshot written" 1
sleep 0.2
press F12 "screenshot written" 2
press Right "jumped to" 1
press Left "jumped to" 2
press Left "jumped to" 3
press Home "restarted at" 1
press space "resumed at" 1
sleep 0.5
press F12 "screenshot written" 3
xdotool key Escape
wait $pid
echo $? > exit.txt
)sh";

// The loading screen and the icon, while the program waits to open its sound device: SDL's
// disk driver writes the sound to a FIFO, whose opening waits for a reader, and the program
// opens its device only once every effect has loaded, with the loading screen on show. The
// driver looks at the program there, then reads the sound, and the show plays on. Then, under a
// window manager (started later: it moves what it manages), fullscreen and back.
const char* const kWindowDriver = R"sh(
mkfifo sound.fifo
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=sound.fifo BRIMSEL_MARK_SHOWN=1 "$1" --data "$2" \
    --size 320x180 --windowed --loop > log.txt 2>&1 &
pid=$!
# Where the kernel holds the program: an open of a FIFO that waits for the other end (named
# after the function, or after the one it is inlined into).
n=0
until grep -qxE 'wait_for_partner|fifo_open' /proc/$pid/wchan 2>/dev/null; do
    n=$((n + 1))
    if [ $n -gt 600 ] || ! kill -0 $pid 2>/dev/null; then
        # A reader that gives way at once, so that a program held here can be stopped.
        exec 3<> sound.fifo
        fail "the program never waited to open its sound device"
    fi
    sleep 0.1
done
grep -q "playing from" log.txt && fail "the program played before it opened its sound device"
find_window
grab loading.rgb
xprop -id "$WINDOW" -f _NET_WM_ICON 32c ' $0+\n' _NET_WM_ICON > icon.txt
cat sound.fifo > /dev/null &
openbox --sm-disable --config-file /dev/null >/dev/null 2>&1 &
wm=$!
wait_for "playing from" 2
# F11 asks the window manager for the screen: it must have taken the window in first.
n=0
while xwininfo -id "$WINDOW" -tree | grep -q "Parent window id: .*(the root window)"; do
    n=$((n + 1))
    [ $n -gt 100 ] && fail "the window manager never took the window"
    sleep 0.1
done
xdotool windowfocus --sync "$WINDOW"
press F11 "fullscreen" 1
n=0
until xdotool getwindowgeometry --shell "$WINDOW" | grep -q WIDTH=640 || [ $n -gt 50 ]; do
    n=$((n + 1))
    sleep 0.1
done
wait_shown
xdotool getwindowgeometry --shell "$WINDOW" > fullscreen.txt
WIDTH=640 HEIGHT=360 X=0 Y=0 grab fullscreen.rgb
xdotool windowfocus --sync "$WINDOW"
press F11 "windowed" 1
n=0
until xdotool getwindowgeometry --shell "$WINDOW" | grep -q WIDTH=320 || [ $n -gt 50 ]; do
    n=$((n + 1))
    sleep 0.1
done
xdotool getwindowgeometry --shell "$WINDOW" > windowed.txt
xdotool key Escape
wait $pid
echo $? > exit.txt
kill $wm
)sh";

// Runs `driver` under a virtual X server of 640 x 360 in `dir`. Returns what went wrong, or
// an empty text.
std::string RunUnderX(const CTempDir& dir, const std::string& driver,
                      const std::string& arguments) {
    const SRun run = RunDriverUnderX(dir.Dir(), driver, arguments);
    if (run.exitCode != 0) {
        return "driver exit " + std::to_string(run.exitCode) + ": " +
               ReadFile(dir.Path("failed.txt")) + run.output + "\nprogram log:\n" +
               ReadFile(dir.Path("log.txt"));
    }
    return "";
}

std::string NeedsForWindows() {
    for (const char* tool : {"xvfb-run", "xdotool", "ffmpeg"}) {
        if (!OnPath(tool)) {
            return std::string(tool) + " is not installed (tools/install-packages test)";
        }
    }
    return "";
}

// The text after `prefix` on each log line that starts with it.
std::vector<std::string> Said(const std::string& log, const std::string& prefix) {
    std::vector<std::string> rest;
    for (const std::string& line : LinesStartingWith(log, prefix)) {
        rest.push_back(line.substr(prefix.size()));
    }
    return rest;
}

int ShowTime(const std::string& text) {
    int ms = -1;
    EXPECT_TRUE(ParseTimelineTime(text, ms)) << text;
    return ms;
}

std::string ScreenshotName(int time, const std::string& suffix = "") {
    char name[64];
    std::snprintf(name, sizeof name, "brimsel_%06dms%s.png", time, suffix.c_str());
    return name;
}

// Width and height from a PNG's header.
void PngSize(const std::string& png, int& width, int& height) {
    auto word = [&](size_t at) {
        return static_cast<int>(static_cast<unsigned char>(png[at]) << 24 |
                                static_cast<unsigned char>(png[at + 1]) << 16 |
                                static_cast<unsigned char>(png[at + 2]) << 8 |
                                static_cast<unsigned char>(png[at + 3]));
    };
    width = png.size() >= 24 ? word(16) : 0;
    height = png.size() >= 24 ? word(20) : 0;
}

// Pixels of RGB rows (top first) of `width` where any colour value differs by more than
// `tolerance`, within rows [top, bottom) and columns [left, right).
int DifferentPixels(const std::string& a, const std::string& b, int width, int left, int right,
                    int top, int bottom, int tolerance) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const size_t at = (static_cast<size_t>(y) * width + x) * 3;
            for (int c = 0; c < 3; ++c) {
                if (std::abs(static_cast<unsigned char>(a[at + c]) -
                             static_cast<unsigned char>(b[at + c])) > tolerance) {
                    ++count;
                    break;
                }
            }
        }
    }
    return count;
}

std::string Geometry(const std::string& shellText) {
    std::string width, height;
    std::istringstream lines(shellText);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("WIDTH=", 0) == 0) {
            width = line.substr(6);
        } else if (line.rfind("HEIGHT=", 0) == 0) {
            height = line.substr(7);
        }
    }
    return width + "x" + height;
}

} // namespace

TEST(Player, KeysControlPlaybackInAWindow) {
    const std::string missing = NeedsForWindows();
    if (!missing.empty()) {
        GTEST_SKIP() << missing;
    }
    CDataFolder data(kSlowFade);
    CTempDir dir;
    const std::string failure = RunUnderX(dir, kKeysDriver, Brimsel() + " " + data.Dir());
    ASSERT_EQ(failure, "");
    EXPECT_EQ(ReadFile(dir.Path("exit.txt")), "0\n");
    const std::string log = ReadFile(dir.Path("log.txt"));

    EXPECT_EQ(Said(log, "playing from "), std::vector<std::string>{"0:10.000"}) << log;
    const std::vector<std::string> paused = Said(log, "paused at ");
    ASSERT_EQ(paused.size(), 1u) << log;
    const int at = ShowTime(paused[0]);
    EXPECT_GE(at, 10000);
    // Jumps move the paused show by exactly five seconds; Home goes back to --start, and the
    // show stays paused through all of it.
    EXPECT_EQ(Said(log, "jumped to "),
              (std::vector<std::string>{FormatTimelineTime(at + 5000), FormatTimelineTime(at),
                                        FormatTimelineTime(at - 5000)}))
        << log;
    EXPECT_EQ(Said(log, "restarted at "), std::vector<std::string>{"0:10.000"}) << log;
    EXPECT_EQ(Said(log, "resumed at "), std::vector<std::string>{"0:10.000"}) << log;

    // Two screenshots while paused: the same show time, the same picture, the drawing area's
    // size. A third after resuming: the clock runs again.
    const std::string shots = dir.Path("screenshots/");
    const std::vector<std::string> written = Said(log, "screenshot written to ");
    ASSERT_EQ(written.size(), 3u) << log;
    EXPECT_EQ(written[0], shots + ScreenshotName(at));
    EXPECT_EQ(written[1], shots + ScreenshotName(at, "-2"));
    const std::string first = ReadFile(written[0]);
    EXPECT_EQ(first, ReadFile(written[1]));
    int width = 0, height = 0;
    PngSize(first, width, height);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    const std::string third = written[2].substr(shots.size());
    ASSERT_EQ(third.rfind("brimsel_", 0), 0u) << third;
    EXPECT_GT(std::atoi(third.c_str() + 8), 10000) << third;

    // The paused window shows the frame the screenshot holds; F1 adds the statistics line in
    // the top-left corner and leaves the rest alone.
    const std::string plain = ReadFile(dir.Path("plain.rgb"));
    const std::string stats = ReadFile(dir.Path("stats.rgb"));
    ASSERT_EQ(plain.size(), static_cast<size_t>(kWidth * kHeight * 3));
    ASSERT_EQ(stats.size(), plain.size());
    const std::string shot =
        Shell("ffmpeg -v error -i '" + written[0] + "' -f rawvideo -pix_fmt rgb24 -").output;
    ASSERT_EQ(shot.size(), plain.size());
    EXPECT_EQ(DifferentPixels(plain, shot, kWidth, 0, kWidth, 0, kHeight, 1), 0);
    EXPECT_GT(DifferentPixels(plain, stats, kWidth, 0, kWidth / 2, 0, 30, 32), 100);
    EXPECT_EQ(DifferentPixels(plain, stats, kWidth, 0, kWidth, 40, kHeight, 0), 0);
}

TEST(Player, IconLoadingScreenFullscreenAndLoopInAWindow) {
    std::string missing = NeedsForWindows();
    for (const char* tool : {"openbox", "xprop"}) {
        if (missing.empty() && !OnPath(tool)) {
            missing = std::string(tool) + " is not installed (tools/install-packages test)";
        }
    }
    if (!missing.empty()) {
        GTEST_SKIP() << missing;
    }
    CDataFolder data(kRedShowWithMusic);
    Shell("mkdir '" + data.Path("music") + "'");
    ASSERT_TRUE(WriteXmFile(ToneSong(16, {0}, {}), data.Path("music/song.xm")));
    CTempDir dir;
    const std::string failure = RunUnderX(dir, kWindowDriver, Brimsel() + " " + data.Dir());
    ASSERT_EQ(failure, "");
    EXPECT_EQ(ReadFile(dir.Path("exit.txt")), "0\n");
    const std::string log = ReadFile(dir.Path("log.txt"));
    EXPECT_GE(Said(log, "playing from ").size(), 2u) << log;

    // The icon is the program's own 32 x 32 picture, as ARGB words.
    const SResourceImage& icon = ResourceIcon();
    std::ostringstream expected;
    expected << "_NET_WM_ICON(CARDINAL) " << icon.width << ", " << icon.height;
    for (int i = 0; i < icon.width * icon.height; ++i) {
        const uint8_t* p = icon.rgba + i * 4;
        expected << ", "
                 << (uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 |
                     uint32_t(p[2]));
    }
    EXPECT_EQ(ReadFile(dir.Path("icon.txt")), expected.str() + "\n");

    // The loading picture stands at the left, 80 % of the height, centred; beside it to the
    // right, before the console text, is the background. Its mean colour is the picture's.
    const SResourceImage& banner = ResourceLoadingBitmap();
    const double scale = 0.8 * kHeight / banner.height;
    const int left = static_cast<int>(0.05 * kWidth) + 1;
    const int right = static_cast<int>(0.05 * kWidth + banner.width * scale) - 1;
    const int top = static_cast<int>(0.1 * kHeight) + 1;
    const int bottom = static_cast<int>(0.9 * kHeight) - 1;
    double drawn[3] = {0, 0, 0};
    for (int i = 0; i < banner.width * banner.height; ++i) {
        for (int c = 0; c < 3; ++c) {
            drawn[c] += banner.rgba[i * 4 + c] / static_cast<double>(banner.width * banner.height);
        }
    }
    const std::string loading = ReadFile(dir.Path("loading.rgb"));
    ASSERT_EQ(loading.size(), static_cast<size_t>(kWidth * kHeight * 3));
    double grabbed[3] = {0, 0, 0};
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            for (int c = 0; c < 3; ++c) {
                grabbed[c] += static_cast<unsigned char>(loading[(y * kWidth + x) * 3 + c]);
            }
        }
    }
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(grabbed[c] / ((right - left) * (bottom - top)), drawn[c], 12.0)
            << "colour " << c << " of the loading picture";
    }
    int lit = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = right + 2; x < right + 6; ++x) {
            lit +=
                static_cast<unsigned char>(loading[(static_cast<size_t>(y) * kWidth + x) * 3]) > 24;
        }
    }
    EXPECT_EQ(lit, 0) << "pixels beside the loading picture are not the background";

    // F11 makes the window cover the screen, with the drawing area filling it; F11 again
    // gives the window back its size.
    EXPECT_EQ(Geometry(ReadFile(dir.Path("fullscreen.txt"))), "640x360");
    EXPECT_EQ(Geometry(ReadFile(dir.Path("windowed.txt"))), "320x180");
    const std::string full = ReadFile(dir.Path("fullscreen.rgb"));
    ASSERT_EQ(full.size(), 640u * 360u * 3u);
    for (const int corner : {(2 * 640 + 2) * 3, (357 * 640 + 637) * 3}) {
        EXPECT_GT(static_cast<unsigned char>(full[corner]), 200);
        EXPECT_LT(static_cast<unsigned char>(full[corner + 1]), 40);
    }
}

// A window of the drawing area's size takes the frames straight into its own framebuffer, with
// no copy of the picture made to show it; what it shows, and the screenshot of it, is the
// headless frame at the same show time, depth-tested scene included.
TEST(Player, AFullSizeWindowShowsTheHeadlessFrameWithoutACopy) {
    const std::string missing = NeedsForWindows();
    if (!missing.empty()) {
        GTEST_SKIP() << missing;
    }
    CDataFolder data(kDepthScene);
    CTempDir dir;
    ASSERT_EQ(RunUnderX(dir, kFullSizeDriver, Brimsel() + " " + data.Dir()), "");
    EXPECT_EQ(ReadFile(dir.Path("exit.txt")), "0\n");
    const std::string log = ReadFile(dir.Path("log.txt"));
    EXPECT_EQ(Said(log, "GL error"), std::vector<std::string>{}) << log;
    const std::vector<std::string> presented = Said(log, "run 1 presented ");
    ASSERT_EQ(presented.size(), 1u) << log;
    int inWindow = 0, copied = -1, scaled = -1;
    ASSERT_EQ(std::sscanf(presented[0].c_str(),
                          "%d frames drawn in the window, %d copied at the full size, %d scaled",
                          &inWindow, &copied, &scaled),
              3)
        << presented[0];
    EXPECT_GT(inWindow, 3) << presented[0];
    EXPECT_EQ(copied, 0) << presented[0];
    EXPECT_EQ(scaled, 0) << presented[0];

    // The frame compared is the same one in every run: see the comparison below.
    ASSERT_EQ(Said(log, "jumped to "), std::vector<std::string>{"0:07.000"}) << log;
    const SRun headless = Shell("env -u DISPLAY " + Brimsel() + " --data " + data.Dir() +
                                " --headless --quick-start --size 320x180 --fps 1000 --start "
                                "7000 --to 7001 --shots 7000 --out '" +
                                dir.Dir() + "' 2>&1");
    ASSERT_EQ(headless.exitCode, 0) << headless.output;
    const std::vector<std::string> shots = List(dir.Path(""));
    std::string headlessShot;
    for (const std::string& name : shots) {
        if (name.rfind("shot_", 0) == 0) {
            headlessShot = dir.Path(name);
        }
    }
    ASSERT_NE(headlessShot, "") << headless.output;
    auto rgb = [](const std::string& png) {
        return Shell("ffmpeg -v error -i '" + png + "' -f rawvideo -pix_fmt rgb24 -").output;
    };
    const std::string expected = rgb(headlessShot);
    const std::string window = ReadFile(dir.Path("window.rgb"));
    ASSERT_EQ(expected.size(), static_cast<size_t>(kWidth * kHeight * 3));
    ASSERT_EQ(window.size(), expected.size());
    // Mesa turns the viewport over for a window (its rows run from the top, the area's from the
    // bottom), and llvmpipe rounds each primitive's pixels from there: at this frame a few dozen
    // of the scene's pixels come out one step apart. At about 1 % of show times an edge also
    // falls on the next pixel, or two sprites' depths tie the other way (1 to 85 pixels seen),
    // the same at that time in every run: the frame compared is always this one, which has
    // none. A frame of another time differs in thousands (0:07.001: 5,278 pixels), as does a
    // missing or wrong copy.
    EXPECT_EQ(DifferentPixels(expected, window, kWidth, 0, kWidth, 0, kHeight, 1), 0);
    const std::vector<std::string> written = Said(log, "screenshot written to ");
    ASSERT_EQ(written.size(), 1u) << log;
    EXPECT_EQ(DifferentPixels(window, rgb(written[0]), kWidth, 0, kWidth, 0, kHeight, 0), 0);
    // The scene is there to be compared: not one colour all over.
    EXPECT_GT(DifferentPixels(expected, std::string(expected.size(), expected[0]), kWidth, 0,
                              kWidth, 0, kHeight, 8),
              kWidth * kHeight / 20);
}

// --loop=N plays the show N times from the start, each time the same frames.
TEST(Player, LoopPlaysTheShowAgain) {
    CDataFolder data(kSlowFade);
    const std::string hashes = data.Path("hashes.txt");
    const SRun run = Shell("env -u DISPLAY " + Brimsel() + " --data " + data.Dir() +
                           " --headless --fps 10 --size 64x36 --to 0:01.000 --loop=2 "
                           "--hash-frames " +
                           hashes + " 2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::istringstream lines(ReadFile(hashes));
    std::vector<std::string> frames;
    for (std::string line; std::getline(lines, line);) {
        frames.push_back(line);
    }
    ASSERT_EQ(frames.size(), 20u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(frames[i].substr(0, frames[i].find(' ')), std::to_string(i * 100));
        EXPECT_EQ(frames[i + 10], frames[i]);
    }
    EXPECT_NE(frames[0], frames[9]) << "the fade shows no change, so repeats prove nothing";
}
