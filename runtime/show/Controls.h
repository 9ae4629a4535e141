// What the keys do while the show plays in a window. A key becomes a command (the table in
// CommandForKey); CPlayControls carries it out and says what it did on standard output.
#pragma once

#include "Display.h"

class CConsole;
class CFrameBuffer;
class CPlayhead;
class CStatsOverlay;

enum class ECommand {
    None,
    Quit,
    TogglePause,
    Jump,
    Restart,
    ToggleStats,
    ToggleFullscreen,
    Screenshot
};

struct SCommand {
    ECommand what = ECommand::None;
    int jumpMs = 0; // Jump: how far, negative backwards
};

// `escapeQuits`: whether Escape ends the show (runtime variable 8).
SCommand CommandForKey(EKey key, bool escapeQuits);

class CPlayControls {
public:
    CPlayControls(CPlayhead& playhead, CDisplay& display, CStatsOverlay& stats,
                  const CFrameBuffer& area, CConsole& console, bool fullscreen, bool escapeQuits)
        : m_playhead(playhead), m_display(display), m_stats(stats), m_area(area),
          m_console(console), m_fullscreen(fullscreen), m_escapeQuits(escapeQuits) {}

    void HandleKey(EKey key);
    void Apply(const SCommand& command);
    bool QuitAsked() const { return m_quit; }
    void AskQuit() { m_quit = true; }

private:
    void Say(const std::string& line);
    void WriteScreenshot(int time);

    CPlayhead& m_playhead;
    CDisplay& m_display;
    CStatsOverlay& m_stats;
    const CFrameBuffer& m_area;
    CConsole& m_console;
    bool m_fullscreen;
    bool m_escapeQuits;
    bool m_quit = false;
};
