// The platform layer: a place to draw (a window, or nothing at all when headless) with a GL
// context current. Both kinds draw the show into the same drawing area (CFrameBuffer); a
// window then shows that area scaled and letterboxed, or, when the window has the area's size,
// takes the frames straight into its own framebuffer. No SDL or EGL type appears here.
#pragma once

#include <functional>
#include <memory>
#include <string>

struct SResourceImage;
class CFrameBuffer;

struct SDisplayConfig {
    int width = 1280; // drawing area, pixels
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool hideCursor = true;
    bool letterbox = true; // keep the area's shape in the window; false stretches it
    int display = 0;       // monitor index for the window
    std::string title;
    const SResourceImage* icon = nullptr;
};

enum class EKey {
    Other,
    Escape,
    Space,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Comma,
    Period,
    F1,
    F2,
    F11,
    F12,
    M
};

struct SDisplayEvent {
    enum EType { Quit, KeyDown } type = Quit;
    EKey key = EKey::Other;
    bool shift = false; // a Shift key was held with the key
};

class CDisplay {
public:
    virtual ~CDisplay() = default;
    // Creates the context (and window) and makes it current. On failure returns false with a
    // one-line reason.
    virtual bool Open(const SDisplayConfig& config, std::string& error) = 0;
    // Shows the drawing area (letterboxed to the window's shape), then lets `overlay` draw on
    // the window itself (given its size in pixels), and swaps. Headless: nothing.
    virtual void Present(const CFrameBuffer& area,
                         const std::function<void(int width, int height)>& overlay) = 0;
    // Next pending event; false when there is none.
    virtual bool PollEvent(SDisplayEvent& event) = 0;
    virtual void ToggleFullscreen() {}
    // Frames a second the display shows; 0 when it does not say (and headless).
    virtual double RefreshRate() const { return 0.0; }
    // Whether presenting waits for the display's refresh: vsync asked for and granted. Many
    // drivers refuse it (software GL, remote X, virtual machines).
    virtual bool WaitsForRefresh() const { return false; }
    // Whether a drawing area of `width` x `height` can be drawn straight into the window's own
    // framebuffer: it has that size now, and the depth, stencil and alpha the area has.
    virtual bool TakesAreaOfSize(int, int) const { return false; }
};

// A window with an OpenGL compatibility context (SDL2).
std::unique_ptr<CDisplay> CreateWindowDisplay();
// Sets what a window's opening reads from the environment. Called before any other thread
// starts: setenv beside another thread's getenv can read freed memory.
void PrepareWindowEnvironment();
// The desktop size of monitor `monitor` in pixels, from the window system; false when there is
// no window system or no such monitor.
bool ScreenSize(int monitor, int& width, int& height);
// An offscreen context with no window and no X server (EGL, surfaceless Mesa).
std::unique_ptr<CDisplay> CreateHeadlessDisplay();
