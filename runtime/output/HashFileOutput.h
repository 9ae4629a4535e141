// The hash file: one line "TIME HASH" per frame (show time in ms, 16 hex digits of the frame's
// RGB hash), written when the show has played to its end. Two runs of one show must give the
// same file.
#pragma once

#include "FrameOutput.h"
#include "ImageFile.h"

#include <memory>
#include <utility>

class CHashFileOutput : public CFrameOutput {
public:
    // Makes the file's temporary beside `file` at once, so that a file that cannot be written
    // is known before the show plays: null with `error` then. The lines go into it as the
    // show ends, and it takes the file's name only when the show has played to its end; an
    // earlier file of that name stays as it was until then.
    static std::unique_ptr<CHashFileOutput> Open(const std::string& file, std::string& error);
    bool Take(CFrame& frame, std::string& error) override;
    bool Finish(const SShowEnd& end, std::string& error) override;

private:
    explicit CHashFileOutput(std::string file)
        : m_file(std::move(file)), m_pending(std::make_unique<CPendingFile>(m_file)) {}

    std::string m_file;
    std::unique_ptr<CPendingFile> m_pending;
    std::vector<std::pair<int, uint64_t>> m_hashes;
};
