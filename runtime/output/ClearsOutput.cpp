#include "ClearsOutput.h"

#include "ColourClears.h"
#include "UnseenPlan.h"

#include <cstdio>

CClearsOutput::CClearsOutput() : m_counted(FullColourClears()) {}

// The frame in hand has just been drawn: a clear counted since the frame before is its own.
bool CClearsOutput::Take(CFrame& frame, std::string&) {
    const long long counted = FullColourClears();
    SSurveyedFrame surveyed;
    surveyed.time = frame.Time();
    surveyed.cleared = counted != m_counted;
    std::printf("%s\n", SurveyLine(surveyed).c_str());
    std::fflush(stdout);
    m_counted = counted;
    return true;
}
