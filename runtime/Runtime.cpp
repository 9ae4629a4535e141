// The DEMOGL_* calls: registration, variables, loading-bar settings, console and textures.
#include "DemoGL.h"

#include "RuntimeState.h"

#include <cstdarg>
#include <cstdio>
#include <string>

// Built on the first call, so a caller that runs while other files' static objects are still being
// constructed finds it ready.
SRuntimeState& Runtime() {
    static SRuntimeState state;
    return state;
}

namespace {

void Warn(const std::string& line) {
    Runtime().console.AddLine("brimsel: " + line, false);
}

void WrongType(int id, const char* given) {
    Warn("variable " + std::to_string(id) + " does not take " + given + "; ignored");
}

} // namespace

// The argument's type picks the overload: DEMOGL_SetVariable(6, 1) lands here, gets a warning and
// leaves `loop` unchanged, while `true` would set it.
void DEMOGL_SetVariable(int id, int value) {
    SRuntimeVariables& v = Runtime().variables;
    switch (id) {
    case 2:
        v.swapInterval = value;
        break;
    case 3:
        v.startTime = value;
        break;
    default:
        WrongType(id, "a number");
    }
}

// Null still overwrites the variable instead of keeping its default; it is replaced first because
// a std::string cannot be built from a null pointer.
void DEMOGL_SetVariable(int id, const char* value) {
    SRuntimeVariables& v = Runtime().variables;
    const std::string text = value != nullptr ? value : "";
    switch (id) {
    case 4:
        v.scriptFile = text;
        break;
    case 5:
        v.scriptName = text;
        break;
    default:
        WrongType(id, "a text");
    }
}

void DEMOGL_SetVariable(int id, bool value) {
    SRuntimeVariables& v = Runtime().variables;
    // Slot id - 1 holds the flag for that id, so id 6 finds &v.loop in slot 5. Ids 2 to 5 are null
    // because the other overloads take them.
    bool* const flags[] = {&v.echoConsole, nullptr,      nullptr,           nullptr,
                           nullptr,        &v.loop,      &v.showLoadingBar, &v.escapeQuits,
                           &v.showStats,   &v.letterbox, &v.glCheck,        &v.frameSummary};
    // The range test must come first: id 0 would otherwise read before the table.
    if (id < 1 || id > 12 || flags[id - 1] == nullptr) {
        WrongType(id, "a flag");
        return;
    }
    *flags[id - 1] = value;
    // CShow does not read echoConsole, so the console is given the value here.
    if (id == 1) {
        Runtime().console.SetEcho(value);
    }
}

// Returns 0 when registered, 1 when refused. Only the pointer is kept, so the effect must outlive
// the show; Init runs in registration order.
int DEMOGL_EffectRegister(CEffect* effect, const char* name) {
    SRuntimeState& state = Runtime();
    if (effect == nullptr) {
        Warn("cannot register a missing effect");
        return 1;
    }
    if (name == nullptr || name[0] == '\0') {
        Warn("an effect cannot be registered without a name");
        return 1;
    }
    // The player's lookup in CShow::Play takes the first effect whose name matches, so a second
    // one of the same name could not be reached.
    for (const SRegistration& r : state.effects) {
        if (r.name == name) {
            Warn(std::string("an effect named ") + name + " is already registered");
            return 1;
        }
    }
    state.effects.push_back(SRegistration{name, effect});
    return 0;
}

// Position and size are fractions, with y measured from the bottom: a height of 0.02 in a
// 720-pixel area draws 14.4 pixels.
void DEMOGL_LoadingPBEnable(int enabled, float width, float height, float x, float y) {
    SLoadingBar& bar = Runtime().loadingBar;
    bar.enabled = enabled != 0;
    bar.width = width;
    bar.height = height;
    bar.x = x;
    bar.y = y;
}

// The blend factors go to glBlendFunc as they are, and only when `blend` is set; `opacity` serves
// both bar and background.
void DEMOGL_LoadingPBSetAppearance(bool blend, bool drawBackground, unsigned int srcBlend,
                                   unsigned int dstBlend, float opacity, float barRed,
                                   float barGreen, float barBlue, float backRed, float backGreen,
                                   float backBlue) {
    SLoadingBar& bar = Runtime().loadingBar;
    bar.blend = blend;
    bar.drawBackground = drawBackground;
    bar.srcBlend = srcBlend;
    bar.dstBlend = dstBlend;
    bar.opacity = opacity;
    bar.bar[0] = barRed;
    bar.bar[1] = barGreen;
    bar.bar[2] = barBlue;
    bar.back[0] = backRed;
    bar.back[1] = backGreen;
    bar.back[2] = backBlue;
}

// Blocks until the show is over and returns its exit code. `runs` counts only if neither the
// command line nor the `loop` variable decides; 0 repeats until something stops the show.
int DEMOGL_AppRun(const SInstance* instance, const SStartupDat* startup, const char* title,
                  bool showLoadingScreen, unsigned char iconId, unsigned char bitmapId, int runs) {
    const SShowRequest request{
        instance, startup, title != nullptr ? title : "", showLoadingScreen, iconId,
        bitmapId, runs};
    return RunShow(Runtime(), request);
}

// Forgets the effects without deleting them. Variables and loading-bar settings keep their values
// for a later run.
void DEMOGL_AppEnd() {
    SRuntimeState& state = Runtime();
    state.effects.clear();
    state.textures.Clear();
    state.console.Clear();
}

void DEMOGL_ConsoleLogLine(bool show, const char* text) {
    Runtime().console.AddLine(text != nullptr ? text : "", show);
}

// Text beyond 1023 characters is cut off, as vsnprintf keeps room for the terminator.
void DEMOGL_ConsoleLogLineV(bool show, const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    Runtime().console.AddLine(line, show);
}

uint32_t DEMOGL_TextureLoad(const char* file, int mipLevels, int border, int wrapS, int wrapT,
                            int minFilter, int magFilter, bool compress, bool alphaFromLuminance,
                            int rotate, int flip, int format) {
    SRuntimeState& state = Runtime();
    STextureLoadArgs args;
    args.mipLevels = mipLevels;
    args.border = border;
    args.wrapS = wrapS;
    args.wrapT = wrapT;
    args.minFilter = minFilter;
    args.magFilter = magFilter;
    args.compress = compress;
    args.alphaFromLuminance = alphaFromLuminance;
    args.rotate = rotate;
    args.flip = flip;
    args.format = format;
    // A failure is reported once, by the show, when the effect's Init gives up.
    return state.textures.Load(file != nullptr ? file : "", args);
}

int DEMOGL_TextureUpload(uint32_t handle) {
    return Runtime().textures.Upload(handle);
}

// Each upload made for a run needs this call before the run is over: CheckReleased fails the show
// if any texture is still uploaded.
int DEMOGL_TextureUnUpload(uint32_t handle) {
    return Runtime().textures.UnUpload(handle);
}
