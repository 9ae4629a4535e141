/*
 * Turns problems found in a script into printable text and a bounded list. Message writers pass
 * script text through Quote, then hand the finished message to Error or Warning, which follow one
 * rule: store it while below the cap, count it either way. AppendTo comes last and joins both
 * kinds for the caller.
 */
#include "TimelineDiagnostics.h"

#include <algorithm>
#include <cstdio>

namespace timeline_detail {

std::string Quote(const std::string& text) {
    const size_t maxShown = 60;
    std::string quoted = "\"";
    for (size_t i = 0; i < text.size() && i < maxShown; ++i) {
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

void CDiagnosticList::Error(int line, const std::string& message) {
    // The count goes on rising past the cap, so ErrorCount() still gives the true total.
    if (m_errorCount++ < kTimelineMaxListed) {
        m_errors.push_back({m_file, line, false, message});
    }
}

void CDiagnosticList::Warning(int line, const std::string& message) {
    if (m_warningCount++ < kTimelineMaxListed) {
        m_warnings.push_back({m_file, line, true, message});
    }
}

void CDiagnosticList::AppendTo(std::vector<SDiagnostic>& out) const {
    const size_t first = out.size();
    out.resize(first + m_errors.size() + m_warnings.size());
    // std::merge needs both lists already sorted by line and, on equal lines, takes from the first
    // range, hence errors before warnings.
    std::merge(m_errors.begin(), m_errors.end(), m_warnings.begin(), m_warnings.end(),
               out.begin() + static_cast<std::ptrdiff_t>(first),
               [](const SDiagnostic& a, const SDiagnostic& b) { return a.line < b.line; });
    if (m_errorCount > kTimelineMaxListed) {
        out.push_back(
            {m_file, 0, false,
             "and " + std::to_string(m_errorCount - kTimelineMaxListed) + " more errors"});
    }
    if (m_warningCount > kTimelineMaxListed) {
        out.push_back(
            {m_file, 0, true,
             "and " + std::to_string(m_warningCount - kTimelineMaxListed) + " more warnings"});
    }
}

} // namespace timeline_detail
