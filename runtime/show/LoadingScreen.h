// The loading screen while the effects initialise: the bundled picture at the left, the
// console lines beside it and the loading bar, shown in the window after each effect's Init.
#pragma once

class CConsole;
class CDisplay;
class CFont;
class CFrameBuffer;
class CTextureStore;
struct SLoadingBar;
struct SSettings;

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

    // Draws and shows the screen with `done` of `total` effects initialised.
    void Draw(int done, int total);

private:
    const SSettings& m_settings;
    const SLoadingBar& m_bar;
    const CConsole& m_console;
    const CFont& m_font;
    const CFrameBuffer& m_area;
    CDisplay& m_display;
    unsigned int m_pictureTexture = 0;
};
