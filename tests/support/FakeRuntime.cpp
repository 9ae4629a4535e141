/*
 * Each DEMOGL_* function here appends its name, its text argument and its numeric arguments to one
 * shared state, and the fakert functions read that state back or set it up. A test normally calls
 * Reset first, then prepares failures, a result or an action, runs the code under test, and
 * inspects Calls, Find or StartupBytes. Nothing is played or drawn; only texture handles, the
 * registered effects and the run result feed back into the caller. There is no locking, so all
 * calls are expected on one thread.
 */
#include "FakeRuntime.h"

#include "DemoGL.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <set>
#include <utility>

namespace {

struct SState {
    std::vector<SRuntimeCall> calls;
    std::set<std::string> failing;
    uint32_t nextHandle = 1;
    int appRunResult = 0;
    std::vector<unsigned char> startupBytes;
    fakert::SRegistered registered;
    std::function<void(const fakert::SRegistered&)> appRunAction;
};

// Built on first use, so a call made from another file's static initialiser still finds a ready
// state.
SState& State() {
    static SState state;
    return state;
}

void Record(const char* name, const std::string& text, std::initializer_list<double> args) {
    State().calls.push_back(SRuntimeCall{name, text, std::vector<double>(args)});
}

} // namespace

namespace fakert {

void Reset() {
    // Assigning a fresh state also drops the failing files, the run action and the registered
    // effects, and the next texture handle is 1 again.
    State() = SState();
}
const std::vector<SRuntimeCall>& Calls() {
    return State().calls;
}
// Returns copies, so the result stays valid after later calls or a Reset, unlike the reference
// from Calls.
std::vector<SRuntimeCall> Find(const std::string& name) {
    std::vector<SRuntimeCall> found;
    for (const SRuntimeCall& call : State().calls) {
        if (call.name == name) {
            found.push_back(call);
        }
    }
    return found;
}
void FailLoad(const std::string& file) {
    State().failing.insert(file);
}
void SetAppRunResult(int result) {
    State().appRunResult = result;
}
void SetAppRunAction(std::function<void(const SRegistered&)> action) {
    State().appRunAction = std::move(action);
}
const std::vector<unsigned char>& StartupBytes() {
    return State().startupBytes;
}

} // namespace fakert

void DEMOGL_SetVariable(int id, int value) {
    // The suffix in the recorded name tells which overload the caller's argument type picked; Find
    // needs the name with its suffix.
    Record("DEMOGL_SetVariable(int)", "", {double(id), double(value)});
}
void DEMOGL_SetVariable(int id, const char* value) {
    Record("DEMOGL_SetVariable(text)", value, {double(id)});
}
void DEMOGL_SetVariable(int id, bool value) {
    Record("DEMOGL_SetVariable(bool)", "", {double(id), value ? 1.0 : 0.0});
}
int DEMOGL_EffectRegister(CEffect* effect, const char* name) {
    // The effect's address is stored as a number, so a test can compare it with a pointer
    // converted the same way.
    Record("DEMOGL_EffectRegister", name, {double(reinterpret_cast<uintptr_t>(effect))});
    State().registered.emplace_back(name, effect);
    return 0;
}
void DEMOGL_LoadingPBEnable(int enabled, float width, float height, float x, float y) {
    Record("DEMOGL_LoadingPBEnable", "", {double(enabled), width, height, x, y});
}
void DEMOGL_LoadingPBSetAppearance(bool blend, bool drawBackground, unsigned int srcBlend,
                                   unsigned int dstBlend, float opacity, float barRed,
                                   float barGreen, float barBlue, float backRed, float backGreen,
                                   float backBlue) {
    Record("DEMOGL_LoadingPBSetAppearance", "",
           {blend ? 1.0 : 0.0, drawBackground ? 1.0 : 0.0, double(srcBlend), double(dstBlend),
            opacity, barRed, barGreen, barBlue, backRed, backGreen, backBlue});
}
int DEMOGL_AppRun(const SInstance*, const SStartupDat* startup, const char* title,
                  bool showLoadingScreen, unsigned char iconId, unsigned char bitmapId, int runs) {
    Record("DEMOGL_AppRun", title,
           {double(reinterpret_cast<uintptr_t>(startup)), showLoadingScreen ? 1.0 : 0.0,
            double(iconId), double(bitmapId), double(runs)});
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(startup);
    // The record is copied byte by byte, so a test can examine it after the caller's own object is
    // gone; startup must point to a whole SStartupDat.
    State().startupBytes.assign(bytes, bytes + sizeof(SStartupDat));
    if (State().appRunAction) {
        // The action receives the live list, not a copy, so it must not register effects while
        // walking it.
        State().appRunAction(State().registered);
    }
    // Read after the action, so a result set inside the action is the one returned.
    return State().appRunResult;
}
void DEMOGL_AppEnd() {
    Record("DEMOGL_AppEnd", "", {});
}
void DEMOGL_ConsoleLogLine(bool show, const char* text) {
    Record("DEMOGL_ConsoleLogLine", text, {show ? 1.0 : 0.0});
}
void DEMOGL_ConsoleLogLineV(bool show, const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    // Stores the finished line rather than the format; text beyond 1023 characters is cut to fit
    // the buffer.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    Record("DEMOGL_ConsoleLogLineV", line, {show ? 1.0 : 0.0});
}
uint32_t DEMOGL_TextureLoad(const char* file, int mipLevels, int border, int wrapS, int wrapT,
                            int minFilter, int magFilter, bool compress, bool alphaFromLuminance,
                            int rotate, int flip, int format) {
    const bool fails = State().failing.count(file) != 0;
    // A failed load uses up no handle: good, failing, good gives 1, 0, 2.
    const uint32_t handle = fails ? 0 : State().nextHandle++;
    // The returned handle is added after the real arguments, as args[11], so a test can match
    // later uploads to their load.
    Record("DEMOGL_TextureLoad", file,
           {double(mipLevels), double(border), double(wrapS), double(wrapT), double(minFilter),
            double(magFilter), compress ? 1.0 : 0.0, alphaFromLuminance ? 1.0 : 0.0, double(rotate),
            double(flip), double(format), double(handle)});
    return handle;
}
int DEMOGL_TextureUpload(uint32_t handle) {
    Record("DEMOGL_TextureUpload", "", {double(handle)});
    return 0;
}
int DEMOGL_TextureUnUpload(uint32_t handle) {
    Record("DEMOGL_TextureUnUpload", "", {double(handle)});
    return 0;
}
