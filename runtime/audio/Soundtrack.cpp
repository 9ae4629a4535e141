#include "Soundtrack.h"

#include "AudioClock.h"

CSoundtrack::CSoundtrack(FDeviceFactory device, FNowNs now)
    : m_device(std::move(device)), m_now(std::move(now)), m_music(std::make_unique<CMusic>()) {}

// The device stops asking for samples before the music it reads from goes.
CSoundtrack::~CSoundtrack() {
    m_out.reset();
    m_refused.reset();
}

void CSoundtrack::Open(const std::string& path) {
    m_music->Open(path);
    m_opened = true;
}

bool CSoundtrack::WaitLoaded(std::string& error) {
    return !m_opened || m_music->WaitLoaded(error);
}

std::unique_ptr<CClock> CSoundtrack::WindowClock(bool sound, int startMs, std::string& notice) {
    notice.clear();
    m_out.reset();
    auto wall = std::make_unique<CRealTimeClock>();
    wall->Seek(startMs);
    if (!sound || !m_opened) {
        return wall;
    }
    // The device's first frames are rendered before it starts (CAudioOut::Start), and the
    // rendering keeps ahead of what it reads from then on.
    auto out = std::make_unique<CAudioOut>(*m_music, m_device ? m_device() : nullptr, m_now);
    out->SetMuted(m_muted);
    std::string error;
    if (!out->Start(CMusic::FrameAt(static_cast<int64_t>(startMs)), error)) {
        notice = "no audio device: playing without sound";
        // Let go only with the soundtrack: SDL's ALSA driver stops its device watch when the
        // last device goes, which takes up to 100 ms, and this is just before the first frame.
        if (m_refused == nullptr) {
            m_refused = std::move(out);
        }
        return wall;
    }
    m_out = std::move(out);
    auto clock = std::make_unique<CAudioClock>(*m_out);
    clock->Seek(startMs);
    return clock;
}

bool CSoundtrack::Reload(const std::string& path, std::string& error) {
    auto fresh = std::make_unique<CMusic>();
    fresh->Open(path);
    if (!fresh->WaitLoaded(error)) {
        return false;
    }
    // The device reads from the music it was given: it stops before that music goes.
    m_out.reset();
    m_refused.reset();
    m_music = std::move(fresh);
    m_opened = true;
    return true;
}

void CSoundtrack::SetMuted(bool muted) {
    m_muted = muted;
    if (m_out != nullptr) {
        m_out->SetMuted(muted);
    }
}
