/*
 * Lines gathered during the show stay in memory until Finish, which writes them to the temporary
 * and commits it if the show played to its end, and otherwise drops it. Ready has to have returned
 * true first, because Finish uses the FILE pointer without a null test.
 */
#include "LineFileOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

CLineFileOutput::CLineFileOutput(std::string file)
    : m_file(std::move(file)), m_pending(std::make_unique<CPendingFile>(m_file)) {}

bool CLineFileOutput::Ready(std::string& error) const {
    if (m_pending->File() == nullptr) {
        error = "cannot write " + m_file + ": " + std::strerror(m_pending->Error());
        return false;
    }
    return true;
}

bool CLineFileOutput::Finish(const SShowEnd& end, std::string& error) {
    if (end.how != SShowEnd::Played) {
        m_pending.reset();
        return true;
    }
    std::FILE* file = m_pending->File();
    for (const std::string& line : m_lines) {
        std::fputs(line.c_str(), file);
        std::fputc('\n', file);
    }
    // The stream's error flag stays set, so one test after the loop covers every line; EIO stands
    // in when no error number was kept.
    if (std::ferror(file) != 0 || !m_pending->Commit()) {
        error = "cannot write " + m_file + ": " +
                std::strerror(m_pending->Error() != 0 ? m_pending->Error() : EIO);
        m_pending.reset();
        return false;
    }
    return true;
}
