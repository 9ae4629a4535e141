// Windowed display: an SDL2 window with an OpenGL compatibility context. The drawing area is
// shown letterboxed to whatever shape the window has.
#include "Display.h"
#include "System.h"

#include "FrameBuffer.h"
#include "Resources.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#ifdef BRIMSEL_GL_COMPAT
#include <GL/gl.h>
#endif

namespace {

// Maps SDL's layout-dependent key codes, not physical key positions, so M is the key that types
// "m" in the user's layout. Keys not listed become Other, which PollEvent still reports as a key
// press.
EKey TranslateKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_ESCAPE:
        return EKey::Escape;
    case SDLK_SPACE:
        return EKey::Space;
    case SDLK_LEFT:
        return EKey::Left;
    case SDLK_RIGHT:
        return EKey::Right;
    case SDLK_HOME:
        return EKey::Home;
    case SDLK_F1:
        return EKey::F1;
    case SDLK_F11:
        return EKey::F11;
    case SDLK_F12:
        return EKey::F12;
    case SDLK_m:
        return EKey::M;
    case SDLK_END:
        return EKey::End;
    case SDLK_PAGEUP:
        return EKey::PageUp;
    case SDLK_PAGEDOWN:
        return EKey::PageDown;
    case SDLK_COMMA:
        return EKey::Comma;
    case SDLK_PERIOD:
        return EKey::Period;
    case SDLK_F2:
        return EKey::F2;
    default:
        return EKey::Other;
    }
}

// Whether a window manager runs on the window's X screen, as one that follows the desktop's
// conventions says on the root window. Without one nothing takes a request to go fullscreen:
// SDL would draw for the screen's size into a window that kept its own. Off X (Wayland) the
// compositor takes it.
bool WindowManagerRuns(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return true;
    }
    Display* display = info.info.x11.display;
    XWindowAttributes attributes;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None || XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) {
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, attributes.root, check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data);
    if (data != nullptr) {
        XFree(data);
    }
    return status == Success && type == XA_WINDOW && count == 1;
}

class CWindowDisplay : public CDisplay {
public:
    ~CWindowDisplay() override {
        if (m_context != nullptr) {
#ifdef BRIMSEL_GL_COMPAT
            glcReleaseContext();
#endif
            SDL_GL_DeleteContext(m_context);
        }
        if (m_window != nullptr) {
            SDL_DestroyWindow(m_window);
        }
        if (m_initialised) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    bool Open(const SDisplayConfig& config, std::string& error) override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        m_initialised = true;
#ifdef BRIMSEL_GL_COMPAT
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
#endif
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
        if (config.fullscreen) {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        }
        const int position = SDL_WINDOWPOS_CENTERED_DISPLAY(config.display);
        // The drawing area's depth, stencil and alpha, so that frames can be drawn straight
        // into the window; a window system that has no such visual still shows the area copied.
        for (int depth : {24, 0}) {
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
            SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, depth == 0 ? 0 : 8);
            SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, depth == 0 ? 0 : 8);
            m_window = SDL_CreateWindow(config.title.c_str(), position, position, config.width,
                                        config.height, flags);
            if (m_window != nullptr) {
                break;
            }
        }
        if (m_window == nullptr) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        if (!RoomForTheGLDriver(error)) {
            return false;
        }
        m_context = SDL_GL_CreateContext(m_window);
        if (m_context == nullptr) {
            error = std::string("cannot create an OpenGL context: ") + SDL_GetError();
            return false;
        }
        SDL_GL_MakeCurrent(m_window, m_context);
        int depth = 0, alpha = 0, stencil = 0;
        SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
        SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alpha);
        SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
        // A copy of depth between the window and the area needs the same format: the area's
        // is 24 bits of depth packed with 8 of stencil (which nothing draws with).
        m_takesArea = depth == 24 && alpha == 8 && stencil == 8;
        m_waitsForRefresh = config.vsync && SDL_GL_SetSwapInterval(1) == 0;
        if (!m_waitsForRefresh) {
            SDL_GL_SetSwapInterval(0);
        }
        m_letterbox = config.letterbox;
        m_windowedWidth = config.width;
        m_windowedHeight = config.height;
        m_windowedX = m_windowedY = position;
        if (config.icon != nullptr) {
            SetIcon(*config.icon);
        }
        if (config.hideCursor) {
            SDL_ShowCursor(SDL_DISABLE);
        }
        return true;
    }

    void Present(const CFrameBuffer& area, const std::function<void(int, int)>& overlay) override {
        int w = 0, h = 0;
        // Asks for pixels, since on a high-density display the window size can be in larger units
        // than the drawable.
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        area.BlitToWindow(w, h, m_letterbox);
        if (overlay) {
            // The overlay draws over the finished picture in window pixels, so the window is bound
            // for it after the blit and before the swap.
            area.BindWindow(w, h);
            overlay(w, h);
        }
        SDL_GL_SwapWindow(m_window);
        // Makes the drawing area the target again, so that the next frame's drawing does not go to
        // the window.
        area.Bind();
    }

    // Skips events of no interest until it finds one to report, so false means SDL's queue is
    // empty, not that the next event was ignored. For Quit only `type` is set; `key` and `shift`
    // keep their earlier values.
    bool PollEvent(SDisplayEvent& event) override {
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) {
            if (e.type == SDL_QUIT) {
                event.type = SDisplayEvent::Quit;
                return true;
            }
            if (e.type != SDL_KEYDOWN) {
                continue;
            }
            const EKey key = TranslateKey(e.key.keysym.sym);
            // A held frame-step key steps on; every other key acts once per press.
            if (e.key.repeat == 0 || key == EKey::Comma || key == EKey::Period) {
                event.type = SDisplayEvent::KeyDown;
                event.key = key;
                event.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
                return true;
            }
        }
        return false;
    }

    void ToggleFullscreen() override {
        const bool full = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (WindowManagerRuns(m_window)) {
            SDL_SetWindowFullscreen(m_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            return;
        }
        // With no window manager the X server itself moves and sizes the window as asked: a
        // borderless window over the whole screen is fullscreen, and the picture is letterboxed
        // into it as into any window.
        if (full || m_coversScreen) {
            if (full) {
                SDL_SetWindowFullscreen(m_window, 0);
            }
            SDL_SetWindowBordered(m_window, SDL_TRUE);
            SDL_SetWindowSize(m_window, m_windowedWidth, m_windowedHeight);
            SDL_SetWindowPosition(m_window, m_windowedX, m_windowedY);
            m_coversScreen = false;
            return;
        }
        SDL_Rect screen;
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(m_window), &screen) != 0) {
            return;
        }
        SDL_GetWindowSize(m_window, &m_windowedWidth, &m_windowedHeight);
        SDL_GetWindowPosition(m_window, &m_windowedX, &m_windowedY);
        SDL_SetWindowBordered(m_window, SDL_FALSE);
        SDL_SetWindowPosition(m_window, screen.x, screen.y);
        SDL_SetWindowSize(m_window, screen.w, screen.h);
        SDL_RaiseWindow(m_window);
        m_coversScreen = true;
    }

    double RefreshRate() const override {
        SDL_DisplayMode mode;
        // Asked anew on each call, so the answer follows a window that was moved to another
        // monitor.
        const int index = SDL_GetWindowDisplayIndex(m_window);
        if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0) {
            return 0.0;
        }
        return mode.refresh_rate;
    }

    bool WaitsForRefresh() const override {
        return m_waitsForRefresh;
    }

    bool TakesAreaOfSize(int width, int height) const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        return m_takesArea && w == width && h == height;
    }

private:
    void SetIcon(const SResourceImage& image) {
        // The surface borrows the image's pixels instead of copying them, and SDL wants a
        // non-const pointer even though they are only read here. The row length is in bytes: 32
        // pixels of RGBA make 128.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint8_t*>(image.rgba), image.width, image.height, 32, image.width * 4,
            SDL_PIXELFORMAT_RGBA32);
        if (surface != nullptr) {
            SDL_SetWindowIcon(m_window, surface);
            // SDL keeps its own copy of the icon, so the surface can go at once; freeing it leaves
            // the borrowed pixels alone.
            SDL_FreeSurface(surface);
        }
    }

    bool m_letterbox = true;
    bool m_waitsForRefresh = false;
    // Fullscreen without a window manager: the window covers the screen, and the size and place
    // it goes back to.
    bool m_coversScreen = false;
    int m_windowedWidth = 0;
    int m_windowedHeight = 0;
    int m_windowedX = 0;
    int m_windowedY = 0;
    bool m_takesArea = false; // the window's framebuffer has the area's depth, stencil, alpha
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    bool m_initialised = false;
};

} // namespace

std::unique_ptr<CDisplay> CreateWindowDisplay() {
    return std::make_unique<CWindowDisplay>();
}

void PrepareWindowEnvironment() {
    // X's table of compose sequences (the locale's, or ~/.XCompose) serves typed text, which no
    // key of the show is; read as SDL's video starts, it costs 15 to 20 ms before the window
    // opens. A file the user names in XCOMPOSEFILE is still read.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
}

bool ScreenSize(int monitor, int& width, int& height) {
    // SDL counts subsystem starts, so this pair of init and quit works before any window exists
    // and does not shut down video under one that is open.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return false;
    }
    SDL_DisplayMode mode;
    // On failure `width` and `height` stay as the caller set them; a mode with a zero side counts
    // as failure too.
    const bool ok = SDL_GetDesktopDisplayMode(monitor, &mode) == 0 && mode.w > 0 && mode.h > 0;
    if (ok) {
        width = mode.w;
        height = mode.h;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}
