// An output that writes a file of one line per entry it noted (the hash file, the clears list)
// when the show has played to its end. The file's temporary is made at once beside its name, so
// that a file that cannot be written is known before the show plays; it takes the name only
// when whole, and an earlier file of that name stays as it was until then.
#pragma once

#include "FrameOutput.h"
#include "ImageFile.h"

#include <memory>
#include <string>
#include <vector>

class CLineFileOutput : public CFrameOutput {
public:
    bool Finish(const SShowEnd& end, std::string& error) override;

protected:
    explicit CLineFileOutput(std::string file);
    // False with `error` when the file's temporary could not be made.
    bool Ready(std::string& error) const;
    void AddLine(std::string line) { m_lines.push_back(std::move(line)); }

private:
    std::string m_file;
    std::unique_ptr<CPendingFile> m_pending;
    std::vector<std::string> m_lines;
};
