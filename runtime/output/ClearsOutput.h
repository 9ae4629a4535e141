// The clears list: every frame as it is drawn, a line on standard output saying whether it
// cleared the whole picture (SurveyLine), written at once for a program reading along. A run
// that draws only some frames at the full size learns from it how far back a seen frame's
// picture reaches (UnseenPlan.h).
#pragma once

#include "FrameOutput.h"

class CClearsOutput : public CFrameOutput {
public:
    CClearsOutput();
    bool Take(CFrame& frame, std::string& error) override;
    bool Finish(const SShowEnd&, std::string&) override { return true; }

private:
    long long m_counted; // clears counted before the frame in hand
};
