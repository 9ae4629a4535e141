#include "WebAudio.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

namespace {

// The page keeps the music in Module.brimselMusic: {context, buffer, failed, started}. What the
// show adds there: the gain node, the playing source and the context time the source started at.
// clang-format off
EM_JS(int, AudioReadyJs, (), {
    const m = Module.brimselMusic;
    return m && m.buffer && m.context && m.context.state === 'running' ? 1 : 0;
});

EM_JS(int, PageStartedJs, (), {
    const m = Module.brimselMusic;
    return m && m.started ? 1 : 0;
});

EM_JS(int, AudioFailedJs, (), {
    const m = Module.brimselMusic;
    return m && m.failed ? 1 : 0;
});

EM_JS(double, AudioContextSecondsJs, (), {
    const m = Module.brimselMusic;
    return m && m.context ? m.context.currentTime : -1;
});

// The context time of the sample leaving the output now.
EM_JS(double, AudioOutputSecondsJs, (), {
    const c = Module.brimselMusic.context;
    if (c.getOutputTimestamp) {
        const stamp = c.getOutputTimestamp();
        if (stamp.contextTime > 0) {
            return stamp.contextTime;
        }
    }
    return Math.max(0, c.currentTime - (c.outputLatency || c.baseLatency || 0));
});

EM_JS(int, AudioHasOutputTimestampJs, (), {
    const c = Module.brimselMusic && Module.brimselMusic.context;
    return c && c.getOutputTimestamp && c.getOutputTimestamp().contextTime > 0 ? 1 : 0;
});

EM_JS(void, AudioStopJs, (), {
    const m = Module.brimselMusic;
    if (m.source) {
        m.source.stop();
        m.source.disconnect();
        m.source = null;
    }
});

// Starts the buffer at `fromSeconds` of the song; returns the context time it starts at.
EM_JS(double, AudioPlayJs, (double fromSeconds), {
    const m = Module.brimselMusic;
    if (!m.gain) {
        m.gain = m.context.createGain();
        m.gain.connect(m.context.destination);
    }
    if (m.source) {
        m.source.stop();
        m.source.disconnect();
    }
    m.source = m.context.createBufferSource();
    m.source.buffer = m.buffer;
    m.source.connect(m.gain);
    const at = m.context.currentTime;
    if (fromSeconds < m.buffer.duration) {
        m.source.start(at, fromSeconds);
    }
    return at;
});

EM_JS(void, AudioGainJs, (double gain), {
    const m = Module.brimselMusic;
    if (m.gain) {
        m.gain.gain.value = gain;
    }
});
// clang-format on

} // namespace

bool WebAudioReady() {
    return AudioReadyJs() != 0;
}

bool WebPageStarted() {
    return PageStartedJs() != 0;
}

bool WebAudioFailed() {
    return AudioFailedJs() != 0;
}

double WebAudioContextSeconds() {
    return AudioContextSecondsJs();
}

CWebAudioClock::CWebAudioClock() {
    Seek(0);
}

int64_t CWebAudioClock::Now() {
    if (m_paused) {
        return m_pausedAt;
    }
    // Until the first sample of the source reaches the output, the song stands at its start.
    const double heard = std::max(0.0, AudioOutputSecondsJs() - m_startContext);
    const int64_t now = static_cast<int64_t>(std::floor((m_startSong + heard) * 1000.0));
    m_last = std::max(m_last, now);
    return m_last;
}

void CWebAudioClock::Seek(int time) {
    m_pausedAt = std::max(0, time);
    m_startSong = m_pausedAt / 1000.0;
    m_last = m_pausedAt;
    if (m_paused) {
        AudioStopJs();
        return;
    }
    m_startContext = AudioPlayJs(m_startSong);
}

void CWebAudioClock::SetPaused(bool paused) {
    if (paused == m_paused) {
        return;
    }
    if (paused) {
        m_pausedAt = static_cast<int>(Now());
        m_paused = true;
        AudioStopJs();
    } else {
        m_paused = false;
        Seek(m_pausedAt);
    }
}

void CWebAudioClock::SetMuted(bool muted) {
    m_muted = muted;
    AudioGainJs(muted ? 0.0 : 1.0);
}

std::string CWebAudioClock::Source() {
    return AudioHasOutputTimestampJs() != 0 ? "getOutputTimestamp" : "currentTime-outputLatency";
}
