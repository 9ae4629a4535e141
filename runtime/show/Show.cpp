// The show: settings, data folder, script, display, outputs, the loading screen with every
// effect's Init, then the frame loop that plays the timeline in a window, headless or into its
// outputs.
#include "DemoGL.h"

#include "ClearsOutput.h"
#include "Clock.h"
#include "ColourClears.h"
#include "Controls.h"
#include "Display.h"
#include "DynamicResolution.h"
#include "Font.h"
#include "FrameBuffer.h"
#include "FrameOutput.h"
#include "FramePacer.h"
#include "HashFileOutput.h"
#include "HostEffectParams.h"
#include "LiveReload.h"
#include "LoadingScreen.h"
#include "ModuleCheck.h"
#include "Overlay.h"
#include "Options.h"
#include "OutputNames.h"
#include "PicturesToLoad.h"
#include "Playhead.h"
#include "PngFramesOutput.h"
#include "Resources.h"
#include "RunReport.h"
#include "RuntimeState.h"
#include "Settings.h"
#include "Soundtrack.h"
#include "ShotsOutput.h"
#include "StatsOverlay.h"
#include "System.h"
#include "TextPanel.h"
#include "Timeline.h"
#include "VerifyOutput.h"
#include "VideoOutput.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

const int kExitOk = 0;
const int kExitFailed = 1;
const int kExitUsage = 2;

using SteadyClock = std::chrono::steady_clock;

// A frame no output takes (those before a shot, or before the start of an offscreen run) is
// drawn at an eighth of the size per side: its effects must make their calls, for what they
// keep from frame to frame, but its pixels are never read, unless a later seen frame still
// shows them (PlanUnseenFrames).
const int kUnseenEighths = 1;

void Error(const std::string& line) {
    std::fprintf(stderr, "brimsel: %s\n", line.c_str());
}

std::string TimeText(int ms) {
    return FormatTimelineTime(ms < 0 ? 0 : ms);
}

// Why a run stopped.
enum class EStop {
    None,        // it goes on
    End,         // it reached the end of the show: the next run may start
    Quit,        // the viewer quit, or the outputs have all they want: no further run
    Failed,      // an output or the display failed
    Interrupted, // Ctrl-C or SIGTERM
};

class CShow {
public:
    CShow(SRuntimeState& state, const SSettings& settings)
        : m_state(state), m_settings(settings), m_pacer(settings.markFirstFrame),
          m_report(state.textures, settings.runReport) {}
    ~CShow();

    int Run();

private:
    // Before the show.
    bool LoadScript();
    int Check();
    bool OpenDisplay();
    bool OpenOutputs();
    bool InitEffects();
    void OpenMusic();
    bool MusicLoaded();
    std::unique_ptr<CClock> CreateShowClock();

    // The show: runs of the frame loop, then the outputs' end.
    int Play();
    EStop PlayRun();
    EStop CatchUp();
    EStop PlanUnseenFrames();
    bool InSeenHistory(int time);
    int UnseenEighths(int time);
    void ReadSurvey();
    EStop PollInput();
    void Reload();
    void ApplyScript(const STimeline& timeline, int time);
    void ReloadMusic(const std::string& path, int time);
    bool TakeMusic(const STimeline& timeline, int time, SDiagnostic& refused);
    void FollowSound(bool sound, int time, bool paused);
    void WatchFiles();
    SScriptSource ScriptSource() const;
    std::string DataName(const std::string& path) const;
    bool PlayTimeline(int time);
    bool DrawFrame(int time);
    bool FrameWanted(int time) const;
    void DrawAtSize(int time, int eighths);
    void CheckGL(int time);
    EStop HandToOutputs(int time);
    void Present(int time);
    void DrawOverlays(int width, int height, int time, bool paused);
    void Pace(SteadyClock::time_point began, bool drawn);
    void Resize(SteadyClock::time_point turnBegan);
    int Conclude(EStop stop, double seconds);

    void Say(const std::string& line) { m_state.console.AddLine(line, false); }
    CEffect* FindEffect(const std::string& name) const;

    SRuntimeState& m_state;
    const SSettings& m_settings;
    std::string m_dataDir;
    STimeline m_timeline;
    // Before everything that reads the music or the sound's clock, so that it goes after them.
    CSoundtrack m_soundtrack;
    int m_stopTime = 0;
    std::unique_ptr<CDisplay> m_display;
    CFrameBuffer m_area;
    CFont m_font;
    CFramePacer m_pacer;
    CRunReport m_report;
    std::vector<std::unique_ptr<CFrameOutput>> m_outputs;

    std::unique_ptr<CClock> m_clock;
    std::unique_ptr<CTimelinePlayer> m_player;
    std::unique_ptr<CPlayhead> m_playhead;
    std::unique_ptr<CStatsOverlay> m_stats;
    std::unique_ptr<CPlayControls> m_controls;
    std::unique_ptr<CLiveReload> m_edit; // with --edit: the files watched, the errors shown
    std::unique_ptr<CDynamicResolution> m_resolution; // a window run's drawing size, else null
    int m_reloads = 0;                                // scripts taken up while the show played
    // Headless with --edit: the wall-clock time of show time 0, which frames are paced to.
    SteadyClock::time_point m_paceOrigin;
    long long m_frameIndex = 0; // frames handed to the outputs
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
    int m_glErrors = 0;
    int m_interruptedAt = 0; // show time at which Ctrl-C or SIGTERM was seen
    int m_lastFrameTime = 0; // show time of the last frame played
    bool m_released = true;  // every run gave back all its textures and display lists
};

int CShow::Run() {
    KeepFreedMemoryForRendering();
    IgnoreBrokenPipes();
    if (m_settings.holdInterrupts) {
        HoldInterrupts();
    }
    m_dataDir = FindFolderHolding(m_settings.dataDirs, m_settings.scriptFile);
    if (!IsDirectory(m_dataDir)) {
        Error("data folder '" + m_dataDir + "' not found (use --data DIR)");
        return kExitFailed;
    }
    m_state.textures.SetDataDir(m_dataDir);
    // The pictures the registered effects will load decode on other threads while the script
    // loads and the display opens.
    m_state.textures.Predecode(PicturesToLoad(m_state.effects));
    // Until the display opens nothing is half done: an interrupt ends the program at once,
    // also while a script that is a FIFO or very large is being read.
    if (m_settings.holdInterrupts) {
        LetInterruptsThrough();
    }
    if (!LoadScript()) {
        return kExitFailed;
    }
    // The music's threads start here and must hold interrupts like every other thread: one
    // that took them would end the program in the middle of a frame.
    if (m_settings.holdInterrupts) {
        HoldInterrupts();
    }
    OpenMusic();
    if (m_settings.holdInterrupts) {
        LetInterruptsThrough();
    }
    if (m_timeline.EndTime() <= 0) {
        Error(m_settings.scriptFile + ": the script plays nothing (it ends at 0:00.000)");
        return kExitFailed;
    }
    if (m_settings.check) {
        return Check();
    }
    m_stopTime = StopTime(m_settings, m_timeline.EndTime());
    if (m_settings.startTime >= m_stopTime) {
        Error("start time " + TimeText(m_settings.startTime) + " is at or after the show's end " +
              TimeText(m_stopTime));
        return kExitFailed;
    }
    std::string shotsError;
    if (!CShotsOutput::CheckTimes(m_settings.shots, m_stopTime,
                                  m_settings.headless ? m_settings.fps : 0, shotsError)) {
        Error(shotsError);
        return kExitFailed;
    }
    // From here frames must finish: the driver's threads start, outputs open and effects load.
    if (m_settings.holdInterrupts) {
        HoldInterrupts();
    }
    if (!OpenDisplay() || !OpenOutputs() || !InitEffects() || !MusicLoaded()) {
        return kExitFailed;
    }
    return Play();
}

// Gives back what the show took once its display opened, in the order it took it, while the
// context is current.
CShow::~CShow() {
    if (m_display == nullptr) {
        return;
    }
    if (m_player != nullptr) {
        m_player->StopAll();
    }
    m_outputs.clear();
    m_font.Destroy();
    m_state.textures.Clear();
    m_area.Destroy();
    m_pacer.Drain();
    m_display.reset();
}

SScriptSource CShow::ScriptSource() const {
    SScriptSource source;
    source.path = m_dataDir + "/" + m_settings.scriptFile;
    source.displayName = m_settings.scriptFile;
    for (const SRegistration& r : m_state.effects) {
        source.effectNames.push_back(r.name);
    }
    source.params = HostEffectParams();
    return source;
}

bool CShow::LoadScript() {
    const SScriptSource source = ScriptSource();
    const std::string& file = m_settings.scriptFile;
    std::vector<SDiagnostic> diagnostics;
    const bool ok = LoadTimeline(source.path, source.displayName, source.effectNames, source.params,
                                 m_timeline, diagnostics);
    for (const SDiagnostic& d : diagnostics) {
        // Warnings are for --check; a playing show only stops on errors. Flushed line by line
        // so that warnings and errors keep their line order in a pipe too.
        if (!d.warning || m_settings.check) {
            std::FILE* stream = d.warning ? stdout : stderr;
            std::fprintf(stream, "%s\n", d.Format().c_str());
            std::fflush(stream);
        }
    }
    if (ok && !m_settings.scriptName.empty()) {
        m_state.console.AddLine("script " + m_settings.scriptName + " (" + file +
                                "): " + std::to_string(m_timeline.events.size()) + " events, " +
                                TimeText(m_timeline.EndTime()));
    }
    return ok;
}

// Checks what a show needs before it plays: the script (already parsed) and every effect's
// Init, which loads its pictures without drawing anything.
int CShow::Check() {
    int failed = 0;
    for (const SRegistration& r : m_state.effects) {
        if (r.effect->Init(m_settings.width, m_settings.height) != 0) {
            Error("effect " + r.name + " failed to initialise: " + m_state.textures.LastError());
            ++failed;
        }
    }
    if (!MusicLoaded()) {
        ++failed;
    } else if (m_soundtrack.HasMusic()) {
        std::vector<SDiagnostic> warnings;
        LintMusic(m_timeline, m_soundtrack.Music().Facts(), warnings);
        for (const SDiagnostic& d : warnings) {
            std::printf("%s\n", d.Format().c_str());
        }
        std::fflush(stdout);
    }
    if (failed != 0) {
        return kExitFailed;
    }
    std::printf("%s: ok, %d effects used, show length %s\n", m_settings.scriptFile.c_str(),
                static_cast<int>(m_timeline.StartedEffects().size()),
                TimeText(m_timeline.EndTime()).c_str());
    return kExitOk;
}

bool CShow::OpenDisplay() {
    SDisplayConfig config;
    config.width = m_settings.width;
    config.height = m_settings.height;
    config.fullscreen = m_settings.fullscreen;
    config.vsync = m_settings.vsync;
    config.hideCursor = m_settings.hideCursor;
    config.letterbox = m_settings.letterbox;
    config.display = m_settings.monitor;
    config.title = m_settings.title;
    config.icon = m_settings.windowIcon ? &ResourceIcon() : nullptr;
    if (m_settings.headless) {
        m_display = CreateHeadlessDisplay();
    } else if (!m_settings.windowSystem) {
        Error("no display to open a window on (DISPLAY is not set); use --headless to render "
              "offscreen");
        return false;
    } else {
        m_display = CreateWindowDisplay();
    }
    std::string error;
    if (!m_display->Open(config, error)) {
        Error(error + (m_settings.headless ? "" : "; use --headless to render offscreen"));
        return false;
    }
    if (!m_area.Create(m_settings.width, m_settings.height, error)) {
        Error(error);
        return false;
    }
    m_font.Create(m_state.textures, m_settings.height >= 720 ? 18 : 12);
    return true;
}

// The outputs in the order each frame reaches them. The encoder starts before the effects
// load, so that an export that cannot be made says so at once.
bool CShow::OpenOutputs() {
    const SSettings& s = m_settings;
    if (s.verify) {
        m_outputs.push_back(std::make_unique<CVerifyOutput>());
    }
    if (!s.hashFile.empty()) {
        std::string error;
        auto hashes = CHashFileOutput::Open(s.hashFile, error);
        if (hashes == nullptr) {
            Error(error);
            return false;
        }
        m_outputs.push_back(std::move(hashes));
    }
    if (s.listClears) {
        m_outputs.push_back(std::make_unique<CClearsOutput>());
    }
    if (!s.shots.empty()) {
        std::string error;
        auto shots =
            CShotsOutput::Open(s.shots, s.shotsDir, s.fps, s.startTime, m_state.console, error);
        if (shots == nullptr) {
            Error(error);
            return false;
        }
        m_outputs.push_back(std::move(shots));
    }
    if (!s.videoFile.empty()) {
        std::string error;
        CMusic* music =
            s.music && !s.muted && m_soundtrack.HasMusic() ? &m_soundtrack.Music() : nullptr;
        auto video = CVideoOutput::Open(s.videoFile, s.width, s.height, s.fps, s.crf, s.preset,
                                        s.startTime, m_stopTime, music, m_state.console, error);
        if (video == nullptr) {
            Error(error);
            return false;
        }
        video->ReportReadBack(s.runReport);
        m_outputs.push_back(std::move(video));
    }
    if (!s.framesDir.empty()) {
        std::string error;
        auto frames = CPngFramesOutput::Open(s.framesDir, s.fps, m_state.console, error);
        if (frames == nullptr) {
            Error(error);
            return false;
        }
        m_outputs.push_back(std::move(frames));
    }
    return true;
}

bool CShow::InitEffects() {
    CLoadingScreen loading(m_settings, m_state.loadingBar, m_state.console, m_font, m_area,
                           *m_display, m_state.textures);
    if (m_settings.setupLines) {
        m_state.console.AddLine(m_settings.title + " by " + m_settings.group);
        m_state.console.AddLine("drawing area " + std::to_string(m_settings.width) + "x" +
                                std::to_string(m_settings.height) +
                                (m_settings.headless ? ", headless" : ""));
    }
    const int total = static_cast<int>(m_state.effects.size());
    for (int i = 0; i < total; ++i) {
        if (m_settings.loadingScreen) {
            loading.Draw(i, total);
        }
        if (Interrupted()) {
            Error("interrupted while the effects loaded; the show did not start");
            return false;
        }
        const SRegistration& r = m_state.effects[i];
        if (r.effect->Init(m_settings.width, m_settings.height) != 0) {
            Error("effect " + r.name + " failed to initialise: " + m_state.textures.LastError());
            return false;
        }
    }
    if (m_settings.loadingScreen) {
        loading.Draw(total, total);
    }
    return true;
}

CEffect* CShow::FindEffect(const std::string& name) const {
    for (const SRegistration& r : m_state.effects) {
        if (r.name == name) {
            return r.effect;
        }
    }
    return nullptr;
}

// The soundtrack the script names starts loading while the display opens. A silent show
// (the start-up record says so) leaves it alone, but --check still reads it. It is rendered
// ahead only where it will be heard, in a window and in an export with sound, and only up to
// the show's end: a jump lands on what is rendered, and playback past the end (a script made
// longer in the edit mode) is rendered as it comes.
void CShow::OpenMusic() {
    if (m_timeline.music.empty() || !(m_settings.music || m_settings.check)) {
        return;
    }
    m_soundtrack.Open(m_dataDir + "/" + m_timeline.music);
    const bool heard = !m_settings.headless || (!m_settings.videoFile.empty() && !m_settings.muted);
    if (heard && !m_settings.check) {
        const int stop = StopTime(m_settings, m_timeline.EndTime());
        m_soundtrack.Music().Render(CMusic::FrameAt(static_cast<int64_t>(stop)));
    }
}

// A missing or damaged module stops the show before it plays, as a picture does.
bool CShow::MusicLoaded() {
    std::string error;
    if (!m_soundtrack.WaitLoaded(error)) {
        Error(error);
        return false;
    }
    return true;
}

// Where the show time comes from: a fixed rate offscreen; in a window the sound the device
// plays when there is music, else the wall clock.
std::unique_ptr<CClock> CShow::CreateShowClock() {
    if (m_settings.headless) {
        return std::make_unique<CFixedRateClock>(m_settings.fps);
    }
    m_soundtrack.SetMuted(m_settings.muted);
    std::string notice;
    std::unique_ptr<CClock> clock =
        m_soundtrack.WindowClock(m_settings.music, m_settings.startTime, notice);
    if (!notice.empty()) {
        Say(notice);
    }
    return clock;
}

// Plays the show as many times as asked, or until a run stops it.
int CShow::Play() {
    m_clock = CreateShowClock();
    m_player = std::make_unique<CTimelinePlayer>(
        m_timeline, [this](const std::string& name) { return FindEffect(name); });
    m_playhead = std::make_unique<CPlayhead>(*m_clock, *m_player, m_settings.startTime, m_stopTime);
    m_stats = std::make_unique<CStatsOverlay>(m_font, m_settings.showStats);
    m_controls = std::make_unique<CPlayControls>(*m_playhead, *m_display, *m_stats, m_area,
                                                 m_state.console, m_soundtrack,
                                                 m_settings.fullscreen, m_settings.escapeQuits);
    m_controls->SetScript(m_timeline);
    m_controls->SetFullSizeDrawer(
        [this](int time) { DrawAtSize(time, CDynamicResolution::kFull); });
    m_stats->SetArea(m_area.Width(), m_area.Height(), m_area.FullWidth());
    if (!m_settings.headless) {
        const double refresh = m_display->RefreshRate();
        const double refreshMs = 1000.0 / (refresh > 0.0 ? refresh : 60.0);
        m_report.SetRefresh(refreshMs);
        if (m_settings.dynamicResolution) {
            m_resolution = std::make_unique<CDynamicResolution>(refreshMs);
        }
    }
    if (m_settings.edit) {
        WatchFiles();
    }
    m_report.Begin();
    const auto began = SteadyClock::now();
    EStop stop = EStop::End;
    for (int run = 1; m_settings.runs == 0 || run <= m_settings.runs; ++run) {
        stop = PlayRun();
        if (m_settings.runReport && m_unseenSmall + m_unseenFull > 0) {
            Say("run " + std::to_string(run) + ": " + std::to_string(m_unseenSmall) +
                " unseen frames drawn small, " + std::to_string(m_unseenFull) +
                " at the full size for the pictures after them");
        }
        m_player->StopAll();
        m_released = m_report.CheckReleased(run) && m_released;
        if (stop != EStop::End) {
            break;
        }
    }
    return Conclude(stop, std::chrono::duration<double>(SteadyClock::now() - began).count());
}

// One run, frame by frame, from the start time until the show ends or something stops it.
EStop CShow::PlayRun() {
    const EStop planned = PlanUnseenFrames();
    if (planned != EStop::None) {
        return planned;
    }
    if (m_settings.catchUp) {
        const EStop caught = CatchUp();
        if (caught != EStop::None) {
            return caught;
        }
    } else {
        m_playhead->Seek(m_settings.startTime);
    }
    m_paceOrigin = SteadyClock::now() - std::chrono::milliseconds(m_settings.startTime);
    if (!m_settings.headless) {
        Say("playing from " + TimeText(m_settings.startTime));
    }
    for (;;) {
        const SteadyClock::time_point turnBegan = SteadyClock::now();
        const EStop input = PollInput();
        if (input != EStop::None) {
            return input;
        }
        Reload();
        // The clock counts in 64 bits and may pass the end by a frame; the effects are handed
        // times inside the show only.
        const int64_t now = m_clock->Now();
        if (now >= m_stopTime) {
            return EStop::End;
        }
        const int time = static_cast<int>(now);
        if (!PlayTimeline(time)) {
            return EStop::End;
        }
        const SteadyClock::time_point began = SteadyClock::now();
        m_lastFrameTime = time;
        const bool drawn = DrawFrame(time);
        const EStop outputs = HandToOutputs(time);
        if (outputs != EStop::None) {
            // The frame an output ended on was drawn too.
            if (drawn) {
                m_report.AddFrame(
                    std::chrono::duration<double, std::milli>(SteadyClock::now() - turnBegan)
                        .count());
            }
            return outputs;
        }
        Present(time);
        if (drawn) {
            Resize(turnBegan);
        }
        Pace(began, drawn);
        // A frame's time is the whole turn of the loop, the pacer's wait included: what the
        // next frame waits for.
        if (drawn) {
            m_report.AddFrame(
                std::chrono::duration<double, std::milli>(SteadyClock::now() - turnBegan).count());
        }
        m_clock->FrameDone();
    }
}

// The edit mode's files: the script, every picture the effects loaded, and the music the
// script names.
void CShow::WatchFiles() {
    m_edit = std::make_unique<CLiveReload>(ScriptSource(), m_settings.editIntervalMs);
    const std::vector<std::string> pictures = m_state.textures.LoadedFiles();
    m_edit->WatchPictures(pictures);
    std::string music;
    if (!m_timeline.music.empty()) {
        m_edit->WatchMusic(m_dataDir + "/" + m_timeline.music);
        music = ", " + m_timeline.music;
    }
    Say("watching " + m_settings.scriptFile + ", " + std::to_string(pictures.size()) + " pictures" +
        music + ": saves play from where the show is");
}

// A path inside the data folder as the user names it there ("textures/strom.jpg").
std::string CShow::DataName(const std::string& path) const {
    const std::string prefix = m_dataDir + "/";
    return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

// Between frames, with --edit: takes up what was saved since the last look. A good script
// plays from the time of the frame about to be drawn; a picture is uploaded again under its
// texture; what fails is said on standard output and stays on screen, and the show goes on.
void CShow::Reload() {
    if (m_edit == nullptr) {
        return;
    }
    const int time = m_clock->Now();
    SReloadChanges changes = m_edit->Poll(SteadyClock::now(), time);
    if (changes.script && changes.scriptOk) {
        SDiagnostic refused;
        changes.scriptOk = TakeMusic(changes.timeline, time, refused);
        if (changes.scriptOk) {
            ApplyScript(changes.timeline, time);
        } else {
            m_edit->ScriptRefused(refused);
            changes.diagnostics = {refused};
        }
    }
    if (changes.script && !changes.scriptOk) {
        for (const std::string& line : ErrorLines(changes.diagnostics, CLiveReload::kShownErrors)) {
            Say(line);
        }
        Say(m_settings.scriptFile + " has errors: the previous script plays on");
    }
    for (const std::string& path : changes.pictures) {
        std::string error;
        const bool ok = m_state.textures.Reload(path, error);
        const std::string line = ok ? "" : error + " (the previous picture stays)";
        m_edit->FileRead(path, line);
        Say(ok ? "reloaded " + DataName(path) + " at " + TimeText(time) : line);
    }
    for (const std::string& path : changes.others) {
        ReloadMusic(path, time);
    }
}

// The music read anew plays on from `time`: in a window the sound's clock is made again for
// it, paused if the show was.
void CShow::ReloadMusic(const std::string& path, int time) {
    const bool paused = m_clock->Paused();
    std::string error;
    if (!m_soundtrack.Reload(path, error)) {
        const std::string line = error + " (the previous music plays on)";
        m_edit->FileRead(path, line);
        Say(line);
        return;
    }
    m_edit->FileRead(path, "");
    FollowSound(m_settings.music, time, paused);
    Say("reloaded " + DataName(path) + " at " + TimeText(time));
}

// In a window, the show's clock made anew at `time` for the music now loaded (`sound`), or for
// none, and paused if the show was. The old clock followed the device that a reload stopped:
// it is not asked again.
void CShow::FollowSound(bool sound, int time, bool paused) {
    if (m_settings.headless) {
        return;
    }
    std::string notice;
    std::unique_ptr<CClock> clock = m_soundtrack.WindowClock(sound, time, notice);
    clock->SetPaused(paused);
    m_playhead->SetClock(*clock);
    m_clock = std::move(clock);
    if (!notice.empty()) {
        Say(notice);
    }
}

// A saved script that names other music than the playing one: the music it names is read and
// plays from `time`, and its file is watched from now on; a script without a music line plays
// silent. Music that does not load refuses the script, as it stops the show at start-up;
// `refused` then says why. A silent show (the start-up record) only watches the new file.
bool CShow::TakeMusic(const STimeline& timeline, int time, SDiagnostic& refused) {
    if (timeline.music == m_timeline.music) {
        return true;
    }
    const std::string path = timeline.music.empty() ? "" : m_dataDir + "/" + timeline.music;
    if (m_settings.music && !path.empty()) {
        std::string error;
        if (!m_soundtrack.Reload(path, error)) {
            // "PATH: reason": the script's line names the file already.
            const std::string prefix = path + ": ";
            refused.file = m_settings.scriptFile;
            refused.line = timeline.musicLine;
            refused.message =
                "music " + timeline.music + " does not load: " +
                (error.compare(0, prefix.size(), prefix) == 0 ? error.substr(prefix.size())
                                                              : error);
            return false;
        }
    }
    // An error left by the old music file is no longer the show's.
    if (!m_timeline.music.empty()) {
        m_edit->FileRead(m_dataDir + "/" + m_timeline.music, "");
    }
    m_edit->WatchMusic(path);
    if (m_settings.music) {
        FollowSound(!path.empty(), time, m_clock->Paused());
        Say("music now " + (path.empty() ? "none" : timeline.music) + ", from " + TimeText(time) +
            (path.empty() ? ": the script names no music" : ""));
    }
    return true;
}

void CShow::ApplyScript(const STimeline& timeline, int time) {
    m_player->StopAll();
    m_timeline = timeline;
    *m_player =
        CTimelinePlayer(m_timeline, [this](const std::string& name) { return FindEffect(name); });
    m_stopTime = StopTime(m_settings, m_timeline.EndTime());
    m_playhead->SetStopTime(m_stopTime);
    m_controls->SetScript(m_timeline);
    // A window keeps showing the last frame of a script that now ends before this time.
    if (time >= m_stopTime && !m_settings.headless) {
        m_clock->SetPaused(true);
    }
    m_playhead->Seek(time);
    const std::string at = TimeText(m_clock->Now());
    Say("reloaded " + m_settings.scriptFile + " at " + at + ": " +
        std::to_string(m_timeline.events.size()) + " events, ends at " + TimeText(m_stopTime));
    m_report.Reloaded(++m_reloads, at);
}

// Brings a fixed-rate run to its start the long way: from 0:00, every frame of the grid before
// the start is played and drawn as a run from 0:00 draws it, unseen, handed to no output and
// not counted. Effects that time their animation from their own first frame, and pictures that
// build up in the drawing area over many frames, then stand exactly where a whole run has them:
// a stretch rendered alone has the frames of the whole, and stretches rendered apart join.
EStop CShow::CatchUp() {
    m_playhead->Seek(0);
    for (int time = m_clock->Now(); time < m_settings.startTime; time = m_clock->Now()) {
        if (Interrupted()) {
            m_interruptedAt = time;
            return EStop::Interrupted;
        }
        if (!PlayTimeline(time)) {
            return EStop::End;
        }
        DrawAtSize(time, UnseenEighths(time));
        if (m_settings.glCheck) {
            CheckGL(time);
        }
        m_pacer.FrameDone();
        m_clock->FrameDone();
    }
    return EStop::None;
}

// A fixed-rate run from 0:00 whose outputs do not take every frame (shots, or a run that starts
// late) draws the frames no one sees small. A seen frame, though, shows what the frames before
// it left in the drawing area, back to the last frame that cleared the whole picture: from
// there to the seen frame, frames are drawn at the full size. Where the clears fall is told by
// a survey: this program run in a process of its own at the smallest size up to the last seen
// frame, reporting each frame as it draws it (where a clear falls does not depend on the size).
// Played in this process the survey would leave the effects where a second run has them, not
// a first. It runs beside this run, a little ahead; when it has not yet told enough about a
// frame, the frame waits for it. When it fails, frames before a seen one are drawn full size.
EStop CShow::PlanUnseenFrames() {
    m_seenFrames.clear();
    m_clears.clear();
    m_surveyed = -1;
    m_surveyOver = true;
    m_survey.reset();
    m_unseenSmall = 0;
    m_unseenFull = 0;
    if (!m_settings.headless || !(m_settings.catchUp || m_settings.startTime == 0)) {
        return EStop::None;
    }
    bool sparse = !m_outputs.empty();
    for (const auto& output : m_outputs) {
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
        return EStop::None;
    }
    std::sort(m_seenFrames.begin(), m_seenFrames.end());
    const std::vector<std::string> args = {"--headless",   "--mute",
                                           "--data",       m_dataDir,
                                           "--fps",        std::to_string(m_settings.fps),
                                           "--size",       "16x16",
                                           "--to",         std::to_string(m_seenFrames.back() + 1),
                                           "--list-clears"};
    m_survey = std::make_unique<CSelfRun>();
    m_surveyOver = !m_survey->Start(args);
    if (m_surveyOver && m_settings.runReport) {
        Say("the survey of the clears could not start: every frame before a seen one is drawn "
            "at the full size");
    }
    return EStop::None;
}

// Whether the unseen frame at `time` must be drawn at the full size: when no frame after it up
// to the next seen frame clears the whole picture.
bool CShow::InSeenHistory(int time) {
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
int CShow::UnseenEighths(int time) {
    if (InSeenHistory(time)) {
        ++m_unseenFull;
        return CDynamicResolution::kFull;
    }
    ++m_unseenSmall;
    return kUnseenEighths;
}

// Waits for the survey's next frame ("TIME 1" when it cleared the picture, "TIME 0" when not);
// the program's own lines in between are passed over.
void CShow::ReadSurvey() {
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

// The window's events (keys, closing it) and the held-back interrupts.
EStop CShow::PollInput() {
    SDisplayEvent event;
    while (m_display->PollEvent(event)) {
        if (event.type == SDisplayEvent::Quit) {
            m_controls->AskQuit();
        } else {
            m_controls->HandleKey(event.key, event.shift);
        }
    }
    if (m_controls->QuitAsked()) {
        return EStop::Quit;
    }
    if (Interrupted()) {
        m_interruptedAt = static_cast<int>(std::min<int64_t>(m_clock->Now(), m_stopTime));
        return EStop::Interrupted;
    }
    return EStop::None;
}

// Brings the effects to `time`; false when the show has ended there.
bool CShow::PlayTimeline(int time) {
    if (time >= m_stopTime) {
        return false;
    }
    m_player->Advance(time);
    return !m_player->Finished(time);
}

// Draws the frame at `time` into the drawing area. A paused show keeps its last frame there
// and only shows it again; false then.
bool CShow::DrawFrame(int time) {
    bool redraw = m_playhead->TakeRedraw();
    const bool paused = m_clock->Paused() && !m_settings.headless;
    // A paused window shows a still picture, which needs no speed: one drawn smaller is drawn
    // again at the full size.
    const bool smaller = m_area.Width() != m_area.FullWidth();
    if (paused && !redraw && !smaller) {
        return false;
    }
    int eighths = CDynamicResolution::kFull;
    if (m_settings.headless) {
        eighths = FrameWanted(time) ? CDynamicResolution::kFull : UnseenEighths(time);
    } else if (m_resolution != nullptr && !paused) {
        eighths = m_resolution->Eighths();
    }
    DrawAtSize(time, eighths);
    if (m_settings.glCheck) {
        CheckGL(time);
    }
    return true;
}

// Whether an output takes the frame at `time`. A headless run without outputs draws every
// frame as it is (what rendering alone costs); with outputs, a frame none of them takes is
// never seen.
bool CShow::FrameWanted(int time) const {
    if (m_outputs.empty()) {
        return true;
    }
    for (const auto& output : m_outputs) {
        if (output->Wants(time)) {
            return true;
        }
    }
    return false;
}

// Draws the frame at `time` into the drawing area at `eighths` of its full size per side: the
// full size, the size dynamic resolution chose, or the small size of a frame no one sees. The
// effects make the same calls at any size; only their viewports are scaled.
void CShow::DrawAtSize(int time, int eighths) {
    const int width = CDynamicResolution::ScaledSize(m_area.FullWidth(), eighths);
    const int height = CDynamicResolution::ScaledSize(m_area.FullHeight(), eighths);
    if (width != m_area.Width() || height != m_area.Height()) {
        std::string error;
        if (!m_area.SetDrawSize(width, height, error)) {
            Say(error + ": frames are drawn at the full size");
            m_resolution.reset();
        }
        m_stats->SetArea(m_area.Width(), m_area.Height(), m_area.FullWidth());
    }
    m_area.BeginFrame();
    m_player->Render(time, [this] { m_area.ScaleEffectViewport(); });
}

void CShow::CheckGL(int time) {
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        ++m_glErrors;
        char line[96];
        std::snprintf(line, sizeof line, "GL error 0x%04X in the frame at %s", e,
                      TimeText(time).c_str());
        Error(line);
    }
}

// Every output takes the frame in turn. The run stops when one fails, or when an output has
// all it wants and none needs the rest of the show.
EStop CShow::HandToOutputs(int time) {
    if (m_outputs.empty()) {
        return EStop::None;
    }
    CFrame frame(m_area, time, m_frameIndex++);
    bool ended = false;
    bool wholeShow = false;
    for (const auto& output : m_outputs) {
        std::string error;
        if (!output->Take(frame, error)) {
            // An encoder hears Ctrl-C too, and may have stopped before this process saw it.
            if (Interrupted()) {
                m_interruptedAt = time;
                return EStop::Interrupted;
            }
            Error(error);
            return EStop::Failed;
        }
        ended = ended || output->Ended();
        wholeShow = wholeShow || output->NeedsWholeShow();
    }
    return ended && !wholeShow ? EStop::Quit : EStop::None;
}

// Shows the drawing area in the window with the overlays on top. Headless: nothing to show.
void CShow::Present(int time) {
    if (m_settings.headless) {
        return;
    }
    const bool paused = m_clock->Paused();
    m_display->Present(m_area, [this, time, paused](int width, int height) {
        DrawOverlays(width, height, time, paused);
    });
    m_stats->Presented(SteadyClock::now());
}

void CShow::DrawOverlays(int width, int height, int time, bool paused) {
    if (m_stats->Shown()) {
        m_stats->Draw(width, height, time, paused);
    }
    if (m_controls->OverlayShown()) {
        static const float kText[3] = {0.85f, 1.0f, 0.85f};
        // Below the statistics line when that is shown.
        const int offset = m_stats->Shown() ? m_font.CellHeight() + 12 : 0;
        DrawTextPanel(m_font, width, height, EPanelPlace::Top, offset,
                      OverlayLines(OverlayState(*m_player, m_timeline.tempo, time, paused)), kText);
    }
    if (m_edit != nullptr) {
        static const float kError[3] = {1.0f, 0.55f, 0.45f};
        DrawTextPanel(m_font, width, height, EPanelPlace::Bottom, 0, m_edit->ErrorLines(), kError);
    }
}

// A window run: the frame just shown, from the start of its turn to the end of Present (where
// the software rasterizer finishes it), tells whether the next frames are drawn smaller or
// larger. Frames of a paused show are drawn at the full size and do not count.
void CShow::Resize(SteadyClock::time_point turnBegan) {
    if (m_resolution == nullptr || m_clock->Paused()) {
        return;
    }
    const SteadyClock::time_point now = SteadyClock::now();
    const double nowMs = std::chrono::duration<double, std::milli>(now.time_since_epoch()).count();
    const double frameMs = std::chrono::duration<double, std::milli>(now - turnBegan).count();
    m_resolution->FrameShown(nowMs, frameMs);
}

// Headless, one frame stays in flight in the driver. In a window, a frame shown again needs
// no more than the display's rate, and without vsync the start-up record's frame cap keeps
// the loop from spinning.
void CShow::Pace(SteadyClock::time_point began, bool drawn) {
    if (m_settings.headless) {
        m_pacer.FrameDone();
        // Editing headless: the next frame waits for its show time, so that saves land while
        // the show plays rather than after it has raced to its end.
        if (m_settings.edit) {
            const int next = m_clock->Now() + 1000 / std::max(1, m_settings.fps);
            std::this_thread::sleep_until(m_paceOrigin + std::chrono::milliseconds(next));
        }
        return;
    }
    if (!drawn) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!m_settings.vsync && m_settings.frameCap > 0) {
        std::this_thread::sleep_until(began +
                                      std::chrono::microseconds(1000000 / m_settings.frameCap));
    }
}

// Tells every output how the show ended and gathers the exit code.
int CShow::Conclude(EStop stop, double seconds) {
    SShowEnd end;
    end.how = stop == EStop::Failed        ? SShowEnd::Failed
              : stop == EStop::Interrupted ? SShowEnd::Interrupted
                                           : SShowEnd::Played;
    end.endTime = m_stopTime;
    end.glErrors = m_glErrors;
    int result = end.how == SShowEnd::Played ? kExitOk : kExitFailed;
    bool said = false;
    for (const auto& output : m_outputs) {
        std::string error;
        if (!output->Finish(end, error)) {
            result = kExitFailed;
            if (!error.empty()) {
                Error(error);
                said = true;
            }
        }
    }
    if (end.how == SShowEnd::Interrupted && !said) {
        Error("interrupted at " + TimeText(m_interruptedAt) + "; the show did not finish");
    }
    if (m_glErrors != 0 || !m_released) {
        result = kExitFailed;
    }
    if (m_settings.frameSummary) {
        // A run that played to its end says the show's stretch; one that stopped early says
        // where its last frame was.
        const int end = stop == EStop::End ? m_stopTime : m_lastFrameTime;
        m_state.console.AddLine(m_report.Summary(m_settings.scriptFile + " " +
                                                     TimeText(m_settings.startTime) + "-" +
                                                     TimeText(end),
                                                 seconds),
                                false);
    }
    return result;
}

// What the program wrote to standard output must have arrived: a write that failed (a closed
// pipe, a full disk) turns the exit code of a run that went well into a failure, with a line.
int ReportWritten(const SRuntimeState& state, int result) {
    const std::string error = StandardOutputError(state.console.WriteError());
    if (error.empty()) {
        return result;
    }
    Error("cannot write to standard output: " + error);
    return result == kExitOk ? kExitFailed : result;
}

} // namespace

int RunShow(SRuntimeState& state, const SShowRequest& request) {
    SOptions options;
    std::string error;
    const SInstance* instance = request.instance;
    if (instance == nullptr || !ParseOptions(instance->argc, instance->argv, options, error)) {
        Error(instance == nullptr ? "no command line" : error);
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(OptionsUsage(), stdout);
        return ReportWritten(state, kExitOk);
    }
    if (request.startup == nullptr) {
        Error("no start-up record");
        return kExitFailed;
    }
    const SSettings settings =
        ResolveSettings(options, *request.startup, state.variables, request, ProcessEnvironment(),
                        SPlaces{ExecutableDir(), BRIMSEL_SOURCE_DATA_DIR}, ScreenSize);
    if (!settings.refused.empty()) {
        Error(settings.refused);
        return ReportWritten(state, kExitUsage);
    }
    if (!CheckOutputNames(settings, error)) {
        Error(error);
        return ReportWritten(state, kExitUsage);
    }
    int result = kExitOk;
    {
        CShow show(state, settings);
        result = show.Run();
    }
    return ReportWritten(state, result);
}
