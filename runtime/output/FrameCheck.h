// Checks of a whole run, frame by frame: a hash of every frame (two runs must agree), and
// stretches of consecutive frames that are each entirely one colour (a fade through black
// counts as one stretch), which a broken scene hiding behind a fade would produce.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CFrameCheck {
public:
    // FNV-1a of the pixels, RGB only (alpha is what blending left and is never seen).
    static uint64_t Hash(const std::vector<uint8_t>& rgba);
    // True when every pixel has the same RGB; `rgb` receives it.
    static bool Uniform(const std::vector<uint8_t>& rgba, uint8_t rgb[3]);

    // Looks at one frame shown at `time` (ms).
    void Inspect(int time, const std::vector<uint8_t>& rgba);
    // Closes the stretch that is open at the end of the run.
    void Finish(int endTime);

    struct SStretch {
        int from;         // ms of the first uniform frame
        int to;           // ms of the first frame after the stretch (or the run's end)
        uint8_t first[3]; // colour of the first and of the last frame
        uint8_t last[3];
    };
    const std::vector<SStretch>& UniformStretches() const { return m_stretches; }
    const std::vector<std::pair<int, uint64_t>>& Hashes() const { return m_hashes; }
    // "0:12.300-0:13.000 black" or "0:12.300-0:13.000 (17,0,0) to (0,0,0)".
    static std::string Describe(const SStretch& stretch);

private:
    std::vector<SStretch> m_stretches;
    std::vector<std::pair<int, uint64_t>> m_hashes;
    bool m_open = false;
};
