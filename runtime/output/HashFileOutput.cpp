#include "HashFileOutput.h"

#include "FrameCheck.h"

#include <cstdio>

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
    std::FILE* file = m_output->File();
    for (const auto& entry : m_hashes) {
        std::fprintf(file, "%d %016llx\n", entry.first,
                     static_cast<unsigned long long>(entry.second));
    }
    if (!m_output->Commit()) {
        error = "cannot write " + m_file + ": " + m_output->Error();
        m_output.reset();
        return false;
    }
    return true;
}
