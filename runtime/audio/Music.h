// The soundtrack: a tracker module (XM, MOD, IT, S3M...) read through libopenmpt and rendered
// once, in the background, into 48 kHz stereo 16-bit samples held in memory. Everything that
// plays or exports the music reads those samples, so a jump lands on exactly the sample that
// playing through would have reached, and a video's sound is the sound of the window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CMusic {
public:
    // Samples (frames of two channels) per second.
    static constexpr int kRate = 48000;
    static constexpr int kChannels = 2;

    // The sample that plays at show time `ms` (round(ms × 48), exact for whole milliseconds).
    static int64_t FrameAt(int64_t ms) { return ms * (kRate / 1000); }

    CMusic();
    ~CMusic(); // stops the background work

    // Starts reading `path` on a background thread and returns at once.
    void Open(const std::string& path);
    // Waits until the file is read. False, with "PATH: reason", when it is missing or is no
    // module libopenmpt can play.
    bool WaitLoaded(std::string& error);
    // Asks for the whole song to be rendered, on the background thread, from its start on.
    // Rendering runs far faster than playback, so playing from the start never waits.
    void Render();
    // Blocks until frames [0, frame) are rendered or the song ends before them. False when
    // the file could not be loaded.
    bool WaitRendered(int64_t frame);

    // The song's length in frames: libopenmpt's estimate until rendering is finished, then
    // the exact count. 0 when not loaded.
    int64_t Frames() const;
    bool RenderFinished() const;

    // Copies frames [from, from + count) as interleaved left/right 16-bit samples. Frames
    // before 0, after the song, or not rendered yet are silence. Safe on the audio thread
    // (no lock, no allocation). Returns the frames that were not rendered yet.
    int Read(int64_t from, int count, int16_t* out) const;

    const std::string& Path() const;

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_impl;
};
