/*
 * Feeds the frames of a show to a video encoder and settles at the end whether the file stands.
 * Open works out the frame count, which sizes both the progress line and the stretch of sound, and
 * starts the encoder. Take then adds one frame per call, and Finish either aborts the export or
 * completes it and reports the result. Only a completed export sets m_written.
 */
#include "VideoOutput.h"

#include "Clock.h"
#include "Console.h"
#include "Music.h"
#include "System.h"

#include <cmath>
#include <cstdio>

namespace {

const char* const kInterrupted = "video export interrupted; no file written";

} // namespace

CVideoOutput::CVideoOutput(const std::string& file, int frames, CConsole& console)
    : m_file(file), m_progress(stderr, StandardErrorIsTerminal(), frames), m_console(console) {}

std::unique_ptr<CVideoOutput> CVideoOutput::Open(const std::string& file, int width, int height,
                                                 int fps, int crf, const std::string& preset,
                                                 int startTime, int stopTime, CMusic* music,
                                                 CConsole& console, std::string& error) {
    const int frames = FrameCount(fps, startTime, stopTime);
    std::unique_ptr<CVideoOutput> output(new CVideoOutput(file, frames, console));
    SVideoSound sound;
    if (music != nullptr) {
        sound.music = music;
        // The sound starts at the music's own frame for the start time, while its length is given
        // in video frames.
        sound.fromFrame = CMusic::FrameAt(static_cast<int64_t>(startTime));
        sound.frames = frames;
    }
    if (!output->m_video.Open(file, width, height, fps, crf, preset, error, sound)) {
        return nullptr;
    }
    return output;
}

int CVideoOutput::FrameCount(int fps, int startTime, int stopTime) {
    // The frame at the stop time is left out: at 25 fps from 0 to 1000 ms this gives 25 - 0 = 25
    // frames, the last at 960 ms.
    return static_cast<int>(GridFrameAtOrAfter(stopTime, fps) - GridFrameAtOrAfter(startTime, fps));
}

bool CVideoOutput::Take(CFrame& frame, std::string& error) {
    if (m_frames == 0) {
        m_began = std::chrono::steady_clock::now();
    }
    if (!m_video.AddFrame(frame.Area(), error)) {
        m_progress.Finish();
        return false;
    }
    // Counted only once the encoder has accepted the frame, so a failed one is not in the total.
    ++m_frames;
    m_progress.Update(
        m_frames,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_began).count());
    return true;
}

bool CVideoOutput::Finish(const SShowEnd& end, std::string& error) {
    m_progress.Finish();
    // A show that did not play to its end gives no file. `error` is set here only for an
    // interruption; after another kind of end it keeps what the caller passed in.
    if (end.how != SShowEnd::Played) {
        m_video.Abort();
        // ffmpeg hears Ctrl-C too; the export, not the show, is what the user loses.
        if (end.how == SShowEnd::Interrupted) {
            error = kInterrupted;
        }
        return false;
    }
    if (!m_video.Finish(error)) {
        // An encoder failure during an interruption is reported as the interruption, in place of
        // the encoder's own message.
        if (Interrupted()) {
            error = kInterrupted;
        }
        return false;
    }
    m_written = true;
    if (m_video.Replaced()) {
        m_console.AddLine("replacing existing " + m_file, false);
    }
    m_console.AddLine("video written to " + m_file, false);
    if (m_reportReadBack) {
        char line[224];
        // The arguments 0.5 and 1.0 pick the median and the worst time. snprintf cuts a line too
        // long for the buffer instead of overrunning it.
        std::snprintf(line, sizeof line,
                      "video read-back: %d frames, median %.2f ms, worst %.2f ms inside the read "
                      "call; median %.2f ms, worst %.2f ms inside the copy-aside call",
                      m_frames, m_video.ReadMs(0.5), m_video.ReadMs(1.0), m_video.AsideMs(0.5),
                      m_video.AsideMs(1.0));
        m_console.AddLine(line, false);
    }
    return true;
}
