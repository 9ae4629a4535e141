// Writes the module fuzz target's small seeds: whole XM files of one and of two patterns, a
// slow song that lasts hours, one on another tempo and speed, a noise sample, and copies cut
// short in a pattern, in the instrument and in its sample data; MOD files of four and eight
// channels, and copies cut short in a pattern and in the sample. The project's module is a seed
// too (a link to music/brimsel.xm), and so is many-patterns.xm, an input the target found:
// 104 KB declaring 23853 patterns, which libopenmpt took 1.7 GB to load before the walk refused
// it. Kept in fuzz/corpus/module; run this again after changing what the walk checks:
//   build-fuzz/fuzz/ModuleSeeds fuzz/corpus/module
#include "XmWriter.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const std::vector<uint8_t> tone = WriteXm(ToneSong(16, {0, 8}, {6}));
    SXmSong two = ToneSong(32, {0, 4, 9, 20}, {3, 12, 30});
    two.patterns.push_back(two.patterns[0]);
    two.order = {0, 1, 0};
    two.channels = 2;
    SXmSong hours = ToneSong(256, {0, 128}, {64});
    hours.speed = 31;
    hours.bpm = 32;
    hours.order.assign(256, 0);
    SXmSong fast = ToneSong(24, {0, 5, 11}, {4, 16});
    fast.speed = 3;
    fast.bpm = 125;
    SXmSong noise = ToneSong(8, {0}, {4});
    noise.noise = true;
    noise.cycleSamples = 500;
    const std::vector<uint8_t> twoBytes = WriteXm(two);
    const std::vector<uint8_t> mod = WriteMod(4);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } seeds[] = {
        {"tone.xm", tone},
        {"two-patterns.xm", twoBytes},
        {"hours.xm", WriteXm(hours)},
        {"speed3-125.xm", WriteXm(fast)},
        {"noise.xm", WriteXm(noise)},
        {"cut-in-pattern.xm", std::vector<uint8_t>(twoBytes.begin(), twoBytes.begin() + 350)},
        // The instrument's header is 263 bytes, its sample's 40 and the sample 32.
        {"cut-in-instrument.xm",
         std::vector<uint8_t>(twoBytes.begin(), twoBytes.end() - 32 - 40 - 100)},
        {"cut-in-sample.xm", std::vector<uint8_t>(tone.begin(), tone.end() - 5)},
        {"protracker.mod", mod},
        {"eight-channels.mod", WriteMod(8)},
        {"cut-in-pattern.mod", std::vector<uint8_t>(mod.begin(), mod.begin() + 1084 + 700)},
        {"cut-in-sample.mod", std::vector<uint8_t>(mod.begin(), mod.end() - 10)},
    };
    for (const auto& seed : seeds) {
        if (!Write(dir + "/" + seed.name, seed.bytes)) {
            std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), seed.name);
            return 1;
        }
    }
    return 0;
}
