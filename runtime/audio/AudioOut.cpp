#include "AudioOut.h"

#include "Music.h"

#include <chrono>
#include <cstring>

namespace {

// Frames rendered beyond a jump's target before the device is sent there: half a second, which
// the rendering outruns from then on.
constexpr int64_t kReadyAfterSeek = CMusic::kRate / 2;

} // namespace

int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

CAudioOut::CAudioOut(CMusic& music, std::unique_ptr<CAudioDevice> device, FNowNs now)
    : m_music(music), m_device(std::move(device)), m_now(std::move(now)) {}

CAudioOut::~CAudioOut() {
    if (m_open) {
        m_device->Close();
    }
}

bool CAudioOut::Start(int64_t frame, std::string& error) {
    if (m_device == nullptr) {
        error = "no audio device";
        return false;
    }
    int buffer = 0;
    if (!m_device->Open([this](int16_t* out, int frames) { Fill(out, frames); }, buffer, error)) {
        return false;
    }
    m_open = true;
    m_bufferFrames = buffer;
    Seek(frame);
    m_paused = true;
    return true;
}

void CAudioOut::Seek(int64_t frame) {
    m_music.WaitRendered(frame + kReadyAfterSeek);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_next = frame;
    m_position.heardFrame = frame;
    m_position.atNs = m_now();
    m_position.sounding = false;
    m_requests = 0;
}

void CAudioOut::SetPaused(bool paused) {
    if (paused == m_paused) {
        return;
    }
    m_paused = paused;
    if (m_open) {
        m_device->SetPaused(paused);
    }
}

bool CAudioOut::Paused() const {
    return m_paused;
}

void CAudioOut::SetMuted(bool muted) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_muted = muted;
}

bool CAudioOut::Muted() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_muted;
}

CAudioOut::SPosition CAudioOut::Position() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_position;
}

int64_t CAudioOut::Consumed() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_consumed;
}

// On the device's thread. At a request the device has just started on the frames handed over
// one buffer ago: the frame heard now is the next one to hand over less the buffer. At the
// first request after a Seek those frames are still the ones from before it.
void CAudioOut::Fill(int16_t* out, int frames) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_requests > 0) {
        m_position.heardFrame = m_next - m_bufferFrames;
        m_position.sounding = true;
    }
    m_position.atNs = m_now();
    ++m_requests;
    if (m_muted) {
        std::memset(out, 0, static_cast<size_t>(frames) * CMusic::kChannels * sizeof(int16_t));
    } else {
        m_music.Read(m_next, frames, out);
    }
    m_next += frames;
    m_consumed += frames;
}
