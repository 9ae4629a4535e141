/*
 * Prints lines to standard output, keeps the newest shown ones and remembers the first write
 * error.
 */
#include "Console.h"

#include <cerrno>
#include <cstdio>

void CConsole::AddLine(const std::string& line, bool show) {
    // A line with show false is printed even with echo off, as it is kept nowhere else.
    if (m_echo || !show) {
        // Cleared so that an older error is not mistaken for this one; EIO stands in when a
        // failure sets no errno.
        errno = 0;
        if ((std::fprintf(stdout, "%s\n", line.c_str()) < 0 || std::fflush(stdout) != 0) &&
            m_writeError == 0) {
            m_writeError = errno != 0 ? errno : EIO;
        }
    }
    if (show) {
        m_lines.push_back(line);
        if (m_lines.size() > kKeptLines) {
            m_lines.pop_front();
        }
    }
}
