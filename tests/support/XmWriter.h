// A minimal FastTracker 2 module writer for tests: one looped single-cycle square wave as the
// only instrument and patterns of notes and key-offs, so a test can make a song whose every
// note starts at a known row and therefore a known sample. Also one fixed ProTracker module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SXmCell {
    uint8_t note = 0; // 1..96 (49 = C-4), 97 = key off, 0 = nothing
    uint8_t instrument = 0;
};

struct SXmSong {
    int channels = 1;
    int speed = 6;                                           // ticks per row
    int bpm = 120;                                           // a tick lasts 2.5 / bpm seconds
    std::vector<std::vector<std::vector<SXmCell>>> patterns; // [pattern][row][channel]
    std::vector<int> order;                                  // patterns in play order
    int cycleSamples = 32; // length of the instrument's one wave cycle, 8-bit samples
    int amplitude = 100;   // of the square wave, 1..127
    bool noise = false;    // the cycle holds noise instead: a sound that no codec squeezes
};

// The module file's bytes.
std::vector<uint8_t> WriteXm(const SXmSong& song);
// Writes the module to `path`; false if the file cannot be written.
bool WriteXmFile(const SXmSong& song, const std::string& path);
// A song of `rows` rows in one pattern: a C-4 on each row listed in `noteRows`, key off on
// each row in `offRows`.
SXmSong ToneSong(int rows, const std::vector<int>& noteRows, const std::vector<int>& offRows);

// A ProTracker module (MOD) of `channels` channels ("M.K." for 4, else "NCHN"): two patterns
// played in the order 0 1, one note, and sample 1 of 1000 bytes; 1084 bytes of header, then
// 64 x 4 x `channels` bytes a pattern, then the sample.
std::vector<uint8_t> WriteMod(int channels);
