/*
 * Feeds each frame's time and pixels to the frame check, and prints its findings once the show has
 * played to its end. The check receives the end time before its stretches are read.
 */
#include "VerifyOutput.h"

#include <cstdio>

bool CVerifyOutput::Take(CFrame& frame, std::string&) {
    m_check.Inspect(frame.Time(), frame.Pixels());
    return true;
}

bool CVerifyOutput::Finish(const SShowEnd& end, std::string&) {
    if (end.how != SShowEnd::Played) {
        return true;
    }
    m_check.Finish(end.endTime);
    for (const CFrameCheck::SStretch& s : m_check.UniformStretches()) {
        std::printf("one colour: %s\n", CFrameCheck::Describe(s).c_str());
    }
    std::printf("verify: %zu frames, %d GL errors, %zu one-colour stretches\n",
                m_check.Hashes().size(), end.glErrors, m_check.UniformStretches().size());
    return true;
}
