// The offscreen run: a fixed frame grid, no window. A run that starts late first draws the
// frames before its start unseen; frames no output takes are drawn small, unless a later seen
// frame still shows them (UnseenPlan.h); each frame waits for the one before it in the driver.
#include "Run.h"

#include "Console.h"
#include "Display.h"
#include "DynamicResolution.h"
#include "FrameOutput.h"
#include "FramePacer.h"
#include "Playhead.h"
#include "Settings.h"
#include "UnseenPlan.h"

#include <algorithm>
#include <thread>

namespace {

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
        m_plan.Begin(m_settings, m_parts.outputs, m_parts.dataDir, m_parts.console, m_parts.clears);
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
        return FrameWanted(time) ? CDynamicResolution::kFull : m_plan.Eighths(time);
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
        if (m_settings.runReport && m_plan.Small() + m_plan.Full() > 0) {
            m_parts.console.AddLine(
                "run " + std::to_string(run) + ": " + std::to_string(m_plan.Small()) +
                    " unseen frames drawn small, " + std::to_string(m_plan.Full()) +
                    " at the full size for the pictures after them",
                false);
        }
    }

private:
    EStop CatchUp(CPlayhead& playhead, CFrameSteps& steps);
    bool FrameWanted(int time) const;

    SRunParts m_parts;
    const SSettings& m_settings;
    std::unique_ptr<CFixedRateClock> m_clock;
    // With --edit: the wall-clock time of show time 0, which frames are paced to.
    SteadyClock::time_point m_paceOrigin;
    CUnseenPlan m_plan;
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
        steps.DrawUnseen(time, m_plan.Eighths(time));
        m_parts.pacer.FrameDone();
        m_clock->FrameDone();
    }
    return EStop::None;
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

} // namespace

std::unique_ptr<CRun> CreateOffscreenRun(const SRunParts& parts) {
    return std::make_unique<COffscreenRun>(parts);
}

std::unique_ptr<CRun> CreateRun(const SRunParts& parts) {
    return parts.settings.headless ? CreateOffscreenRun(parts) : CreateWindowRun(parts);
}
