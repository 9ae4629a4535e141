// The demo runtime's interface: the effect base class and the DEMOGL_* calls that the entry
// routine and the effects make. The runtime behind it lives in runtime/; nothing here names
// the platform it runs on.
#pragma once

#include <cstdint>

// The process's start-up data handed to the runtime in place of a platform instance handle:
// the command line, which the runtime parses for its options (see README.md).
struct SInstance {
    int argc;
    char** argv;
};

// Stand-in for a native window handle in CEffect::MessageHandler; never dereferenced.
struct SWindowHandle;

// An effect: one registered, named piece of the show. The runtime calls Init once, then per
// use Prepare, RenderFrame every frame (and ReceiveInt/ReceiveFloat when the timeline sends a
// parameter), and End. Every slot but RenderFrame has a base behaviour that does nothing and
// returns 0. Times are milliseconds since the show began.
class CEffect {
public:
    CEffect();
    virtual ~CEffect();
    // width, height: the drawing area in pixels. 0 = success, 1 = a texture failed to load.
    // Makes no GL call.
    virtual int Init(int width, int height);
    // Called once per frame with the GL context current.
    virtual void RenderFrame(long time) = 0;
    virtual int ReceiveParam(const char* param);
    // Before the first frame of a use, context current: uploads, display lists.
    virtual int Prepare();
    // After the last frame of a use, context current: releases uploads and lists.
    virtual int End();
    virtual int MessageHandler(SWindowHandle* window, unsigned int message, unsigned int wParam,
                               long lParam);
    virtual int ReceiveInt(const char* name, int value, long time);
    virtual int ReceiveFloat(const char* name, float value, long time);
    virtual int ReceiveString(const char* name, const char* value, long time);
    virtual int RenderFrameEx(long time, long frame);
};

// Start-up record: how the show opens. 544 bytes, layout fixed (offsets checked where it is
// filled). Field meanings are the runtime's:
struct SStartupDat {
    bool m_showSetupLines;        // 0x000: print the title and drawing area to the console
    int32_t m_resolution;         // 0x004: drawing area: 0 = 640x360, 1 = 960x540,
                                  //        2 = 1280x720, 3 = 1920x1080 (--size overrides)
    bool m_windowed;              // 0x008: true = window, false = fullscreen
    bool m_vsync;                 // 0x009: wait for the display's refresh
    bool m_sound;                 // 0x00A: play the soundtrack the script names; false: silent
    char m_title[256];            // 0x00B: window title, NUL-padded
    char m_group[256];            // 0x10B: the production's group, on the loading console
    bool m_showLoadingScreen;     // 0x20B: draw the loading screen while effects initialise
    bool m_showConsole;           // 0x20C: draw the console lines on the loading screen
    bool m_hideCursor;            // 0x20D: hide the mouse pointer over the window
    int32_t m_display;            // 0x210: index of the display that shows the window
    // 0x214 to 0x217 ask for buffer formats. The drawing area always has 8 bits per colour
    // channel and a 24-bit depth buffer, without stencil or multisampling: exactly what the
    // effects need, whatever is asked.
    bool m_trueColor;             // 0x214: 8 bits per colour channel
    bool m_depthBuffer;           // 0x215: a depth buffer
    bool m_stencilBuffer;         // 0x216: a stencil buffer
    bool m_multisample;           // 0x217: multisampling
    bool m_endWithTimeline;       // 0x218: the show ends at the timeline's end (always so)
    int32_t m_maxFramesPerSecond; // 0x21C: frame cap when vsync is off; 0 = none
};

// Runtime variables, set by id before DEMOGL_AppRun. Unknown ids are reported on the console.
//   1 bool  echo console lines to standard output
//   2 int   swap interval: 1 = every display refresh, 0 = as fast as possible
//   3 int   show time in milliseconds at which playback starts (--start overrides)
//   4 text  timeline script file, inside the data folder
//   5 text  name of the show's script, printed when the script is loaded
//   6 bool  play the show again when it ends (--loop overrides)
//   7 bool  show the loading bar
//   8 bool  Esc ends the show
//   9 bool  show the frame statistics corner from the start (F1 toggles it)
//  10 bool  letterbox: keep the drawing area 16:9 inside any window shape
//  11 bool  check glGetError after every frame and report errors on the console
//  12 bool  print a frame-time summary when the show ends
void DEMOGL_SetVariable(int id, int value);
void DEMOGL_SetVariable(int id, const char* value);
void DEMOGL_SetVariable(int id, bool value);

// Registers an effect under a unique, non-empty name by which the timeline addresses it.
// Returns 0, or 1 when the name is empty or already taken (a console line says why). The
// caller keeps ownership of the effect.
int DEMOGL_EffectRegister(CEffect* effect, const char* name);

// Loading bar: enabled (non-zero = drawn), width and height as fractions of the drawing area,
// and the bar's bottom-left corner (x, y) as fractions.
void DEMOGL_LoadingPBEnable(int enabled, float width, float height, float x, float y);
// Loading bar looks: blend the bar over the loading screen, draw its unfilled part,
// the blend factors (GL enums), the bar's opacity, the filled colour (r, g, b) and the
// unfilled colour (r, g, b).
void DEMOGL_LoadingPBSetAppearance(bool blend, bool drawBackground, unsigned int srcBlend,
                                   unsigned int dstBlend, float opacity, float barRed,
                                   float barGreen, float barBlue, float backRed, float backGreen,
                                   float backBlue);

// Runs the whole show and returns when it is over: 0 when it played, non-zero when it could
// not run (bad option, no display, bad script, a failed Init). instance: the command line;
// startup: the start-up record; title: the production's title; showLoadingScreen: draw the
// loading screen; iconId and bitmapId: the carried resources used as window icon and as the
// loading-screen picture (101 = the production's own); runs: how many times the show plays
// (0 = until quit).
int DEMOGL_AppRun(const SInstance* instance, const SStartupDat* startup, const char* title,
                  bool showLoadingScreen, unsigned char iconId, unsigned char bitmapId, int runs);
// Shuts the runtime down: forgets every registration and frees the textures' pictures.
void DEMOGL_AppEnd();

// Console: one line, to the loading screen and (variable 1) standard output. show: false
// writes to standard output only. The V form takes a printf format.
void DEMOGL_ConsoleLogLine(bool show, const char* text);
void DEMOGL_ConsoleLogLineV(bool show, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Textures. A load decodes the JPEG at once (no GL call) and returns a new handle, or 0 on
// failure with a console line naming the file and the reason. Arguments:
//   file       path inside the data folder, either separator ("textures\\tv.jpg")
//   mipLevels  levels to build: 1 = the picture alone (more are built with GLU)
//   border     texture border in pixels, 0 (kept for the GL call; only 0 is supported)
//   wrapS/T    GL_REPEAT or GL_CLAMP, the texture's wrap parameters
//   minFilter, magFilter  GL_LINEAR or GL_NEAREST, the texture's filter parameters
//   compress   ask the driver to store the texture compressed (ignored: not available)
//   alphaFromLuminance  give the picture an alpha channel equal to its brightness
//              (0.299 r + 0.587 g + 0.114 b); false = opaque
//   rotate     quarter turns clockwise applied to the picture (0 to 3)
//   flip       non-zero mirrors the picture top to bottom, so row 0 of the file is t = 0
//   format     bytes per texel on the card: 2 = 16-bit, 4 = 32-bit (2 is stored as 32-bit)
// Row 0 of the file (its top) lies at texture t = 1 unless flip is set.
uint32_t DEMOGL_TextureLoad(const char* file, int mipLevels, int border, int wrapS, int wrapT,
                            int minFilter, int magFilter, bool compress, bool alphaFromLuminance,
                            int rotate, int flip, int format);
// Creates the GL texture whose name is the handle. Context current. Uploading twice does no
// harm. Returns 0, or 1 for an unknown handle.
int DEMOGL_TextureUpload(uint32_t handle);
// Deletes the GL texture and keeps the decoded picture for a later upload. Returns 0 or 1.
int DEMOGL_TextureUnUpload(uint32_t handle);
