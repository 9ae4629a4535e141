// The clears list: the show time (ms) of every frame in which the whole picture was cleared,
// one a line, written when the show has played to its end. A run that draws only some frames
// at the full size learns from it how far back a seen frame's picture reaches.
#pragma once

#include "LineFileOutput.h"

#include <memory>

// Named "-": every frame as it is drawn, a line "TIME 1" when it cleared the whole picture and
// "TIME 0" when not, on standard output at once, for a program reading along.
class CClearsStream : public CFrameOutput {
public:
    CClearsStream();
    bool Take(CFrame& frame, std::string& error) override;
    bool Finish(const SShowEnd&, std::string&) override { return true; }

private:
    long long m_counted;
};

class CClearsOutput : public CLineFileOutput {
public:
    // Null with `error` when `file` cannot be written.
    static std::unique_ptr<CClearsOutput> Open(const std::string& file, std::string& error);
    bool Take(CFrame& frame, std::string& error) override;

private:
    explicit CClearsOutput(std::string file);

    long long m_counted; // clears counted before the frame in hand
};
