// Encodes the drawing area, frame by frame, into a video file through an ffmpeg process
// (H.264, yuv420p). Reading back a frame overlaps with drawing the next one, and the pipe to
// ffmpeg is fed by a writer thread, so export runs near the speed of headless drawing.
// The file appears under its name only when ffmpeg has finished it: until then ffmpeg writes a
// hidden ".partial-" file beside it, which every failure removes.
#pragma once

#include <memory>
#include <string>

class CFrameBuffer;

class CVideoExport {
public:
    CVideoExport();
    ~CVideoExport(); // aborts an export that was not finished

    // Context current. Starts ffmpeg writing `file` at `fps` frames a second. False with one
    // line of reason (ffmpeg missing, a folder that cannot be written, an odd size).
    bool Open(const std::string& file, int width, int height, int fps, std::string& error);
    // Context current: queues the area's current picture as the next frame. False with one
    // line of reason when ffmpeg has stopped; the export is then over and its file removed.
    bool AddFrame(const CFrameBuffer& area, std::string& error);
    // Flushes the last frames and waits for ffmpeg, then gives the file its name. On any
    // failure the partial file is removed.
    bool Finish(std::string& error);
    // Stops ffmpeg and removes the partial file.
    void Abort();

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_impl;
};
