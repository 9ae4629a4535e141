/*
 * Turns score text into note numbers and volumes, and collects cells in a grid that is finally cut
 * into a song's patterns. The grid is filled through Put and then read by ToSong, which changes
 * nothing in it and can be called again. Channel pans are added to copies of the cells in ToSong,
 * so At returns a cell just as it was put. Malformed text, bad positions and misplaced sections
 * throw std::invalid_argument.
 */
#include "Arranger.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Semitones above C of each letter.
int LetterSemitone(char letter) {
    switch (letter) {
    case 'C':
        return 0;
    case 'D':
        return 2;
    case 'E':
        return 4;
    case 'F':
        return 5;
    case 'G':
        return 7;
    case 'A':
        return 9;
    case 'B':
        return 11;
    default:
        // Zero is taken by C, so a negative value marks an unknown letter.
        return -1;
    }
}

} // namespace

int ParseNote(const std::string& token) {
    if (token == "...") {
        return kNoteNone;
    }
    if (token == "===") {
        return kNoteOff;
    }
    // Each test checks the length first, so a short token is rejected without reading past its
    // end.
    const int letter = token.size() == 3 ? LetterSemitone(token[0]) : -1;
    const bool sharp = token.size() == 3 && token[1] == '#';
    const bool natural = token.size() == 3 && token[1] == '-';
    const bool octaveDigit = token.size() == 3 && token[2] >= '0' && token[2] <= '7';
    // E#, B# do not exist in the score's spelling.
    if (letter < 0 || !(sharp || natural) || !octaveDigit ||
        (sharp && (letter == 4 || letter == 11))) {
        throw std::invalid_argument("not a note: \"" + token + "\"");
    }
    // The leading 1 puts C-0 at 1, and the top note B-7 is 1 + 84 + 11 = 96. D#3 is 1 + 36 + 2 + 1
    // = 40.
    return 1 + (token[2] - '0') * 12 + letter + (sharp ? 1 : 0);
}

std::vector<int> ParseBar(const std::string& bar) {
    std::vector<int> notes;
    size_t at = 0;
    for (int i = 0; i < kRowsPerBar; ++i) {
        if (i > 0) {
            if (at >= bar.size() || bar[at] != ' ') {
                throw std::invalid_argument("a bar needs 16 notes, one space apart: \"" + bar +
                                            "\"");
            }
            ++at;
        }
        // A bar that ends too early yields a short or empty token here, which ParseNote rejects.
        // The position never passes the end, so substr itself does not throw.
        notes.push_back(ParseNote(bar.substr(at, 3)));
        at += 3;
    }
    // A full bar is 16 * 3 + 15 = 63 characters; anything after that, even a trailing space, is an
    // error.
    if (at != bar.size()) {
        throw std::invalid_argument("a bar needs 16 notes, one space apart: \"" + bar + "\"");
    }
    return notes;
}

std::vector<int> ParseHits(const std::string& hits) {
    if (hits.empty() || hits.size() % kRowsPerBar != 0) {
        throw std::invalid_argument("hits come in whole bars of 16: \"" + hits + "\"");
    }
    std::vector<int> volumes;
    for (char c : hits) {
        switch (c) {
        case 'X':
            volumes.push_back(64);
            break;
        case 'x':
            volumes.push_back(48);
            break;
        case 'o':
            volumes.push_back(30);
            break;
        case '.':
            // Silent sixteenths are stored too, so an index into the result is also the row within
            // the hits.
            volumes.push_back(0);
            break;
        default:
            throw std::invalid_argument(std::string("not a hit: '") + c + "' in \"" + hits + "\"");
        }
    }
    return volumes;
}

// The cells are sized from m_pans, not from the parameter, which has been moved from by then. This
// relies on m_pans being declared before m_cells.
CArrangement::CArrangement(int bars, std::vector<int> channelPans)
    : m_rows(bars * kRowsPerBar), m_pans(std::move(channelPans)),
      m_cells(static_cast<size_t>(m_rows) * m_pans.size()) {}

void CArrangement::Put(int channel, int row, const SCell& cell) {
    if (channel < 0 || channel >= Channels() || row < 0) {
        throw std::invalid_argument("no such channel or row in the arrangement");
    }
    if (row < m_rows) {
        // With 8 channels, row 2 of channel 3 is cell 2 * 8 + 3 = 19.
        m_cells[static_cast<size_t>(row) * m_pans.size() + static_cast<size_t>(channel)] = cell;
    }
}

// Unlike Put, this rejects rows past the end, as there is no cell to return. The reference points
// into the grid, so a later Put to the same place shows through it.
const SCell& CArrangement::At(int channel, int row) const {
    if (channel < 0 || channel >= Channels() || row < 0 || row >= m_rows) {
        throw std::invalid_argument("no such channel or row in the arrangement");
    }
    return m_cells[static_cast<size_t>(row) * m_pans.size() + static_cast<size_t>(channel)];
}

SSong CArrangement::ToSong(const std::string& name, const std::vector<SSection>& sections,
                           std::vector<SInstrument> instruments) const {
    SSong song;
    song.m_name = name;
    song.m_channels = Channels();
    song.m_instruments = std::move(instruments);
    for (size_t s = 0; s < sections.size(); ++s) {
        const int first = RowOf(sections[s].m_firstBar, 0);
        const int end = s + 1 < sections.size() ? RowOf(sections[s + 1].m_firstBar, 0) : m_rows;
        // Requiring each section to end after it starts rules out both wrong order and two
        // sections on one bar. An empty section list passes and gives a song without patterns.
        if (first < 0 || end <= first || end > m_rows || (s == 0 && first != 0)) {
            throw std::invalid_argument("sections must start at bar 1, in order, inside the song");
        }
        for (int start = first; start < end; start += kPatternRows) {
            SPattern pattern;
            // Patterns never cross a section's start: a section of 10 bars, 160 rows, is cut into
            // 64, 64 and 32.
            pattern.m_rows = std::min(kPatternRows, end - start);
            for (int row = start; row < start + pattern.m_rows; ++row) {
                for (int channel = 0; channel < Channels(); ++channel) {
                    SCell cell = At(channel, row);
                    // A cell has room for one effect, so a note that brings its own keeps it and
                    // gets no pan from the channel.
                    if (cell.m_instrument != 0 && cell.m_effect == kEffectNone) {
                        cell.m_effect = kEffectPanning;
                        cell.m_param = m_pans[static_cast<size_t>(channel)];
                    }
                    pattern.m_cells.push_back(cell);
                }
            }
            // Looks for an equal pattern stored earlier. If there is none, index equals the old
            // count, which is the new pattern's place once it is appended, so the order entry is
            // right either way.
            size_t index = 0;
            while (index < song.m_patterns.size() && !(song.m_patterns[index] == pattern)) {
                ++index;
            }
            if (index == song.m_patterns.size()) {
                song.m_patterns.push_back(std::move(pattern));
            }
            song.m_orders.push_back(static_cast<int>(index));
        }
    }
    return song;
}
