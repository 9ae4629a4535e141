// Headless display: an EGL context on Mesa's surfaceless platform, so no X server or window
// system is needed. Drawing goes to the offscreen drawing area only.
#include "Display.h"
#include "System.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#ifdef BRIMSEL_GL_COMPAT
#include <GL/gl.h>
#endif

namespace {

class CHeadlessDisplay : public CDisplay {
public:
    // Also cleans up after an Open that stopped halfway: each handle is compared with its "none"
    // value, so only what was obtained is released.
    ~CHeadlessDisplay() override {
        if (m_display != EGL_NO_DISPLAY) {
#ifdef BRIMSEL_GL_COMPAT
            // GL calls need a current context, so this has to stay ahead of the unbinding below.
            if (m_context != EGL_NO_CONTEXT) {
                glcReleaseContext();
            }
#endif
            // Unbinding comes first because EGL puts off destroying a context for as long as it is
            // current on a thread.
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (m_context != EGL_NO_CONTEXT) {
                eglDestroyContext(m_display, m_context);
            }
            eglTerminate(m_display);
        }
    }

    bool Open(const SDisplayConfig&, std::string& error) override {
        // Checked before the first EGL call, so a refusal leaves both handles at their "none"
        // values.
        if (!RoomForTheGLDriver(error)) {
            return false;
        }
        // This is an extension function, so it is looked up at run time. When the lookup gives
        // null, m_display stays EGL_NO_DISPLAY and the check below reports it the same way as a
        // platform that gives no display.
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay != nullptr) {
            m_display =
                getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        }
        if (m_display == EGL_NO_DISPLAY) {
            error = "headless rendering needs Mesa's EGL surfaceless platform, which is missing";
            return false;
        }
        EGLint major = 0, minor = 0;
        if (eglInitialize(m_display, &major, &minor) != EGL_TRUE) {
            error = "cannot initialise EGL for headless rendering";
            return false;
        }
#ifdef BRIMSEL_GL_COMPAT
        // The fixed-function layer draws with OpenGL ES 3.0, exactly what a browser's WebGL 2 is.
        if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
            error = "EGL has no OpenGL ES";
            return false;
        }
        const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                         EGL_NONE};
        const char* const kind = "OpenGL ES 3.0";
#else
        // eglBindAPI sets the API for the calling thread, and eglCreateContext makes a context of
        // whichever API is bound, so this must come before it.
        if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
            error = "EGL has no desktop OpenGL";
            return false;
        }
        const EGLint contextAttribs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                         EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
        const char* const kind = "OpenGL compatibility";
#endif
        // No config is chosen, since a config describes surfaces and none is created here.
        m_context = eglCreateContext(m_display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
        if (m_context == EGL_NO_CONTEXT) {
            error = std::string("cannot create an ") + kind + " context without a display";
            return false;
        }
        // With no surface bound there is no default framebuffer to draw into; drawing needs a
        // framebuffer object.
        if (eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) != EGL_TRUE) {
            error = "cannot make the headless OpenGL context current";
            return false;
        }
        return true;
    }

    void Present(const CFrameBuffer&, const std::function<void(int, int)>&) override {}
    // Without a window there is no input, so a loop waiting for Quit from here would not end.
    bool PollEvent(SDisplayEvent&) override {
        return false;
    }

private:
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
};

} // namespace

std::unique_ptr<CDisplay> CreateHeadlessDisplay() {
    return std::make_unique<CHeadlessDisplay>();
}
