// A recording stand-in for the runtime's DEMOGL_* calls, linked into unit tests in place of the
// real runtime. Texture loads hand out handles 1, 2, 3, ... and can be made to fail by file.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CEffect;

struct SRuntimeCall {
    std::string name;         // "DEMOGL_TextureLoad", "DEMOGL_SetVariable", ...
    std::string text;         // the call's text argument (file name, variable text, console line)
    std::vector<double> args; // the other arguments in order, as numbers (bools as 0/1)
};

namespace fakert {

void Reset();
const std::vector<SRuntimeCall>& Calls();
std::vector<SRuntimeCall> Find(const std::string& name);
// Every later DEMOGL_TextureLoad of this file name returns 0.
void FailLoad(const std::string& file);
// The value DEMOGL_AppRun returns.
void SetAppRunResult(int result);
// Effects as registered, in order, with their names.
using SRegistered = std::vector<std::pair<std::string, CEffect*>>;
// Called inside every later DEMOGL_AppRun with the effects registered so far, as the real
// runtime would play them.
void SetAppRunAction(std::function<void(const SRegistered&)> action);
// The bytes of the start-up record DEMOGL_AppRun last received.
const std::vector<unsigned char>& StartupBytes();

} // namespace fakert
