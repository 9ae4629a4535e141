/*
 * Builds the text and the record of a diagnostic: Quote makes script text printable, and
 * MakeDiagnostic packs the fields it is given.
 */
#include "TimelineText.h"

#include <cstdio>

namespace timeline_text {

std::string Quote(const std::string& text) {
    const size_t maxShown = 60;
    std::string quoted = "\"";
    for (size_t i = 0; i < text.size() && i < maxShown; ++i) {
        // Where char is signed, byte 0xC3 would otherwise be negative and format as FFFFFFC3, too
        // long for the buffer below.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            quoted += escaped;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    if (text.size() > maxShown) {
        quoted += "...";
    }
    return quoted + "\"";
}

SDiagnostic MakeDiagnostic(const std::string& file, int line, bool warning,
                           const std::string& message) {
    SDiagnostic diagnostic;
    diagnostic.file = file;
    diagnostic.line = line;
    diagnostic.warning = warning;
    diagnostic.message = message;
    return diagnostic;
}

} // namespace timeline_text
