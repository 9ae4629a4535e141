// Playing the soundtrack: an audio device that asks for samples from its own thread, fed from
// CMusic. CAudioOut knows how many samples the device has taken and, from the device's buffer
// size, which sample is being heard, so the show's clock can follow the sound.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class CMusic;

// Nanoseconds on a monotonic clock. The show uses steady_clock; tests pass simulated time.
using FNowNs = std::function<int64_t()>;
int64_t SteadyNowNs();

// The sound card as CAudioOut sees it: 48 kHz, two channels of 16-bit samples, filled by a
// callback from the device's own thread. The SDL one plays; tests put in one they drive.
class CAudioDevice {
public:
    // Fills `frames` frames (interleaved left/right) at `out`.
    using FFill = std::function<void(int16_t* out, int frames)>;
    virtual ~CAudioDevice() = default;
    // Opens the device, paused. On success `bufferFrames` is the size of one request, which
    // is also the time a sample waits between being handed over and being heard. False with a
    // reason when there is no device to play on.
    virtual bool Open(FFill fill, int& bufferFrames, std::string& error) = 0;
    // Starts or stops the requests; while paused the device asks for nothing.
    virtual void SetPaused(bool paused) = 0;
    // Stops the requests for good; after it returns `fill` is not called again.
    virtual void Close() = 0;
};

// SDL2's default audio output (SDL_AUDIODRIVER chooses the driver: dummy and disk work without
// sound hardware).
std::unique_ptr<CAudioDevice> CreateSdlAudioDevice();

class CAudioOut {
public:
    // What the device had done at its last request.
    struct SPosition {
        int64_t heardFrame = 0; // music frame heard at `atNs`
        int64_t atNs = 0;       // when the last request came (or the Seek, before any)
        // False until the frames handed over after a Seek are heard: one request after it,
        // the device still plays what it had. Until then `heardFrame` is the Seek's frame.
        bool sounding = false;
    };

    CAudioOut(CMusic& music, std::unique_ptr<CAudioDevice> device, FNowNs now = SteadyNowNs);
    ~CAudioOut();

    // Opens the device, paused, to play from music frame `frame` once unpaused. False with the
    // device's reason when there is none: the show then plays without sound.
    bool Start(int64_t frame, std::string& error);
    // The next sample handed to the device is music frame `frame`. Waits, if need be, until
    // the music is rendered a little beyond it (rendering runs far faster than playback).
    void Seek(int64_t frame);
    void SetPaused(bool paused);
    bool Paused() const; // true from Start until the first SetPaused(false)
    // Muted, the device is fed silence but the music goes on: unmuting takes up the sound
    // where the picture is.
    void SetMuted(bool muted);
    bool Muted() const;

    SPosition Position() const;
    // Frames handed to the device since it opened.
    int64_t Consumed() const;
    // The device's buffer: a frame handed over is heard this many frames later.
    int LatencyFrames() const { return m_bufferFrames; }
    // Nanoseconds on the clock this output was given.
    int64_t NowNs() const { return m_now(); }

private:
    void Fill(int16_t* out, int frames);

    CMusic& m_music;
    std::unique_ptr<CAudioDevice> m_device;
    FNowNs m_now;
    int m_bufferFrames = 0;
    bool m_open = false;
    bool m_paused = false;

    mutable std::mutex m_mutex; // guards what the device thread shares, below
    int64_t m_next = 0;         // music frame the next request starts with
    int64_t m_consumed = 0;
    int64_t m_requests = 0; // since the last Seek
    bool m_muted = false;
    SPosition m_position;
};
