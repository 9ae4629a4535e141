// What the parser, the checker and the loader share: the wording of script text in messages,
// the capped list the diagnostics are gathered in, and the parse and lint passes that write
// into one list so that the loader can show errors and warnings together.
#pragma once

#include "TimelineScript.h"

#include <string>
#include <vector>

namespace timeline_detail {

// Script text quoted for a message: control and non-ASCII bytes escaped (a garbled script must
// not write raw bytes to the terminal), text longer than 60 bytes cut with "...".
std::string Quote(const std::string& text);

// Errors and warnings about one script. Keeps the first kTimelineMaxListed of each kind, in the
// order they are added (line order, within one pass), and counts the rest.
class CDiagnosticList {
public:
    explicit CDiagnosticList(std::string file) : m_file(std::move(file)) {}

    void Error(int line, const std::string& message);
    void Warning(int line, const std::string& message);
    int ErrorCount() const { return m_errorCount; }

    // Appends the kept errors and warnings merged in line order (an error before a warning of
    // the same line), then one line for each kind that had more: "and N more errors".
    void AppendTo(std::vector<SDiagnostic>& out) const;

private:
    std::string m_file;
    std::vector<SDiagnostic> m_errors;
    std::vector<SDiagnostic> m_warnings;
    int m_errorCount = 0;
    int m_warningCount = 0;
};

// True for a grid a tempo line can declare: 1 to 1000 BPM, 1 to 32 beats a bar.
bool HasGrid(const STimelineTempo& tempo);

// The parse and lint passes behind ParseTimeline and LintTimeline.
void ParseScript(const std::string& text, const std::vector<std::string>& effectNames,
                 STimeline& timeline, CDiagnosticList& list);
void LintScript(const STimeline& timeline, const std::vector<STimelineParam>& params,
                CDiagnosticList& list);

} // namespace timeline_detail
