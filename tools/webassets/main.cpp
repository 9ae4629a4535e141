// What the web build needs from libraries it cannot carry, made natively at build time:
//   brimsel_webassets font PIXELS OUT      the console font rasterised (FontAtlas.h)
//   brimsel_webassets music MODULE OUT.wav the soundtrack rendered exactly as the program plays
//                                          it (48 kHz stereo 16-bit), for an encoder
#include "FontAtlas.h"
#include "audio/Music.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

int Font(const std::string& pixels, const std::string& out) {
    SFontAtlas atlas;
    if (!RasteriseFont(std::atoi(pixels.c_str()), atlas)) {
        std::fprintf(stderr, "brimsel_webassets: no monospace font found\n");
        return 1;
    }
    return WriteFile(out, SerialiseFontAtlas(atlas)) ? 0 : 1;
}

int Music(const std::string& module, const std::string& out) {
    CMusic music;
    music.Open(module);
    std::string error;
    if (!music.WaitLoaded(error)) {
        std::fprintf(stderr, "brimsel_webassets: %s\n", error.c_str());
        return 1;
    }
    // The estimate grows until the song is rendered to its end.
    while (!music.RenderFinished()) {
        music.WaitRendered(music.Frames() + CMusic::kRate);
    }
    const int64_t frames = music.RenderedFrames();
    std::vector<int16_t> samples(static_cast<size_t>(frames) * CMusic::kChannels);
    music.Read(0, static_cast<int>(frames), samples.data());
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> wav;
    PutTag(wav, "RIFF");
    Put(wav, 36 + dataBytes, 4);
    PutTag(wav, "WAVE");
    PutTag(wav, "fmt ");
    Put(wav, 16, 4);
    Put(wav, 1, 2); // PCM
    Put(wav, CMusic::kChannels, 2);
    Put(wav, CMusic::kRate, 4);
    Put(wav, CMusic::kRate * CMusic::kChannels * 2, 4);
    Put(wav, CMusic::kChannels * 2, 2);
    Put(wav, 16, 2);
    PutTag(wav, "data");
    Put(wav, dataBytes, 4);
    for (int16_t s : samples) {
        Put(wav, static_cast<uint16_t>(s), 2);
    }
    return WriteFile(out, wav) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string what = argc == 4 ? argv[1] : "";
    if (what == "font") {
        return Font(argv[2], argv[3]);
    }
    if (what == "music") {
        return Music(argv[2], argv[3]);
    }
    std::fprintf(stderr, "usage: brimsel_webassets font PIXELS OUT | music MODULE OUT.wav\n");
    return 2;
}
