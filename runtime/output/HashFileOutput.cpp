/*
 * Collects one hash per frame in memory and writes them all in Finish, only when the show ended as
 * Played.
 */
#include "HashFileOutput.h"

#include "FrameCheck.h"

#include <cstdio>
#include <cstring>

std::unique_ptr<CHashFileOutput> CHashFileOutput::Open(const std::string& file,
                                                       std::string& error) {
    std::unique_ptr<CHashFileOutput> output(new CHashFileOutput(file));
    if (output->m_pending->File() == nullptr) {
        error = "cannot write " + file + ": " + std::strerror(output->m_pending->Error());
        return nullptr;
    }
    return output;
}

bool CHashFileOutput::Take(CFrame& frame, std::string&) {
    m_hashes.emplace_back(frame.Time(), CFrameCheck::Hash(frame.Pixels()));
    return true;
}

bool CHashFileOutput::Finish(const SShowEnd& end, std::string& error) {
    if (end.how != SShowEnd::Played) {
        // A failed or interrupted run lets go of the pending file without Commit and does not
        // count as an error of this output.
        m_pending.reset();
        return true;
    }
    std::FILE* file = m_pending->File();
    for (const auto& entry : m_hashes) {
        std::fprintf(file, "%d %016llx\n", entry.first,
                     static_cast<unsigned long long>(entry.second));
    }
    // The stream is checked first, so a failed write is never committed.
    if (std::ferror(file) != 0 || !m_pending->Commit()) {
        // The message reads the pending file's error code, so it is built before the reset; EIO
        // serves when no code was recorded.
        error = "cannot write " + m_file + ": " +
                std::strerror(m_pending->Error() != 0 ? m_pending->Error() : EIO);
        m_pending.reset();
        return false;
    }
    return true;
}
