/*
 * Tests the output names in the settings one after another and stops at the first that cannot be
 * written, turning it into a message that names the option. A segment run takes a branch of its
 * own, since its file names are derived from the segment number.
 */
#include "OutputNames.h"

#include "OutputFile.h"
#include "Segments.h"
#include "Settings.h"
#include "System.h"
#include "VideoFormat.h"

namespace {

// Returns false in every case, so that a caller can report and leave in one statement.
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
    if (s.segment > 0 || s.join > 0) {
        const char* option = s.segment > 0 ? "--segment" : "--join";
        if (!IsDirectory(s.shotsDir)) {
            return Refuse(option, "into '" + s.shotsDir + "'", "no such folder", error);
        }
    }
    if (s.segment > 0) {
        const std::string extension = VideoContainerFor(s.videoFile)->extension;
        // Both names are tested, as a segment's video is of use only together with its manifest.
        for (const std::string& file : {SegmentFile(s.shotsDir, s.segment, s.segments, extension),
                                        SegmentManifestFile(s.shotsDir, s.segment, s.segments)}) {
            if (!CheckOutputFile(file, true, reason)) {
                return Refuse("--segment", "'" + file + "'", reason, error);
            }
        }
        // A segment run leaves here: videoFile has served just for its extension, and the video,
        // shots and frames checks below do not apply.
        return true;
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
