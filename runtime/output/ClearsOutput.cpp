#include "ClearsOutput.h"

#include "ColourClears.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

CClearsOutput::CClearsOutput(std::string file)
    : m_file(std::move(file)), m_pending(std::make_unique<CPendingFile>(m_file)),
      m_counted(FullColourClears()) {}

std::unique_ptr<CClearsOutput> CClearsOutput::Open(const std::string& file, std::string& error) {
    std::unique_ptr<CClearsOutput> output(new CClearsOutput(file));
    if (output->m_pending->File() == nullptr) {
        error = "cannot write " + file + ": " + std::strerror(output->m_pending->Error());
        return nullptr;
    }
    return output;
}

// The frame in hand has just been drawn: a clear counted since the frame before is its own.
bool CClearsOutput::Take(CFrame& frame, std::string&) {
    const long long counted = FullColourClears();
    if (counted != m_counted) {
        m_times.push_back(frame.Time());
        m_counted = counted;
    }
    return true;
}

bool CClearsOutput::Finish(const SShowEnd& end, std::string& error) {
    if (end.how != SShowEnd::Played) {
        m_pending.reset();
        return true;
    }
    std::FILE* file = m_pending->File();
    for (const int time : m_times) {
        std::fprintf(file, "%d\n", time);
    }
    if (std::ferror(file) != 0 || !m_pending->Commit()) {
        error = "cannot write " + m_file + ": " +
                std::strerror(m_pending->Error() != 0 ? m_pending->Error() : EIO);
        m_pending.reset();
        return false;
    }
    return true;
}
