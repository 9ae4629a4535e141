// The XM layout, little-endian throughout: a 60-byte preamble and a 276-byte song header with
// the order table; each pattern as a 9-byte header and its packed rows; each instrument as a
// 263-byte header, one 40-byte sample header and the sample's deltas.
#include "XmModuleWriter.h"

#include <stdexcept>
#include <string>

namespace {

// Serialises a song into one byte buffer: the song-wide limits and the order table are checked
// first, then come the header, the patterns and the instruments. Each part is checked just before
// its own bytes are appended, and a failed check throws, so a caller gets a complete module or an
// exception. Little-endian output goes through a small byte buffer, whose size field for a pattern
// is filled in once the cells are packed. Checks come before writes because the buffer cuts values
// to their field's width without complaint.
constexpr int kMaxChannels = 32;
constexpr int kMaxOrders = 256;
constexpr int kMaxPatterns = 256;
constexpr int kMaxInstruments = 128;
constexpr int kMaxRows = 256;
constexpr int kMaxEnvelopePoints = 12;
// Counted from the size field itself: 4 bytes for it, eight 16-bit fields (16) and the 256-byte
// order table make 276.
constexpr uint32_t kSongHeaderSize = 276;
constexpr uint32_t kPatternHeaderSize = 9;
constexpr uint32_t kInstrumentHeaderSize = 263;
constexpr uint32_t kSampleHeaderSize = 40;

// Packed cell: a leading byte with the top bit set says which of the five fields follow.
constexpr uint8_t kPacked = 0x80;
// The bits rise in the order the fields are written, so a reader can take them from the lowest up.
constexpr uint8_t kHasNote = 0x01;
constexpr uint8_t kHasInstrument = 0x02;
constexpr uint8_t kHasVolume = 0x04;
constexpr uint8_t kHasEffect = 0x08;
constexpr uint8_t kHasParam = 0x10;
constexpr int kVolumeColumnSet = 0x10; // volume column 0x10..0x50 sets the volume 0..64

// Append-only buffer that splits values into bytes itself, so the output doesn't depend on the
// host's byte order.
class CBytes {
public:
    // Keeping the low 8 bits stores a negative value in two's complement: a relative note of -1
    // becomes 0xFF.
    void U8(int value) { m_bytes.push_back(static_cast<uint8_t>(value & 0xFF)); }
    void U16(int value) {
        U8(value);
        U8(value >> 8);
    }
    void U32(uint32_t value) {
        U16(static_cast<int>(value & 0xFFFF));
        U16(static_cast<int>(value >> 16));
    }
    // Text padded with zero bytes (or cut) to exactly width bytes.
    void Text(const std::string& text, size_t width) {
        for (size_t i = 0; i < width; ++i) {
            U8(i < text.size() ? static_cast<unsigned char>(text[i]) : 0);
        }
    }
    void Zeros(size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }
    size_t Size() const { return m_bytes.size(); }
    // Overwrites two bytes already written; at + 1 must lie inside the buffer, as nothing here
    // checks it.
    void PatchU16(size_t at, int value) {
        m_bytes[at] = static_cast<uint8_t>(value & 0xFF);
        m_bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
    // Moves the bytes out, so this has to be the last call on the buffer.
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

void Require(bool condition, const std::string& what) {
    if (!condition) {
        throw std::invalid_argument("the module cannot hold " + what);
    }
}

// Instruments are 1-based, so a number equal to the count is valid and 0 means none. The upper
// limits also keep each field within its byte.
void CheckCell(const SCell& cell, int instruments) {
    Require(cell.m_note >= kNoteNone && cell.m_note <= kNoteOff, "a note outside C-0..B-7");
    Require(cell.m_instrument >= 0 && cell.m_instrument <= instruments,
            "a cell naming an instrument it does not have");
    Require(cell.m_volume >= -1 && cell.m_volume <= 64, "a volume outside 0..64");
    Require(cell.m_effect >= 0 && cell.m_effect <= 35, "an effect outside 0..Z");
    Require(cell.m_param >= 0 && cell.m_param <= 255, "an effect parameter outside 0..255");
}

void WriteCell(CBytes& out, const SCell& cell) {
    // The offset keeps silence apart from no volume: -1 gives 0 and is left out, 0 gives 0x10 and
    // 64 gives 0x50.
    const int volume = cell.m_volume < 0 ? 0 : kVolumeColumnSet + cell.m_volume;
    // Note 49 with instrument 1 and nothing else gives mask 0x03 and the bytes 0x83, 49, 1. An
    // empty cell still takes one byte, 0x80, as cells are found by position alone.
    uint8_t mask = 0;
    mask |= cell.m_note != kNoteNone ? kHasNote : 0;
    mask |= cell.m_instrument != 0 ? kHasInstrument : 0;
    mask |= volume != 0 ? kHasVolume : 0;
    mask |= cell.m_effect != kEffectNone ? kHasEffect : 0;
    mask |= cell.m_param != 0 ? kHasParam : 0;
    const uint8_t all = kHasNote | kHasInstrument | kHasVolume | kHasEffect | kHasParam;
    if (mask != all) {
        // A full cell is as short unpacked; any other is shorter packed.
        out.U8(kPacked | mask);
    }
    // A full cell has no mask byte and starts with its note. Notes end at 97, below 0x80, so a
    // reader can't mistake that first byte for a mask.
    if (mask == all || (mask & kHasNote) != 0) {
        out.U8(cell.m_note);
    }
    if (mask == all || (mask & kHasInstrument) != 0) {
        out.U8(cell.m_instrument);
    }
    if (mask == all || (mask & kHasVolume) != 0) {
        out.U8(volume);
    }
    if (mask == all || (mask & kHasEffect) != 0) {
        out.U8(cell.m_effect);
    }
    if (mask == all || (mask & kHasParam) != 0) {
        out.U8(cell.m_param);
    }
}

void WritePattern(CBytes& out, const SPattern& pattern, int channels, int instruments) {
    Require(pattern.m_rows >= 1 && pattern.m_rows <= kMaxRows, "a pattern of that many rows");
    // The rows are checked first, so the product is positive when it is cast to an unsigned size.
    Require(pattern.m_cells.size() == static_cast<size_t>(pattern.m_rows * channels),
            "a pattern whose cells do not fill its rows");
    out.U32(kPatternHeaderSize);
    out.U8(0); // packing type, always 0
    out.U16(pattern.m_rows);
    // The packed size precedes the cells but is known only after them, so a zero holds its place
    // until the patch below.
    const size_t sizeAt = out.Size();
    out.U16(0);
    const size_t start = out.Size();
    for (const SCell& cell : pattern.m_cells) {
        CheckCell(cell, instruments);
        WriteCell(out, cell);
    }
    const size_t packed = out.Size() - start;
    // The size field has 16 bits. With 256 rows, 32 channels and at most 5 bytes a cell the total
    // is 40960, so raising those limits brings this check into play.
    Require(packed <= 0xFFFF, "a pattern whose packed rows exceed 64 KiB");
    out.PatchU16(sizeAt, static_cast<int>(packed));
}

// 8-bit samples keep the top byte, rounded to nearest.
int EightBit(int16_t value) {
    // Adding half a step before the shift rounds: 127 gives 0 and 128 gives 1. 32767 would give
    // 128, which a signed byte can't hold, hence the clamp to 127.
    const int rounded = (static_cast<int>(value) + 128) >> 8;
    return rounded > 127 ? 127 : rounded;
}

void WriteInstrument(CBytes& out, const SInstrument& instrument) {
    const int length = static_cast<int>(instrument.m_data.size());
    Require(instrument.m_envelope.size() <= static_cast<size_t>(kMaxEnvelopePoints),
            "an envelope of more than 12 points");
    Require(instrument.m_envelope.size() != 1, "an envelope of a single point");
    // Any negative value means no sustain; with an empty envelope this check accepts nothing else.
    Require(instrument.m_sustainPoint < static_cast<int>(instrument.m_envelope.size()),
            "a sustain point past the envelope's end");
    Require(instrument.m_loopStart >= 0 && instrument.m_loopLength >= 0 &&
                instrument.m_loopStart + instrument.m_loopLength <= length,
            "a loop outside its sample");
    Require(instrument.m_volume >= 0 && instrument.m_volume <= 64 && instrument.m_panning >= 0 &&
                instrument.m_panning <= 255,
            "a sample volume or panning out of range");
    Require(instrument.m_relativeNote >= -96 && instrument.m_relativeNote <= 95 &&
                instrument.m_fineTune >= -128 && instrument.m_fineTune <= 127,
            "a tuning out of range");
    Require(instrument.m_fadeOut >= 0 && instrument.m_fadeOut <= 0xFFF, "a fade-out over 4095");
    Require(instrument.m_vibratoDepth >= 0 && instrument.m_vibratoDepth <= 15 &&
                instrument.m_vibratoRate >= 0 && instrument.m_vibratoRate <= 63 &&
                instrument.m_vibratoSweep >= 0 && instrument.m_vibratoSweep <= 255,
            "an automatic vibrato out of range");

    out.U32(kInstrumentHeaderSize);
    out.Text(instrument.m_name, 22);
    out.U8(0); // instrument type
    // One sample per instrument, written even when it holds no data.
    out.U16(1);
    out.U32(kSampleHeaderSize);
    out.Zeros(96); // every note plays sample 0
    // The table has room for 12 points whatever the count, so unused ones are zeroed to keep later
    // fields at their offsets.
    for (int i = 0; i < kMaxEnvelopePoints; ++i) {
        const bool used = i < static_cast<int>(instrument.m_envelope.size());
        out.U16(used ? instrument.m_envelope[static_cast<size_t>(i)].m_tick : 0);
        out.U16(used ? instrument.m_envelope[static_cast<size_t>(i)].m_volume : 0);
    }
    out.Zeros(48); // panning envelope, unused
    out.U8(static_cast<int>(instrument.m_envelope.size()));
    out.U8(0);
    out.U8(instrument.m_sustainPoint < 0 ? 0 : instrument.m_sustainPoint);
    out.Zeros(2); // volume loop start and end
    out.Zeros(3); // panning sustain, loop start, loop end
    // Bit 0 turns the envelope on and bit 1 the sustain. Without bit 1, the 0 written above for a
    // missing sustain point isn't taken as point 0.
    int envelopeType = instrument.m_envelope.empty() ? 0 : 1;
    envelopeType |= instrument.m_sustainPoint >= 0 && envelopeType != 0 ? 2 : 0;
    out.U8(envelopeType);
    out.U8(0); // panning envelope type
    out.U8(0); // vibrato waveform: sine
    out.U8(instrument.m_vibratoSweep);
    out.U8(instrument.m_vibratoDepth);
    out.U8(instrument.m_vibratoRate);
    out.U16(instrument.m_fadeOut);
    // The fields above add up to 241 bytes; the rest pads to the declared 263. A field added above
    // must change this number too.
    out.Zeros(kInstrumentHeaderSize - 241);

    const int bytesPerSample = instrument.m_eightBit ? 1 : 2;
    // Length and loop are stored in bytes: 1000 samples take 2000 at 16 bits and 1000 at 8.
    out.U32(static_cast<uint32_t>(length * bytesPerSample));
    out.U32(static_cast<uint32_t>(instrument.m_loopStart * bytesPerSample));
    out.U32(static_cast<uint32_t>(instrument.m_loopLength * bytesPerSample));
    out.U8(instrument.m_volume);
    out.U8(instrument.m_fineTune);
    // Bit 0 marks a forward loop and 0x10 marks 16-bit data, so a looped 16-bit sample gets 0x11.
    out.U8((instrument.m_loopLength > 0 ? 1 : 0) | (instrument.m_eightBit ? 0 : 0x10));
    out.U8(instrument.m_panning);
    out.U8(instrument.m_relativeNote);
    out.U8(0);
    out.Text(instrument.m_name, 22);

    // Each value is stored as its difference from the one before, starting from 0. Differences may
    // wrap: -32768 to 32767 is stored as 0xFFFF, and adding it back in 16 bits wraps to 32767.
    int previous = 0;
    for (int16_t value : instrument.m_data) {
        // Rounding comes before the difference, so rounding errors don't build up along the
        // sample.
        const int current = instrument.m_eightBit ? EightBit(value) : value;
        if (instrument.m_eightBit) {
            out.U8(current - previous);
        } else {
            out.U16(current - previous);
        }
        previous = current;
    }
}

} // namespace

std::vector<uint8_t> WriteXmModule(const SSong& song) {
    Require(song.m_channels >= 1 && song.m_channels <= kMaxChannels, "that many channels");
    Require(!song.m_orders.empty() && song.m_orders.size() <= kMaxOrders, "that many orders");
    // The order table holds one byte per entry, so 255 is the highest pattern index it can name.
    Require(!song.m_patterns.empty() && song.m_patterns.size() <= kMaxPatterns,
            "that many patterns");
    Require(song.m_instruments.size() <= kMaxInstruments, "that many instruments");
    Require(song.m_speed >= 1 && song.m_speed <= 31 && song.m_tempo >= 32 && song.m_tempo <= 255,
            "that speed or tempo");
    for (int order : song.m_orders) {
        Require(order >= 0 && order < static_cast<int>(song.m_patterns.size()),
                "an order naming a pattern it does not have");
    }

    CBytes out;
    out.Text("Extended Module: ", 17);
    out.Text(song.m_name, 20);
    out.U8(0x1A);
    out.Text("brimsel musicgen", 20);
    out.U16(0x0104);
    // The preamble ends here at 60 bytes; the song header starts with its own size.
    out.U32(kSongHeaderSize);
    out.U16(static_cast<int>(song.m_orders.size()));
    out.U16(0); // restart position
    out.U16(song.m_channels);
    out.U16(static_cast<int>(song.m_patterns.size()));
    out.U16(static_cast<int>(song.m_instruments.size()));
    out.U16(1); // linear frequency table
    out.U16(song.m_speed);
    out.U16(song.m_tempo);
    // The table is written at its full 256 bytes; the order count above tells a player where the
    // song ends.
    for (int i = 0; i < kMaxOrders; ++i) {
        out.U8(i < static_cast<int>(song.m_orders.size()) ? song.m_orders[static_cast<size_t>(i)]
                                                          : 0);
    }
    const int instruments = static_cast<int>(song.m_instruments.size());
    // Version 1.04 of the format, declared above, puts the patterns before the instruments, so
    // these loops can't be swapped.
    for (const SPattern& pattern : song.m_patterns) {
        WritePattern(out, pattern, song.m_channels, instruments);
    }
    for (const SInstrument& instrument : song.m_instruments) {
        WriteInstrument(out, instrument);
    }
    return out.Take();
}
