// The JPEG decoder of the web build: stb_image (Debian's libstb-dev), which compiles for the
// browser where libjpeg does not. Its inverse DCT and chroma upsampling round differently from
// libjpeg-turbo's, so a picture's pixels may differ from the native build's by a level or two.
#include "Textures.h"

#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_THREAD_LOCALS
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <climits>
#include <cstring>
#include <new>

namespace {

// Larger sides are refused before any pixel memory is taken, as natively.
constexpr int kMaxSide = 8192;

} // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, SPicture& picture, std::string& error,
                const FAdmitPicture& admit) {
    if (data == nullptr || size == 0) {
        error = "empty file";
        return false;
    }
    if (size < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF) {
        error = "not a JPEG file";
        return false;
    }
    if (size > static_cast<size_t>(INT_MAX)) {
        error = "truncated or corrupt data";
        return false;
    }
    const int length = static_cast<int>(size);
    int width = 0;
    int height = 0;
    int components = 0;
    if (stbi_info_from_memory(data, length, &width, &height, &components) == 0) {
        error = "truncated or corrupt data";
        return false;
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        error = "absurd dimensions " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    if (admit && !admit(width, height, error)) {
        return false;
    }
    stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &components, 4);
    if (pixels == nullptr) {
        error = "truncated or corrupt data";
        return false;
    }
    try {
        picture.rgba.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
    } catch (const std::bad_alloc&) {
        stbi_image_free(pixels);
        error = "out of memory";
        return false;
    }
    stbi_image_free(pixels);
    picture.width = width;
    picture.height = height;
    return true;
}
