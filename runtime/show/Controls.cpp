#include "Controls.h"

#include "Console.h"
#include "FrameBuffer.h"
#include "ImageFile.h"
#include "Playhead.h"
#include "StatsOverlay.h"
#include "System.h"

#include <cstdio>

namespace {

std::string TimeText(int ms) {
    return FormatTimelineTime(ms < 0 ? 0 : ms);
}

void Error(const std::string& line) {
    std::fprintf(stderr, "brimsel: %s\n", line.c_str());
}

} // namespace

SCommand CommandForKey(EKey key, bool escapeQuits) {
    switch (key) {
    case EKey::Escape:
        return {escapeQuits ? ECommand::Quit : ECommand::None, 0};
    case EKey::Space:
        return {ECommand::TogglePause, 0};
    case EKey::Left:
        return {ECommand::Jump, -5000};
    case EKey::Right:
        return {ECommand::Jump, 5000};
    case EKey::Home:
        return {ECommand::Restart, 0};
    case EKey::F1:
        return {ECommand::ToggleStats, 0};
    case EKey::F11:
        return {ECommand::ToggleFullscreen, 0};
    case EKey::F12:
        return {ECommand::Screenshot, 0};
    default:
        return {};
    }
}

void CPlayControls::HandleKey(EKey key) {
    Apply(CommandForKey(key, m_escapeQuits));
}

void CPlayControls::Apply(const SCommand& command) {
    CClock& clock = m_playhead.Clock();
    const int now = clock.Now();
    switch (command.what) {
    case ECommand::None:
        break;
    case ECommand::Quit:
        m_quit = true;
        break;
    case ECommand::TogglePause:
        clock.SetPaused(!clock.Paused());
        Say((clock.Paused() ? "paused at " : "resumed at ") + TimeText(clock.Now()));
        break;
    case ECommand::Jump:
        m_playhead.Seek(now + command.jumpMs);
        Say("jumped to " + TimeText(clock.Now()));
        break;
    case ECommand::Restart:
        m_playhead.Seek(m_playhead.StartTime());
        Say("restarted at " + TimeText(clock.Now()));
        break;
    case ECommand::ToggleStats:
        m_stats.Toggle();
        Say(m_stats.Shown() ? "statistics shown" : "statistics hidden");
        break;
    case ECommand::ToggleFullscreen:
        m_display.ToggleFullscreen();
        m_fullscreen = !m_fullscreen;
        Say(m_fullscreen ? "fullscreen" : "windowed");
        break;
    case ECommand::Screenshot:
        WriteScreenshot(now);
        break;
    }
}

void CPlayControls::Say(const std::string& line) {
    m_console.AddLine(line, false);
}

// The drawing area as it is now, into screenshots/ in the working directory, named after the
// show time; a second picture at the same time gets a number after it.
void CPlayControls::WriteScreenshot(int time) {
    std::string error;
    if (!MakeDirectories("screenshots", error)) {
        Error("cannot write a screenshot: " + error);
        return;
    }
    char stem[64];
    std::snprintf(stem, sizeof stem, "screenshots/brimsel_%06dms", time);
    std::string name = std::string(stem) + ".png";
    for (int n = 2; PathExists(name); ++n) {
        name = std::string(stem) + "-" + std::to_string(n) + ".png";
    }
    std::vector<uint8_t> pixels;
    m_area.Read(pixels);
    if (!WritePngBottomUp(name, m_area.Width(), m_area.Height(), pixels, error)) {
        Error("cannot write a screenshot: " + error);
        return;
    }
    const std::string cwd = WorkingDir();
    Say("screenshot written to " + (cwd.empty() ? "" : cwd + "/") + name);
}
