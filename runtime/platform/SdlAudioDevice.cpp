// The SDL2 audio output behind CAudioDevice.
#include "AudioOut.h"

#include "Music.h"

#include <SDL.h>

#include <cctype>
#include <fstream>
#include <string>

namespace {

// Whether the kernel knows a sound card. Asked for its default device on a system with none,
// ALSA prints eight lines of its own to standard error, which SDL gives no way to silence.
bool AlsaHasACard() {
    std::ifstream cards("/proc/asound/cards");
    // A card's line starts with its number (" 0 [PCH ]: HDA-Intel ..."); a system without one
    // says " --- no soundcards ---", or has no such file at all.
    for (std::string line; std::getline(cards, line);) {
        const size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && std::isdigit(static_cast<unsigned char>(line[first]))) {
            return true;
        }
    }
    return false;
}

// SDL's audio, by its own choice of driver unless there is no sound card: then only the drivers
// that reach a sound server (PulseAudio, PipeWire, JACK) are tried, quietly, never ALSA's
// hardware nor the drivers that play to nothing or to a file. SDL_AUDIODRIVER, when the user
// sets it, is always obeyed.
bool InitAudio(std::string& error) {
    const char* chosen = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    if ((chosen != nullptr && chosen[0] != '\0') || AlsaHasACard()) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        return true;
    }
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        // sndio and dsp fall back to the hardware too (sndio through ALSA, with its lines).
        const std::string driver = SDL_GetAudioDriver(i);
        if (driver != "pulseaudio" && driver != "pipewire" && driver != "jack") {
            continue;
        }
        SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
        const bool opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (opened) {
            return true;
        }
    }
    error = "no sound card and no sound server";
    return false;
}

// Frames per request: 1024 at 48 kHz is 21.3 ms, short enough that sound and picture meet
// within about a frame, long enough that a busy machine does not let the device run dry.
constexpr int kRequestFrames = 1024;

class CSdlAudioDevice : public CAudioDevice {
public:
    ~CSdlAudioDevice() override { Close(); }

    bool Open(FFill fill, int& bufferFrames, std::string& error) override {
        if (!InitAudio(error)) {
            return false;
        }
        m_initialised = true;
        m_fill = std::move(fill);
        SDL_AudioSpec want = {};
        want.freq = CMusic::kRate;
        want.format = AUDIO_S16SYS;
        want.channels = CMusic::kChannels;
        want.samples = kRequestFrames;
        want.callback = &CSdlAudioDevice::OnRequest;
        want.userdata = this;
        SDL_AudioSpec have = {};
        // No changes allowed: SDL converts whatever the hardware wants from 48 kHz stereo.
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        // Refused, the audio subsystem is stopped only when the device object goes (its owner
        // says when): stopping it waits for SDL's device-watch thread.
        if (m_device == 0) {
            error = SDL_GetError();
            return false;
        }
        bufferFrames = have.samples;
        return true;
    }

    void SetPaused(bool paused) override {
        if (m_device != 0) {
            SDL_PauseAudioDevice(m_device, paused ? 1 : 0);
        }
    }

    void Close() override {
        if (m_device != 0) {
            SDL_CloseAudioDevice(m_device);
            m_device = 0;
        }
        if (m_initialised) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m_initialised = false;
        }
    }

private:
    static void OnRequest(void* self, Uint8* stream, int bytes) {
        const int frames = bytes / static_cast<int>(CMusic::kChannels * sizeof(int16_t));
        static_cast<CSdlAudioDevice*>(self)->m_fill(reinterpret_cast<int16_t*>(stream), frames);
    }

    FFill m_fill;
    SDL_AudioDeviceID m_device = 0;
    bool m_initialised = false;
};

} // namespace

std::unique_ptr<CAudioDevice> CreateSdlAudioDevice() {
    return std::make_unique<CSdlAudioDevice>();
}
