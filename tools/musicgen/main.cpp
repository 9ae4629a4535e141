// brimsel_musicgen <folder>: writes brimsel.xm, the soundtrack, into the folder (the project
// keeps it in music/).
#include "Score.h"
#include "XmModuleWriter.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: brimsel_musicgen <output folder>\n");
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/brimsel.xm";
    try {
        // The whole module is built in memory before the file is opened, so a song that
        // WriteXmModule rejects with an exception leaves any existing brimsel.xm untouched.
        const std::vector<uint8_t> module = WriteXmModule(ComposeSong());
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) {
            std::fprintf(stderr, "brimsel_musicgen: cannot write %s\n", path.c_str());
            return 1;
        }
        const bool written = std::fwrite(module.data(), 1, module.size(), file) == module.size();
        // fclose is tested first so that the file gets closed even after a short write. It also
        // flushes the buffer, so a write error may show up only here.
        if (std::fclose(file) != 0 || !written) {
            std::fprintf(stderr, "brimsel_musicgen: cannot write %s\n", path.c_str());
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "brimsel_musicgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
