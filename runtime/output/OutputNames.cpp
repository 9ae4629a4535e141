#include "OutputNames.h"

#include "OutputFile.h"
#include "Settings.h"

namespace {

bool Refuse(const char* option, const std::string& what, const std::string& reason,
            std::string& error) {
    error = std::string("option ") + option + ": cannot write " + what + ": " + reason;
    return false;
}

} // namespace

bool CheckOutputNames(const SSettings& s, std::string& error) {
    std::string reason;
    if (!s.hashFile.empty() && !CheckOutputFile(s.hashFile, false, reason)) {
        return Refuse("--hash-frames", "'" + s.hashFile + "'", reason, error);
    }
    if (!s.videoFile.empty() && !CheckOutputFile(s.videoFile, true, reason)) {
        return Refuse("--video", "'" + s.videoFile + "'", reason, error);
    }
    if (!s.shots.empty() && !CheckOutputFolder(s.shotsDir, reason)) {
        return Refuse("--out", "shots into '" + s.shotsDir + "'", reason, error);
    }
    if (!s.framesDir.empty() && !CheckOutputFolder(s.framesDir, reason)) {
        return Refuse("--frames", "frames into '" + s.framesDir + "'", reason, error);
    }
    return true;
}
