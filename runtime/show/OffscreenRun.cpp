// The offscreen run: a fixed frame grid, no window. A run that starts late first draws the
// frames before its start unseen; frames no output takes are drawn small, unless a later seen
// frame still shows them; each frame waits for the one before it in the driver.
#include "Run.h"

#include "Console.h"
#include "Display.h"
#include "DynamicResolution.h"
#include "FrameOutput.h"
#include "FramePacer.h"
#include "Playhead.h"
#include "Settings.h"
#include "System.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace {

// A frame no output takes (those before a shot, or before the start of an offscreen run) is
// drawn at an eighth of the size per side: its effects must make their calls, for what they
// keep from frame to frame, but its pixels are never read, unless a later seen frame still
// shows them (PlanUnseenFrames).
const int kUnseenEighths = 1;

class COffscreenRun : public CRun {
public:
    explicit COffscreenRun(const SRunParts& parts) : m_parts(parts), m_settings(parts.settings) {}

    std::unique_ptr<CDisplay> OpenDisplay(const SDisplayConfig& config,
                                          std::string& error) override {
        std::unique_ptr<CDisplay> display = CreateHeadlessDisplay();
        return display->Open(config, error) ? std::move(display) : nullptr;
    }
    std::string AreaNote() const override { return ", headless"; }
    // Only an export with sound hears the music.
    bool HearsMusic() const override { return !m_settings.videoFile.empty() && !m_settings.muted; }
    int GridFps() const override { return m_settings.fps; }

    void Begin(CDisplay&, CStatsOverlay&) override {
        m_clock = std::make_unique<CFixedRateClock>(m_settings.fps);
    }
    CClock& Clock() override { return *m_clock; }
    // The grid does not follow the sound.
    void FollowSound(bool, int, bool) override {}
    // The next frame finds the show over.
    void EndedBehind() override {}

    EStop Start(CPlayhead& playhead, CFrameSteps& steps) override {
        PlanUnseenFrames();
        if (m_settings.catchUp) {
            const EStop caught = CatchUp(playhead, steps);
            if (caught != EStop::None) {
                return caught;
            }
        } else {
            playhead.Seek(m_settings.startTime);
        }
        m_paceOrigin = SteadyClock::now() - std::chrono::milliseconds(m_settings.startTime);
        return EStop::None;
    }
    bool Still() override { return false; }
    int Eighths(int time, bool) override {
        return FrameWanted(time) ? CDynamicResolution::kFull : UnseenEighths(time);
    }
    void KeepFullSize() override {}
    void Present(const CFrameBuffer&, const std::function<void(int, int)>&) override {}
    void FrameShown(SteadyClock::time_point) override {}
    // One frame stays in flight in the driver.
    void Pace(SteadyClock::time_point, bool) override {
        m_parts.pacer.FrameDone();
        // Editing headless: the next frame waits for its show time, so that saves land while
        // the show plays rather than after it has raced to its end.
        if (m_settings.edit) {
            const int next = m_clock->Now() + 1000 / std::max(1, m_settings.fps);
            std::this_thread::sleep_until(m_paceOrigin + std::chrono::milliseconds(next));
        }
    }
    void RunEnded(int run) override {
        if (m_settings.runReport && m_unseenSmall + m_unseenFull > 0) {
            m_parts.console.AddLine(
                "run " + std::to_string(run) + ": " + std::to_string(m_unseenSmall) +
                    " unseen frames drawn small, " + std::to_string(m_unseenFull) +
                    " at the full size for the pictures after them",
                false);
        }
    }

private:
    EStop CatchUp(CPlayhead& playhead, CFrameSteps& steps);
    void PlanUnseenFrames();
    bool FrameWanted(int time) const;
    bool InSeenHistory(int time);
    int UnseenEighths(int time);
    void ReadSurvey();

    SRunParts m_parts;
    const SSettings& m_settings;
    std::unique_ptr<CFixedRateClock> m_clock;
    // With --edit: the wall-clock time of show time 0, which frames are paced to.
    SteadyClock::time_point m_paceOrigin;
    // What decides which unseen frames are drawn at the full size (PlanUnseenFrames): the seen
    // frames that show what came before them (show times, ascending), and what the survey has
    // told so far: the frames that cleared the whole picture, and the last frame it reported.
    std::vector<int> m_seenFrames;
    std::vector<int> m_clears;
    int m_surveyed = -1;
    bool m_surveyOver = true;
    std::unique_ptr<CSelfRun> m_survey;
    long long m_unseenSmall = 0; // frames drawn small this run
    long long m_unseenFull = 0;  // unseen frames drawn at the full size for a later picture
};

// Brings a fixed-rate run to its start the long way: from 0:00, every frame of the grid before
// the start is played and drawn as a run from 0:00 draws it, unseen, handed to no output and
// not counted. Effects that time their animation from their own first frame, and pictures that
// build up in the drawing area over many frames, then stand exactly where a whole run has them:
// a stretch rendered alone has the frames of the whole, and stretches rendered apart join.
EStop COffscreenRun::CatchUp(CPlayhead& playhead, CFrameSteps& steps) {
    playhead.Seek(0);
    for (int time = m_clock->Now(); time < m_settings.startTime; time = m_clock->Now()) {
        if (steps.InterruptedAt(time)) {
            return EStop::Interrupted;
        }
        if (!steps.PlayTimeline(time)) {
            return EStop::End;
        }
        steps.DrawUnseen(time, UnseenEighths(time));
        m_parts.pacer.FrameDone();
        m_clock->FrameDone();
    }
    return EStop::None;
}

// A run from 0:00 whose outputs do not take every frame (shots, or a run that starts late)
// draws the frames no one sees small. A seen frame, though, shows what the frames before it
// left in the drawing area, back to the last frame that cleared the whole picture: from there
// to the seen frame, frames are drawn at the full size. Where the clears fall is told by a
// survey: this program run in a process of its own at the smallest size up to the last seen
// frame, reporting each frame as it draws it (where a clear falls does not depend on the size).
// Played in this process the survey would leave the effects where a second run has them, not
// a first. It runs beside this run, a little ahead; when it has not yet told enough about a
// frame, the frame waits for it. When it fails, frames before a seen one are drawn full size.
void COffscreenRun::PlanUnseenFrames() {
    m_seenFrames.clear();
    m_clears.clear();
    m_surveyed = -1;
    m_surveyOver = true;
    m_survey.reset();
    m_unseenSmall = 0;
    m_unseenFull = 0;
    if (!(m_settings.catchUp || m_settings.startTime == 0)) {
        return;
    }
    const auto& outputs = m_parts.outputs;
    bool sparse = !outputs.empty();
    for (const auto& output : outputs) {
        sparse = sparse && !output->TakesEveryFrame();
    }
    // The seen frames that show what came before them: the first frame of a late start, and
    // in a run of shots, the frame each shot keeps.
    auto gridTime = [this](int time) {
        return static_cast<int>(
            GridFrameTime(GridFrameAtOrAfter(time, m_settings.fps), m_settings.fps));
    };
    if (m_settings.startTime > 0) {
        m_seenFrames.push_back(gridTime(m_settings.startTime));
    }
    if (sparse) {
        for (const int shot : m_settings.shots) {
            m_seenFrames.push_back(gridTime(std::max(shot, m_settings.startTime)));
        }
    }
    if (m_seenFrames.empty()) {
        return;
    }
    std::sort(m_seenFrames.begin(), m_seenFrames.end());
    const std::vector<std::string> args = {"--headless",   "--mute",
                                           "--data",       m_parts.dataDir,
                                           "--fps",        std::to_string(m_settings.fps),
                                           "--size",       "16x16",
                                           "--to",         std::to_string(m_seenFrames.back() + 1),
                                           "--list-clears"};
    m_survey = std::make_unique<CSelfRun>();
    m_surveyOver = !m_survey->Start(args);
    if (m_surveyOver && m_settings.runReport) {
        m_parts.console.AddLine("the survey of the clears could not start: every frame before a "
                                "seen one is drawn at the full size",
                                false);
    }
}

// Whether an output takes the frame at `time`. A run without outputs draws every frame as it
// is (what rendering alone costs); with outputs, a frame none of them takes is never seen.
bool COffscreenRun::FrameWanted(int time) const {
    if (m_parts.outputs.empty()) {
        return true;
    }
    for (const auto& output : m_parts.outputs) {
        if (output->Wants(time)) {
            return true;
        }
    }
    return false;
}

// Whether the unseen frame at `time` must be drawn at the full size: when no frame after it up
// to the next seen frame clears the whole picture.
bool COffscreenRun::InSeenHistory(int time) {
    const auto next = std::lower_bound(m_seenFrames.begin(), m_seenFrames.end(), time);
    if (next == m_seenFrames.end()) {
        return false;
    }
    for (;;) {
        const auto clear = std::upper_bound(m_clears.begin(), m_clears.end(), time);
        if (clear != m_clears.end() && *clear <= *next) {
            return false;
        }
        if (m_surveyed >= *next || m_surveyOver) {
            return true;
        }
        ReadSurvey();
    }
}

// The size, in eighths per side, of the unseen frame at `time`, counted for the run report.
int COffscreenRun::UnseenEighths(int time) {
    if (InSeenHistory(time)) {
        ++m_unseenFull;
        return CDynamicResolution::kFull;
    }
    ++m_unseenSmall;
    return kUnseenEighths;
}

// Waits for the survey's next frame ("TIME 1" when it cleared the picture, "TIME 0" when not);
// the program's own lines in between are passed over.
void COffscreenRun::ReadSurvey() {
    std::string line;
    while (m_survey->ReadLine(line)) {
        int time = 0;
        int cleared = 0;
        char rest = 0;
        if (std::sscanf(line.c_str(), "%d %d%c", &time, &cleared, &rest) == 2) {
            m_surveyed = time;
            if (cleared != 0) {
                m_clears.push_back(time);
            }
            return;
        }
    }
    m_surveyOver = true;
}

} // namespace

std::unique_ptr<CRun> CreateOffscreenRun(const SRunParts& parts) {
    return std::make_unique<COffscreenRun>(parts);
}

std::unique_ptr<CRun> CreateRun(const SRunParts& parts) {
    return parts.settings.headless ? CreateOffscreenRun(parts) : CreateWindowRun(parts);
}
