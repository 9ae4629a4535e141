// Everything the show needs to know before it plays, resolved once from the command line, the
// start-up record, the runtime variables, the DEMOGL_AppRun arguments and the environment.
// The show reads this record and nothing of the sources it came from.
#pragma once

#include "System.h"
#include "VideoFormat.h"

#include <functional>
#include <string>
#include <vector>

struct SOptions;
struct SStartupDat;
struct SRuntimeVariables;
struct SShowRequest;

struct SSettings {
    // Drawing area, pixels.
    int width = 1280;
    int height = 720;
    // Offscreen at a fixed rate, no window: --headless, or implied by an output that needs
    // every frame (video, PNG frames, verify, hash file).
    bool headless = false;
    // A window system to open a window on (X11, Wayland, or SDL's offscreen driver).
    bool windowSystem = false;
    bool fullscreen = false;
    bool vsync = true;
    // A window run draws heavy frames smaller and scales them up (CDynamicResolution). Headless
    // runs and their outputs always keep the exact size.
    bool dynamicResolution = false;
    // Frames a second the window loop keeps to when vsync is off; 0 = no cap.
    int frameCap = 0;
    bool hideCursor = true;
    bool letterbox = true;
    int monitor = 0;
    std::string title;
    std::string group; // the production's group, on the loading console

    // Frames a second of the fixed-rate clock of headless runs and of a video export.
    int fps = 60;
    // Show time to play from and the latest show time to stop at, milliseconds; -1: the end
    // of the script.
    int startTime = 0;
    int stopTime = -1;
    // A fixed-rate run from a start after 0:00 first plays and draws every frame of the grid
    // before it, unseen, so that its frames are those of a run from 0:00 (see CShow::CatchUp).
    bool catchUp = false;
    // Times to play the show; 0 = until the viewer quits.
    int runs = 1;
    bool escapeQuits = true;
    // Watch the script, the pictures and the music, and play every save from where the show
    // is (--edit); headless, frames are then paced to the wall clock.
    bool edit = false;
    // Milliseconds between looks at the watched files ($BRIMSEL_EDIT_INTERVAL_MS, 1 to 10000).
    int editIntervalMs = 200;
    // A setting of the environment that cannot be taken, as the one line that says so; the
    // show then does not start, as with a bad option (exit code 2). Empty: all is well.
    std::string refused;
    // Check the script and every effect's Init, play nothing.
    bool check = false;
    // Play the soundtrack the script names (the start-up record); false: the show is silent
    // and an export carries no sound.
    bool music = true;
    // Start with the sound muted (M unmutes); an export then carries no sound.
    bool muted = false;

    // Outputs: show times (ms, ascending) written as PNG into shotsDir, a video file, the
    // frame check report, a file of every frame's hash. Empty/false: not wanted.
    std::vector<int> shots;
    std::string shotsDir = ".";
    std::string videoFile;
    int crf = 18; // the video's quality on its codec's scale (VideoFormat.h)
    std::string preset = kDefaultH264Preset; // libx264's speed preset for an H.264 video
    std::string framesDir;                   // every frame as a numbered PNG
    bool verify = false;
    std::string hashFile;
    bool listClears = false; // each frame on standard output with whether it cleared the picture
    // --segment K/N: segment K (from 1) of N of the stretch, rendered silent into the folder
    // --out names (shotsDir) beside its manifest; --join N: the N segments there joined into
    // videoFile. 0: not asked.
    int segment = 0;
    int segments = 0;
    int join = 0;

    bool glCheck = false;   // report GL errors after every frame
    bool showStats = false; // the statistics line at start (F1 toggles it)
    // The frame count and frame times at the end: headless, or asked ($BRIMSEL_FRAME_SUMMARY).
    bool frameSummary = false;
    bool holdInterrupts = false;
    bool runReport = false;      // a line per run: what is held, memory in use
    bool markFirstFrame = false; // the start-up mark when the first frame is finished
    bool markShown = false;      // "shown TIME" after each frame the window showed

    // Loading screen while the effects initialise: drawn at all, with the bundled picture,
    // with the console lines; the title and drawing area as console lines.
    bool loadingScreen = false;
    bool loadingPicture = false;
    bool loadingConsole = false;
    bool setupLines = false;
    bool loadingBar = true;
    bool windowIcon = false;

    // Folders to look for the script in, in order; the first that holds it is the data folder,
    // else the first of them.
    std::vector<std::string> dataDirs;
    std::string scriptFile;
    std::string scriptName; // the entry routine's name for its script; empty: no "loaded" line
};

// Where the data folder may be beside the program: the executable's folder and the source
// tree the program was built from.
struct SPlaces {
    std::string executableDir;
    std::string sourceDataDir;
};

// Asks the window system for a monitor's desktop size in pixels; false when it cannot say.
using FScreenSize = std::function<bool(int monitor, int& width, int& height)>;

// Pure: the settings from their sources. `env` is asked for the variables the show reads;
// `screen`, when given, for the monitor's size of a fullscreen show without --size, which
// then draws at the largest 16:9 area that fits the screen.
SSettings ResolveSettings(const SOptions& options, const SStartupDat& startup,
                          const SRuntimeVariables& variables, const SShowRequest& request,
                          const FEnvironment& env, const SPlaces& places,
                          const FScreenSize& screen = FScreenSize());

// The largest 16:9 area, in whole pixels, that fits in `width` x `height`.
void FitSixteenByNine(int width, int height, int& fitWidth, int& fitHeight);

// The show time at which a show whose script ends at `scriptEnd` stops.
int StopTime(const SSettings& settings, int scriptEnd);
