#include "HashFileOutput.h"

#include "FrameCheck.h"

#include <cstdio>

bool CHashFileOutput::Take(CFrame& frame, std::string&) {
    m_hashes.emplace_back(frame.Time(), CFrameCheck::Hash(frame.Pixels()));
    return true;
}

bool CHashFileOutput::Finish(const SShowEnd& end, std::string& error) {
    if (end.how != SShowEnd::Played) {
        return true;
    }
    FILE* file = std::fopen(m_file.c_str(), "w");
    if (file == nullptr) {
        error = "cannot write " + m_file;
        return false;
    }
    for (const auto& entry : m_hashes) {
        std::fprintf(file, "%d %016llx\n", entry.first,
                     static_cast<unsigned long long>(entry.second));
    }
    if (std::fclose(file) != 0) {
        error = "cannot write " + m_file;
        return false;
    }
    return true;
}
