// The soundtrack: a tracker module (XM, MOD, IT, S3M...) read through libopenmpt and rendered
// once, in the background and always onward from the song's start, into 48 kHz stereo 16-bit
// samples held in memory. Everything that plays or exports the music reads those samples, so a
// jump lands on exactly the sample that playing through would have reached, and a video's sound
// is the sound of the window. Only as much is rendered as is asked for (the show's end) and as
// playback reads (kept kAheadFrames ahead of the last frame read), so a song that lasts hours
// takes no more memory than the part of it the show plays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct SModuleFacts;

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
    // Waits until the file is read. False, with "PATH: reason", when it is missing, is no
    // module libopenmpt can play or is damaged (see LoadModule).
    bool WaitLoaded(std::string& error);
    // Rendering stays this far (10 s) ahead of the last frame Read asked for, so that playback
    // past the frames asked for (a script made longer in the edit mode) never runs out.
    static constexpr int64_t kAheadFrames = 10 * kRate;

    // Asks for frames [0, frames) to be rendered on the background thread, from the song's
    // start on; a smaller number than before changes nothing. Rendering runs far faster than
    // playback, so playing from the start never waits.
    void Render(int64_t frames);
    // Asks for frames [0, frame) and blocks until they are rendered or the song ends before
    // them. False when the file could not be loaded.
    bool WaitRendered(int64_t frame);
    // Blocks until the background rendering has nothing left to do: all that was asked for
    // and read ahead of is rendered, or the song has ended. False when the file could not be
    // loaded.
    bool WaitSettled();
    // Frames held in memory: [0, RenderedFrames()) can be read.
    int64_t RenderedFrames() const;

    // The song's length in frames: libopenmpt's estimate until rendering is finished, then
    // the exact count. 0 when not loaded.
    int64_t Frames() const;
    bool RenderFinished() const;

    // Copies frames [from, from + count) as interleaved left/right 16-bit samples. Frames
    // before 0, after the song, or not rendered yet are silence. Safe on the audio thread
    // (no lock, no allocation). Returns the frames that were not rendered yet. Rendering
    // follows: it keeps kAheadFrames beyond the end of the latest read.
    int Read(int64_t from, int count, int16_t* out) const;

    const std::string& Path() const;
    // What loading told about the module: valid once WaitLoaded has returned true.
    const SModuleFacts& Facts() const;

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_impl;
};
