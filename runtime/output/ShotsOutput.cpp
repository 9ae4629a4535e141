#include "ShotsOutput.h"

#include "Clock.h"
#include "FrameBuffer.h"
#include "ImageFile.h"
#include "Timeline.h"

std::unique_ptr<CShotsOutput> CShotsOutput::Open(std::vector<int> times, std::string dir,
                                                 std::string& error) {
    if (!MakeDirectories(dir, error)) {
        error = "cannot create the shots folder: " + error;
        return nullptr;
    }
    return std::unique_ptr<CShotsOutput>(new CShotsOutput(std::move(times), std::move(dir)));
}

bool CShotsOutput::CheckTimes(const std::vector<int>& times, int stopTime, int fps,
                              std::string& error) {
    for (const int time : times) {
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
    while (!m_pending.empty() && frame.Time() >= m_pending.front()) {
        const std::string path = m_dir + "/shot_" + std::to_string(m_pending.front()) + ".png";
        if (!WritePngBottomUp(path, frame.Area().Width(), frame.Area().Height(), frame.Pixels(),
                              error)) {
            error = "cannot write shot: " + error;
            return false;
        }
        m_pending.erase(m_pending.begin());
    }
    return true;
}

bool CShotsOutput::Finish(const SShowEnd& end, std::string& error) {
    if (end.how != SShowEnd::Played || m_pending.empty()) {
        return true;
    }
    error = "shot at " + std::to_string(m_pending.front()) +
            " ms lies after the end of the show (" + FormatTimelineTime(end.endTime) + ")";
    return false;
}
