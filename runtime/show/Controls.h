// What the keys do while the show plays in a window. A key becomes a command (the table in
// CommandForKey); CPlayControls carries it out and says what it did on standard output.
#pragma once

#include "Display.h"
#include "Seek.h"
#include "Timeline.h"

#include <functional>
#include <string>
#include <vector>

class CConsole;
class CFrameBuffer;
class CPlayhead;
class CSoundtrack;
class CStatsOverlay;

enum class ECommand {
    None,
    Quit,
    TogglePause,
    Seek,
    ToggleStats,
    ToggleOverlay,
    ToggleFullscreen,
    Screenshot,
    ToggleMute
};

struct SCommand {
    ECommand what = ECommand::None;
    ESeek seek = ESeek::Home; // Seek: where to
};

// `shift`: a Shift key was held (Left and Right then jump one second instead of five).
SCommand CommandForKey(EKey key, bool shift);

class CPlayControls {
public:
    CPlayControls(CPlayhead& playhead, CDisplay& display, CStatsOverlay& stats,
                  const CFrameBuffer& area, CConsole& console, CSoundtrack& soundtrack,
                  bool fullscreen, bool escapeQuits)
        : m_playhead(playhead), m_display(display), m_stats(stats), m_area(area),
          m_console(console), m_soundtrack(soundtrack), m_fullscreen(fullscreen),
          m_escapeQuits(escapeQuits) {}

    void HandleKey(EKey key, bool shift);
    void Apply(const SCommand& command);
    bool QuitAsked() const { return m_quit; }
    // The window closed, or SIGINT or SIGTERM came (SDL turns both into a quit): the show ends
    // as Esc ends it, with the same line, whether Esc quits this show or not.
    void AskQuit();
    // The script that plays now: its effects' start times for the scene keys and its beat
    // grid for the overlay.
    void SetScript(const STimeline& timeline);
    // Draws the frame at a show time again at the drawing area's full size; a screenshot of a
    // frame drawn smaller (dynamic resolution) asks for it first.
    void SetFullSizeDrawer(std::function<void(int time)> draw) { m_drawFullSize = std::move(draw); }
    // The "what runs now" overlay (F2).
    bool OverlayShown() const { return m_overlay; }
    std::vector<std::string> OverlayText() const;

private:
    void Say(const std::string& line);
    std::string StartedAt(int time) const;
    void WriteScreenshot(int time);
    void Seek(ESeek seek);

    CPlayhead& m_playhead;
    CDisplay& m_display;
    CStatsOverlay& m_stats;
    const CFrameBuffer& m_area;
    CConsole& m_console;
    CSoundtrack& m_soundtrack;
    bool m_fullscreen;
    bool m_escapeQuits;
    bool m_quit = false;
    bool m_overlay = false;
    std::function<void(int time)> m_drawFullSize;
    std::vector<int> m_sceneStarts;
    // The effects each of m_sceneStarts starts, as "FADE, CRAWL": what PageUp and PageDown land on.
    std::vector<std::string> m_startedThere;
    STimelineTempo m_tempo;
};
