/*
 * Turns key presses into playback actions and says what each one did. CommandForKey maps a key to
 * a command without touching any state, and Apply carries the command out on the clock, playhead,
 * display, statistics or soundtrack. Seeks hand SeekTarget a snapshot of the position, then apply
 * the time and pause state it returns. SetScript fills two parallel lists, the scene start times
 * and the names of the effects starting there, so it has to run again whenever the script changes.
 */
#include "Controls.h"

#include "Console.h"
#include "Overlay.h"
#include "FrameBuffer.h"
#include "ImageFile.h"
#include "Playhead.h"
#include "StatsOverlay.h"
#include "Soundtrack.h"
#include "System.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

namespace {

// The clock counts in 64 bits but the formatter takes an int, so the time is clamped: -5 is shown
// as 0, and anything above INT_MAX as INT_MAX.
std::string TimeText(int64_t ms) {
    return FormatTimelineTime(
        static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(ms, INT_MAX))));
}

// Failures go to standard error instead of through Say.
void Error(const std::string& line) {
    std::fprintf(stderr, "brimsel: %s\n", line.c_str());
}

} // namespace

// Shift matters only for Left and Right. Keys without a command give ECommand::None, which Apply
// ignores; commands other than Seek leave the seek field at its default, unused.
SCommand CommandForKey(EKey key, bool shift) {
    switch (key) {
    case EKey::Escape:
        return {ECommand::Quit};
    case EKey::Space:
        return {ECommand::TogglePause};
    case EKey::Left:
        return {ECommand::Seek, shift ? ESeek::Back1s : ESeek::Back5s};
    case EKey::Right:
        return {ECommand::Seek, shift ? ESeek::Forward1s : ESeek::Forward5s};
    case EKey::Comma:
        return {ECommand::Seek, ESeek::FrameBack};
    case EKey::Period:
        return {ECommand::Seek, ESeek::FrameForward};
    case EKey::PageUp:
        return {ECommand::Seek, ESeek::PreviousScene};
    case EKey::PageDown:
        return {ECommand::Seek, ESeek::NextScene};
    case EKey::Home:
        return {ECommand::Seek, ESeek::Home};
    case EKey::End:
        return {ECommand::Seek, ESeek::End};
    case EKey::F1:
        return {ECommand::ToggleStats};
    case EKey::F2:
        return {ECommand::ToggleOverlay};
    case EKey::F11:
        return {ECommand::ToggleFullscreen};
    case EKey::F12:
        return {ECommand::Screenshot};
    case EKey::M:
        return {ECommand::ToggleMute};
    default:
        return {};
    }
}

void CPlayControls::HandleKey(EKey key, bool shift) {
    Apply(CommandForKey(key, shift));
}

void CPlayControls::AskQuit() {
    // Only the first request is announced, so closing the window after Esc has quit adds no second
    // line.
    if (!m_quit) {
        Say("quit at " + TimeText(m_playhead.Clock().Now()));
    }
    m_quit = true;
}

void CPlayControls::SetScript(const STimeline& timeline) {
    m_sceneStarts = SceneStarts(timeline);
    // Sized to match m_sceneStarts index for index; assign also drops the names of the script
    // before.
    m_startedThere.assign(m_sceneStarts.size(), "");
    for (const STimelineEvent& event : timeline.events) {
        // The binary search needs m_sceneStarts in ascending order. Events that are not starts, or
        // whose time is not in the list, are skipped.
        const auto at = std::lower_bound(m_sceneStarts.begin(), m_sceneStarts.end(), event.time);
        if (event.type != ETimelineEventType::Start || at == m_sceneStarts.end() ||
            *at != event.time) {
            continue;
        }
        std::string& names = m_startedThere[at - m_sceneStarts.begin()];
        // Effects starting together share one entry, in the order of the script's events: FADE and
        // then CRAWL, both at 5000 ms, give "FADE", then "FADE, CRAWL".
        names += (names.empty() ? "" : ", ") + event.effect;
    }
    m_tempo = timeline.tempo;
}

std::vector<std::string> CPlayControls::OverlayText() const {
    CClock& clock = m_playhead.Clock();
    return OverlayLines(OverlayState(m_playhead.Player(), m_tempo, clock.Now(), clock.Paused()));
}

void CPlayControls::Apply(const SCommand& command) {
    CClock& clock = m_playhead.Clock();
    // Read before the command runs, so a quit line or a screenshot carries the time at which the
    // key was handled.
    const int64_t now = clock.Now();
    switch (command.what) {
    case ECommand::None:
        break;
    case ECommand::Quit:
        // Escape says what it does like every other key, also when it does nothing.
        if (m_escapeQuits) {
            Say("quit at " + TimeText(now));
            m_quit = true;
        } else {
            Say("Esc does not quit this show");
        }
        break;
    case ECommand::TogglePause:
        clock.SetPaused(!clock.Paused());
        // The clock is asked again after the switch, so the line gives the time it stopped at or
        // resumed from.
        Say((clock.Paused() ? "paused at " : "resumed at ") + TimeText(clock.Now()));
        break;
    case ECommand::Seek:
        Seek(command.seek);
        break;
    case ECommand::ToggleStats:
        m_stats.Toggle();
        Say(m_stats.Shown() ? "statistics shown" : "statistics hidden");
        break;
    case ECommand::ToggleOverlay:
        m_overlay = !m_overlay;
        Say(m_overlay ? "overlay shown" : "overlay hidden");
        if (m_overlay) {
            // The same lines go to the console once, as they stand at the moment the overlay is
            // switched on.
            for (const std::string& line : OverlayText()) {
                Say("  " + line);
            }
        }
        break;
    case ECommand::ToggleFullscreen:
        m_display.ToggleFullscreen();
        // Tracked here and not read back from the display, so the value given to the constructor
        // must match the window's state at the start.
        m_fullscreen = !m_fullscreen;
        Say(m_fullscreen ? "fullscreen" : "windowed");
        break;
    case ECommand::Screenshot:
        WriteScreenshot(now);
        break;
    case ECommand::ToggleMute:
        m_soundtrack.SetMuted(!m_soundtrack.Muted());
        Say(m_soundtrack.Muted() ? "muted" : "unmuted");
        break;
    }
}

// Frame steps go by the display's rate, or 1/60 s when it reports none.
void CPlayControls::Seek(ESeek seek) {
    CClock& clock = m_playhead.Clock();
    SSeekContext context;
    context.now = clock.Now();
    context.paused = clock.Paused();
    const double refresh = m_display.RefreshRate();
    // At the fallback of 60 Hz one frame step is 1000 / 60, about 16.7 ms.
    context.frameRate = refresh > 0.0 ? refresh : 60.0;
    context.startTime = m_playhead.StartTime();
    context.endTime = m_playhead.StopTime();
    context.sceneStarts = m_sceneStarts;
    const SSeekResult target = SeekTarget(seek, context);
    // The pause state is settled before the playhead moves, and the time is read after both, so
    // the message tells where the clock stands and not merely what was asked for.
    clock.SetPaused(target.paused);
    m_playhead.Seek(target.time);
    const std::string at = TimeText(clock.Now());
    // Reaching the end replaces the key's own message, whichever key led there.
    if (target.atEnd) {
        Say("stopped at the last frame " + at);
        return;
    }
    switch (seek) {
    case ESeek::FrameBack:
    case ESeek::FrameForward: {
        char rate[32];
        // %g drops trailing zeros: 60.0 prints as "60", 59.94 as "59.94".
        std::snprintf(rate, sizeof rate, "%g", context.frameRate);
        Say("stepped to " + at + " (one frame at " + rate + " Hz)");
        break;
    }
    case ESeek::PreviousScene:
    case ESeek::NextScene:
        // StartedAt gets the target and not the clock's reading: it needs an exact match, and a
        // running clock may already be a few milliseconds further on.
        Say(std::string(seek == ESeek::NextScene ? "next" : "previous") + " effect start at " + at +
            StartedAt(target.time));
        break;
    case ESeek::Home:
        Say("restarted at " + at);
        break;
    default:
        Say("jumped to " + at);
        break;
    }
}

// ": FADE, CRAWL" when the script starts effects at `time`, else nothing (the start of the show
// or of --start, before any).
std::string CPlayControls::StartedAt(int time) const {
    // Finds the first start at or after the time; unless that is an exact hit, no effect is named.
    const auto at = std::lower_bound(m_sceneStarts.begin(), m_sceneStarts.end(), time);
    if (at == m_sceneStarts.end() || *at != time) {
        return "";
    }
    return ": " + m_startedThere[at - m_sceneStarts.begin()];
}

void CPlayControls::Say(const std::string& line) {
    m_console.AddLine(line, false);
}

// The drawing area as it is now, at its full size, into screenshots/ in the working directory,
// named after the show time; a second picture at the same time gets a number after it.
void CPlayControls::WriteScreenshot(int time) {
    std::string error;
    if (!MakeDirectories("screenshots", error)) {
        Error("cannot write a screenshot: " + error);
        return;
    }
    char stem[64];
    // Padded to six digits so names sort by time: 1500 ms gives brimsel_001500ms.png, and a second
    // picture there brimsel_001500ms-2.png.
    std::snprintf(stem, sizeof stem, "screenshots/brimsel_%06dms", time);
    std::string name = std::string(stem) + ".png";
    for (int n = 2; PathExists(name); ++n) {
        name = std::string(stem) + "-" + std::to_string(n) + ".png";
    }
    // The area may be in use at less than its full size. With a drawer set, the frame is drawn
    // again before the pixels are read; without one, the picture is saved at the size it has.
    if (m_area.Width() != m_area.FullWidth() || m_area.Height() != m_area.FullHeight()) {
        if (m_drawFullSize) {
            m_drawFullSize(time);
        }
    }
    std::vector<uint8_t> pixels;
    m_area.Read(pixels);
    if (!WritePngBottomUp(name, m_area.Width(), m_area.Height(), pixels, error)) {
        Error("cannot write a screenshot: " + error);
        return;
    }
    const std::string cwd = WorkingDir();
    // With no working directory to show, the message falls back to the relative name.
    Say("screenshot written to " + (cwd.empty() ? "" : cwd + "/") + name);
}
