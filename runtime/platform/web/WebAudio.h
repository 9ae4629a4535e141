// The soundtrack in the browser: the compressed music file the page fetched, decoded by Web
// Audio into one buffer and played through a gain node (mute). The show's clock follows the
// sample at the output: AudioContext.getOutputTimestamp().contextTime where the browser gives
// it, else currentTime less the output latency.
#pragma once

#include "Clock.h"

#include <string>

// Whether the page has the music decoded and its AudioContext running (after a click on the
// start button, or at once where the browser lets a page play sound unasked).
bool WebAudioReady();
// Whether the viewer has pressed the page's start button.
bool WebPageStarted();
// Whether the page gave up on the music (no file, or one the browser cannot decode); the show
// then plays silent on the page's clock.
bool WebAudioFailed();
// currentTime of the page's AudioContext, seconds; -1 when there is none.
double WebAudioContextSeconds();

// The show's clock on the music's output position. Created once WebAudioReady(); playing from
// 0:00 at once.
class CWebAudioClock : public CClock {
public:
    CWebAudioClock();
    int64_t Now() override;
    void Seek(int time) override;
    void SetPaused(bool paused) override;
    bool Paused() const override { return m_paused; }
    void SetMuted(bool muted);
    bool Muted() const { return m_muted; }
    // Which of the two readings the clock takes, for the page's report.
    static std::string Source();

private:
    // Where the playing source started, in the song and in the context's time, seconds.
    double m_startSong = 0.0;
    double m_startContext = 0.0;
    int m_pausedAt = 0;
    bool m_paused = false;
    bool m_muted = false;
    int64_t m_last = 0; // the output position never runs back while playing
};
