/*
 * Gathers a hash of each frame's pixels in memory while the show runs and writes them as text once
 * it has ended. Open reserves the output first, Take adds one entry per frame, and Finish either
 * writes and commits the lines or drops the output when the show did not play through.
 */
#include "HashFileOutput.h"

#include "FrameCheck.h"

#include <cstdio>

bool WriteHashLines(std::FILE* file, const std::vector<std::pair<int, uint64_t>>& hashes) {
    for (const auto& entry : hashes) {
        // uint64_t may be unsigned long on some platforms, while %llx needs unsigned long long,
        // hence the cast.
        if (std::fprintf(file, "%d %016llx\n", entry.first,
                         static_cast<unsigned long long>(entry.second)) < 0) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<CHashFileOutput> CHashFileOutput::Open(const std::string& file,
                                                       std::string& error) {
    std::unique_ptr<CHashFileOutput> output(new CHashFileOutput(file));
    if (output->m_output->File() == nullptr) {
        error = "cannot write " + file + ": " + output->m_output->Error();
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
        m_output.reset();
        return true;
    }
    // A write that fails shows again in the commit, which flushes and checks the stream.
    WriteHashLines(m_output->File(), m_hashes);
    if (!m_output->Commit()) {
        // The message is taken from m_output, so it has to be built before the reset destroys it.
        error = "cannot write " + m_file + ": " + m_output->Error();
        m_output.reset();
        return false;
    }
    return true;
}
