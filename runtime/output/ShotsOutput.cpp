/*
 * Writes PNG pictures of the show at the asked times. CheckTimes compares those times with the
 * stop time, Open makes the folder and works out how many frames the progress line counts to, and
 * Take holds each frame's time against the front of m_pending. That list shrinks as files are
 * written, while m_times keeps every time. Once m_pending is empty the work is done; a time still
 * in it at Finish was not reached.
 */
#include "ShotsOutput.h"

#include "Clock.h"
#include "Console.h"
#include "FrameBuffer.h"
#include "ImageFile.h"
#include "System.h"
#include "Timeline.h"

#include <algorithm>

// m_times has to copy the vector before m_pending moves it away. Members are initialised in
// declaration order, so m_times must stay declared first.
CShotsOutput::CShotsOutput(std::vector<int> times, std::string dir, int frames, CConsole& console)
    : m_times(times), m_pending(std::move(times)), m_dir(std::move(dir)), m_console(console),
      m_progress(stderr, StandardErrorIsTerminal(), frames) {}

std::unique_ptr<CShotsOutput> CShotsOutput::Open(std::vector<int> times, std::string dir, int fps,
                                                 int startTime, CConsole& console,
                                                 std::string& error) {
    if (!MakeDirectories(dir, error)) {
        error = "cannot create the shots folder: " + error;
        return nullptr;
    }
    // The frames from the start to the one at or after the last shot.
    const int last = times.empty() ? startTime : std::max(times.back(), startTime);
    // Both ends count, hence the + 1: at 25 fps from 0 with the last shot at 1000 ms, frames 0 to
    // 25 make 26.
    const int frames =
        static_cast<int>(GridFrameAtOrAfter(last, fps) - GridFrameAtOrAfter(startTime, fps)) + 1;
    return std::unique_ptr<CShotsOutput>(
        new CShotsOutput(std::move(times), std::move(dir), frames, console));
}

bool CShotsOutput::CheckTimes(const std::vector<int>& times, int stopTime, int fps,
                              std::string& error) {
    for (const int time : times) {
        // The grid frame's time decides, not the shot's: at 25 fps a shot at 990 ms falls on the
        // frame at 1000 ms, so a stop time of 1000 refuses it.
        const int64_t frame = fps > 0 ? GridFrameTime(GridFrameAtOrAfter(time, fps), fps) : time;
        if (frame >= stopTime) {
            error = "shot at " + std::to_string(time) + " ms lies after the end of the show (" +
                    FormatTimelineTime(stopTime) + ")";
            return false;
        }
    }
    return true;
}

bool CShotsOutput::Take(CFrame& frame, std::string& error) {
    if (m_frames == 0) {
        m_began = std::chrono::steady_clock::now();
    }
    ++m_frames;
    // One frame can serve several shots: with 10 and 20 pending, a frame at 33 ms writes both
    // files.
    while (!m_pending.empty() && frame.Time() >= m_pending.front()) {
        const std::string path = m_dir + "/shot_" + std::to_string(m_pending.front()) + ".png";
        if (!WritePngBottomUp(path, frame.Area().Width(), frame.Area().Height(), frame.Pixels(),
                              error)) {
            m_progress.Finish();
            error = "cannot write shot: " + error;
            return false;
        }
        m_progress.Clear();
        m_console.AddLine("shot written to " + path, false);
        m_pending.erase(m_pending.begin());
    }
    m_progress.Update(
        m_frames,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_began).count());
    if (m_pending.empty()) {
        m_progress.Finish();
    }
    return true;
}

bool CShotsOutput::Finish(const SShowEnd& end, std::string& error) {
    m_progress.Finish();
    // Shots left over after a show that was cut short are no error.
    if (end.how != SShowEnd::Played || m_pending.empty()) {
        return true;
    }
    error = "shot at " + std::to_string(m_pending.front()) +
            " ms lies after the end of the show (" + FormatTimelineTime(end.endTime) + ")";
    return false;
}
