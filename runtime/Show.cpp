// The show: command line, data folder, script, display, loading screen with every effect's
// Init, then the frame loop that plays the timeline in a window, headless or into a video.
#include "DemoGL.h"

#include "Clock.h"
#include "Display.h"
#include "HostEffectParams.h"
#include "FrameCheck.h"
#include "Font.h"
#include "FrameBuffer.h"
#include "FramePacer.h"
#include "ImageFile.h"
#include "Options.h"
#include "PicturesToLoad.h"
#include "Progress.h"
#include "Resources.h"
#include "RuntimeState.h"
#include "Timeline.h"
#include "VideoExport.h"

#include <GL/gl.h>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface (its header comes with clang only).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <malloc.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const int kExitOk = 0;
const int kExitFailed = 1;
const int kExitUsage = 2;

void Error(const std::string& line) {
    std::fprintf(stderr, "brimsel: %s\n", line.c_str());
}

bool IsDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ExecutableDir() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return "";
    }
    path[n] = '\0';
    std::string dir(path);
    return dir.substr(0, dir.rfind('/'));
}

// The data folder: --data, else $BRIMSEL_DATA, else the folder the executable was built from,
// else beside or above the executable, else the working directory.
std::string FindDataDir(const SOptions& options, const std::string& scriptFile) {
    if (!options.dataDir.empty()) {
        return options.dataDir;
    }
    if (const char* env = std::getenv("BRIMSEL_DATA")) {
        if (env[0] != '\0') {
            return env;
        }
    }
    const std::string exe = ExecutableDir();
    const std::string candidates[] = {BRIMSEL_SOURCE_DATA_DIR, exe, exe + "/..",
                                      exe + "/../share/brimselzaplex", "."};
    for (const std::string& dir : candidates) {
        struct stat info;
        if (!dir.empty() && stat((dir + "/" + scriptFile).c_str(), &info) == 0) {
            return dir;
        }
    }
    return BRIMSEL_SOURCE_DATA_DIR;
}

// Drawing-area sizes the start-up record's resolution index picks.
void ResolutionSize(int index, int& width, int& height) {
    static const int kSizes[][2] = {{640, 360}, {960, 540}, {1280, 720}, {1920, 1080}};
    if (index < 0 || index > 3) {
        index = 2;
    }
    width = kSizes[index][0];
    height = kSizes[index][1];
}

// While a headless run or a video export plays, Ctrl-C and SIGTERM are held back and looked
// for after every frame, so that the running effects get their End and an export can remove
// its partial file before the program ends. They are blocked before any thread starts, so
// that every thread (the GL driver's too) inherits it.
void HoldInterrupts() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool Interrupted() {
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1;
}

const char* const kInterrupted = "video export interrupted; no file written";

// Display lists alive in the current context. Mesa hands out list names upwards from 1 and
// never reuses one, so a fresh name bounds every name in use.
int CountDisplayLists() {
    const GLuint probe = glGenLists(1);
    int count = 0;
    for (GLuint name = 1; name < probe; ++name) {
        count += glIsList(name) == GL_TRUE ? 1 : 0;
    }
    if (probe != 0) {
        glDeleteLists(probe, 1);
    }
    return count;
}

// A "VmRSS:" style field of /proc/self/status in kB, or -1.
long StatusKb(const char* field) {
    FILE* file = std::fopen("/proc/self/status", "r");
    if (file == nullptr) {
        return -1;
    }
    long kb = -1;
    char line[256];
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::strncmp(line, field, length) == 0) {
            kb = std::strtol(line + length, nullptr, 10);
            break;
        }
    }
    std::fclose(file);
    return kb;
}

// Bytes the program has allocated and not freed, in kB: unlike the resident size, this does
// not move with how the allocator and the GL driver map and keep pages.
long HeapInUseKb() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
#endif
}

std::string TimeText(int ms) {
    return FormatTimelineTime(ms < 0 ? 0 : ms);
}

struct SFrameStats {
    std::vector<double> frameMs;
    void Add(double ms) { frameMs.push_back(ms); }
    double Median() const {
        if (frameMs.empty()) {
            return 0.0;
        }
        std::vector<double> sorted = frameMs;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        return sorted[sorted.size() / 2];
    }
};

class CShow {
public:
    CShow(SRuntimeState& state, const SShowRequest& request, const SOptions& options)
        : m_state(state), m_request(request), m_options(options) {}

    int Run();

private:
    bool LoadScript();
    int Check();
    bool OpenDisplay();
    bool OpenVideo();
    bool InitEffects();
    int Play();
    bool PlayOnce(CClock& clock, bool& quit);
    void DrawLoadingScreen(int done, int total);
    void DrawStats(int width, int height, int time, bool paused);
    bool HandleKey(EKey key, CClock& clock, bool& quit);
    void Seek(CClock& clock, int time);
    void WriteScreenshot(int time);
    bool WriteShot(const std::string& path, std::string& error);
    int VideoFrameCount(int fps) const;
    void Say(const std::string& line);
    bool ReportFrameCheck();
    bool CheckReleased(int run);
    void Shutdown();

    SRuntimeState& m_state;
    const SShowRequest& m_request;
    const SOptions& m_options;
    std::string m_dataDir;
    STimeline m_timeline;
    std::unique_ptr<CTimelinePlayer> m_player;
    std::unique_ptr<CDisplay> m_display;
    CFrameBuffer m_area;
    CFont m_font;
    int m_width = 1280;
    int m_height = 720;
    bool m_headless = false;
    bool m_showStats = false;
    int m_startTime = 0;
    int m_endTime = 0;
    unsigned int m_bitmapTexture = 0;
    SFrameStats m_stats;
    // When the window showed its recent frames, for the rate on the statistics line.
    std::deque<std::chrono::steady_clock::time_point> m_presented;
    bool m_redraw = false; // a jump while paused: draw the frame at the new time once
    bool m_fullscreen = false;
    bool m_vsync = true;
    std::unique_ptr<CProgressLine> m_progress; // on the terminal while a video is exported
    int m_videoFrames = 0;
    std::chrono::steady_clock::time_point m_videoBegan;
    std::vector<int> m_pendingShots;
    std::unique_ptr<CVideoExport> m_video;
    std::unique_ptr<CFrameCheck> m_frameCheck;
    std::vector<uint8_t> m_pixels;
    int m_glErrors = 0;
    CFramePacer m_pacer{StartupMarkWanted()};
    int m_listsBefore = 0;  // display lists alive before the first run (the runtime's own)
    bool m_released = true; // every run gave back all its textures and display lists
};

int CShow::Run() {
    KeepFreedMemoryForRendering();
    const SStartupDat& startup = *m_request.startup;
    m_headless = m_options.headless || !m_options.video.empty() || m_options.verify ||
                 !m_options.hashFile.empty();
    if (m_headless && !m_options.check) {
        HoldInterrupts();
    }
    m_dataDir = FindDataDir(m_options, m_state.variables.scriptFile);
    if (!IsDirectory(m_dataDir)) {
        Error("data folder '" + m_dataDir + "' not found (use --data DIR)");
        return kExitFailed;
    }
    m_state.textures.SetDataDir(m_dataDir);
    // The pictures the registered effects will load decode on other threads while the script
    // loads and the display opens.
    m_state.textures.Predecode(PicturesToLoad(m_state.effects));
    if (!LoadScript()) {
        return kExitFailed;
    }
    if (m_timeline.EndTime() <= 0) {
        Error(m_state.variables.scriptFile + ": the script plays nothing (it ends at 0:00.000)");
        return kExitFailed;
    }
    if (m_options.check) {
        return Check();
    }

    ResolutionSize(startup.m_resolution, m_width, m_height);
    if (m_options.width > 0) {
        m_width = m_options.width;
        m_height = m_options.height;
    }
    m_showStats = m_state.variables.showStats;
    m_startTime = m_options.start >= 0 ? m_options.start : m_state.variables.startTime;
    m_endTime = m_timeline.EndTime();
    if (m_options.to >= 0 && m_options.to < m_endTime) {
        m_endTime = m_options.to;
    }
    if (m_startTime >= m_endTime) {
        Error("start time " + TimeText(m_startTime) + " is at or after the show's end " +
              TimeText(m_endTime));
        return kExitFailed;
    }
    m_pendingShots = m_options.shots;
    std::sort(m_pendingShots.begin(), m_pendingShots.end());
    if (!m_pendingShots.empty()) {
        std::string error;
        if (!MakeDirectories(m_options.outDir, error)) {
            Error("cannot create the shots folder: " + error);
            return kExitFailed;
        }
    }

    if (!OpenDisplay()) {
        return kExitFailed;
    }
    if (!OpenVideo()) {
        Shutdown();
        return kExitFailed;
    }
    if (!InitEffects()) {
        Shutdown();
        return kExitFailed;
    }
    const int result = Play();
    Shutdown();
    return result;
}

bool CShow::LoadScript() {
    std::vector<std::string> names;
    for (const SRegistration& r : m_state.effects) {
        names.push_back(r.name);
    }
    const std::string& file = m_state.variables.scriptFile;
    std::vector<SDiagnostic> diagnostics;
    const bool ok = LoadTimeline(m_dataDir + "/" + file, file, names, HostEffectParams(),
                                 m_timeline, diagnostics);
    for (const SDiagnostic& d : diagnostics) {
        // Warnings are for --check; a playing show only stops on errors. Flushed line by line
        // so that warnings and errors keep their line order in a pipe too.
        if (!d.warning || m_options.check) {
            std::FILE* stream = d.warning ? stdout : stderr;
            std::fprintf(stream, "%s\n", d.Format().c_str());
            std::fflush(stream);
        }
    }
    if (ok && !m_state.variables.scriptName.empty()) {
        m_state.console.AddLine("script " + m_state.variables.scriptName + " (" + file +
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
        if (r.effect->Init(m_width, m_height) != 0) {
            Error("effect " + r.name + " failed to initialise: " + m_state.textures.LastError());
            ++failed;
        }
    }
    if (failed != 0) {
        return kExitFailed;
    }
    std::printf("%s: ok, %d effects used, show length %s\n", m_state.variables.scriptFile.c_str(),
                static_cast<int>(m_timeline.StartedEffects().size()),
                TimeText(m_timeline.EndTime()).c_str());
    return kExitOk;
}

bool CShow::OpenDisplay() {
    const SStartupDat& startup = *m_request.startup;
    SDisplayConfig config;
    config.width = m_width;
    config.height = m_height;
    config.fullscreen = m_options.windowMode >= 0 ? m_options.windowMode == 1 : !startup.m_windowed;
    m_fullscreen = config.fullscreen;
    config.vsync = !m_options.noVsync && startup.m_vsync && m_state.variables.swapInterval != 0;
    config.hideCursor = startup.m_hideCursor;
    config.letterbox = m_state.variables.letterbox;
    m_vsync = config.vsync;
    config.display = startup.m_display;
    config.title =
        startup.m_title[0] != '\0'
            ? std::string(startup.m_title, strnlen(startup.m_title, sizeof startup.m_title))
            : m_request.title;
    if (m_request.iconId == 101) {
        config.icon = &ResourceIcon();
    }
    std::string error;
    if (m_headless) {
        m_display = CreateHeadlessDisplay();
    } else {
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        const bool offscreenDriver = driver != nullptr && std::string(driver) == "offscreen";
        if ((x11 == nullptr || x11[0] == '\0') && (wayland == nullptr || wayland[0] == '\0') &&
            !offscreenDriver) {
            Error("no display to open a window on (DISPLAY is not set); use --headless to "
                  "render offscreen");
            return false;
        }
        m_display = CreateWindowDisplay();
    }
    if (!m_display->Open(config, error)) {
        Error(error + (m_headless ? "" : "; use --headless to render offscreen"));
        return false;
    }
    if (!m_area.Create(m_width, m_height, error)) {
        Error(error);
        return false;
    }
    m_font.Create(m_state.textures, m_height >= 720 ? 18 : 12);
    return true;
}

// Starts ffmpeg before the effects load, so that an export that cannot be made says so at once.
bool CShow::OpenVideo() {
    if (m_options.video.empty()) {
        return true;
    }
    const int fps = m_options.fps > 0 ? m_options.fps : 60;
    m_video = std::make_unique<CVideoExport>();
    std::string error;
    if (!m_video->Open(m_options.video, m_width, m_height, fps, error)) {
        Error(error);
        m_video.reset();
        return false;
    }
    m_progress =
        std::make_unique<CProgressLine>(stderr, isatty(STDERR_FILENO) == 1, VideoFrameCount(fps));
    return true;
}

bool CShow::InitEffects() {
    const SStartupDat& startup = *m_request.startup;
    const bool drawLoading =
        !m_headless && m_request.showLoadingScreen && startup.m_showLoadingScreen;
    if (drawLoading && m_request.bitmapId == 101) {
        const SResourceImage& image = ResourceLoadingBitmap();
        m_bitmapTexture = m_state.textures.ReserveName();
        glBindTexture(GL_TEXTURE_2D, m_bitmapTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, image.rgba);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (startup.m_showSetupLines) {
        m_state.console.AddLine(
            std::string(m_request.title) + " by " +
            std::string(startup.m_group, strnlen(startup.m_group, sizeof startup.m_group)));
        m_state.console.AddLine("drawing area " + std::to_string(m_width) + "x" +
                                std::to_string(m_height) + (m_headless ? ", headless" : ""));
    }
    const int total = static_cast<int>(m_state.effects.size());
    for (int i = 0; i < total; ++i) {
        if (drawLoading) {
            DrawLoadingScreen(i, total);
        }
        const SRegistration& r = m_state.effects[i];
        if (r.effect->Init(m_width, m_height) != 0) {
            Error("effect " + r.name + " failed to initialise: " + m_state.textures.LastError());
            return false;
        }
    }
    if (drawLoading) {
        DrawLoadingScreen(total, total);
    }
    if (m_bitmapTexture != 0) {
        glDeleteTextures(1, &m_bitmapTexture);
        m_bitmapTexture = 0;
    }
    return true;
}

void CShow::DrawLoadingScreen(int done, int total) {
    const SLoadingBar& bar = m_state.loadingBar;
    const float w = static_cast<float>(m_width);
    const float h = static_cast<float>(m_height);
    m_area.BeginFrame();
    glClearColor(0.04f, 0.04f, 0.06f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);

    // The loading picture stands at the left, as tall as most of the screen.
    float textX = 0.05f * w;
    if (m_bitmapTexture != 0) {
        const SResourceImage& image = ResourceLoadingBitmap();
        const float scale = 0.8f * h / image.height;
        const float bw = image.width * scale, bh = image.height * scale;
        const float bx = 0.05f * w, by = 0.5f * (h - bh);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, m_bitmapTexture);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(bx, by);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(bx + bw, by);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(bx + bw, by + bh);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(bx, by + bh);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        textX = bx + bw + 0.03f * w;
    }

    // Console lines fill the space beside the picture, newest at the bottom.
    if (m_font.Ok() && m_request.startup->m_showConsole) {
        const int lineHeight = m_font.CellHeight();
        const auto& lines = m_state.console.Lines();
        const int fit = std::max(1, static_cast<int>(0.8f * h) / lineHeight);
        const int first = std::max(0, static_cast<int>(lines.size()) - fit);
        float y = 0.9f * h;
        glColor4f(0.85f, 0.8f, 0.7f, 1.0f);
        for (int i = first; i < static_cast<int>(lines.size()); ++i) {
            m_font.Draw(textX, y, lines[i]);
            y -= lineHeight;
        }
    }

    if (bar.enabled && m_state.variables.showLoadingBar) {
        const float x0 = bar.x * w, y0 = bar.y * h, bw = bar.width * w, bh = bar.height * h;
        const float filled = total > 0 ? bw * done / total : bw;
        if (bar.blend) {
            glEnable(GL_BLEND);
            glBlendFunc(bar.srcBlend, bar.dstBlend);
        }
        if (bar.drawBackground) {
            glColor4f(bar.back[0], bar.back[1], bar.back[2], bar.opacity);
            glRectf(x0 + filled, y0, x0 + bw, y0 + bh);
        }
        glColor4f(bar.bar[0], bar.bar[1], bar.bar[2], bar.opacity);
        glRectf(x0, y0, x0 + filled, y0 + bh);
        glDisable(GL_BLEND);
    }
    m_display->Present(m_area, nullptr);
}

// Jumps the way --start does: the effects are ended and brought to where playback would have
// them at `time`, which stays inside the show.
void CShow::Seek(CClock& clock, int time) {
    time = std::max(0, std::min(time, std::max(0, m_endTime - 1)));
    m_player->Seek(time);
    clock.Seek(time);
    m_redraw = clock.Paused();
}

// What the keys do while the show plays in a window. Each says what it did on standard output.
bool CShow::HandleKey(EKey key, CClock& clock, bool& quit) {
    const int now = clock.Now();
    switch (key) {
    case EKey::Escape:
        if (m_state.variables.escapeQuits) {
            quit = true;
        }
        return true;
    case EKey::Space:
        clock.SetPaused(!clock.Paused());
        Say((clock.Paused() ? "paused at " : "resumed at ") + TimeText(clock.Now()));
        return true;
    case EKey::Left:
    case EKey::Right:
        Seek(clock, now + (key == EKey::Left ? -5000 : 5000));
        Say("jumped to " + TimeText(clock.Now()));
        return true;
    case EKey::Home:
        Seek(clock, m_startTime);
        Say("restarted at " + TimeText(clock.Now()));
        return true;
    case EKey::F1:
        m_showStats = !m_showStats;
        Say(m_showStats ? "statistics shown" : "statistics hidden");
        return true;
    case EKey::F11:
        m_display->ToggleFullscreen();
        m_fullscreen = !m_fullscreen;
        Say(m_fullscreen ? "fullscreen" : "windowed");
        return true;
    case EKey::F12:
        WriteScreenshot(now);
        return true;
    default:
        return false;
    }
}

// The drawing area as it is now, into screenshots/ in the working directory, named after the
// show time; a second picture at the same time gets a number after it.
void CShow::WriteScreenshot(int time) {
    std::string error;
    if (!MakeDirectories("screenshots", error)) {
        Error("cannot write a screenshot: " + error);
        return;
    }
    char stem[64];
    std::snprintf(stem, sizeof stem, "screenshots/brimsel_%06dms", time);
    std::string name = std::string(stem) + ".png";
    struct stat info;
    for (int n = 2; stat(name.c_str(), &info) == 0; ++n) {
        name = std::string(stem) + "-" + std::to_string(n) + ".png";
    }
    if (!WriteShot(name, error)) {
        Error("cannot write a screenshot: " + error);
        return;
    }
    char cwd[4096];
    const std::string where = getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) + "/" : "";
    Say("screenshot written to " + where + name);
}

void CShow::Say(const std::string& line) {
    m_state.console.AddLine(line, false);
}

bool CShow::WriteShot(const std::string& path, std::string& error) {
    std::vector<uint8_t> pixels;
    m_area.Read(pixels);
    return WritePngBottomUp(path, m_width, m_height, pixels, error);
}

// The statistics line in the window's top-left corner: show time, then the time from one
// shown frame to the next and frames per second, both over the last second.
void CShow::DrawStats(int width, int height, int time, bool paused) {
    if (!m_font.Ok()) {
        return;
    }
    double fps = 0.0;
    if (m_presented.size() >= 2) {
        const double span =
            std::chrono::duration<double>(m_presented.back() - m_presented.front()).count();
        fps = span > 0.0 ? (m_presented.size() - 1) / span : 0.0;
    }
    char line[160];
    std::snprintf(line, sizeof line, "%s%s  frame %.1f ms  %.0f fps", TimeText(time).c_str(),
                  paused ? " paused" : "", fps > 0.0 ? 1000.0 / fps : 0.0, fps);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float textWidth = static_cast<float>(m_font.CellWidth() * std::strlen(line));
    const float top = static_cast<float>(height - 8);
    glColor4f(0.0f, 0.0f, 0.0f, 0.6f);
    glRectf(4.0f, top - m_font.CellHeight() - 4.0f, 12.0f + textWidth, top + 4.0f);
    glColor4f(1.0f, 1.0f, 0.8f, 1.0f);
    m_font.Draw(8.0f, top, line);
    glPopAttrib();
}

// Plays the show once from m_startTime to its end (or --to). Sets `quit` when the viewer
// quits or the last shot is written; false when something failed (a write, the export).
bool CShow::PlayOnce(CClock& clock, bool& quit) {
    Seek(clock, m_startTime);
    if (!m_headless) {
        Say("playing from " + TimeText(m_startTime));
    }
    using Clock = std::chrono::steady_clock;
    for (;;) {
        SDisplayEvent event;
        while (m_display->PollEvent(event)) {
            if (event.type == SDisplayEvent::Quit) {
                quit = true;
            } else {
                HandleKey(event.key, clock, quit);
            }
        }
        if (quit) {
            return true;
        }
        const int time = clock.Now();
        if (m_video == nullptr && Interrupted()) {
            Error("interrupted at " + TimeText(time) + "; the show did not finish");
            return false;
        }
        if (time >= m_endTime) {
            return true;
        }
        m_player->Advance(time);
        if (m_player->Finished(time)) {
            return true;
        }
        const Clock::time_point begin = Clock::now();
        // A paused show keeps its last frame in the drawing area and only shows it again.
        const bool draw = !clock.Paused() || m_headless || m_redraw;
        m_redraw = false;
        if (draw) {
            m_area.BeginFrame();
            m_player->Render(time);
            if (m_options.glCheck || m_options.verify || m_state.variables.glCheck) {
                for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
                    ++m_glErrors;
                    char line[96];
                    std::snprintf(line, sizeof line, "GL error 0x%04X in the frame at %s", e,
                                  TimeText(time).c_str());
                    Error(line);
                }
            }
        }
        if (m_frameCheck != nullptr) {
            m_area.Read(m_pixels);
            m_frameCheck->Inspect(time, m_pixels);
        }
        while (!m_pendingShots.empty() && time >= m_pendingShots.front()) {
            const std::string path =
                m_options.outDir + "/shot_" + std::to_string(m_pendingShots.front()) + ".png";
            std::string error;
            if (!WriteShot(path, error)) {
                Error("cannot write shot: " + error);
                return false;
            }
            m_pendingShots.erase(m_pendingShots.begin());
            if (m_pendingShots.empty() && m_video == nullptr) {
                quit = true;
                return true;
            }
        }
        if (m_video != nullptr) {
            std::string error;
            // ffmpeg hears Ctrl-C too and may have stopped first.
            const bool added = m_video->AddFrame(m_area, error);
            if (!added || Interrupted()) {
                m_progress->Finish();
                Error(Interrupted() ? kInterrupted : error);
                return false;
            }
            ++m_videoFrames;
            m_progress->Update(m_videoFrames,
                               std::chrono::duration<double>(Clock::now() - m_videoBegan).count());
        }
        if (draw) {
            m_stats.Add(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        }
        if (m_headless) {
            m_pacer.FrameDone();
        } else {
            const bool stats = m_showStats;
            const bool paused = clock.Paused();
            m_display->Present(m_area, [this, stats, time, paused](int w, int h) {
                if (stats) {
                    DrawStats(w, h, time, paused);
                }
            });
            const Clock::time_point shown = Clock::now();
            m_presented.push_back(shown);
            while (shown - m_presented.front() > std::chrono::seconds(1)) {
                m_presented.pop_front();
            }
            // Showing the same frame again needs no more than the display's rate.
            if (!draw) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // Without vsync the start-up record's frame cap keeps the loop from spinning.
            const int cap = m_request.startup->m_maxFramesPerSecond;
            if (!m_vsync && cap > 0) {
                std::this_thread::sleep_until(begin + std::chrono::microseconds(1000000 / cap));
            }
        }
        clock.FrameDone();
    }
}

int CShow::Play() {
    std::unique_ptr<CClock> clock;
    if (m_headless) {
        const int fps = m_options.fps > 0 ? m_options.fps : (m_options.verify ? 10 : 60);
        clock = std::make_unique<CFixedRateClock>(fps);
    } else {
        clock = std::make_unique<CRealTimeClock>();
    }
    m_player = std::make_unique<CTimelinePlayer>(m_timeline, [this](const std::string& name) {
        for (const SRegistration& r : m_state.effects) {
            if (r.name == name) {
                return r.effect;
            }
        }
        return static_cast<CEffect*>(nullptr);
    });
    m_videoBegan = std::chrono::steady_clock::now();

    if (m_options.verify || !m_options.hashFile.empty()) {
        m_frameCheck = std::make_unique<CFrameCheck>();
    }
    int runs = m_options.runs >= 0 ? m_options.runs : (m_state.variables.loop ? 0 : m_request.runs);
    if ((m_headless && runs == 0 && !m_options.shots.empty()) || m_video != nullptr) {
        runs = 1;
    }
    bool quit = false;
    bool ok = true;
    m_listsBefore = CountDisplayLists();
    const auto began = std::chrono::steady_clock::now();
    for (int run = 0; runs == 0 || run < runs; ++run) {
        ok = PlayOnce(*clock, quit);
        m_player->StopAll();
        m_released = CheckReleased(run + 1) && m_released;
        if (!ok || quit) {
            break;
        }
    }
    m_player->StopAll();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    int result = ok ? kExitOk : kExitFailed;
    if (m_video != nullptr) {
        m_progress->Finish();
        std::string error;
        if (result == kExitOk && m_video->Finish(error)) {
            m_state.console.AddLine("video written to " + m_options.video, false);
        } else {
            if (result == kExitOk) {
                Error(Interrupted() ? kInterrupted : error);
            }
            m_video->Abort();
            result = kExitFailed;
        }
    }
    if (ok && !m_pendingShots.empty()) {
        Error("shot at " + std::to_string(m_pendingShots.front()) +
              " ms lies after the end of the show (" + TimeText(m_endTime) + ")");
        result = kExitFailed;
    }
    if (m_frameCheck != nullptr && ok) {
        m_frameCheck->Finish(m_endTime);
        if (!ReportFrameCheck()) {
            result = kExitFailed;
        }
    }
    if (m_glErrors != 0 || !m_released) {
        result = kExitFailed;
    }
    if (m_headless || m_state.variables.frameSummary) {
        char line[160];
        const size_t frames = m_stats.frameMs.size();
        std::snprintf(line, sizeof line, "%zu frames in %.2f s (%.1f fps), median frame %.2f ms",
                      frames, seconds, seconds > 0.0 ? frames / seconds : 0.0, m_stats.Median());
        m_state.console.AddLine(line, false);
    }
    return result;
}

// Frames an export writes: frame n lies at start + round(n × 1000 / fps) and the last one
// lies before the end.
int CShow::VideoFrameCount(int fps) const {
    int frames = 0;
    while (m_startTime + std::lround(frames * 1000.0 / fps) < m_endTime) {
        ++frames;
    }
    return frames;
}

// After a run every effect has had its End, which gives back what its Prepare took: no texture
// may still be uploaded and no display list left beyond the runtime's own. With
// BRIMSEL_RUN_REPORT set, one line per run also tells what is held and the memory in use.
bool CShow::CheckReleased(int run) {
    const int textures = m_state.textures.UploadedCount();
    const int lists = CountDisplayLists() - m_listsBefore;
    const char* report = std::getenv("BRIMSEL_RUN_REPORT");
    if (report != nullptr && report[0] != '\0') {
        std::printf("run %d: %d textures and %d display lists held, heap %ld kB, resident %ld kB "
                    "(peak %ld kB)\n",
                    run, textures, lists, HeapInUseKb(), StatusKb("VmRSS:"), StatusKb("VmHWM:"));
        std::fflush(stdout);
    }
    if (textures == 0 && lists == 0) {
        return true;
    }
    Error("after run " + std::to_string(run) + " the effects still hold " +
          std::to_string(textures) + " textures and " + std::to_string(lists) +
          " display lists: a Prepare without its End");
    return false;
}

bool CShow::ReportFrameCheck() {
    if (m_options.verify) {
        for (const CFrameCheck::SStretch& s : m_frameCheck->UniformStretches()) {
            std::printf("one colour: %s\n", CFrameCheck::Describe(s).c_str());
        }
        std::printf("verify: %zu frames, %d GL errors, %zu one-colour stretches\n",
                    m_frameCheck->Hashes().size(), m_glErrors,
                    m_frameCheck->UniformStretches().size());
    }
    if (!m_options.hashFile.empty()) {
        FILE* file = std::fopen(m_options.hashFile.c_str(), "w");
        if (file == nullptr) {
            Error("cannot write " + m_options.hashFile);
            return false;
        }
        for (const auto& entry : m_frameCheck->Hashes()) {
            std::fprintf(file, "%d %016llx\n", entry.first,
                         static_cast<unsigned long long>(entry.second));
        }
        if (std::fclose(file) != 0) {
            Error("cannot write " + m_options.hashFile);
            return false;
        }
    }
    return true;
}

void CShow::Shutdown() {
    if (m_player != nullptr) {
        m_player->StopAll();
    }
    m_video.reset();
    m_font.Destroy();
    m_state.textures.Clear();
    m_area.Destroy();
    m_pacer.Drain();
    m_display.reset();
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
        return kExitOk;
    }
    if (request.startup == nullptr) {
        Error("no start-up record");
        return kExitFailed;
    }
    CShow show(state, request, options);
    return show.Run();
}
