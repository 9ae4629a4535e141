/*
 * Collects frame hashes during the show and, at its end, adds the video file's digest and writes
 * the manifest as JSON. The video output is held by reference, so it must outlive this object.
 */
#include "SegmentOutput.h"

#include "FrameCheck.h"
#include "OutputFile.h"
#include "VideoOutput.h"

#include <cstdio>

CSegmentOutput::CSegmentOutput(const SSegmentManifest& manifest, std::string manifestFile,
                               std::string videoFile, const CVideoOutput& video)
    : m_manifest(manifest), m_manifestFile(std::move(manifestFile)),
      m_videoFile(std::move(videoFile)), m_video(video) {}

bool CSegmentOutput::Take(CFrame& frame, std::string&) {
    m_manifest.frames.emplace_back(frame.Time(), CFrameCheck::Hash(frame.Pixels()));
    return true;
}

bool CSegmentOutput::Finish(const SShowEnd& end, std::string& error) {
    // The video has to be complete by this point, since Written() decides whether a manifest is
    // made; skipping it is no failure of this output.
    if (end.how != SShowEnd::Played || !m_video.Written()) {
        return true;
    }
    std::string reason;
    if (!FileSha256(m_videoFile, false, m_manifest.fileSha, reason)) {
        error = "cannot read the segment back: " + reason;
        return false;
    }
    // This is the number of frames hashed here, not a count read from the video.
    m_manifest.fileFrames = static_cast<long long>(m_manifest.frames.size());
    COutputFile output(m_manifestFile);
    const std::string json = ManifestJson(m_manifest);
    if (output.File() == nullptr || std::fputs(json.c_str(), output.File()) < 0 ||
        !output.Commit()) {
        error = "cannot write " + m_manifestFile + ": " + output.Error();
        return false;
    }
    return true;
}
