// Every frame as a lossless PNG, DIR/frame_NNNNNN.png, for editors and for joining with frames
// rendered elsewhere: N is the frame's number on the show's frame grid at --fps counted from
// show time 0, round(time × fps / 1000), so a run from a later start continues the numbers of
// a run from the beginning.
#pragma once

#include "FrameOutput.h"

#include <memory>

class CConsole;

class CPngFramesOutput : public CFrameOutput {
public:
    // Creates `dir` when missing; null with `error` when it cannot.
    static std::unique_ptr<CPngFramesOutput> Open(std::string dir, int fps, CConsole& console,
                                                  std::string& error);
    bool Take(CFrame& frame, std::string& error) override;
    bool Finish(const SShowEnd& end, std::string& error) override;
    bool NeedsWholeShow() const override { return true; }

    // "DIR/frame_000042.png" for the frame at show time `time` (ms).
    static std::string FramePath(const std::string& dir, int fps, int time);

private:
    CPngFramesOutput(std::string dir, int fps, CConsole& console)
        : m_dir(std::move(dir)), m_fps(fps), m_console(console) {}

    std::string m_dir;
    int m_fps;
    CConsole& m_console;
    int m_written = 0;
};
