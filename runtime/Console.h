// The runtime's console: lines written by the runtime and by effects during loading. They are
// drawn on the loading screen and, when echoing is on, written to standard output.
#pragma once

#include <deque>
#include <string>

class CConsole {
public:
    void SetEcho(bool echo) { m_echo = echo; }
    // show: also keep the line for the loading screen (false = standard output only).
    void AddLine(const std::string& line, bool show = true);
    // The most recent shown lines, oldest first.
    const std::deque<std::string>& Lines() const { return m_lines; }
    void Clear() { m_lines.clear(); }
    // errno of the first line that could not be written to standard output, or 0.
    int WriteError() const { return m_writeError; }

private:
    static const size_t kKeptLines = 40;
    std::deque<std::string> m_lines;
    bool m_echo = true;
    int m_writeError = 0;
};
