// The hash file: one line "TIME HASH" per frame (show time in ms, 16 hex digits of the frame's
// RGB hash), written when the show has played to its end. Two runs of one show must give the
// same file.
#pragma once

#include "FrameOutput.h"
#include "OutputFile.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

// Writes one "TIME HASH" line per (show time, hash); false when the file takes them not.
bool WriteHashLines(std::FILE* file, const std::vector<std::pair<int, uint64_t>>& hashes);

class CHashFileOutput : public CFrameOutput {
public:
    // Opens the output at once (OutputFile.h), so that a file that cannot be written is known
    // before the show plays: null with `error` then. The lines go into it as the show ends:
    // only when the show has played to its end does a new file take the name (an earlier file
    // of that name stays as it was until then) or is a FIFO or device written to.
    static std::unique_ptr<CHashFileOutput> Open(const std::string& file, std::string& error);
    bool Take(CFrame& frame, std::string& error) override;
    bool Finish(const SShowEnd& end, std::string& error) override;

private:
    explicit CHashFileOutput(std::string file)
        : m_file(std::move(file)), m_output(std::make_unique<COutputFile>(m_file)) {}

    std::string m_file;
    std::unique_ptr<COutputFile> m_output;
    std::vector<std::pair<int, uint64_t>> m_hashes;
};
