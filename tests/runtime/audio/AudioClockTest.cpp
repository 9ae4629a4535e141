// The clock that follows the sound, over a whole show in simulated time: a sound card that
// plays 0.5 % fast or slow, asks for samples late by varying amounts, while frames come at
// uneven intervals. The shown time must stay within one frame of the sound heard, never go
// back, and advance evenly.
#include "audio/AudioClock.h"
#include "audio/AudioOut.h"
#include "audio/Music.h"

#include "FakeAudioDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int64_t kShowMs = 193000;

// A reproducible spread of values in [0, 1).
class CSpread {
public:
    double Next() {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(m_state >> 11) / 9007199254740992.0;
    }

private:
    uint64_t m_state = 12345;
};

// A sound card whose crystal runs at `rate` × 48 kHz by the system clock: request k is due
// when k buffers have been played, and comes up to `lateMs` after that. The sound heard at a
// time is the frames played since the second request less the buffer still queued.
struct SSimulatedCard {
    double rate;
    int buffer;
    double lateMs;
};

struct SRun {
    double worstMs = 0.0;     // largest |shown - heard|
    double worstStepMs = 0.0; // largest |step between frames - frame interval|
    int backwards = 0;
    int64_t lastShown = 0;
    double wallEndMs = 0.0; // where a clock on the system's time would have ended
};

// Plays a whole show from `startMs`, returning how the clock kept up.
SRun Simulate(const SSimulatedCard& card, int startMs) {
    int64_t nowNs = 1000000000;
    CMusic silence; // nothing opened: the card gets silence, which is all the clock needs
    auto owned = std::make_unique<CFakeAudioDevice>(card.buffer);
    CFakeAudioDevice& device = *owned;
    CAudioOut out(silence, std::move(owned), [&nowNs] { return nowNs; });
    CAudioClock clock(out);
    std::string error;
    const int64_t beganNs = nowNs;
    clock.Seek(startMs);
    out.Start(CMusic::FrameAt(static_cast<int64_t>(startMs)), error);
    const double bufferNs = card.buffer * 1e9 / (CMusic::kRate * card.rate);
    CSpread spread;
    int64_t request = 0;
    double dueNs = static_cast<double>(beganNs);
    int64_t nextRequestNs = beganNs;
    double frameNs = static_cast<double>(beganNs);
    SRun run;
    int previous = clock.Now();
    const double frames = (kShowMs - startMs) / kFrameMs;
    for (int64_t f = 1; f < frames; ++f) {
        // Frames come 12 to 21 ms apart, 60 a second on average.
        const double intervalNs = (kFrameMs - 4.5 + 9.0 * spread.Next()) * 1e6;
        frameNs += intervalNs;
        while (nextRequestNs <= frameNs) {
            nowNs = nextRequestNs;
            device.Request();
            ++request;
            dueNs = beganNs + request * bufferNs;
            nextRequestNs = static_cast<int64_t>(dueNs + card.lateMs * 1e6 * spread.Next());
        }
        nowNs = static_cast<int64_t>(frameNs);
        const int shown = clock.Now();
        // Frames from the second request on are heard, the first request's frames first.
        const double heardMs = startMs + (frameNs - beganNs - bufferNs) / 1e6 * card.rate;
        if (frameNs - beganNs > 2 * bufferNs + 1e8) {
            run.worstMs = std::max(run.worstMs, std::fabs(shown - heardMs));
            run.worstStepMs =
                std::max(run.worstStepMs, std::fabs((shown - previous) - intervalNs / 1e6));
        }
        run.backwards += shown < previous ? 1 : 0;
        previous = shown;
    }
    run.lastShown = previous;
    run.wallEndMs = startMs + (frameNs - beganNs) / 1e6;
    return run;
}

} // namespace

TEST(AudioClock, FollowsTheSoundWithinOneFrameOverAWholeShow) {
    const SSimulatedCard cards[] = {
        {1.0, 1024, 0.0},   {1.005, 1024, 0.0}, {0.995, 1024, 0.0}, {1.005, 1024, 6.0},
        {0.995, 1024, 6.0}, {1.005, 4096, 3.0}, {0.995, 512, 3.0},
    };
    for (const SSimulatedCard& card : cards) {
        for (int startMs : {0, 120000}) {
            const SRun run = Simulate(card, startMs);
            const std::string what = "card at " + std::to_string(card.rate) + " x 48 kHz, " +
                                     std::to_string(card.buffer) + " frames, up to " +
                                     std::to_string(card.lateMs) + " ms late, from " +
                                     std::to_string(startMs) + " ms";
            EXPECT_LE(run.worstMs, kFrameMs) << what;
            EXPECT_EQ(run.backwards, 0) << what;
            // Whole milliseconds shown: a step may differ from the frame interval by the
            // rounding of both ends, the card's rate and a small pull towards the sound.
            EXPECT_LE(run.worstStepMs, 2.5) << what;
            // Over the show the card's time and the system's part by far more than a frame;
            // the clock ends with the card.
            if (card.rate != 1.0) {
                EXPECT_GT(std::fabs(run.lastShown - run.wallEndMs), 10 * kFrameMs) << what;
            }
        }
    }
}

// A card that asks every 1024 frames (21.3 ms) by the simulated clock while it plays.
class CSteadyCard {
public:
    CSteadyCard() {
        auto owned = std::make_unique<CFakeAudioDevice>(1024);
        m_device = owned.get();
        m_out =
            std::make_unique<CAudioOut>(m_silence, std::move(owned), [this] { return m_nowNs; });
    }
    CAudioOut& Out() { return *m_out; }
    CFakeAudioDevice& Device() { return *m_device; }
    // Lets `ms` milliseconds pass, one at a time. A paused card starts asking again as soon
    // as it is resumed.
    void Wait(int ms) {
        for (int i = 0; i < ms; ++i) {
            m_nowNs += 1000000;
            if (m_nowNs < m_nextNs) {
                continue;
            }
            if (m_device->Request()) {
                m_nextNs += 21333333;
            } else {
                m_nextNs = m_nowNs + 1000000;
            }
        }
    }

private:
    CMusic m_silence;
    int64_t m_nowNs = 0;
    int64_t m_nextNs = 1000000;
    CFakeAudioDevice* m_device = nullptr;
    std::unique_ptr<CAudioOut> m_out;
};

TEST(AudioClock, JumpsAndPausesMoveTheSoundWithThePicture) {
    CSteadyCard card;
    CAudioClock clock(card.Out());
    std::string error;
    clock.Seek(0);
    ASSERT_TRUE(card.Out().Start(0, error));
    // The device opens paused; the first frame's time starts it.
    card.Wait(50);
    EXPECT_EQ(card.Device().m_requests, 0);
    EXPECT_EQ(clock.Now(), 0);
    // Its first request comes 1 ms later; its frames are heard one request after that.
    card.Wait(500);
    EXPECT_NEAR(clock.Now(), 500 - 1 - 21.3, 1.5);
    EXPECT_FALSE(card.Device().m_paused);

    // A jump shows its time at once and holds it until the device plays from there.
    clock.Seek(90000);
    EXPECT_EQ(clock.Now(), 90000);
    EXPECT_EQ(card.Out().Position().heardFrame, 90000 * 48);
    card.Wait(15);
    EXPECT_EQ(clock.Now(), 90000);
    card.Wait(215);
    EXPECT_NEAR(clock.Now(), 90000 + 215 - 21.3 + (15 - 21.3), 22.0);
    const int before = clock.Now();

    // Paused: the time stands and the device asks for nothing.
    clock.SetPaused(true);
    EXPECT_TRUE(clock.Paused());
    EXPECT_TRUE(card.Device().m_paused);
    const int64_t requests = card.Device().m_requests;
    card.Wait(1000);
    EXPECT_EQ(card.Device().m_requests, requests);
    const int pausedAt = clock.Now();
    EXPECT_GE(pausedAt, before);
    EXPECT_LE(pausedAt, before + 1);

    // Resumed: the sound goes on from the paused time, sample-exactly.
    clock.SetPaused(false);
    EXPECT_FALSE(card.Device().m_paused);
    card.Wait(15);
    EXPECT_EQ(clock.Now(), pausedAt);
    EXPECT_EQ(card.Out().Position().heardFrame, static_cast<int64_t>(pausedAt) * 48);
    card.Wait(300);
    EXPECT_NEAR(clock.Now(), pausedAt + 300, 25.0);

    // A jump back is the one way the time goes back.
    clock.Seek(1000);
    EXPECT_EQ(clock.Now(), 1000);
    card.Wait(100);
    EXPECT_GE(clock.Now(), 1000);
    EXPECT_LE(clock.Now(), 1100);
}
