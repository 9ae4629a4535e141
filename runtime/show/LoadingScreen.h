// The loading screen while the effects initialise: the bundled picture at the left, the
// console lines beside it and the loading bar, shown in the window after each effect's Init
// unless the display has not yet had a refresh to show the last one.
#pragma once

#include <chrono>

class CConsole;
class CDisplay;
class CFont;
class CFrameBuffer;
class CTextureStore;
struct SLoadingBar;
struct SSettings;

// Which steps of the loading bar are shown: the first and the last always, one in between only
// once a refresh has passed since the last picture was shown. The window has no vsync on a
// software GL, and every picture costs a full-size copy and a swap (4 to 5 ms at 1280x720 on
// llvmpipe): a step shown within the refresh of the one before would never reach the screen,
// and the twenty-odd effects' steps would hold the first frame back by about 100 ms.
class CLoadingPace {
public:
    // `refreshMs`: the display's refresh period; 0 or less when unknown, taken as 60 Hz.
    explicit CLoadingPace(double refreshMs);
    // Whether step `done` of `total`, reached at `now`, is to be drawn and shown.
    bool Due(int done, int total, std::chrono::steady_clock::time_point now) const;
    // A picture reached the window at `now`: the wait for the next starts.
    void Shown(std::chrono::steady_clock::time_point now);

private:
    std::chrono::steady_clock::duration m_period;
    bool m_shownOnce = false;
    std::chrono::steady_clock::time_point m_lastShown;
};

class CLoadingScreen {
public:
    // Context current. Uploads the picture when the settings ask for it.
    CLoadingScreen(const SSettings& settings, const SLoadingBar& bar, const CConsole& console,
                   const CFont& font, const CFrameBuffer& area, CDisplay& display,
                   CTextureStore& textures);
    // Context current: gives the picture's texture back.
    ~CLoadingScreen();
    CLoadingScreen(const CLoadingScreen&) = delete;
    CLoadingScreen& operator=(const CLoadingScreen&) = delete;

    // Draws and shows the screen with `done` of `total` effects initialised, when the pace
    // lets it (CLoadingPace).
    void Draw(int done, int total);

private:
    const SSettings& m_settings;
    const SLoadingBar& m_bar;
    const CConsole& m_console;
    const CFont& m_font;
    const CFrameBuffer& m_area;
    CDisplay& m_display;
    CLoadingPace m_pace;
    unsigned int m_pictureTexture = 0;
};
