// The show in a browser page. The page owns the frame loop, so the show is a state machine
// stepped once a browser frame: it loads the effects one a step (the loading bar shows between
// them while their pictures decode), waits for the viewer's start (browsers play no sound
// before a click), then plays on the music's clock. With ?shots=T1,T2,... it instead plays
// the whole show on the frame grid of --fps as fast as it can, as --headless --shots does,
// handing the frame at or after each time to the page, then a report: GL errors, frame rate
// and the audio clock.
#include "DemoGL.h"

#include "Clock.h"
#include "Console.h"
#include "Display.h"
#include "Font.h"
#include "FontAtlas.h"
#include "FrameBuffer.h"
#include "HostEffectParams.h"
#include "LoadingScreen.h"
#include "Playhead.h"
#include "RuntimeState.h"
#include "Seek.h"
#include "Settings.h"
#include "Timeline.h"
#include "WebAudio.h"
#include "WebPage.h"
#include "WebShowOptions.h"

#include "BoundedFile.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Where the page's packed data (script, pictures, font) lies in the browser's file system.
const char kDataDir[] = "/data";
// A shots run draws frames for this long within one browser frame, milliseconds, so that the
// page stays responsive and shows its progress.
const double kShotsStepMs = 40.0;
// The audio check after the shots: how long the music may take to be ready, and how long its
// clock is watched, page milliseconds.
const double kAudioWaitMs = 20000.0;
const double kAudioCheckMs = 1500.0;
// A font atlas file is read only up to this size; the larger of the two is 32 KiB.
const size_t kMaxFontAtlasBytes = 1 << 20;

void Error(const std::string& line) {
    std::fprintf(stderr, "brimsel: %s\n", line.c_str());
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c >= 0 && c < 0x20 ? ' ' : c;
    }
    return out + "\"";
}

class CWebShow {
public:
    CWebShow(SRuntimeState& state, const SWebShowOptions& options, const std::string& title)
        : m_state(state), m_options(options) {
        m_settings.title = title;
    }

    bool Open();
    // One browser frame's work; false once the show has nothing more to do.
    bool Step();

private:
    enum class EPhase { Loading, Waiting, Playing, Shots, AudioCheck, Done };

    bool StepLoading();
    void BeginPlaying();
    bool StepPlaying();
    bool StepShots();
    bool StepAudioCheck();
    void HandleKeys();
    void ShowPlayingStatus(int time);
    void DrawFrame(int time);
    void CheckGL(int time);
    void ReportShots();
    CEffect* FindEffect(const std::string& name) const;

    SRuntimeState& m_state;
    SWebShowOptions m_options;
    SSettings m_settings;
    STimeline m_timeline;
    int m_stopTime = 0;
    std::unique_ptr<CDisplay> m_display;
    CFrameBuffer m_area;
    CFont m_font;
    std::unique_ptr<CLoadingScreen> m_loading;
    std::unique_ptr<CTimelinePlayer> m_player;
    std::unique_ptr<CClock> m_clock;
    std::unique_ptr<CPlayhead> m_playhead;
    std::vector<int> m_sceneStarts;
    std::string m_status; // the page's status line while playing
    EPhase m_phase = EPhase::Loading;
    int m_loaded = 0; // effects whose Init has run
    int m_glErrors = 0;
    std::string m_firstGlError;
    // The shots run: what is left to hand out, frames drawn, and the page's clocks at its
    // start, for the frame rate and the audio clock's report.
    std::vector<int> m_pendingShots;
    long long m_framesDrawn = 0;
    double m_shotsBeganMs = 0.0;
    double m_audioAtShotsBegan = -1.0;
    std::vector<uint8_t> m_pixels;
    std::string m_shotsReport; // the shots run's figures, reported with the audio check's
    // The audio check after the shots: the music's clock, and the page's clock and the show
    // time it gave when it started.
    std::unique_ptr<CWebAudioClock> m_audioClock;
    double m_audioCheckBeganMs = 0.0;
    int64_t m_audioCheckShowBegan = 0;
};

bool CWebShow::Open() {
    m_settings.width = m_options.width;
    m_settings.height = m_options.height;
    m_settings.loadingScreen = true;
    m_settings.loadingPicture = true;
    m_settings.loadingConsole = true;
    m_settings.loadingBar = true;
    m_state.textures.SetDataDir(kDataDir);

    std::vector<std::string> names;
    for (const SRegistration& r : m_state.effects) {
        names.push_back(r.name);
    }
    std::vector<SDiagnostic> diagnostics;
    const std::string script = m_state.variables.scriptFile;
    if (!LoadTimeline(std::string(kDataDir) + "/" + script, script, names, HostEffectParams(),
                      m_timeline, diagnostics)) {
        for (const SDiagnostic& d : diagnostics) {
            if (!d.warning) {
                Error(d.Format());
            }
        }
        return false;
    }
    m_stopTime = m_timeline.EndTime();
    for (int shot : m_options.shots) {
        if (GridFrameTime(GridFrameAtOrAfter(shot, m_options.fps), m_options.fps) >= m_stopTime) {
            Error("shot " + FormatTimelineTime(shot) + " lies at or after the show's end " +
                  FormatTimelineTime(m_stopTime));
            return false;
        }
    }

    m_display = CreateCanvasDisplay();
    SDisplayConfig config;
    config.width = m_settings.width;
    config.height = m_settings.height;
    std::string error;
    if (!m_display->Open(config, error) ||
        !m_area.Create(m_settings.width, m_settings.height, error)) {
        Error(error);
        return false;
    }
    const int fontHeight = m_settings.height >= 720 ? 18 : 12;
    std::vector<unsigned char> bytes;
    SFileFailure failure;
    SFontAtlas atlas;
    const std::string fontFile =
        std::string(kDataDir) + "/fonts/font" + std::to_string(fontHeight) + ".bin";
    if (ReadBoundedFile(fontFile, kMaxFontAtlasBytes, bytes, failure) &&
        ParseFontAtlas(bytes, atlas, error)) {
        m_font.Create(m_state.textures, atlas);
    }
    m_settings.loadingPicture = m_options.shots.empty();
    m_loading = std::make_unique<CLoadingScreen>(m_settings, m_state.loadingBar, m_state.console,
                                                 m_font, m_area, *m_display, m_state.textures);
    m_state.console.AddLine(m_settings.title + " in the browser, drawing area " +
                            std::to_string(m_settings.width) + "x" +
                            std::to_string(m_settings.height));
    return true;
}

bool CWebShow::Step() {
    switch (m_phase) {
    case EPhase::Loading:
        return StepLoading();
    case EPhase::Waiting:
        if (WebPageStarted() && (WebAudioReady() || WebAudioFailed())) {
            BeginPlaying();
        } else {
            m_display->Present(m_area, nullptr);
        }
        return true;
    case EPhase::Playing:
        return StepPlaying();
    case EPhase::Shots:
        return StepShots();
    case EPhase::AudioCheck:
        return StepAudioCheck();
    case EPhase::Done:
        break;
    }
    return false;
}

// One effect's Init a step, the loading screen drawn after it.
bool CWebShow::StepLoading() {
    const int total = static_cast<int>(m_state.effects.size());
    if (m_loaded < total) {
        const SRegistration& r = m_state.effects[m_loaded];
        if (r.effect->Init(m_settings.width, m_settings.height) != 0) {
            Error("effect " + r.name + " failed to initialise: " + m_state.textures.LastError());
            SetPageStatus("failed: " + r.name + " did not load");
            ReportToPage("{\"failed\":" + Quoted(r.name + ": " + m_state.textures.LastError()) +
                         "}");
            m_phase = EPhase::Done;
            return false;
        }
        ++m_loaded;
        // A shots run draws nothing but the show, as --headless does, so that the drawing
        // area and the GL state hold nothing of a loading screen when the first frame begins.
        if (m_options.shots.empty()) {
            m_loading->Draw(m_loaded, total);
        }
        SetPageStatus("loading " + std::to_string(m_loaded) + "/" + std::to_string(total));
        return true;
    }
    m_loading.reset();
    m_player = std::make_unique<CTimelinePlayer>(
        m_timeline, [this](const std::string& name) { return FindEffect(name); });
    m_sceneStarts = SceneStarts(m_timeline);
    if (!m_options.shots.empty()) {
        m_clock = std::make_unique<CFixedRateClock>(m_options.fps);
        m_playhead = std::make_unique<CPlayhead>(*m_clock, *m_player, 0, m_stopTime);
        m_playhead->Seek(0);
        m_pendingShots = m_options.shots;
        m_shotsBeganMs = PageMilliseconds();
        m_audioAtShotsBegan = WebAudioContextSeconds();
        SetPageStatus("rendering shots");
        m_phase = EPhase::Shots;
        return true;
    }
    SetPageStatus("ready");
    m_phase = EPhase::Waiting;
    return true;
}

// The music's clock when the page has music, the page's own otherwise.
void CWebShow::BeginPlaying() {
    if (WebAudioReady()) {
        m_clock = std::make_unique<CWebAudioClock>();
    } else {
        m_clock = std::make_unique<CRealTimeClock>();
    }
    m_playhead = std::make_unique<CPlayhead>(*m_clock, *m_player, m_options.startTime, m_stopTime);
    m_playhead->Seek(m_options.startTime);
    std::printf("brimsel: playing from %s, the clock on %s\n",
                FormatTimelineTime(m_options.startTime).c_str(),
                WebAudioReady() ? CWebAudioClock::Source().c_str() : "the page's clock");
    m_phase = EPhase::Playing;
}

bool CWebShow::StepPlaying() {
    HandleKeys();
    const int64_t now = m_clock->Now();
    if (now >= m_stopTime) {
        // The show's end stays on screen, paused, for the keys to take it back.
        m_clock->SetPaused(true);
        m_playhead->Seek(m_stopTime - 1);
        return true;
    }
    const int time = static_cast<int>(now);
    ShowPlayingStatus(time);
    const bool redraw = m_playhead->TakeRedraw();
    if (m_clock->Paused() && !redraw) {
        // The area holds the paused frame: shown again, it survives a resized canvas.
        m_display->Present(m_area, nullptr);
        return true;
    }
    m_player->Advance(time);
    DrawFrame(time);
    m_display->Present(m_area, nullptr);
    return true;
}

// "playing 1:05.000" or "paused 1:05.000", with ", muted" while the music is: the status line
// under the canvas, changed only when the text does.
void CWebShow::ShowPlayingStatus(int time) {
    const auto* audio = dynamic_cast<const CWebAudioClock*>(m_clock.get());
    const std::string status = std::string(m_clock->Paused() ? "paused " : "playing ") +
                               FormatTimelineTime(time) +
                               (audio != nullptr && audio->Muted() ? ", muted" : "") +
                               (audio == nullptr ? ", silent" : "");
    if (status != m_status) {
        m_status = status;
        SetPageStatus(status);
    }
}

// Space pauses, the arrows, Page Up/Down, Home and End jump as in the window, comma and period
// step a frame, M mutes.
void CWebShow::HandleKeys() {
    SDisplayEvent event;
    while (m_display->PollEvent(event)) {
        if (event.type != SDisplayEvent::KeyDown) {
            continue;
        }
        if (event.key == EKey::Space) {
            m_clock->SetPaused(!m_clock->Paused());
            continue;
        }
        if (event.key == EKey::M) {
            if (auto* audio = dynamic_cast<CWebAudioClock*>(m_clock.get())) {
                audio->SetMuted(!audio->Muted());
            }
            continue;
        }
        static const struct {
            EKey key;
            ESeek seek;
            ESeek shifted;
        } kJumps[] = {
            {EKey::Left, ESeek::Back5s, ESeek::Back1s},
            {EKey::Right, ESeek::Forward5s, ESeek::Forward1s},
            {EKey::Comma, ESeek::FrameBack, ESeek::FrameBack},
            {EKey::Period, ESeek::FrameForward, ESeek::FrameForward},
            {EKey::PageUp, ESeek::PreviousScene, ESeek::PreviousScene},
            {EKey::PageDown, ESeek::NextScene, ESeek::NextScene},
            {EKey::Home, ESeek::Home, ESeek::Home},
            {EKey::End, ESeek::End, ESeek::End},
        };
        for (const auto& jump : kJumps) {
            if (jump.key != event.key) {
                continue;
            }
            SSeekContext context;
            context.now = static_cast<int>(std::min<int64_t>(m_clock->Now(), m_stopTime - 1));
            context.paused = m_clock->Paused();
            context.startTime = m_options.startTime;
            context.endTime = m_stopTime;
            context.sceneStarts = m_sceneStarts;
            const SSeekResult target = SeekTarget(event.shift ? jump.shifted : jump.seek, context);
            m_clock->SetPaused(target.paused);
            m_playhead->Seek(target.time);
        }
    }
}

// Frames of the grid from 0:00 to the show's end for one browser frame's worth of time; each
// frame at or after the next shot's time goes to the page. The whole show is played, so that
// the report's GL errors and frame rate are the whole show's.
bool CWebShow::StepShots() {
    const double began = PageMilliseconds();
    bool ended = false;
    while (PageMilliseconds() - began < kShotsStepMs) {
        const int64_t now = m_clock->Now();
        if (now >= m_stopTime) {
            ended = true;
            break;
        }
        const int time = static_cast<int>(now);
        m_player->Advance(time);
        DrawFrame(time);
        ++m_framesDrawn;
        while (!m_pendingShots.empty() && time >= m_pendingShots.front()) {
            m_area.Read(m_pixels);
            HandShotToPage(m_pendingShots.front(), m_area.Width(), m_area.Height(), m_pixels);
            m_pendingShots.erase(m_pendingShots.begin());
        }
        m_clock->FrameDone();
    }
    m_display->Present(m_area, nullptr);
    if (!ended) {
        return true;
    }
    m_player->StopAll();
    ReportShots();
    m_audioCheckBeganMs = PageMilliseconds();
    m_phase = EPhase::AudioCheck;
    return true;
}

// After the shots, the music plays from 0:00 for kAudioCheckMs of the page's clock, and the
// report says how far the show's clock on it went: it runs only if the sound does.
bool CWebShow::StepAudioCheck() {
    const double now = PageMilliseconds();
    if (m_audioClock == nullptr) {
        const bool failed = WebAudioFailed() || now - m_audioCheckBeganMs > kAudioWaitMs;
        if (!WebAudioReady() && !failed) {
            return true;
        }
        if (failed) {
            ReportToPage(m_shotsReport + ",\"audioClock\":\"none\"}");
            m_phase = EPhase::Done;
            return false;
        }
        m_audioClock = std::make_unique<CWebAudioClock>();
        m_audioCheckBeganMs = now;
        m_audioCheckShowBegan = m_audioClock->Now();
        return true;
    }
    if (now - m_audioCheckBeganMs < kAudioCheckMs) {
        return true;
    }
    char numbers[160];
    std::snprintf(numbers, sizeof numbers,
                  ",\"audioShowBegan\":%lld,\"audioShowEnded\":%lld,\"audioPageMs\":%.1f",
                  static_cast<long long>(m_audioCheckShowBegan),
                  static_cast<long long>(m_audioClock->Now()), now - m_audioCheckBeganMs);
    m_audioClock->SetPaused(true);
    ReportToPage(m_shotsReport + numbers + ",\"audioClock\":" + Quoted(CWebAudioClock::Source()) +
                 "}");
    SetPageStatus("shots done");
    m_phase = EPhase::Done;
    return false;
}

void CWebShow::DrawFrame(int time) {
    m_area.BeginFrame();
    m_player->Render(time, [this] { m_area.ScaleEffectViewport(); });
    CheckGL(time);
}

void CWebShow::CheckGL(int time) {
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (m_glErrors++ == 0) {
            char line[96];
            std::snprintf(line, sizeof line, "GL error 0x%04X in the frame at %s", e,
                          FormatTimelineTime(time).c_str());
            m_firstGlError = line;
            Error(line);
        }
    }
}

// What the page's reader checks: GL errors, frames drawn a second of the page's clock, and
// the audio context's time at the start and the end of the run; the audio check adds its
// figures and ends the report.
void CWebShow::ReportShots() {
    const double seconds = (PageMilliseconds() - m_shotsBeganMs) / 1000.0;
    char numbers[256];
    std::snprintf(numbers, sizeof numbers,
                  "\"frames\":%lld,\"seconds\":%.3f,\"fps\":%.2f,\"audioBegan\":%.4f,"
                  "\"audioEnded\":%.4f",
                  m_framesDrawn, seconds, seconds > 0 ? m_framesDrawn / seconds : 0.0,
                  m_audioAtShotsBegan, WebAudioContextSeconds());
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    m_shotsReport = "{\"done\":true,\"glErrors\":" + std::to_string(m_glErrors) +
                    ",\"firstGlError\":" + Quoted(m_firstGlError) + "," + numbers +
                    ",\"renderer\":" + Quoted(renderer != nullptr ? renderer : "");
    SetPageStatus("checking the audio clock");
}

CEffect* CWebShow::FindEffect(const std::string& name) const {
    for (const SRegistration& r : m_state.effects) {
        if (r.name == name) {
            return r.effect;
        }
    }
    return nullptr;
}

} // namespace

// The browser's side of DEMOGL_AppRun. It never returns to the entry routine: the page keeps
// the show, its effects and the runtime alive for as long as it is open.
int RunShow(SRuntimeState& state, const SShowRequest& request) {
    SWebShowOptions options;
    std::string error;
    if (!ParseWebShowOptions([](const std::string& name) { return PageParameter(name); }, options,
                             error)) {
        Error(error);
        SetPageStatus("failed: " + error);
        ReportToPage("{\"failed\":" + Quoted(error) + "}");
        return 2;
    }
    auto show = std::make_shared<CWebShow>(state, options, request.title);
    if (!show->Open()) {
        SetPageStatus("failed: see the browser's console");
        ReportToPage("{\"failed\":\"the show did not open\"}");
        return 1;
    }
    RunEveryBrowserFrame([show] { return show->Step(); });
    return 0;
}
