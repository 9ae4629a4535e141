// The show's soundtrack in one place: the module the script names, read while the display
// opens; the clock a run plays by (the sound's, when the music plays on a device; otherwise
// the system's); and muting.
#pragma once

#include "AudioOut.h"
#include "Clock.h"
#include "Music.h"

#include <functional>
#include <memory>
#include <string>

class CSoundtrack {
public:
    using FDeviceFactory = std::function<std::unique_ptr<CAudioDevice>()>;

    explicit CSoundtrack(FDeviceFactory device = CreateSdlAudioDevice, FNowNs now = SteadyNowNs);
    ~CSoundtrack();

    // Starts reading the module at `path` in the background. Without a call the show is
    // silent.
    void Open(const std::string& path);
    bool HasMusic() const { return m_opened; }
    // Waits for the module. False with "PATH: reason" when it is missing or damaged.
    bool WaitLoaded(std::string& error);

    // The clock of a run in a window, starting at show time `startMs`. With `sound` and music
    // that plays on a device: the sound's clock. Otherwise the system's, and when it is for want
    // of a device `notice` says so in one line. A clock from an earlier call must be gone.
    std::unique_ptr<CClock> WindowClock(bool sound, int startMs, std::string& notice);
    // True while the music plays on a device.
    bool Playing() const { return m_out != nullptr; }

    // Muted, the device gets silence and the sound's clock runs on: unmuting is in sync.
    void SetMuted(bool muted);
    bool Muted() const { return m_muted; }

    // Reads the module at `path` anew (the edit mode, after a save) and, once it has loaded,
    // plays it in place of the old one: the device stops, and the clock a later WindowClock
    // gives follows the new sound. A file that does not load leaves the old music playing and
    // returns false with "PATH: reason". Waits for the file to be read.
    bool Reload(const std::string& path, std::string& error);

    CMusic& Music() { return *m_music; }

private:
    FDeviceFactory m_device;
    FNowNs m_now;
    std::unique_ptr<CMusic> m_music; // never null
    bool m_opened = false;
    bool m_muted = false;
    std::unique_ptr<CAudioOut> m_out;
    std::unique_ptr<CAudioOut> m_refused; // the first device that would not open, kept
};
