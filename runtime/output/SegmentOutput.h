// A segment's manifest as an output: it keeps every frame's hash as the hash file does, and
// once the segment's video is complete writes the manifest beside it (Segments.h), with the
// video file's own fingerprint. No manifest stands for a segment whose video was not made.
#pragma once

#include "FrameOutput.h"
#include "Segments.h"

class CVideoOutput;

class CSegmentOutput : public CFrameOutput {
public:
    // `manifest`: the segment, its inputs and first frame; the frames and the file are added.
    CSegmentOutput(const SSegmentManifest& manifest, std::string manifestFile,
                   std::string videoFile, const CVideoOutput& video);
    bool Take(CFrame& frame, std::string& error) override;
    bool Finish(const SShowEnd& end, std::string& error) override;
    bool NeedsWholeShow() const override { return true; }

private:
    SSegmentManifest m_manifest;
    std::string m_manifestFile;
    std::string m_videoFile;
    const CVideoOutput& m_video;
};
