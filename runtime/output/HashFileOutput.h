// The hash file: one line "TIME HASH" per frame (show time in ms, 16 hex digits of the frame's
// RGB hash), written when the show has played to its end. Two runs of one show must give the
// same file.
#pragma once

#include "LineFileOutput.h"

#include <memory>

class CHashFileOutput : public CLineFileOutput {
public:
    // Null with `error` when `file` cannot be written.
    static std::unique_ptr<CHashFileOutput> Open(const std::string& file, std::string& error);
    bool Take(CFrame& frame, std::string& error) override;

private:
    using CLineFileOutput::CLineFileOutput;
};
