// The soundtrack's instruments, each one sample synthesised here from sines and noise.
#pragma once

#include "Song.h"

#include <vector>

// Instrument numbers as the score names them (1-based, the module's own numbering).
namespace Instrument {
constexpr int kKick = 1;
constexpr int kSnare = 2;
constexpr int kClap = 3;
constexpr int kHatClosed = 4;
constexpr int kHatOpen = 5;
constexpr int kBass = 6;
constexpr int kPad = 7;
constexpr int kLead = 8;
constexpr int kArp = 9;
constexpr int kPluck = 10;
constexpr int kBell = 11;
constexpr int kStab = 12;
constexpr int kRiser = 13;
constexpr int kImpact = 14;
constexpr int kShaker = 15;
constexpr int kCount = 15;
} // namespace Instrument

// Every instrument, in the order of the numbers above.
std::vector<SInstrument> BuildInstruments();

// The relative note and fine tune (1/128 semitone) that make C-4 play a sample at rateHz, to
// the nearest 1/128 semitone: {relativeNote, fineTune}, fineTune within -64..64.
struct STuning {
    int m_relativeNote = 0;
    int m_fineTune = 0;
};
STuning TuningForRate(double rateHz);
