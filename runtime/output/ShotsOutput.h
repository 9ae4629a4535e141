// Shots: the first frame at or after each asked show time, as OUT/shot_T.png, with a line for
// each file written and, on a terminal, a progress line up to the last shot. When the last one
// is written the show has nothing more to do for them.
#pragma once

#include "FrameOutput.h"
#include "Progress.h"

#include <chrono>
#include <memory>

class CConsole;

class CShotsOutput : public CFrameOutput {
public:
    // `times`: show times in ms, ascending, of a show played from `startTime` at `fps`.
    // Creates `dir` when missing; null with `error` when it cannot.
    static std::unique_ptr<CShotsOutput> Open(std::vector<int> times, std::string dir, int fps,
                                              int startTime, CConsole& console, std::string& error);
    // Before the show: false with `error` when a shot's frame would lie at or after
    // `stopTime` (ms), so that it could never be written. `fps`: the frame grid of a
    // fixed-rate run, whose first frame at or after a shot's time is the one written; 0 for
    // the real time of a window.
    static bool CheckTimes(const std::vector<int>& times, int stopTime, int fps,
                           std::string& error);
    bool Take(CFrame& frame, std::string& error) override;
    // Fails when a shot lies after the end of a show that played to its end.
    bool Finish(const SShowEnd& end, std::string& error) override;
    bool Ended() const override { return m_pending.empty(); }
    bool TakesEveryFrame() const override { return false; }
    std::vector<int> KeptTimes() const override { return m_times; }
    // The first frame at or after the next shot's time.
    bool Wants(int time) const override { return !m_pending.empty() && time >= m_pending.front(); }

private:
    CShotsOutput(std::vector<int> times, std::string dir, int frames, CConsole& console);

    std::vector<int> m_times; // every shot's time, ascending
    std::vector<int> m_pending;
    std::string m_dir;
    CConsole& m_console;
    CProgressLine m_progress;
    int m_frames = 0; // frames taken so far
    std::chrono::steady_clock::time_point m_began;
};
