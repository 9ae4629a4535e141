// How the show is played: in a window, paced to the display and the sound, or offscreen on a
// fixed frame grid into its outputs. Each run provides the show's clock, the size a frame is
// drawn at, presenting and pacing; the show's frame loop asks its run and knows no other
// difference between the two.
#pragma once

#include "Clock.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CConsole;
class CDisplay;
class CFrameBuffer;
class CFrameOutput;
class CFramePacer;
class CPlayhead;
class CRunReport;
class CSoundtrack;
class CStatsOverlay;
struct SDisplayConfig;
struct SKnownClears;
struct SSettings;

// Why a run of the frame loop stopped.
enum class EStop {
    None,        // it goes on
    End,         // it reached the end of the show: the next run may start
    Quit,        // the viewer quit, or the outputs have all they want: no further run
    Failed,      // an output or the display failed
    Interrupted, // Ctrl-C or SIGTERM
};

using SteadyClock = std::chrono::steady_clock;

// The show's own steps that a run's frames before the start are made of.
class CFrameSteps {
public:
    virtual ~CFrameSteps() = default;
    // Brings the effects to `time`; false when the show has ended there.
    virtual bool PlayTimeline(int time) = 0;
    // Draws the frame at `time` at `eighths` of the full size per side, checked as every frame.
    virtual void DrawUnseen(int time, int eighths) = 0;
    // True, with `time` kept for the line the show ends with, when Ctrl-C or SIGTERM came.
    virtual bool InterruptedAt(int time) = 0;
};

// What of the show a run works with; each outlives the run.
struct SRunParts {
    const SSettings& settings;
    CConsole& console;
    CSoundtrack& soundtrack;
    CFramePacer& pacer;
    CRunReport& report;
    const std::vector<std::unique_ptr<CFrameOutput>>& outputs;
    const std::string& dataDir; // known once the show has found it, before the first run
    const SKnownClears& clears; // what a survey has told already, before the first run
};

class CRun {
public:
    virtual ~CRun() = default;

    // The place to draw, or null with a one-line reason.
    virtual std::unique_ptr<CDisplay> OpenDisplay(const SDisplayConfig& config,
                                                  std::string& error) = 0;
    // What the start-up lines add after the drawing area's size.
    virtual std::string AreaNote() const = 0;
    // Whether the music is heard, and must be rendered ahead before the show plays.
    virtual bool HearsMusic() const = 0;
    // The frame grid shots are held to, frames a second; 0 when frames have no fixed times.
    virtual int GridFps() const = 0;

    // Display open, before the first frame: makes the show's clock (at the start time).
    virtual void Begin(CDisplay& display, CStatsOverlay& stats) = 0;
    virtual CClock& Clock() = 0;
    // Music read anew while the show plays at show time `time`: the clock follows the new
    // sound (`sound`: music to follow), paused if the show was.
    virtual void FollowSound(bool sound, int time, bool paused) = 0;
    // A script saved while the show plays now ends at or before `time`, where the show is.
    virtual void EndedBehind() = 0;

    // Brings a run to its start time. Something other than EStop::None ends the run.
    virtual EStop Start(CPlayhead& playhead, CFrameSteps& steps) = 0;
    // Whether the clock stands and the picture is still; such a frame is drawn only when asked.
    virtual bool Still() = 0;
    // The size the frame at `time` is drawn at, in eighths per side.
    virtual int Eighths(int time, bool still) = 0;
    // The drawing area could not be drawn smaller: from now on frames are drawn at full size.
    virtual void KeepFullSize() = 0;
    // Shows the drawing area, with `overlays` drawn over it at the shown size.
    virtual void Present(const CFrameBuffer& area,
                         const std::function<void(int width, int height)>& overlays) = 0;
    // After a drawn frame was shown; `turnBegan`: when its turn of the loop began.
    virtual void FrameShown(SteadyClock::time_point turnBegan) = 0;
    // Waits before the next frame; `began`: when drawing this one began.
    virtual void Pace(SteadyClock::time_point began, bool drawn) = 0;
    // Run `run` (from 1) has ended.
    virtual void RunEnded(int run) = 0;
};

// The window run for a show in a window, the offscreen run for a headless one.
std::unique_ptr<CRun> CreateRun(const SRunParts& parts);
std::unique_ptr<CRun> CreateWindowRun(const SRunParts& parts);
std::unique_ptr<CRun> CreateOffscreenRun(const SRunParts& parts);
