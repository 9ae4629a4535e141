#include "XmWriter.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void Put8(std::vector<uint8_t>& out, int v) {
    out.push_back(static_cast<uint8_t>(v));
}

void Put16(std::vector<uint8_t>& out, int v) {
    Put8(out, v & 0xFF);
    Put8(out, (v >> 8) & 0xFF);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, static_cast<int>(v & 0xFFFF));
    Put16(out, static_cast<int>(v >> 16));
}

void PutText(std::vector<uint8_t>& out, const char* text, size_t width) {
    const size_t n = std::strlen(text);
    for (size_t i = 0; i < width; ++i) {
        Put8(out, i < n ? text[i] : 0);
    }
}

void PutZeros(std::vector<uint8_t>& out, size_t n) {
    out.insert(out.end(), n, 0);
}

} // namespace

std::vector<uint8_t> WriteXm(const SXmSong& song) {
    std::vector<uint8_t> out;
    PutText(out, "Extended Module: ", 17);
    PutText(out, "test tone", 20);
    Put8(out, 0x1A);
    PutText(out, "brimsel tests", 20);
    Put16(out, 0x0104);
    Put32(out, 276); // header size, counted from this field: 20 bytes and the order table
    Put16(out, static_cast<int>(song.order.size()));
    Put16(out, 0); // restart position
    Put16(out, song.channels);
    Put16(out, static_cast<int>(song.patterns.size()));
    Put16(out, 1); // instruments
    Put16(out, 1); // linear frequency table
    Put16(out, song.speed);
    Put16(out, song.bpm);
    for (int i = 0; i < 256; ++i) {
        Put8(out, i < static_cast<int>(song.order.size()) ? song.order[i] : 0);
    }

    for (const auto& pattern : song.patterns) {
        std::vector<uint8_t> data;
        for (const auto& row : pattern) {
            for (int c = 0; c < song.channels; ++c) {
                const SXmCell cell = c < static_cast<int>(row.size()) ? row[c] : SXmCell();
                // Packed form: a flag byte that lists which of the five fields follow.
                int flags = 0x80;
                flags |= cell.note != 0 ? 0x01 : 0;
                flags |= cell.instrument != 0 ? 0x02 : 0;
                Put8(data, flags);
                if (cell.note != 0) {
                    Put8(data, cell.note);
                }
                if (cell.instrument != 0) {
                    Put8(data, cell.instrument);
                }
            }
        }
        Put32(out, 9); // pattern header length
        Put8(out, 0);  // packing type
        Put16(out, static_cast<int>(pattern.size()));
        Put16(out, static_cast<int>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }

    // The instrument: header of 263 bytes with one sample and no envelopes.
    Put32(out, 263);
    PutText(out, "square", 22);
    Put8(out, 0);
    Put16(out, 1);                // samples
    Put32(out, 40);               // sample header size
    PutZeros(out, 96 + 48 + 48);  // keymap (all sample 0), volume and panning envelopes
    PutZeros(out, 1 + 1 + 3 + 3); // envelope point counts, sustain and loop points
    PutZeros(out, 1 + 1 + 4);     // envelope types (off), vibrato
    Put16(out, 0);                // fadeout
    PutZeros(out, 22);            // reserved
    // Sample header: 8-bit, looped forward over the whole cycle.
    Put32(out, static_cast<uint32_t>(song.cycleSamples));
    Put32(out, 0);
    Put32(out, static_cast<uint32_t>(song.cycleSamples));
    Put8(out, 64);   // volume
    Put8(out, 0);    // finetune
    Put8(out, 0x01); // forward loop, 8-bit
    Put8(out, 128);  // panning: centre
    Put8(out, 0);    // relative note
    Put8(out, 0);
    PutText(out, "square", 22);
    // Sample data, stored as differences from the sample before.
    int previous = 0;
    uint32_t state = 1;
    for (int i = 0; i < song.cycleSamples; ++i) {
        state = state * 1103515245u + 12345u;
        const int level =
            static_cast<int>((state >> 16) % (2 * song.amplitude + 1)) - song.amplitude;
        const int value =
            song.noise ? level : (i < song.cycleSamples / 2 ? song.amplitude : -song.amplitude);
        Put8(out, (value - previous) & 0xFF);
        previous = value;
    }
    return out;
}

bool WriteXmFile(const SXmSong& song, const std::string& path) {
    const std::vector<uint8_t> bytes = WriteXm(song);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

SXmSong ToneSong(int rows, const std::vector<int>& noteRows, const std::vector<int>& offRows) {
    SXmSong song;
    song.patterns.assign(1, std::vector<std::vector<SXmCell>>(rows, std::vector<SXmCell>(1)));
    for (int r : noteRows) {
        song.patterns[0][r][0] = SXmCell{49, 1};
    }
    for (int r : offRows) {
        song.patterns[0][r][0] = SXmCell{97, 0};
    }
    song.order = {0};
    return song;
}

std::vector<uint8_t> WriteMod(int channels) {
    std::vector<uint8_t> mod(20, 0);
    for (int i = 0; i < 31; ++i) {
        std::vector<uint8_t> record(30, 0);
        const int words = i == 0 ? 500 : 0;
        record[22] = static_cast<uint8_t>(words >> 8);
        record[23] = static_cast<uint8_t>(words & 0xFF);
        record[25] = i == 0 ? 64 : 0; // volume
        record[29] = 1;               // a loop of one word: none
        mod.insert(mod.end(), record.begin(), record.end());
    }
    mod.push_back(2);   // song length
    mod.push_back(127); // restart
    std::vector<uint8_t> orders(128, 0);
    orders[1] = 1;
    mod.insert(mod.end(), orders.begin(), orders.end());
    const std::string tag = channels == 4 ? "M.K." : std::to_string(channels) + "CHN";
    mod.insert(mod.end(), tag.begin(), tag.end());
    for (int p = 0; p < 2; ++p) {
        std::vector<uint8_t> pattern(64 * 4 * static_cast<size_t>(channels), 0);
        pattern[0] = 0x10; // sample 1
        pattern[1] = 214;  // C-3's period
        mod.insert(mod.end(), pattern.begin(), pattern.end());
    }
    for (int i = 0; i < 1000; ++i) {
        mod.push_back(static_cast<uint8_t>(i / 16 % 2 * 100));
    }
    return mod;
}
