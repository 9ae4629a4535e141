// The clears list: the show time (ms) of every frame in which the whole picture was cleared,
// one a line, written when the show has played to its end. A run that draws only some frames
// at the full size learns from it how far back a seen frame's picture reaches.
#pragma once

#include "FrameOutput.h"
#include "ImageFile.h"

#include <memory>
#include <utility>
#include <vector>

class CClearsOutput : public CFrameOutput {
public:
    // Null with `error` when `file` cannot be written; it takes its name only when the show
    // has played to its end.
    static std::unique_ptr<CClearsOutput> Open(const std::string& file, std::string& error);
    bool Take(CFrame& frame, std::string& error) override;
    bool Finish(const SShowEnd& end, std::string& error) override;

private:
    explicit CClearsOutput(std::string file);

    std::string m_file;
    std::unique_ptr<CPendingFile> m_pending;
    long long m_counted; // clears counted before the frame in hand
    std::vector<int> m_times;
};
