#include "ClearsOutput.h"

#include "ColourClears.h"

#include <cstdio>

CClearsOutput::CClearsOutput() : m_counted(FullColourClears()) {}

// The frame in hand has just been drawn: a clear counted since the frame before is its own.
bool CClearsOutput::Take(CFrame& frame, std::string&) {
    const long long counted = FullColourClears();
    std::printf("%d %d\n", frame.Time(), counted != m_counted ? 1 : 0);
    std::fflush(stdout);
    m_counted = counted;
    return true;
}
