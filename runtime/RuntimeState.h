// What the runtime holds between the DEMOGL_* calls: the registered effects, the variables,
// the loading-bar settings, the console and the textures. The DEMOGL_* interface is a set of
// free functions, so the runtime keeps this one instance for the process.
#pragma once

#include "Console.h"
#include "Textures.h"

#include <string>
#include <vector>

class CEffect;
struct SInstance;
struct SStartupDat;

struct SRegistration {
    std::string name;
    CEffect* effect;
};

// Variable ids and their meaning are documented in DemoGL.h.
struct SRuntimeVariables {
    bool echoConsole = true;      // 1
    int swapInterval = 1;         // 2
    int startTime = 0;            // 3
    std::string scriptFile = "brimsel.zaplex"; // 4
    std::string scriptName;       // 5
    bool loop = false;            // 6
    bool showLoadingBar = true;   // 7
    bool escapeQuits = true;      // 8
    bool showStats = false;       // 9
    bool letterbox = true;        // 10
    bool glCheck = false;         // 11
    bool frameSummary = false;    // 12
};

struct SLoadingBar {
    bool enabled = true;
    float width = 1.0f; // fractions of the drawing area
    float height = 0.02f;
    float x = 0.0f;
    float y = 0.0f;
    bool blend = true;
    bool drawBackground = true;
    unsigned int srcBlend = 0x0302; // GL_SRC_ALPHA
    unsigned int dstBlend = 0x0303; // GL_ONE_MINUS_SRC_ALPHA
    float opacity = 0.5f;
    float bar[3] = {0.5f, 0.4f, 0.3f};
    float back[3] = {0.8f, 0.7f, 0.6f};
};

struct SRuntimeState {
    std::vector<SRegistration> effects;
    SRuntimeVariables variables;
    SLoadingBar loadingBar;
    CConsole console;
    CTextureStore textures;
};

SRuntimeState& Runtime();

struct SShowRequest {
    const SInstance* instance;
    const SStartupDat* startup;
    std::string title;
    bool showLoadingScreen;
    int iconId;
    int bitmapId;
    int runs;
};

// Runs the whole show: options, script, display, Init of every effect, playback. Returns the
// process exit code (0 played, 1 failed, 2 bad command line).
int RunShow(SRuntimeState& state, const SShowRequest& request);
