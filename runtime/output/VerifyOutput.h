// The frame check of --verify: stretches of frames that are one colour all over, reported
// with the frame and GL error counts when the show has played to its end.
#pragma once

#include "FrameCheck.h"
#include "FrameOutput.h"

class CVerifyOutput : public CFrameOutput {
public:
    bool Take(CFrame& frame, std::string& error) override;
    bool Finish(const SShowEnd& end, std::string& error) override;

private:
    CFrameCheck m_check;
};
