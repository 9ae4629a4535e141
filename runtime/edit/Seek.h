// Where the window's seek keys take the show: a pure function of the key, the show time and the
// show's bounds, so that every rule (frame grid, scene starts, the end) is checked without a
// window or a clock.
#pragma once

#include <vector>

struct STimeline;

enum class ESeek {
    FrameBack,    // ',' : the frame before, on the grid of the display's rate
    FrameForward, // '.' : the frame after
    Back1s,       // Shift+Left
    Forward1s,    // Shift+Right
    Back5s,       // Left
    Forward5s,    // Right
    PreviousScene,
    NextScene,
    Home, // the time the show was started from
    End,  // the last seconds of the show
};

struct SSeekContext {
    int now = 0; // show time of the frame on screen, milliseconds
    bool paused = false;
    double frameRate = 60.0; // frames per second of the frame steps
    int startTime = 0;       // where Home goes
    int endTime = 0;         // first show time that is not drawn, milliseconds
    // Times at which the script starts an effect, ascending, each once.
    std::vector<int> sceneStarts;
};

struct SSeekResult {
    int time = 0;
    bool paused = false; // the clock's state after the jump
    bool atEnd = false;  // the jump would have passed the end and stopped at the last frame
};

// What End leaves to play, milliseconds.
constexpr int kSeekEndLead = 5000;
// PreviousScene within this many milliseconds after a scene's start goes to the scene before,
// so that a second press while the show plays keeps going back.
constexpr int kSeekSceneGrace = 500;

// Frame steps pause the show; a jump at or past the end stops at the last frame (endTime - 1),
// paused; a jump before 0:00 stops at 0:00; every other jump keeps the clock's state.
SSeekResult SeekTarget(ESeek seek, const SSeekContext& context);

// The distinct times, before the show's end, at which the script starts an effect, ascending.
std::vector<int> SceneStarts(const STimeline& timeline);
