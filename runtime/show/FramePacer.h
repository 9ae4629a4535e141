// Frame pacing for the software rasterizer (Mesa llvmpipe) and the start-up mark.
//
// Drawing calls only queue work: llvmpipe bins a frame on the calling thread and rasterizes it
// on its own threads later. A frame loop that never waits (headless playback) queues frames
// faster than they are finished, and the driver's memory grows with every frame queued (the
// column field held 800 MB after 14 s). CFramePacer lets one frame be in flight: after frame
// n is handed over, it waits until frame n - 1 is finished, so binning and rasterizing still
// overlap.
#pragma once

class CFramePacer {
public:
    // `markFirstFrame`: print the start-up mark when the first frame is finished.
    explicit CFramePacer(bool markFirstFrame = false);
    ~CFramePacer();
    CFramePacer(const CFramePacer&) = delete;
    CFramePacer& operator=(const CFramePacer&) = delete;

    // Context current, after a frame's last drawing call: hands the frame to the driver and
    // waits until the frame before it is finished.
    void FrameDone();
    // Waits until every handed-over frame is finished; does nothing (and needs no context)
    // when no frame is in flight.
    void Drain();
    // A frame shown in a window, finished by the swap: the start-up mark for the first one.
    void FrameShown();

private:
    void Mark();

    void* m_previous = nullptr; // fence of the frame before, or null
    bool m_markFirstFrame;
    bool m_marked = false;
};
