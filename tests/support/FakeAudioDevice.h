// A sound card that a test drives: it asks for samples only when the test says so, and keeps
// what it was given.
#pragma once

#include "audio/AudioOut.h"

#include <cstdint>
#include <string>
#include <vector>

class CFakeAudioDevice : public CAudioDevice {
public:
    // Opened with `bufferFrames` per request; `present` false plays a machine without sound.
    // `gone`, when given, is set when the device object goes.
    explicit CFakeAudioDevice(int bufferFrames, bool present = true, bool* gone = nullptr)
        : m_bufferFrames(bufferFrames), m_present(present), m_gone(gone) {}
    ~CFakeAudioDevice() override {
        if (m_gone != nullptr) {
            *m_gone = true;
        }
    }

    bool Open(FFill fill, int& bufferFrames, std::string& error) override {
        if (!m_present) {
            error = "no such device";
            return false;
        }
        m_fill = std::move(fill);
        bufferFrames = m_bufferFrames;
        m_open = true;
        return true;
    }
    void SetPaused(bool paused) override { m_paused = paused; }
    void Close() override { m_open = false; }

    // One request, as the device's thread would make it; the samples it got are kept in
    // `m_last`. A paused or closed device asks for nothing: false.
    bool Request() {
        if (!m_open || m_paused) {
            return false;
        }
        m_last.assign(static_cast<size_t>(m_bufferFrames) * 2, 0x7777);
        m_fill(m_last.data(), m_bufferFrames);
        ++m_requests;
        return true;
    }

    bool m_paused = true;
    bool m_open = false;
    int64_t m_requests = 0;
    std::vector<int16_t> m_last;

private:
    int m_bufferFrames;
    bool m_present;
    bool* m_gone;
    FFill m_fill;
};
