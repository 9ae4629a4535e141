// Show time taken from the sound: while the soundtrack plays, a frame's time is the music
// position being heard, so picture and sound cannot drift apart however the sound card's
// crystal differs from the system clock.
#pragma once

#include "Clock.h"

#include <cstdint>

class CAudioOut;

class CAudioClock : public CClock {
public:
    explicit CAudioClock(CAudioOut& out);

    // The heard position, smoothed: between the device's requests it runs on the system
    // clock, and it is pulled towards each request's position gently (over about a quarter of
    // a second) instead of jumping, so that uneven requests do not shake the picture. It never
    // goes back, except through Seek. The first call starts the sound.
    int64_t Now() override;
    // Sends the sound to the sample of `time` and shows `time` until that sample is heard.
    void Seek(int time) override;
    // Pausing stops the sound; resuming plays it on from the paused time.
    void SetPaused(bool paused) override;
    bool Paused() const override { return m_paused; }

private:
    CAudioOut& m_out;
    double m_estimateMs = 0.0; // smoothed show time at m_estimateNs
    int64_t m_estimateNs = 0;
    bool m_following = false; // false after a Seek until the sound from there is heard
    int64_t m_last = 0;       // the last time returned
    bool m_paused = false;
    int64_t m_pausedAt = 0;
};
