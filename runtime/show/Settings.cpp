#include "Settings.h"

#include "DemoGL.h"
#include "Options.h"
#include "RuntimeState.h"
#include "VideoFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Drawing-area sizes the start-up record's resolution index picks; another index means the
// middle one.
void ResolutionSize(int index, int& width, int& height) {
    static const int kSizes[][2] = {{640, 360}, {960, 540}, {1280, 720}, {1920, 1080}};
    if (index < 0 || index > 3) {
        index = 2;
    }
    width = kSizes[index][0];
    height = kSizes[index][1];
}

// A variable set to an empty string counts as not set.
bool IsSet(const FEnvironment& env, const char* name) {
    const char* value = env(name);
    return value != nullptr && value[0] != '\0';
}

// A NUL-padded text field of the start-up record.
template <size_t N> std::string Field(const char (&text)[N]) {
    // strnlen stops at N, so a field filled to its last character, with no NUL, is still read
    // within its bounds.
    return std::string(text, strnlen(text, N));
}

} // namespace

SSettings ResolveSettings(const SOptions& options, const SStartupDat& startup,
                          const SRuntimeVariables& variables, const SShowRequest& request,
                          const FEnvironment& env, const SPlaces& places,
                          const FScreenSize& screen) {
    SSettings s = options.settings;
    ResolutionSize(startup.m_resolution, s.width, s.height);
    if (options.width > 0) {
        s.width = options.width;
        s.height = options.height;
    }
    const SVideoContainer* container = VideoContainerFor(s.videoFile);
    if (container != nullptr) {
        s.crf = options.crf >= 0 ? options.crf : CrfScale(container->video).byDefault;
    }
    // Every run that writes frames renders them offscreen: it needs no display, and a window
    // would show them at the display's pace, not the grid's.
    s.headless = options.headless || !options.shots.empty() || !s.videoFile.empty() ||
                 !s.framesDir.empty() || s.verify || !s.hashFile.empty() || s.listClears;
    s.holdInterrupts = s.headless && !s.check;
    const char* driver = env("SDL_VIDEODRIVER");
    s.windowSystem = IsSet(env, "DISPLAY") || IsSet(env, "WAYLAND_DISPLAY") ||
                     (driver != nullptr && std::strcmp(driver, "offscreen") == 0);
    s.fullscreen = options.windowMode >= 0 ? options.windowMode == 1 : !startup.m_windowed;
    s.vsync = !options.noVsync && startup.m_vsync && variables.swapInterval != 0;
    s.frameCap = startup.m_maxFramesPerSecond;
    s.dynamicResolution = !s.headless && options.shots.empty() && !options.noDynamicResolution;
    s.hideCursor = startup.m_hideCursor;
    s.letterbox = variables.letterbox;
    s.monitor = startup.m_display;
    // Fullscreen draws at the screen's own resolution, 16:9 inside it, unless --size says
    // otherwise.
    int screenWidth = 0;
    int screenHeight = 0;
    if (s.fullscreen && !s.headless && !s.check && s.windowSystem && options.width == 0 && screen &&
        screen(s.monitor, screenWidth, screenHeight)) {
        FitSixteenByNine(screenWidth, screenHeight, s.width, s.height);
    }
    s.title = startup.m_title[0] != '\0' ? Field(startup.m_title) : request.title;
    s.group = Field(startup.m_group);

    // A verify run looks at every frame, so it takes fewer of them unless told otherwise.
    s.fps = options.fps > 0 ? options.fps : (s.verify ? 10 : 60);
    s.startTime = options.start >= 0 ? options.start : variables.startTime;
    s.catchUp = s.headless && !options.quickStart && s.startTime > 0 && !s.check;
    s.shots = options.shots;
    std::sort(s.shots.begin(), s.shots.end());
    s.runs = options.runs >= 0 ? options.runs : (variables.loop ? 0 : request.runs);
    // Shots end the show after the last one; an export has one end.
    if ((s.headless && s.runs == 0 && !s.shots.empty()) || !s.videoFile.empty() ||
        !s.framesDir.empty()) {
        s.runs = 1;
    }
    s.escapeQuits = variables.escapeQuits;
    // Read by --edit only, the one run that looks at files; empty is unset. A value that does
    // not fit is refused, not replaced: a typo must not quietly keep the default.
    const char* interval = env("BRIMSEL_EDIT_INTERVAL_MS");
    if (s.edit && interval != nullptr && interval[0] != '\0') {
        char* end = nullptr;
        errno = 0;
        const long ms = std::strtol(interval, &end, 10);
        if (errno == 0 && end != interval && *end == '\0' && ms >= 1 && ms <= 10000) {
            s.editIntervalMs = static_cast<int>(ms);
        } else {
            s.refused = std::string("BRIMSEL_EDIT_INTERVAL_MS: '") + interval +
                        "' is not a number of milliseconds from 1 to 10000";
        }
    }
    s.music = startup.m_sound;
    // A segment's sound comes with the join, made once for the whole stretch.
    if (s.segment > 0) {
        s.muted = true;
    }

    s.glCheck = s.glCheck || s.verify || variables.glCheck;
    s.showStats = variables.showStats;
    s.frameSummary = s.headless || variables.frameSummary || IsSet(env, "BRIMSEL_FRAME_SUMMARY");
    s.runReport = IsSet(env, "BRIMSEL_RUN_REPORT");
    const char* mark = env("BRIMSEL_MARK_FIRST_FRAME");
    s.markFirstFrame = mark != nullptr && std::strcmp(mark, "1") == 0;
    const char* shown = env("BRIMSEL_MARK_SHOWN");
    s.markShown = shown != nullptr && std::strcmp(shown, "1") == 0;

    s.loadingScreen = !s.headless && request.showLoadingScreen && startup.m_showLoadingScreen;
    s.loadingPicture = s.loadingScreen && request.bitmapId == 101;
    s.loadingConsole = startup.m_showConsole;
    s.loadingBar = variables.showLoadingBar;
    s.setupLines = startup.m_showSetupLines;
    s.windowIcon = request.iconId == 101;

    // --data, else $BRIMSEL_DATA, else an installed program's own (PREFIX/games/brimselzaplex
    // reads PREFIX/share/games/brimselzaplex), else the folder the executable was built from,
    // else beside or above the executable, else the working directory. The installed folder
    // comes before the build's, which an installed program may still see on the machine it
    // was built on.
    const char* envData = env("BRIMSEL_DATA");
    if (!options.dataDir.empty()) {
        s.dataDirs = {options.dataDir};
    } else if (envData != nullptr && envData[0] != '\0') {
        s.dataDirs = {envData};
    } else {
        const std::string& exe = places.executableDir;
        s.dataDirs = {exe + "/../share/games/brimselzaplex", places.sourceDataDir, exe, exe + "/..",
                      "."};
    }
    s.scriptFile = variables.scriptFile;
    s.scriptName = variables.scriptName;
    return s;
}

void FitSixteenByNine(int width, int height, int& fitWidth, int& fitHeight) {
    // Cross-multiplying in 64 bits compares the shapes without rounding or overflow. 1920x1200
    // gives 17280 <= 19200, so the width stays and the height becomes 1080; 1366x768 gives 12294 >
    // 12288, so the height stays and the width is cut to 1365.
    if (static_cast<long long>(width) * 9 <= static_cast<long long>(height) * 16) {
        fitWidth = width;
        fitHeight = static_cast<int>(static_cast<long long>(width) * 9 / 16);
    } else {
        fitHeight = height;
        fitWidth = static_cast<int>(static_cast<long long>(height) * 16 / 9);
    }
}

int StopTime(const SSettings& settings, int scriptEnd) {
    // A stop time can only shorten the show: a negative one, or one at or past the script's end,
    // yields scriptEnd.
    return settings.stopTime >= 0 && settings.stopTime < scriptEnd ? settings.stopTime : scriptEnd;
}
