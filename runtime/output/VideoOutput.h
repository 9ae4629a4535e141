// The video export as an output: every frame into the encoder, with the progress line on a
// terminal, and the file kept only when the show has played to its end.
#pragma once

#include "FrameOutput.h"
#include "Progress.h"
#include "VideoExport.h"

#include <chrono>
#include <memory>

class CConsole;

class CVideoOutput : public CFrameOutput {
public:
    // Context current. Starts the encoder writing `file` at `fps`, quality `crf` (on the
    // codec's scale) and libx264 `preset` for the frames from `startTime` to before `stopTime`
    // (ms), with the sound of `music` over the same stretch unless it is null; null with `error`
    // when it cannot start.
    static std::unique_ptr<CVideoOutput> Open(const std::string& file, int width, int height,
                                              int fps, int crf, const std::string& preset,
                                              int startTime, int stopTime, CMusic* music,
                                              CConsole& console, std::string& error);
    bool Take(CFrame& frame, std::string& error) override;
    bool Finish(const SShowEnd& end, std::string& error) override;
    bool NeedsWholeShow() const override { return true; }
    // With the run report: a line at the end giving the time spent inside the read-back and the
    // copy-aside calls.
    void ReportReadBack(bool report) { m_reportReadBack = report; }
    // Whether the file is complete under its name.
    bool Written() const { return m_written; }

    // Frames an export writes: frame n lies at start + round(n × 1000 / fps) and the last one
    // lies before the stop time.
    static int FrameCount(int fps, int startTime, int stopTime);

private:
    CVideoOutput(const std::string& file, int frames, CConsole& console);

    std::string m_file;
    CVideoExport m_video;
    CProgressLine m_progress;
    CConsole& m_console;
    int m_frames = 0;
    bool m_reportReadBack = false;
    bool m_written = false;
    std::chrono::steady_clock::time_point m_began;
};
