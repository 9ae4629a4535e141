// A data folder with music for the tests of a show that plays it, and the song they use.
#pragma once

#include "tests/runtime/ProgramRun.h"
#include "XmWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace progrun {

// Twenty seconds of red with the music named by the script (the song lasts four).
const char* const kShowWithMusic = "music music/song.xm\n"
                                   "0 start CLEAR layer 0\n"
                                   "0 int CLEAR CLEARCOLOR 255\n"
                                   "20000 end\n";

// A data folder whose script names music/song.xm; `module` is written there unless empty.
class CMusicFolder {
public:
    explicit CMusicFolder(const std::vector<uint8_t>& module) : m_data(kShowWithMusic) {
        Shell("mkdir -p '" + m_data.Path("music") + "'");
        if (!module.empty()) {
            WriteFile(Song(), std::string(module.begin(), module.end()));
        }
    }
    const std::string& Dir() const { return m_data.Dir(); }
    std::string Path(const std::string& name) const { return m_data.Path(name); }
    std::string Song() const { return m_data.Path("music/song.xm"); }

private:
    CDataFolder m_data;
};

// A tone on every row but a few: sound nearly everywhere, so that a stretch of it shows
// where in the song it comes from.
inline std::vector<uint8_t> Song() {
    SXmSong song = ToneSong(32, {0, 4, 9, 13, 17, 22, 26}, {3, 8, 12, 16, 21, 25, 30});
    song.noise = true;
    song.cycleSamples = 4000;
    return WriteXm(song);
}

} // namespace progrun
