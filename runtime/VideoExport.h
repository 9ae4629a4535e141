// Encodes the drawing area, frame by frame, into a video file through an ffmpeg process
// (H.264, yuv420p). Reading back a frame overlaps with drawing the next one, and the pipe to
// ffmpeg is fed by a writer thread, so export runs near the speed of headless drawing.
#pragma once

#include <memory>
#include <string>

class CFrameBuffer;

class CVideoExport {
public:
    CVideoExport();
    ~CVideoExport(); // aborts an export that was not finished

    // Starts ffmpeg writing `file`. False with one line of reason (ffmpeg missing, ...).
    bool Open(const std::string& file, int width, int height, int fps, std::string& error);
    // Context current: queues the area's current picture as the next frame.
    bool AddFrame(const CFrameBuffer& area, std::string& error);
    // Flushes the last frames and waits for ffmpeg; on any failure the partial file is removed.
    bool Finish(std::string& error);
    // Stops ffmpeg and removes the partial file.
    void Abort();

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_impl;
};
