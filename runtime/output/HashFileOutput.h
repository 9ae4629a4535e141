// The hash file: one line "TIME HASH" per frame (show time in ms, 16 hex digits of the frame's
// RGB hash), written when the show has played to its end. Two runs of one show must give the
// same file.
#pragma once

#include "FrameOutput.h"

#include <utility>

class CHashFileOutput : public CFrameOutput {
public:
    explicit CHashFileOutput(std::string file) : m_file(std::move(file)) {}
    bool Take(CFrame& frame, std::string& error) override;
    bool Finish(const SShowEnd& end, std::string& error) override;

private:
    std::string m_file;
    std::vector<std::pair<int, uint64_t>> m_hashes;
};
