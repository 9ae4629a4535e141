// The score's building blocks: note names and bar strings read from the score's tables, and the
// arrangement, a grid of one row per sixteenth and one column per channel for the whole song,
// cut into the module's patterns at the sections' starts.
#pragma once

#include "Song.h"

#include <string>
#include <vector>

constexpr int kRowsPerBeat = 4;
constexpr int kRowsPerBar = 16;
constexpr int kPatternRows = 64;

// "C-4" is 49, "D#3" 40, "===" a release (kNoteOff), "..." nothing (kNoteNone). Sharps only,
// octaves 0..7. Throws std::invalid_argument for anything else.
int ParseNote(const std::string& token);

// A bar written as 16 note tokens separated by single spaces, one per sixteenth.
std::vector<int> ParseBar(const std::string& bar);

// A bar (or several) of hits, one character per sixteenth: 'X' accent, 'x' hit, 'o' soft, '.'
// nothing. The volumes 0..64 of each sixteenth, 0 where nothing plays.
std::vector<int> ParseHits(const std::string& hits);

// A section of the song: the scene it plays under and the bar it starts on (bar 1 is the first).
struct SSection {
    std::string m_scene;
    int m_firstBar = 1;
};

class CArrangement {
public:
    // Pans: one per channel, 0 left .. 255 right; each note started on the channel carries it.
    CArrangement(int bars, std::vector<int> channelPans);

    int Rows() const { return m_rows; }
    int Channels() const { return static_cast<int>(m_pans.size()); }
    // Row of a bar (1-based) and sixteenth (0-based, may run past the bar).
    static int RowOf(int bar, int sixteenth) { return (bar - 1) * kRowsPerBar + sixteenth; }

    // Replaces the cell; rows past the song's end are dropped (an echo's tail, say).
    void Put(int channel, int row, const SCell& cell);
    const SCell& At(int channel, int row) const;

    // The song: each section cut into patterns of kPatternRows rows (its last one shorter when
    // the section is not a whole number of patterns long), identical patterns stored once.
    SSong ToSong(const std::string& name, const std::vector<SSection>& sections,
                 std::vector<SInstrument> instruments) const;

private:
    int m_rows;
    std::vector<int> m_pans;
    std::vector<SCell> m_cells; // row-major, like a pattern
};
