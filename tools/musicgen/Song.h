// The song as the module stores it: instruments with one synthesised sample each, patterns of
// rows of cells, and the order in which the patterns play.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Note numbers as the module stores them: 1 is C-0, 49 is C-4, 96 is B-7; 97 releases the note.
constexpr int kNoteNone = 0;
constexpr int kNoteC4 = 49;
constexpr int kNoteHighest = 96;
constexpr int kNoteOff = 97;

// Effect commands used by the score (the tracker's letters).
constexpr int kEffectNone = 0;
constexpr int kEffectPanning = 0x08; // 8xx: 0 left, 128 centre, 255 right

// One channel's entry in one row. Volume is 0..64, or -1 for the sample's own volume.
struct SCell {
    int m_note = kNoteNone;
    int m_instrument = 0; // 1-based, 0 none
    int m_volume = -1;
    int m_effect = kEffectNone;
    int m_param = 0;

    bool IsEmpty() const {
        return m_note == kNoteNone && m_instrument == 0 && m_volume < 0 &&
               m_effect == kEffectNone && m_param == 0;
    }
    bool operator==(const SCell& other) const {
        return m_note == other.m_note && m_instrument == other.m_instrument &&
               m_volume == other.m_volume && m_effect == other.m_effect && m_param == other.m_param;
    }
};

// Rows of cells, channel-major within a row: cell (row, channel) is m_cells[row * channels +
// channel].
struct SPattern {
    int m_rows = 64;
    std::vector<SCell> m_cells;

    bool operator==(const SPattern& other) const {
        return m_rows == other.m_rows && m_cells == other.m_cells;
    }
};

// An envelope point: x in ticks from the note's start, y the volume 0..64.
struct SEnvelopePoint {
    int m_tick = 0;
    int m_volume = 64;
};

struct SInstrument {
    std::string m_name;
    // The sample, full scale is +-32767. A loop repeats [m_loopStart, m_loopStart +
    // m_loopLength) in samples; a length of 0 plays the sample once.
    std::vector<int16_t> m_data;
    int m_loopStart = 0;
    int m_loopLength = 0;
    bool m_eightBit = false; // stored as 8 bits (noise needs no more)
    int m_volume = 64;       // 0..64
    int m_panning = 128;     // 0 left .. 255 right
    // Tuning: the sample plays at 8363 Hz * 2^((note - C-4 + relativeNote + fineTune/128) / 12).
    int m_relativeNote = 0;
    int m_fineTune = 0; // -128..127, 1/128 of a semitone
    // Volume envelope (empty: none). The sustain point holds until the note is released.
    std::vector<SEnvelopePoint> m_envelope;
    int m_sustainPoint = -1;
    int m_fadeOut = 0; // volume lost per tick after release, out of 32768
    // Automatic vibrato: sine, depth in 1/16 semitone steps, rate in 1/256 cycle per tick.
    int m_vibratoDepth = 0;
    int m_vibratoRate = 0;
    int m_vibratoSweep = 0;
};

struct SSong {
    std::string m_name;
    int m_channels = 0;
    int m_speed = 6;   // ticks per row
    int m_tempo = 120; // beats per minute at 4 rows a beat
    std::vector<int> m_orders;
    std::vector<SPattern> m_patterns;
    std::vector<SInstrument> m_instruments;
};
