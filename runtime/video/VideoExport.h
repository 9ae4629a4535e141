// Encodes the drawing area, frame by frame, into a video file through an ffmpeg process
// in the container its name asks for (VideoFormat.h: H.264 or VP9, BT.709 yuv420p), with the
// soundtrack beside it if one is given (AAC 192 kb/s, or Opus 160 kb/s in a .webm file; 48 kHz
// stereo either way). When ffmpeg fails, all it said reaches the user. A frame is copied aside
// in the GL and read back after the next one is copied (FrameReadBack.h), and the pipe to
// ffmpeg is fed by a writer thread, so drawing, reading back and encoding overlap.
//
// The file appears under its name only when ffmpeg has finished it. Until then ffmpeg writes,
// through a descriptor this process opened, into a hidden file beside it with a name of its
// own (".NAME.XXXXXX.partial"), created exclusively so that nothing planted under that name is
// followed. A finished file replaces an existing one of the name, unless another export has
// put a file there since this one began. Every failure removes the hidden file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFrameBuffer;
class CMusic;

// The soundtrack of an export: music frames (48 kHz) from `fromFrame` on, as many as the
// video's `frames` frames last.
struct SVideoSound {
    CMusic* music = nullptr;
    int64_t fromFrame = 0;
    int frames = 0;
};

class CVideoExport {
public:
    CVideoExport();
    ~CVideoExport(); // aborts an export that was not finished

    // Context current. Starts ffmpeg writing `file` at `fps` frames a second and quality
    // `crf` on the codec's scale and libx264's `preset` (H.264 only), with `sound` when it names
    // music. False with one line of reason (ffmpeg missing, a folder that cannot be written, an odd
    // size, a file name without a known container).
    bool Open(const std::string& file, int width, int height, int fps, int crf,
              const std::string& preset, std::string& error,
              const SVideoSound& sound = SVideoSound());
    // Context current: queues the area's current picture as the next frame. False with one
    // line of reason when ffmpeg has stopped; the export is then over and its file removed.
    bool AddFrame(const CFrameBuffer& area, std::string& error);
    // Flushes the last frames and waits for ffmpeg, then gives the file its name. On any
    // failure the partial file is removed.
    bool Finish(std::string& error);
    // Stops ffmpeg and removes the partial file.
    void Abort();
    // Joins the video of the files that ffmpeg's concat list `list` names into `file`, copied
    // as it is, with `sound` encoded beside it as Open would for `fps`; the file takes its name
    // only when ffprobe counts `frames` frames in it. False with one line of reason.
    bool Join(const std::string& file, const std::string& list, int fps, long long frames,
              std::string& error, const SVideoSound& sound = SVideoSound());
    // After a Finish that succeeded: whether a file of that name was there before and is now
    // replaced.
    bool Replaced() const { return m_replaced; }
    // After Finish: the time spent inside the read-back calls, in ms, at `part` of the way
    // through the sorted frames (0.5 the median, 1 the worst); 0 without frames.
    double ReadMs(double part) const;
    // After Finish: the same for the time spent copying each frame aside.
    double AsideMs(double part) const;

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_impl;
    std::string m_file;
    bool m_replaced = false;
    std::vector<double> m_readMs;
    std::vector<double> m_asideMs;
};
