// The show's settings from the command line, the start-up record, the runtime variables, the
// DEMOGL_AppRun arguments and the environment: each row changes some inputs from a plain
// start and names the fields it decides.
#include "DemoGL.h"
#include "Options.h"
#include "RuntimeState.h"
#include "Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Tests how ResolveSettings merges its sources into one set of settings, and checks StopTime and
// FitSixteenByNine beside it. A table row changes a plain SInputs; Resolve parses its arguments
// with ParseOptions and hands ResolveSettings lookups backed by the maps held here; Fields then
// turns the result into text by name. The row's expected texts are compared with those, and a
// field the row does not name is not checked. Each row starts from a new plain SInputs, so the
// order of rows does not matter. Neither the real screens nor the process's own environment feeds
// the lookups.
struct SInputs {
    std::vector<std::string> args;
    // Value-initialised, so what PlainInputs leaves alone is not leftover memory. The title stays
    // empty that way, and the plain row then expects the request's name as the title.
    SStartupDat startup{};
    SRuntimeVariables variables;
    // Filled by position, so the values must keep the order in which SShowRequest declares its
    // members. The name is expected twice in the plain row: as the title and inside the first data
    // folder of kSearch.
    SShowRequest request{nullptr, nullptr, "brimselzaplex", true, 101, 101, 1};
    std::map<std::string, std::string> env;
    // The desktop size the window system reports for each monitor; none: it cannot say.
    std::map<int, std::pair<int, int>> screens;
};

// The start-up record the show ships with: a 1280x720 window with vsync, loading screen,
// console and set-up lines.
SInputs PlainInputs() {
    SInputs in;
    in.startup.m_showSetupLines = true;
    // An index, not a size: 2 is 1280x720. The rows below expect 640x360 for 0 and 1920x1080 for
    // 3, and an unknown 7 comes back to 1280x720.
    in.startup.m_resolution = 2;
    in.startup.m_windowed = true;
    in.startup.m_vsync = true;
    std::strcpy(in.startup.m_group, "quillbo");
    in.startup.m_showLoadingScreen = true;
    in.startup.m_showConsole = true;
    in.startup.m_hideCursor = true;
    in.startup.m_sound = true;
    return in;
}

// Takes the inputs by value because it adds the program name to the arguments. The caller's copy
// stays as it was, so the same inputs can be resolved twice without a second name creeping in.
SSettings Resolve(SInputs in) {
    // The program name takes the first place, as in main's argv. It has to go in before the
    // pointers are collected, since an insert moves the strings and can reallocate the vector.
    in.args.insert(in.args.begin(), "brimsel");
    std::vector<char*> argv;
    for (std::string& a : in.args) {
        // The pointers lead into the strings of in.args, which must not change from here until
        // ParseOptions is done. No null pointer follows the last one, so the count passed along is
        // the only bound.
        argv.push_back(&a[0]);
    }
    SOptions options;
    std::string error;
    // EXPECT, not ASSERT: gtest's ASSERT macros return without a value and do not compile in a
    // function that returns settings. A refused command line is reported with the parser's message
    // and the resolving still goes on.
    EXPECT_TRUE(ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error)) << error;
    const std::map<std::string, std::string> env = in.env;
    // The lambda owns a copy of the map and returns pointers into it, so they are good only while
    // the lookup lives. As with getenv, an absent name gives null while a variable set to nothing
    // gives an empty string, which lets the rows try both.
    const FEnvironment lookup = [env](const char* name) -> const char* {
        const auto found = env.find(name);
        return found == env.end() ? nullptr : found->second.c_str();
    };
    const std::map<int, std::pair<int, int>> screens = in.screens;
    // Stands in for the window system. For a monitor without an entry it returns false and leaves
    // width and height untouched, the answer the row with a fullscreen start and no known screen
    // needs.
    const FScreenSize screen = [screens](int monitor, int& width, int& height) {
        const auto found = screens.find(monitor);
        if (found == screens.end()) {
            return false;
        }
        width = found->second.first;
        height = found->second.second;
        return true;
    };
    // The two places reappear in kSearch: the first in its first, third and fourth folders, the
    // second as its second folder. Changing either here means changing that text too.
    return ResolveSettings(options, in.startup, in.variables, in.request, lookup,
                           SPlaces{"/opt/brimsel/bin", "/src/brimsel"}, screen);
}

// The bar goes in front of a part only once there is text, so {"a", "b"} gives "a|b" and an empty
// list gives an empty string. An empty first part leaves no trace: {"", "a"} gives just "a".
std::string Join(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& p : parts) {
        text += (text.empty() ? "" : "|") + p;
    }
    return text;
}

// Every field as text, by name, so that a row names what it expects.
std::map<std::string, std::string> Fields(const SSettings& s) {
    std::vector<std::string> shots;
    // Keeps the order found in the settings. The row that passes 500,0 and expects 0|500 therefore
    // checks that the sorting happened before this point.
    for (int t : s.shots) {
        shots.push_back(std::to_string(t));
    }
    // Returns a std::string rather than a literal so that the edit entry can append to it with +.
    auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
    // Names must be unique: a map built from a list keeps one entry of a repeated name and drops
    // the other without a word. Two entries pack a pair with a slash: edit is 1/200 for edit mode
    // on at 200 ms, and script is "brimsel.zaplex/" when the script name is empty.
    return {
        {"size", std::to_string(s.width) + "x" + std::to_string(s.height)},
        {"headless", flag(s.headless)},
        {"windowSystem", flag(s.windowSystem)},
        {"fullscreen", flag(s.fullscreen)},
        {"vsync", flag(s.vsync)},
        {"dynamicResolution", flag(s.dynamicResolution)},
        {"frameCap", std::to_string(s.frameCap)},
        {"hideCursor", flag(s.hideCursor)},
        {"letterbox", flag(s.letterbox)},
        {"monitor", std::to_string(s.monitor)},
        {"title", s.title},
        {"group", s.group},
        {"fps", std::to_string(s.fps)},
        {"start", std::to_string(s.startTime)},
        {"stop", std::to_string(s.stopTime)},
        {"catchUp", flag(s.catchUp)},
        {"runs", std::to_string(s.runs)},
        {"escapeQuits", flag(s.escapeQuits)},
        {"check", flag(s.check)},
        {"music", flag(s.music)},
        {"muted", flag(s.muted)},
        {"shots", Join(shots)},
        {"shotsDir", s.shotsDir},
        {"video", s.videoFile},
        {"crf", std::to_string(s.crf)},
        {"preset", s.preset},
        {"framesDir", s.framesDir},
        {"verify", flag(s.verify)},
        {"hashFile", s.hashFile},
        {"listClears", flag(s.listClears)},
        {"glCheck", flag(s.glCheck)},
        {"showStats", flag(s.showStats)},
        {"frameSummary", flag(s.frameSummary)},
        {"holdInterrupts", flag(s.holdInterrupts)},
        {"runReport", flag(s.runReport)},
        {"markFirstFrame", flag(s.markFirstFrame)},
        {"edit", flag(s.edit) + "/" + std::to_string(s.editIntervalMs)},
        {"refused", s.refused},
        {"loadingScreen", flag(s.loadingScreen)},
        {"loadingPicture", flag(s.loadingPicture)},
        {"loadingConsole", flag(s.loadingConsole)},
        {"loadingBar", flag(s.loadingBar)},
        {"setupLines", flag(s.setupLines)},
        {"windowIcon", flag(s.windowIcon)},
        {"dataDirs", Join(s.dataDirs)},
        {"script", s.scriptFile + "/" + s.scriptName},
    };
}

// The order of the folders is part of what is checked, and they are compared as plain text, so
// "bin/.." must stay unshortened. The two literals join into one string; the break after "/opt/"
// is not a separator, only the bars are.
const char* const kSearch = "/opt/brimsel/bin/../share/games/brimselzaplex|/src/brimsel|/opt/"
                            "brimsel/bin|/opt/brimsel/bin/..|.";

// One row: change is applied to the plain inputs, and expected maps names from Fields to their
// text. A name that Fields does not produce fails the test rather than being passed over.
struct SCase {
    const char* name;
    std::function<void(SInputs&)> change;
    std::map<std::string, std::string> expected;
};

using Args = std::vector<std::string>;

// Later rows often pair two sources that disagree, so that the expected value shows which one
// wins. When adding a row, set the losing source as well, or the row cannot tell precedence from a
// default.
const std::vector<SCase>& Cases() {
    // Built once, on the first call, and handed out by reference, so the references the test loop
    // takes into it stay good.
    static const std::vector<SCase> cases = {
        {"plain start: a window as the record says",
         [](SInputs&) {},
         {{"size", "1280x720"},
          {"headless", "0"},
          {"windowSystem", "0"},
          {"fullscreen", "0"},
          {"vsync", "1"},
          {"dynamicResolution", "1"},
          {"runs", "1"},
          {"fps", "60"},
          {"start", "0"},
          {"stop", "-1"},
          {"loadingScreen", "1"},
          {"loadingPicture", "1"},
          {"windowIcon", "1"},
          {"holdInterrupts", "0"},
          {"frameSummary", "0"},
          {"glCheck", "0"},
          {"title", "brimselzaplex"},
          {"group", "quillbo"},
          {"dataDirs", kSearch},
          {"script", "brimsel.zaplex/"},
          {"shotsDir", "."},
          {"escapeQuits", "1"},
          {"runReport", "0"},
          {"markFirstFrame", "0"},
          {"edit", "0/200"},

          {"music", "1"},
          {"muted", "0"}}},
        {"start-up record without sound: silent",
         [](SInputs& in) { in.startup.m_sound = false; },
         {{"music", "0"}, {"muted", "0"}}},
        {"--mute: the music plays muted",
         [](SInputs& in) { in.args = Args{"--mute"}; },
         {{"music", "1"}, {"muted", "1"}}},
        {"--mute with a silent record",
         [](SInputs& in) {
             in.startup.m_sound = false;
             // Sound off in the record clears music while --mute sets muted. The two flags are
             // kept apart, and neither hides the other, in an export too.
             in.args = Args{"--mute", "--video", "v.mp4"};
         },
         {{"music", "0"}, {"muted", "1"}, {"video", "v.mp4"}}},
        {"fullscreen: the screen's own size",
         [](SInputs& in) {
             in.env["DISPLAY"] = ":0";
             // Already 16:9, so the whole screen is taken, in place of the record's 1280x720.
             in.screens[0] = {1920, 1080};
             in.args = Args{"--fullscreen"};
         },
         {{"size", "1920x1080"}, {"fullscreen", "1"}}},
        {"fullscreen on a taller screen: 16:9 inside it",
         [](SInputs& in) {
             in.env["DISPLAY"] = ":0";
             // Taller than 16:9, so the width decides: 1280 * 9 / 16 = 720, which fits into 1024.
             // Fullscreen comes from the record here, with no option given.
             in.screens[0] = {1280, 1024};
             in.startup.m_windowed = false;
         },
         {{"size", "1280x720"}, {"fullscreen", "1"}}},
        {"fullscreen on a wider screen, the record's monitor",
         [](SInputs& in) {
             in.env["DISPLAY"] = ":0";
             in.startup.m_display = 1;
             // Monitor 0 gets a size of its own so that asking the wrong one shows: it would give
             // 640x360. Monitor 1 is wider than 16:9, so its height decides: 1080 * 16 / 9 = 1920.
             in.screens[0] = {640, 480};
             in.screens[1] = {2560, 1080};
             in.args = Args{"--fullscreen"};
         },
         {{"size", "1920x1080"}, {"monitor", "1"}}},
        {"fullscreen with --size keeps the size",
         [](SInputs& in) {
             in.env["DISPLAY"] = ":0";
             in.screens[0] = {1920, 1080};
             // A size given by hand beats the screen's, which would have made it 1920x1080.
             in.args = Args{"--fullscreen", "--size", "640x360"};
         },
         {{"size", "640x360"}}},
        {"fullscreen when the screen cannot say: the record's size",
         [](SInputs& in) {
             in.env["DISPLAY"] = ":0";
             // No entry in screens, so the size lookup returns false and the record's index 2
             // decides.
             in.args = Args{"--fullscreen"};
         },
         {{"size", "1280x720"}}},
        {"windowed: the record's size whatever the screen",
         [](SInputs& in) {
             in.env["DISPLAY"] = ":0";
             in.screens[0] = {1920, 1080};
         },
         {{"size", "1280x720"}, {"fullscreen", "0"}}},
        {"headless fullscreen draws at the record's size",
         [](SInputs& in) {
             in.env["DISPLAY"] = ":0";
             in.screens[0] = {1920, 1080};
             // Headless wins over the screen: 1920x1080 is on offer, yet the record's 1280x720 is
             // expected.
             in.args = Args{"--fullscreen", "--headless"};
         },
         {{"size", "1280x720"}}},
        {"resolution index 0",
         [](SInputs& in) { in.startup.m_resolution = 0; },
         {{"size", "640x360"}}},
        {"resolution index 3",
         [](SInputs& in) { in.startup.m_resolution = 3; },
         {{"size", "1920x1080"}}},
        {"unknown resolution index",
         [](SInputs& in) { in.startup.m_resolution = 7; },
         {{"size", "1280x720"}}},
        {"--size over the record",
         [](SInputs& in) {
             in.startup.m_resolution = 3;
             in.args = Args{"--size", "320x200"};
         },
         {{"size", "320x200"}}},
        {"video: offscreen, once, interrupts held, no loading screen",
         [](SInputs& in) {
             // On its own this variable resolves to 0 runs, the value for a looping show. The
             // export must bring it back to 1, or it would have no end.
             in.variables.loop = true;
             in.args = Args{"--video", "v.mp4"};
         },
         {{"headless", "1"},
          {"runs", "1"},
          {"holdInterrupts", "1"},
          {"loadingScreen", "0"},
          {"loadingPicture", "0"},
          {"frameSummary", "1"},
          {"video", "v.mp4"},
          {"fps", "60"}}},
        {"video quality: each codec's own default, or as given",
         [](SInputs& in) {
             in.args = Args{"--video", "v.webm"};
         },
         {{"video", "v.webm"}, {"crf", "24"}}},
        {"H.264 default quality",
         [](SInputs& in) {
             // The upper-case ending must still get the H.264 defaults, 18 and veryfast, not the
             // 24 expected for webm.
             in.args = Args{"--video", "v.MKV"};
         },
         {{"crf", "18"}, {"preset", "veryfast"}}},
        {"encoder speed given",
         [](SInputs& in) {
             in.args = Args{"--video", "v.mp4", "--preset", "ultrafast"};
         },
         {{"preset", "ultrafast"}}},
        {"quality given",
         [](SInputs& in) {
             in.args = Args{"--video", "v.webm", "--crf", "40"};
         },
         {{"crf", "40"}}},
        {"PNG frames: offscreen, once",
         [](SInputs& in) {
             in.variables.loop = true;
             in.args = Args{"--frames", "seq"};
         },
         {{"headless", "1"}, {"runs", "1"}, {"framesDir", "seq"}, {"holdInterrupts", "1"}}},
        {"verify: offscreen at 10 fps, GL checked",
         [](SInputs& in) { in.args = Args{"--verify"}; },
         {{"headless", "1"}, {"fps", "10"}, {"glCheck", "1"}, {"verify", "1"}}},
        {"verify at a given rate",
         [](SInputs& in) {
             // A given rate replaces the 10 fps that --verify picks by itself.
             in.args = Args{"--verify", "--fps", "25"};
         },
         {{"fps", "25"}}},
        {"hash file: offscreen",
         [](SInputs& in) {
             // Hashing alone goes offscreen but keeps 60 fps and leaves the GL check off, unlike
             // --verify.
             in.args = Args{"--hash-frames", "h.txt"};
         },
         {{"headless", "1"}, {"hashFile", "h.txt"}, {"fps", "60"}, {"glCheck", "0"}}},
        {"clears list: offscreen",
         [](SInputs& in) {
             in.args = Args{"--list-clears", "--size", "16x16"};
         },
         {{"headless", "1"}, {"listClears", "1"}, {"holdInterrupts", "1"}}},
        {"check holds no interrupts",
         [](SInputs& in) {
             // Being headless is not enough to hold interrupts: a check leaves them alone, where
             // exports, shots and the clears list hold them.
             in.args = Args{"--check", "--headless"};
         },
         {{"check", "1"}, {"headless", "1"}, {"holdInterrupts", "0"}}},
        {"headless shots stop a looping show after one run",
         [](SInputs& in) {
             in.variables.loop = true;
             // The times are given out of order on purpose and are expected sorted. The folder
             // from --out replaces the plain start's "." and the looping show is cut to one run.
             in.args = Args{"--headless", "--shots", "500,0", "--out", "pics"};
         },
         {{"runs", "1"}, {"shots", "0|500"}, {"shotsDir", "pics"}}},
        {"shots without --headless render offscreen and stop a looping show after one run",
         [](SInputs& in) {
             in.variables.loop = true;
             // Asking for shots is enough to go offscreen, and what comes with that follows:
             // interrupts held and the exact size kept.
             in.args = Args{"--shots", "500"};
         },
         {{"runs", "1"}, {"headless", "1"}, {"holdInterrupts", "1"}, {"dynamicResolution", "0"}}},
        {"--loop=3", [](SInputs& in) { in.args = Args{"--loop=3"}; }, {{"runs", "3"}}},
        {"loop variable", [](SInputs& in) { in.variables.loop = true; }, {{"runs", "0"}}},
        {"runs asked by the program", [](SInputs& in) { in.request.runs = 2; }, {{"runs", "2"}}},
        {"--loop over the program's runs",
         [](SInputs& in) {
             in.request.runs = 2;
             // Without a count, --loop gives 0, the same as the loop variable, and wins over the 2
             // runs the program asks for. With a count, as in --loop=3, that count is taken.
             in.args = Args{"--loop"};
         },
         {{"runs", "0"}}},
        {"fullscreen record",
         [](SInputs& in) { in.startup.m_windowed = false; },
         {{"fullscreen", "1"}}},
        {"--windowed over a fullscreen record",
         [](SInputs& in) {
             in.startup.m_windowed = false;
             in.args = Args{"--windowed"};
         },
         {{"fullscreen", "0"}}},
        {"--fullscreen over a windowed record",
         [](SInputs& in) { in.args = Args{"--fullscreen"}; },
         {{"fullscreen", "1"}}},
        {"--no-vsync", [](SInputs& in) { in.args = Args{"--no-vsync"}; }, {{"vsync", "0"}}},
        {"--no-dynamic-resolution",
         [](SInputs& in) { in.args = Args{"--no-dynamic-resolution"}; },
         {{"dynamicResolution", "0"}, {"headless", "0"}}},
        {"headless keeps the exact size",
         [](SInputs& in) { in.args = Args{"--headless"}; },
         {{"dynamicResolution", "0"}}},
        {"an export keeps the exact size",
         [](SInputs& in) {
             in.args = Args{"--video", "show.mp4"};
         },
         {{"dynamicResolution", "0"}, {"headless", "1"}}},
        {"record without vsync", [](SInputs& in) { in.startup.m_vsync = false; }, {{"vsync", "0"}}},
        {"swap interval 0", [](SInputs& in) { in.variables.swapInterval = 0; }, {{"vsync", "0"}}},
        {"window details from the record",
         [](SInputs& in) {
             in.startup.m_maxFramesPerSecond = 75;
             in.startup.m_hideCursor = false;
             in.startup.m_display = 1;
             // Letterbox and the Escape key are decided by the runtime variables; the frame cap,
             // cursor and monitor come from the record.
             in.variables.letterbox = false;
             in.variables.escapeQuits = false;
         },
         {{"frameCap", "75"},
          {"hideCursor", "0"},
          {"monitor", "1"},
          {"letterbox", "0"},
          {"escapeQuits", "0"}}},
        {"title from the record",
         [](SInputs& in) { std::strcpy(in.startup.m_title, "Zaplex"); },
         {{"title", "Zaplex"}}},
        {"title filling the whole field",
         [](SInputs& in) { std::memset(in.startup.m_title, 'z', sizeof in.startup.m_title); },
         {{"title", std::string(256, 'z')}}},
        {"X11 display",
         [](SInputs& in) {
             in.env = {{"DISPLAY", ":0"}};
         },
         {{"windowSystem", "1"}}},
        {"empty DISPLAY",
         [](SInputs& in) {
             // An empty DISPLAY counts as none, so no window system is expected.
             in.env = {{"DISPLAY", ""}};
         },
         {{"windowSystem", "0"}}},
        {"Wayland display",
         [](SInputs& in) {
             in.env = {{"WAYLAND_DISPLAY", "wayland-0"}};
         },
         {{"windowSystem", "1"}}},
        {"SDL's offscreen driver",
         [](SInputs& in) {
             // This driver counts as a window system although no display is named. The next row
             // shows that naming the x11 driver does not, as it brings no display with it.
             in.env = {{"SDL_VIDEODRIVER", "offscreen"}};
         },
         {{"windowSystem", "1"}}},
        {"another SDL driver",
         [](SInputs& in) {
             in.env = {{"SDL_VIDEODRIVER", "x11"}};
         },
         {{"windowSystem", "0"}}},
        {"BRIMSEL_DATA",
         [](SInputs& in) {
             // Replaces the whole search list instead of going in front of it: not one folder of
             // kSearch remains.
             in.env = {{"BRIMSEL_DATA", "/data"}};
         },
         {{"dataDirs", "/data"}}},
        {"--data over BRIMSEL_DATA",
         [](SInputs& in) {
             in.env = {{"BRIMSEL_DATA", "/data"}};
             in.args = Args{"--data", "mine"};
         },
         {{"dataDirs", "mine"}}},
        {"empty BRIMSEL_DATA",
         [](SInputs& in) {
             // Set to nothing is the same as not set, so the usual search list comes back instead
             // of an empty folder name.
             in.env = {{"BRIMSEL_DATA", ""}};
         },
         {{"dataDirs", kSearch}}},
        {"run report and start-up mark",
         [](SInputs& in) {
             in.env = {{"BRIMSEL_RUN_REPORT", "1"}, {"BRIMSEL_MARK_FIRST_FRAME", "1"}};
         },
         {{"runReport", "1"}, {"markFirstFrame", "1"}}},
        {"empty run report, start-up mark not 1",
         [](SInputs& in) {
             // The start-up mark does not take just any text: "yes" leaves it off, where "1" in
             // the row above turns it on.
             in.env = {{"BRIMSEL_RUN_REPORT", ""}, {"BRIMSEL_MARK_FIRST_FRAME", "yes"}};
         },
         {{"runReport", "0"}, {"markFirstFrame", "0"}}},
        {"edit mode, looking every 200 ms",
         [](SInputs& in) { in.args = Args{"--edit"}; },
         {{"edit", "1/200"}, {"headless", "0"}}},
        {"edit mode headless, looking as often as the environment says",
         [](SInputs& in) {
             in.args = Args{"--edit", "--headless"};
             in.env = {{"BRIMSEL_EDIT_INTERVAL_MS", "5"}};
         },
         {{"edit", "1/5"}, {"headless", "1"}}},
        {"look interval at its ends",
         [](SInputs& in) {
             in.args = Args{"--edit"};
             // The upper end itself is accepted, and refused stays empty. The lower end, 1, and
             // the values just outside are covered by the refusal test below.
             in.env = {{"BRIMSEL_EDIT_INTERVAL_MS", "10000"}};
         },
         {{"edit", "1/10000"}, {"refused", ""}}},
        {"an empty look interval is unset",
         [](SInputs& in) {
             in.args = Args{"--edit"};
             // Empty means unset here too: the 200 ms default applies and nothing is refused.
             in.env = {{"BRIMSEL_EDIT_INTERVAL_MS", ""}};
         },
         {{"edit", "1/200"}, {"refused", ""}}},
        {"a look interval without --edit is not read",
         [](SInputs& in) {
             // With --edit this value would be refused. Without it the variable is not read, so
             // neither the default interval nor refused changes.
             in.env = {{"BRIMSEL_EDIT_INTERVAL_MS", "50ms"}};
         },
         {{"edit", "0/200"}, {"refused", ""}}},
        {"start variable", [](SInputs& in) { in.variables.startTime = 5000; }, {{"start", "5000"}}},
        {"--start and --to over the start variable",
         [](SInputs& in) {
             in.variables.startTime = 5000;
             // Both ways of writing a time end up in milliseconds: 0:07.000 is 7000, and a bare
             // 9000 stays 9000. The option wins over the variable's 5000.
             in.args = Args{"--start", "0:07.000", "--to", "9000"};
         },
         {{"start", "7000"}, {"stop", "9000"}, {"catchUp", "0"}}},
        // Offscreen runs from a later start draw the frames before it unseen; a window jumps.
        {"headless from a later start catches up",
         [](SInputs& in) {
             // Catching up takes an offscreen run and a start after 0 together; the rows that
             // follow take away one condition at a time or add --quick-start.
             in.args = Args{"--headless", "--start", "5000"};
         },
         {{"start", "5000"}, {"catchUp", "1"}}},
        {"export from the start variable catches up",
         [](SInputs& in) {
             in.variables.startTime = 5000;
             in.args = Args{"--video", "v.mp4"};
         },
         {{"start", "5000"}, {"catchUp", "1"}}},
        {"--quick-start jumps",
         [](SInputs& in) {
             in.args = Args{"--hash-frames", "h.txt", "--from", "5000", "--quick-start"};
         },
         {{"headless", "1"}, {"catchUp", "0"}}},
        {"headless from 0:00 has nothing to catch up",
         [](SInputs& in) {
             in.args = Args{"--headless", "--start", "0"};
         },
         {{"catchUp", "0"}}},
        {"variables: GL check, statistics, frame summary, script",
         [](SInputs& in) {
             in.variables.glCheck = true;
             in.variables.showStats = true;
             in.variables.frameSummary = true;
             in.variables.showLoadingBar = false;
             in.variables.scriptFile = "other.zaplex";
             in.variables.scriptName = "other";
         },
         {{"glCheck", "1"},
          {"showStats", "1"},
          {"frameSummary", "1"},
          {"loadingBar", "0"},
          {"script", "other.zaplex/other"}}},
        {"frame summary of a window run asked in the environment",
         [](SInputs& in) {
             in.env = {{"BRIMSEL_FRAME_SUMMARY", "1"}};
         },
         {{"frameSummary", "1"}, {"headless", "0"}}},
        {"an empty BRIMSEL_FRAME_SUMMARY asks nothing",
         [](SInputs& in) {
             in.env = {{"BRIMSEL_FRAME_SUMMARY", ""}};
         },
         {{"frameSummary", "0"}}},
        {"--gl-check", [](SInputs& in) { in.args = Args{"--gl-check"}; }, {{"glCheck", "1"}}},
        {"program asks for no loading screen",
         [](SInputs& in) { in.request.showLoadingScreen = false; },
         {{"loadingScreen", "0"}, {"loadingPicture", "0"}}},
        {"record asks for no loading screen",
         [](SInputs& in) { in.startup.m_showLoadingScreen = false; },
         {{"loadingScreen", "0"}, {"loadingPicture", "0"}}},
        {"no bundled picture or icon",
         [](SInputs& in) {
             // An id of 0 means there is none. The loading screen itself stays on, and only its
             // picture and the window icon go.
             in.request.bitmapId = 0;
             in.request.iconId = 0;
         },
         {{"loadingScreen", "1"}, {"loadingPicture", "0"}, {"windowIcon", "0"}}},
        {"record without console or set-up lines",
         [](SInputs& in) {
             in.startup.m_showConsole = false;
             in.startup.m_showSetupLines = false;
         },
         {{"loadingConsole", "0"}, {"setupLines", "0"}}},
    };
    return cases;
}

} // namespace

// A look interval --edit cannot take is refused with the line a bad option gets, whatever is
// wrong with it.
TEST(Settings, ALookIntervalOutOfRangeOrNotANumberIsRefused) {
    // 0 and 10001 lie just outside the range. A single space is not empty, so it does not pass as
    // unset; "50ms" starts with a number but has text after it; the last value is too large for a
    // 32-bit int and must be refused, not wrapped into range.
    for (const char* value : {"0", "-1", "10001", "20000", "abc", "50ms", " ", "99999999999999"}) {
        SInputs in = PlainInputs();
        in.args = {"--edit"};
        in.env = {{"BRIMSEL_EDIT_INTERVAL_MS", value}};
        // The whole line is compared, with the value quoted as it was given. The leading
        // std::string is what makes + join the pieces, since two character pointers cannot be
        // added.
        EXPECT_EQ(Resolve(in).refused, std::string("BRIMSEL_EDIT_INTERVAL_MS: '") + value +
                                           "' is not a number of milliseconds from 1 to 10000")
            << value;
    }
    SInputs in = PlainInputs();
    in.args = {"--edit"};
    // The lowest value accepted, next to the refused 0.
    in.env = {{"BRIMSEL_EDIT_INTERVAL_MS", "1"}};
    EXPECT_EQ(Resolve(in).editIntervalMs, 1);
    EXPECT_EQ(Resolve(in).refused, "");
}

TEST(Settings, EachSourceDecidesItsFields) {
    for (const SCase& c : Cases()) {
        SInputs in = PlainInputs();
        c.change(in);
        const std::map<std::string, std::string> fields = Fields(Resolve(in));
        for (const auto& want : c.expected) {
            const auto found = fields.find(want.first);
            // ASSERT, because the line below dereferences found, which must not be the end of the
            // map. A misspelt field name in a row thus ends the test there and leaves the later
            // rows unrun, while a wrong value is only reported and the loop goes on.
            ASSERT_NE(found, fields.end()) << c.name << ": no field " << want.first;
            EXPECT_EQ(found->second, want.second) << c.name << ": " << want.first;
        }
    }
}

namespace {

// Sets a variable of the process's own environment for one scope.
class CProcessVariable {
public:
    // The old value is copied before setenv runs, since setenv may invalidate the pointer getenv
    // returned. A null must not reach std::string, so an unset variable is stored as an empty text
    // with m_had false.
    CProcessVariable(const char* name, const char* value) : m_name(name) {
        const char* before = std::getenv(name);
        m_had = before != nullptr;
        m_before = m_had ? before : "";
        setenv(name, value, 1);
    }
    // Puts the old value back, or removes the variable if there was none, so that later tests in
    // the same process see the environment they would have seen anyway.
    ~CProcessVariable() {
        if (m_had) {
            setenv(m_name.c_str(), m_before.c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }

private:
    std::string m_name;
    std::string m_before;
    // Tells a variable that was set to nothing from one that was not set; m_before is empty in
    // both cases.
    bool m_had;
};

} // namespace

// The environment reaches the settings only through the lookup passed in.
TEST(Settings, ReadsTheEnvironmentOnlyThroughTheLookup) {
    // The object needs a name: an unnamed temporary would undo the change at the end of its own
    // line, before Resolve runs.
    const CProcessVariable data("BRIMSEL_DATA", "/from/the/process");
    // Both values would show if they were read: the data folders would no longer be kSearch, and a
    // non-empty DISPLAY would turn windowSystem on. The map behind the lookup is empty.
    const CProcessVariable display("DISPLAY", ":9");
    const SSettings s = Resolve(PlainInputs());
    EXPECT_EQ(Join(s.dataDirs), kSearch);
    EXPECT_FALSE(s.windowSystem);
}

TEST(Settings, StopTimeIsTheEarlierOfScriptEndAndTo) {
    const struct {
        // -1 stands for no --to, as in the plain start, and leaves the script's end to decide. 0
        // is a real time and gives a stop at 0, so the two must not be confused.
        int to;
        int scriptEnd;
        int stop;
    } cases[] = {
        {-1, 1000, 1000}, {500, 1000, 500}, {1000, 1000, 1000}, {2000, 1000, 1000}, {0, 1000, 0}};
    for (const auto& c : cases) {
        SSettings s;
        s.stopTime = c.to;
        EXPECT_EQ(StopTime(s, c.scriptEnd), c.stop) << c.to << " in " << c.scriptEnd;
    }
}

// The largest 16:9 area inside a screen, in whole pixels.
TEST(Settings, SixteenByNineInsideTheScreen) {
    // The screen's width decides when 16:9 at that width fits its height: 800x1280 gives 800 * 9 /
    // 16 = 450. Otherwise the height does: 3440x1440 gives 1440 * 16 / 9 = 2560. Fractions are cut
    // off, not rounded up: 768 * 16 / 9 is 1365.33, so 1366x768 gives 1365 and the area never
    // sticks out of the screen.
    const struct {
        int width, height, fitWidth, fitHeight;
    } cases[] = {
        {1920, 1080, 1920, 1080}, {1920, 1200, 1920, 1080}, {1280, 1024, 1280, 720},
        {3440, 1440, 2560, 1440}, {1366, 768, 1365, 768},   {1024, 768, 1024, 576},
        {800, 1280, 800, 450},
    };
    for (const auto& c : cases) {
        // Set to 0 for each screen, so that a result left unwritten fails instead of passing on
        // the previous screen's numbers.
        int width = 0;
        int height = 0;
        FitSixteenByNine(c.width, c.height, width, height);
        EXPECT_EQ(width, c.fitWidth) << c.width << "x" << c.height;
        EXPECT_EQ(height, c.fitHeight) << c.width << "x" << c.height;
    }
}
