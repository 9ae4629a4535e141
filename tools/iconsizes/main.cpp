// brimsel_iconsizes IN.png OUT_DIR SIZE...: writes OUT_DIR/SIZExSIZE/apps/brimselzaplex.png for
// each SIZE, the icon scaled as the desktop's hicolor theme wants it. The icon is drawn on a
// pixel grid, so each output pixel takes the source pixel under its centre: the edges stay
// sharp at every size.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Makes each leading part of the path in turn, since mkdir creates one level only:
// "out/48x48/apps" gives "out", "out/48x48", then the whole path. The search starts at index 1 so
// that the leading slash of an absolute path does not yield an empty first part. EEXIST is
// accepted because sizes share their parent folders and a run may be repeated.
bool MakeFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
        // With no slash left, substr has taken the whole path, so the last folder is already made
        // when this returns.
        if (slash == std::string::npos) {
            return true;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: brimsel_iconsizes IN.png OUT_DIR SIZE...\n");
        return 2;
    }
    png_image in{};
    in.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&in, argv[1])) {
        std::fprintf(stderr, "brimsel_iconsizes: %s: %s\n", argv[1], in.message);
        return 1;
    }
    // Must come before PNG_IMAGE_SIZE, which computes the buffer from the format; four bytes per
    // pixel is also what the copying loop below assumes.
    in.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> source(PNG_IMAGE_SIZE(in));
    if (!png_image_finish_read(&in, nullptr, source.data(), 0, nullptr)) {
        std::fprintf(stderr, "brimsel_iconsizes: %s: %s\n", argv[1], in.message);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        // atoi yields 0 for text that is not a number, so such arguments are refused here too.
        // Icons for sizes earlier on the command line are already written by then.
        if (size < 1 || size > 1024) {
            std::fprintf(stderr, "brimsel_iconsizes: '%s' is not a size from 1 to 1024\n", argv[i]);
            return 2;
        }
        std::vector<png_byte> pixels(static_cast<size_t>(size) * size * 4);
        for (int y = 0; y < size; ++y) {
            // The centre (y + 0.5) * height / size in whole numbers. From 32 rows to 48, y = 0
            // gives 32 / 96 = 0 and y = 47 gives 3040 / 96 = 31; as 2 * y + 1 stays below 2 *
            // size, the result never reaches height.
            const png_uint_32 sy = (2 * y + 1) * in.height / (2 * size);
            for (int x = 0; x < size; ++x) {
                const png_uint_32 sx = (2 * x + 1) * in.width / (2 * size);
                for (int c = 0; c < 4; ++c) {
                    pixels[(static_cast<size_t>(y) * size + x) * 4 + c] =
                        source[(static_cast<size_t>(sy) * in.width + sx) * 4 + c];
                }
            }
        }
        const std::string folder = std::string(argv[2]) + "/" + std::to_string(size) + "x" +
                                   std::to_string(size) + "/apps";
        if (!MakeFolders(folder)) {
            std::fprintf(stderr, "brimsel_iconsizes: cannot make %s\n", folder.c_str());
            return 1;
        }
        png_image out{};
        out.version = PNG_IMAGE_VERSION;
        out.width = size;
        out.height = size;
        out.format = PNG_FORMAT_RGBA;
        const std::string path = folder + "/brimselzaplex.png";
        // Row stride 0 means tightly packed rows, which is how pixels was filled.
        if (!png_image_write_to_file(&out, path.c_str(), 0, pixels.data(), 0, nullptr)) {
            std::fprintf(stderr, "brimsel_iconsizes: %s: %s\n", path.c_str(), out.message);
            return 1;
        }
    }
    return 0;
}
