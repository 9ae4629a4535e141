// The window run: the clock is the sound the device plays when there is music, else the wall
// clock; heavy frames are drawn smaller (dynamic resolution); frames are shown with the
// overlays and paced to the display: by its vsync when the driver grants it, else by the clock
// at the display's rate, so that a show does not spin the CPU drawing frames no one sees.
#include "Run.h"

#include "Console.h"
#include "Display.h"
#include "FrameBuffer.h"
#include "FramePacer.h"
#include "DynamicResolution.h"
#include "Playhead.h"
#include "RunReport.h"
#include "Settings.h"
#include "ShowProfile.h"
#include "Soundtrack.h"
#include "StatsOverlay.h"
#include "System.h"
#include "TimelineScript.h"

#include <cstdio>
#include <thread>

namespace {

// What a viewer can do instead, as commands to paste: this program's own path, so that they
// run whichever build or installation said it.
std::string WithoutAWindow() {
    std::string program = ExecutablePath();
    if (program.empty()) {
        program = "brimsel";
    }
    return "; without one:\n"
           "  xvfb-run -a " +
           program +
           "\n"
           "      plays it on a virtual screen, with its sound (Debian's xvfb package)\n"
           "  " +
           program +
           " --video show.mp4\n"
           "      encodes it with its music into show.mp4, to watch in any player\n"
           "  " +
           program +
           " --shots 0:30.000,1:30.000 --out shots\n"
           "      writes pictures of those show times into shots/";
}

class CWindowRun : public CRun {
public:
    // The environment the window's opening and the GL driver read is set here, before the
    // show's threads start.
    explicit CWindowRun(const SRunParts& parts) : m_parts(parts), m_settings(parts.settings) {
        if (m_settings.windowSystem) {
            PrepareWindowEnvironment();
            m_threadsLine = ChooseRasterizerThreads(m_settings.width, m_settings.height);
        }
    }

    std::unique_ptr<CDisplay> OpenDisplay(const SDisplayConfig& config,
                                          std::string& error) override {
        if (!m_settings.windowSystem) {
            error = "no display to open a window on (DISPLAY is not set)" + WithoutAWindow();
            return nullptr;
        }
        std::unique_ptr<CDisplay> display = CreateWindowDisplay();
        if (!display->Open(config, error)) {
            error += WithoutAWindow();
            return nullptr;
        }
        m_spreadLine = SpreadRasterizerThreads();
        return display;
    }
    std::string AreaNote() const override { return ""; }
    bool HearsMusic() const override { return true; }
    int GridFps() const override { return 0; }

    void Begin(CDisplay& display, CStatsOverlay& stats) override {
        m_display = &display;
        m_stats = &stats;
        m_parts.soundtrack.SetMuted(m_settings.muted);
        m_clock = MakeClock(m_settings.music, m_settings.startTime);
        const double refresh = display.RefreshRate();
        const double refreshMs = 1000.0 / (refresh > 0.0 ? refresh : 60.0);
        m_parts.report.SetRefresh(refreshMs);
        if (m_settings.dynamicResolution) {
            m_resolution = std::make_unique<CDynamicResolution>(refreshMs);
            LoadProfile();
        }
        ChoosePacing(display.WaitsForRefresh(), refreshMs);
        if (m_settings.runReport) {
            m_parts.console.AddLine(m_threadsLine, false);
            m_parts.console.AddLine(m_spreadLine, false);
        }
    }
    CClock& Clock() override { return *m_clock; }
    // The old clock followed the device that a reload stopped: it is not asked again.
    void FollowSound(bool sound, int time, bool paused) override {
        m_clock = MakeClock(sound, time, paused);
    }
    // The window keeps showing the last frame of a script that now ends before this time.
    void EndedBehind() override { m_clock->SetPaused(true); }

    EStop Start(CPlayhead& playhead, CFrameSteps&) override {
        playhead.Seek(m_settings.startTime);
        m_parts.console.AddLine(
            "playing from " + FormatTimelineTime(std::max(0, m_settings.startTime)), false);
        return EStop::None;
    }
    bool Still() override { return m_clock->Paused(); }
    // A still picture needs no speed: it is drawn at the full size.
    int Eighths(int time, bool still) override {
        if (m_resolution == nullptr || still) {
            return CDynamicResolution::kFull;
        }
        m_drawnTime = time;
        m_drawnEighths = m_resolution->Eighths(time);
        return m_drawnEighths;
    }
    void KeepFullSize() override { m_resolution.reset(); }
    void Present(const CFrameBuffer& area,
                 const std::function<void(int width, int height)>& overlays) override {
        ++(area.InWindow()                    ? m_presented.drawnInWindow
           : area.Width() == area.FullWidth() ? m_presented.copied
                                              : m_presented.scaled);
        // The show's first frames are cheap: the copies a change of size makes are prepared
        // there, one a frame, rather than in the heavy scene that first needs one. Before the
        // swap: the window's corner they borrow is back before the X server reads the picture.
        ++m_shownFrames;
        if (m_resolution != nullptr && m_shownFrames > 1 && Settling()) {
            area.PrepareCopies(static_cast<int>(m_shownFrames) - 2);
        }
        m_display->Present(area, overlays);
        m_parts.pacer.FrameShown();
        m_stats->Presented(SteadyClock::now());
        // What a test waits for before it looks at the window.
        if (m_settings.markShown) {
            m_parts.console.AddLine("shown " + FormatTimelineTime(static_cast<int>(
                                                   std::max<int64_t>(0, m_clock->Now()))),
                                    false);
        }
    }
    // The frame just shown, from the start of its turn to the end of Present (where the
    // software rasterizer finishes it), tells whether the next frames are drawn smaller or
    // larger. Frames of a paused show are drawn at the full size and do not count.
    void FrameShown(SteadyClock::time_point turnBegan) override {
        if (m_resolution == nullptr || m_clock->Paused()) {
            return;
        }
        if (Settling()) {
            return;
        }
        const SteadyClock::time_point now = SteadyClock::now();
        const double nowMs =
            std::chrono::duration<double, std::milli>(now.time_since_epoch()).count();
        const double frameMs = std::chrono::duration<double, std::milli>(now - turnBegan).count();
        m_resolution->FrameShown(nowMs, frameMs);
        if (m_learning) {
            m_profile.Record(m_drawnTime, m_drawnEighths, frameMs);
        }
    }
    // Paced by the clock, each frame waits for its own refresh: deadlines one period apart,
    // so that a sleep that overshoots is made up by the next one; a frame that comes later
    // than its deadline starts the count again from now instead of hurrying the next ones. A
    // frame shown again (still, not drawn) needs no more than that, and unpaced it waits 10 ms.
    SteadyClock::duration Pace(SteadyClock::time_point, bool drawn) override {
        const SteadyClock::time_point now = SteadyClock::now();
        if (m_period.count() == 0) {
            if (!drawn) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return SteadyClock::now() - now;
        }
        m_deadline += m_period;
        if (m_deadline < now) {
            m_deadline = now;
            return SteadyClock::duration::zero();
        }
        std::this_thread::sleep_until(m_deadline);
        return SteadyClock::now() - now;
    }
    // How the run's frames reached the window: what presenting cost follows from it.
    void RunEnded(int run) override {
        if (m_settings.runReport) {
            m_parts.console.AddLine(
                "run " + std::to_string(run) + " presented " +
                    std::to_string(m_presented.drawnInWindow) + " frames drawn in the window, " +
                    std::to_string(m_presented.copied) + " copied at the full size, " +
                    std::to_string(m_presented.scaled) + " scaled up from a smaller size",
                false);
        }
        m_presented = SPresented();
        SaveProfile();
    }

private:
    // The first frame and those preparing the copies take what no later frame does: they tell
    // nothing of the show's cost.
    bool Settling() const { return m_shownFrames <= 1 + CFrameBuffer::kCopySteps; }

    // The profile of this program, script and size from the user's cache, when there is one:
    // dynamic resolution plans from it, and the run's frames make the next one. A show being
    // edited changes its script as it plays and neither takes nor leaves one.
    void LoadProfile() {
        if (m_settings.edit) {
            return;
        }
        std::string reason;
        m_cacheFolder = UserCacheFolder(ProcessEnvironment(), "brimselzaplex", reason);
        m_learning = !m_cacheFolder.empty() &&
                     MakeProfileKey(m_parts.dataDir + "/" + m_settings.scriptFile, m_settings.width,
                                    m_settings.height, m_profileKey, reason);
        if (!m_learning) {
            ReportLine("no profile of the show: " + reason);
            return;
        }
        if (m_profile.Load(m_cacheFolder, m_profileKey, reason)) {
            m_resolution->SetProfile(&m_profile);
            ReportLine("the size is planned from the profile " + m_cacheFolder + "/" +
                       m_profileKey.FileName());
        } else {
            ReportLine("the size follows late frames only: " + reason);
        }
    }
    void SaveProfile() {
        if (!m_learning || !m_profile.Recorded()) {
            return;
        }
        std::string reason;
        if (!m_profile.Save(m_cacheFolder, m_profileKey, reason)) {
            ReportLine("the profile of the show is not kept: " + reason);
        }
    }
    void ReportLine(const std::string& line) {
        if (m_settings.runReport) {
            m_parts.console.AddLine(line, false);
        }
    }

    // The display's vsync when granted; asked for and refused, the clock at the display's rate;
    // with --no-vsync, the start-up record's frame cap, or nothing (as fast as it draws).
    void ChoosePacing(bool vsyncGranted, double refreshMs) {
        std::string pacing;
        if (vsyncGranted) {
            pacing = "the display's vsync";
        } else if (m_settings.vsync) {
            m_period = std::chrono::microseconds(static_cast<int64_t>(refreshMs * 1000.0 + 0.5));
            char period[32];
            std::snprintf(period, sizeof period, "%.2f", refreshMs);
            pacing = "the clock, one frame a refresh of " + std::string(period) +
                     " ms (the display grants no vsync)";
        } else if (m_settings.frameCap > 0) {
            m_period = std::chrono::microseconds(1000000 / m_settings.frameCap);
            pacing = "the clock, at most " + std::to_string(m_settings.frameCap) +
                     " frames a second (--no-vsync, the start-up record's cap)";
        } else {
            pacing = "none (--no-vsync): frames as fast as they are drawn";
        }
        m_deadline = SteadyClock::now();
        if (m_settings.runReport) {
            m_parts.console.AddLine("paced by " + pacing, false);
        }
    }

    // The one place the window's clock is made: at show time `time`, following the music
    // when there is `sound`, paused if the show was.
    std::unique_ptr<CClock> MakeClock(bool sound, int time, bool paused = false) {
        std::string notice;
        std::unique_ptr<CClock> clock = m_parts.soundtrack.WindowClock(sound, time, notice);
        if (paused) {
            clock->SetPaused(true);
        }
        if (!notice.empty()) {
            m_parts.console.AddLine(notice, false);
        }
        return clock;
    }

    SRunParts m_parts;
    const SSettings& m_settings;
    CDisplay* m_display = nullptr;
    // The software renderer's threads, how many and where, for the run report.
    std::string m_threadsLine;
    std::string m_spreadLine;
    CStatsOverlay* m_stats = nullptr;
    std::unique_ptr<CClock> m_clock;
    std::unique_ptr<CDynamicResolution> m_resolution; // null: always the full size
    CShowProfile m_profile;
    SProfileKey m_profileKey;
    std::string m_cacheFolder;
    bool m_learning = false; // frames are recorded and the profile saved when the run ends
    long long m_shownFrames = 0;
    int m_drawnTime = 0; // the show time and size of the frame being drawn
    int m_drawnEighths = CDynamicResolution::kFull;
    // Paced by the clock: a frame's period and the next frame's deadline; a zero period: the
    // swap waits for the display, or nothing does.
    std::chrono::microseconds m_period{0};
    SteadyClock::time_point m_deadline;
    // Frames shown in this run (a still one shown again counts again).
    struct SPresented {
        long long drawnInWindow = 0;
        long long copied = 0; // at the full size into a window of another size, or overlaid
        long long scaled = 0;
    } m_presented;
};

} // namespace

std::unique_ptr<CRun> CreateWindowRun(const SRunParts& parts) {
    return std::make_unique<CWindowRun>(parts);
}
