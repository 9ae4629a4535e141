// The show: settings, data folder, script, display, outputs, the loading screen with every
// effect's Init, then the frame loop that plays the timeline. What differs between a window and
// an offscreen run (the clock, the size a frame is drawn at, presenting, pacing) is the run's
// (Run.h).
#include "DemoGL.h"

#include "ClearsOutput.h"
#include "Clock.h"
#include "ColourClears.h"
#include "Controls.h"
#include "Display.h"
#include "DynamicResolution.h"
#include "ExitCodes.h"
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
#include "Run.h"
#include "RunReport.h"
#include "RuntimeState.h"
#include "SegmentRun.h"
#include "Settings.h"
#include "Soundtrack.h"
#include "ShotsOutput.h"
#include "StatsOverlay.h"
#include "System.h"
#include "TextPanel.h"
#include "Timeline.h"
#include "VerifyOutput.h"
#include "VideoOutput.h"
#include "audio/Music.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

void Error(const std::string& line) {
    std::fprintf(stderr, "brimsel: %s\n", line.c_str());
}

std::string TimeText(int ms) {
    return FormatTimelineTime(ms < 0 ? 0 : ms);
}

class CShow : private CFrameSteps {
public:
    CShow(SRuntimeState& state, const SSettings& settings)
        : m_state(state), m_settings(settings),
          m_segments(SSegmentParts{m_settings, m_stopTime, m_dataDir, m_timeline.music,
                                   state.effects, m_soundtrack, state.console}),
          m_pacer(settings.markFirstFrame), m_report(state.textures, settings.runReport),
          m_run(CreateRun(SRunParts{m_settings, state.console, m_soundtrack, m_pacer, m_report,
                                    m_outputs, m_dataDir, m_segments.Clears()})) {}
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

    // The show: runs of the frame loop, then the outputs' end.
    int Play();
    EStop PlayRun();
    EStop PollInput();
    void Reload();
    void ApplyScript(const STimeline& timeline, int time);
    void ReloadMusic(const std::string& path, int time);
    bool TakeMusic(const STimeline& timeline, int time, SDiagnostic& refused);
    void FollowSound(bool sound, int time, bool paused);
    void WatchFiles();
    SScriptSource ScriptSource() const;
    std::string DataName(const std::string& path) const;
    bool PlayTimeline(int time) override;
    bool DrawFrame(int time);
    void DrawUnseen(int time, int eighths) override;
    bool InterruptedAt(int time) override;
    void DrawAtSize(int time, int eighths);
    void CheckGL(int time);
    EStop HandToOutputs(int time);
    void Present(int time);
    bool OverlaysShown() const;
    void DrawOverlays(int width, int height, int time, bool paused);
    int Conclude(EStop stop, double seconds);

    void Say(const std::string& line) { m_state.console.AddLine(line, false); }
    CEffect* FindEffect(const std::string& name) const;

    SRuntimeState& m_state;
    // A copy: a segment's run plays its own part of the stretch into its own file.
    SSettings m_settings;
    std::string m_dataDir;
    STimeline m_timeline;
    // Before everything that reads the music or the sound's clock, so that it goes after them.
    CSoundtrack m_soundtrack;
    int m_stopTime = 0;
    // With --segment or --join: the farm's side of the program (SegmentRun.h).
    CSegmentRun m_segments;
    std::unique_ptr<CDisplay> m_display;
    CFrameBuffer m_area;
    CFont m_font;
    CFramePacer m_pacer;
    CRunReport m_report;
    std::vector<std::unique_ptr<CFrameOutput>> m_outputs;
    std::unique_ptr<CRun> m_run; // the window's or the offscreen one: the clock and the pacing
    std::unique_ptr<CTimelinePlayer> m_player;
    std::unique_ptr<CPlayhead> m_playhead;
    std::unique_ptr<CStatsOverlay> m_stats;
    std::unique_ptr<CPlayControls> m_controls;
    std::unique_ptr<CLiveReload> m_edit; // with --edit: the files watched, the errors shown
    int m_reloads = 0;                   // scripts taken up while the show played
    long long m_frameIndex = 0;          // frames handed to the outputs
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
    if (m_settings.segment > 0 || m_settings.join > 0) {
        const int segments = m_segments.Prepare();
        if (segments >= 0) {
            return segments;
        }
    }
    std::string shotsError;
    if (!CShotsOutput::CheckTimes(m_settings.shots, m_stopTime, m_run->GridFps(), shotsError)) {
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
    // The entry routine's own name for its script stays inside it: a viewer is told the file.
    if (ok && !m_settings.scriptName.empty()) {
        m_state.console.AddLine("loaded " + file + ": " + std::to_string(m_timeline.events.size()) +
                                " events, the show lasts " + TimeText(m_timeline.EndTime()));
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
    std::string error;
    m_display = m_run->OpenDisplay(config, error);
    if (m_display == nullptr) {
        Error(error);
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
        const CVideoOutput& written = *video;
        m_outputs.push_back(std::move(video));
        if (s.segment > 0) {
            m_outputs.push_back(m_segments.ManifestOutput(written));
        }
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
                                std::to_string(m_settings.height) + m_run->AreaNote());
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
        // The show's first frame draws over a cleared picture, not over the loading bar.
        m_area.Forget();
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
    if (m_run->HearsMusic() && !m_settings.check) {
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

// Plays the show as many times as asked, or until a run stops it.
int CShow::Play() {
    m_stats = std::make_unique<CStatsOverlay>(m_font, m_settings.showStats);
    m_run->Begin(*m_display, *m_stats);
    m_player = std::make_unique<CTimelinePlayer>(
        m_timeline, [this](const std::string& name) { return FindEffect(name); });
    m_playhead =
        std::make_unique<CPlayhead>(m_run->Clock(), *m_player, m_settings.startTime, m_stopTime);
    m_controls = std::make_unique<CPlayControls>(*m_playhead, *m_display, *m_stats, m_area,
                                                 m_state.console, m_soundtrack,
                                                 m_settings.fullscreen, m_settings.escapeQuits);
    m_controls->SetScript(m_timeline);
    m_controls->SetFullSizeDrawer(
        [this](int time) { DrawAtSize(time, CDynamicResolution::kFull); });
    m_stats->SetArea(m_area.Width(), m_area.Height(), m_area.FullWidth());
    if (m_settings.edit) {
        WatchFiles();
    }
    m_report.Begin();
    const auto began = SteadyClock::now();
    EStop stop = EStop::End;
    for (int run = 1; m_settings.runs == 0 || run <= m_settings.runs; ++run) {
        stop = PlayRun();
        m_run->RunEnded(run);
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
    const EStop started = m_run->Start(*m_playhead, *this);
    if (started != EStop::None) {
        return started;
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
        const int64_t now = m_run->Clock().Now();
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
            m_run->FrameShown(turnBegan);
        }
        const SteadyClock::duration asleep = m_run->Pace(began, drawn);
        // A frame's time is the whole turn of the loop, the wait for the driver or the display
        // included (what the next frame waits for), a sleep to the next frame's deadline not.
        if (drawn) {
            m_report.AddFrame(
                std::chrono::duration<double, std::milli>(SteadyClock::now() - turnBegan - asleep)
                    .count());
        }
        m_run->Clock().FrameDone();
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
    const int time = m_run->Clock().Now();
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
    const bool paused = m_run->Clock().Paused();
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

// The show's clock follows the music now loaded (`sound`), or none, from `time`, paused if the
// show was; the playhead moves with the run's clock.
void CShow::FollowSound(bool sound, int time, bool paused) {
    m_run->FollowSound(sound, time, paused);
    m_playhead->SetClock(m_run->Clock());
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
        FollowSound(!path.empty(), time, m_run->Clock().Paused());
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
    if (time >= m_stopTime) {
        m_run->EndedBehind();
    }
    m_playhead->Seek(time);
    const std::string at = TimeText(m_run->Clock().Now());
    Say("reloaded " + m_settings.scriptFile + " at " + at + ": " +
        std::to_string(m_timeline.events.size()) + " events, ends at " + TimeText(m_stopTime));
    m_report.Reloaded(++m_reloads, at);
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
        m_interruptedAt = static_cast<int>(std::min<int64_t>(m_run->Clock().Now(), m_stopTime));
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
    const bool still = m_run->Still();
    // A still picture needs no speed: one drawn smaller is drawn again at the full size.
    const bool smaller = m_area.Width() != m_area.FullWidth();
    if (still && !redraw && !smaller) {
        return false;
    }
    DrawUnseen(time, m_run->Eighths(time, still));
    return true;
}

// Any frame, seen or not, is drawn and checked alike.
void CShow::DrawUnseen(int time, int eighths) {
    DrawAtSize(time, eighths);
    if (m_settings.glCheck) {
        CheckGL(time);
    }
}

bool CShow::InterruptedAt(int time) {
    if (!Interrupted()) {
        return false;
    }
    m_interruptedAt = time;
    return true;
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
            m_run->KeepFullSize();
        }
        m_stats->SetArea(m_area.Width(), m_area.Height(), m_area.FullWidth());
    }
    if (m_display->TakesAreaOfSize(m_area.Width(), m_area.Height()) && !OverlaysShown()) {
        m_area.DrawIntoWindow();
    } else {
        m_area.DrawOffscreen();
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

// Shows the drawing area with the overlays on top, where the run shows anything. The overlays
// are drawn over a copy of the picture: a frame drawn straight into the window is taken back
// into the area first, so that the next frame finds no overlay in what it draws over.
void CShow::Present(int time) {
    if (!OverlaysShown()) {
        m_run->Present(m_area, nullptr);
        return;
    }
    m_area.DrawOffscreen();
    const bool paused = m_run->Clock().Paused();
    m_run->Present(m_area, [this, time, paused](int width, int height) {
        DrawOverlays(width, height, time, paused);
    });
}

bool CShow::OverlaysShown() const {
    return m_stats->Shown() || m_controls->OverlayShown() ||
           (m_edit != nullptr && !m_edit->ErrorLines().empty());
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
        std::fputs(OptionsUsage().c_str(), stdout);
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
