#include "Console.h"

#include <cstdio>

void CConsole::AddLine(const std::string& line, bool show) {
    if (m_echo || !show) {
        std::fprintf(stdout, "%s\n", line.c_str());
        std::fflush(stdout);
    }
    if (show) {
        m_lines.push_back(line);
        if (m_lines.size() > kKeptLines) {
            m_lines.pop_front();
        }
    }
}
