// What the parser, the checker and the loader share to word their diagnostics.
#pragma once

#include "TimelineScript.h"

#include <string>

namespace timeline_text {

// Script text quoted for a message: control and non-ASCII bytes escaped (a garbled script must
// not write raw bytes to the terminal), text longer than 60 bytes cut with "...".
std::string Quote(const std::string& text);

SDiagnostic MakeDiagnostic(const std::string& file, int line, bool warning,
                           const std::string& message);

} // namespace timeline_text
