#include "ClearsOutput.h"

#include "ColourClears.h"

#include <cstdio>

CClearsStream::CClearsStream() : m_counted(FullColourClears()) {}

bool CClearsStream::Take(CFrame& frame, std::string&) {
    const long long counted = FullColourClears();
    std::printf("%d %d\n", frame.Time(), counted != m_counted ? 1 : 0);
    std::fflush(stdout);
    m_counted = counted;
    return true;
}

CClearsOutput::CClearsOutput(std::string file)
    : CLineFileOutput(std::move(file)), m_counted(FullColourClears()) {}

std::unique_ptr<CClearsOutput> CClearsOutput::Open(const std::string& file, std::string& error) {
    std::unique_ptr<CClearsOutput> output(new CClearsOutput(file));
    return output->Ready(error) ? std::move(output) : nullptr;
}

// The frame in hand has just been drawn: a clear counted since the frame before is its own.
bool CClearsOutput::Take(CFrame& frame, std::string&) {
    const long long counted = FullColourClears();
    if (counted != m_counted) {
        AddLine(std::to_string(frame.Time()));
        m_counted = counted;
    }
    return true;
}
