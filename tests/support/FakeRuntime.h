// A recording stand-in for the runtime's DEMOGL_* calls, linked into unit tests in place of the
// real runtime. Texture loads hand out handles 1, 2, 3, ... and can be made to fail by file.
#pragma once

#include <string>
#include <vector>

struct SRuntimeCall {
    std::string name;  // "DEMOGL_TextureLoad", "DEMOGL_SetVariable", ...
    std::string text;  // the call's text argument (file name, variable text, console line)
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
// The bytes of the start-up record DEMOGL_AppRun last received.
const std::vector<unsigned char>& StartupBytes();

} // namespace fakert
