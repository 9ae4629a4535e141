/*
 * Decides how large each unseen frame is drawn, from two ascending lists: the times of seen frames
 * and the times of full clears. Begin fills the first list and either takes known clears or starts
 * the survey process. Eighths then asks, frame by frame, whether a later seen frame still shows
 * this one, and reads more of the survey only when what has been told cannot settle it. Begin must
 * therefore run before Eighths, which may block on the survey's output.
 */
#include "UnseenPlan.h"

#include "Clock.h"
#include "Console.h"
#include "DynamicResolution.h"
#include "FrameOutput.h"
#include "Settings.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

// An unseen frame is drawn at an eighth of the size per side: its effects must make their
// calls, for what they keep from frame to frame, but its pixels are never read.
const int kUnseenEighths = 1;

} // namespace

std::string SurveyLine(const SSurveyedFrame& frame) {
    return std::to_string(frame.time) + (frame.cleared ? " 1" : " 0");
}

std::vector<std::string> SurveyArguments(const std::string& dataDir, int fps, int to) {
    return {"--headless",        "--mute", "--data", dataDir, "--fps",
            std::to_string(fps), "--size", "16x16",  "--to",  std::to_string(to),
            "--list-clears"};
}

bool ReadSurveyLine(const std::string& line, SSurveyedFrame& frame) {
    int time = 0;
    int cleared = 0;
    char rest = 0;
    // The extra %c catches anything after the second number: "40 1" converts two fields and
    // passes, "40 1x" converts three and "40" one, and both are refused.
    if (std::sscanf(line.c_str(), "%d %d%c", &time, &cleared, &rest) != 2) {
        return false;
    }
    frame.time = time;
    frame.cleared = cleared != 0;
    return true;
}

void CUnseenPlan::Begin(const SSettings& settings,
                        const std::vector<std::unique_ptr<CFrameOutput>>& outputs,
                        const std::string& dataDir, CConsole& console, const SKnownClears& known) {
    m_seenFrames.clear();
    m_clears.clear();
    m_surveyed = -1;
    m_surveyOver = true;
    m_survey.reset();
    m_small = 0;
    m_full = 0;
    if (!(settings.catchUp || settings.startTime == 0)) {
        return;
    }
    bool sparse = !outputs.empty();
    for (const auto& output : outputs) {
        sparse = sparse && !output->TakesEveryFrame();
    }
    const int fps = settings.fps;
    auto gridTime = [fps](int time) {
        return static_cast<int>(GridFrameTime(GridFrameAtOrAfter(time, fps), fps));
    };
    if (settings.startTime > 0) {
        m_seenFrames.push_back(gridTime(settings.startTime));
    }
    if (sparse) {
        for (const auto& output : outputs) {
            for (const int kept : output->KeptTimes()) {
                // A kept time before the start counts as the run's first frame. Duplicates this
                // makes do no harm to the search.
                m_seenFrames.push_back(gridTime(std::max(kept, settings.startTime)));
            }
        }
    }
    // With no seen frames, InSeenHistory is false for every time, so all unseen frames are small.
    if (m_seenFrames.empty()) {
        return;
    }
    std::sort(m_seenFrames.begin(), m_seenFrames.end());
    if (known.known) {
        m_clears = known.times;
        // Counts as surveyed to the end, so ReadSurvey is never reached while m_survey is null.
        m_surveyed = INT_MAX;
        return;
    }
    m_survey = std::make_unique<CSelfRun>();
    m_surveyOver = !m_survey->Start(SurveyArguments(dataDir, fps, m_seenFrames.back() + 1));
    if (m_surveyOver && settings.runReport) {
        console.AddLine("the survey of the clears could not start: every frame before a seen one "
                        "is drawn at the full size",
                        false);
    }
}

int CUnseenPlan::Eighths(int time) {
    if (InSeenHistory(time)) {
        ++m_full;
        return CDynamicResolution::kFull;
    }
    ++m_small;
    return kUnseenEighths;
}

// Whether the unseen frame at `time` must be drawn at the full size: when no frame after it up
// to the next seen frame clears the whole picture.
bool CUnseenPlan::InSeenHistory(int time) {
    const auto next = std::lower_bound(m_seenFrames.begin(), m_seenFrames.end(), time);
    if (next == m_seenFrames.end()) {
        return false;
    }
    for (;;) {
        // Strictly after: a frame that clears is itself the start of the seen history. With a seen
        // frame at 5000 and clears at 3000 and 4000, frame 3000 is small and frame 4000 full.
        const auto clear = std::upper_bound(m_clears.begin(), m_clears.end(), time);
        if (clear != m_clears.end() && *clear <= *next) {
            return false;
        }
        if (m_surveyed >= *next || m_surveyOver) {
            return true;
        }
        // Each call adds a frame or ends the survey, so the loop ends.
        ReadSurvey();
    }
}

// Waits for the survey's next frame.
void CUnseenPlan::ReadSurvey() {
    std::string line;
    while (m_survey->ReadLine(line)) {
        SSurveyedFrame frame;
        if (ReadSurveyLine(line, frame)) {
            m_surveyed = frame.time;
            if (frame.cleared) {
                m_clears.push_back(frame.time);
            }
            return;
        }
    }
    // Output has ended: clears already told still count, and waiting stops.
    m_surveyOver = true;
}
