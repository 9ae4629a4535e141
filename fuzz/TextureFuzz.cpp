// Feeds arbitrary bytes to the JPEG decoder: whatever the input, it must return (true with a
// picture of the size it reports, or false with a reason) without crashing or ending the process.
#include "Textures.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SPicture picture;
    std::string error;
    if (DecodeJpeg(data, size, picture, error)) {
        const size_t expected = static_cast<size_t>(picture.width) * picture.height * 4;
        if (picture.width <= 0 || picture.height <= 0 || picture.rgba.size() != expected) {
            std::abort();
        }
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
