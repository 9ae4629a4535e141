// The JPEG decoder of the native build: libjpeg(-turbo), held to the caps of Textures.h.
#include "Textures.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>
// jerror.h after jpeglib.h: it names the library's message codes.
#include <jerror.h>

namespace {

// Larger sides are refused before any pixel memory is taken.
constexpr int kMaxSide = 8192;
// A progressive file may legally hold many scans, but thousands only serve to stall a decoder.
constexpr int kMaxScans = 500;
// A compressed picture rarely expands by more than this from file to RGBA; see DecodeInto.
constexpr size_t kMaxBytesPerFileByte = 64;

constexpr long long kMiB = 1024 * 1024;

struct SJpegError {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

long long WholeMiB(long long bytes) {
    return (bytes + kMiB - 1) / kMiB;
}

long long RoundUp(long long n, long long unit) {
    return unit > 0 ? (n + unit - 1) / unit * unit : n;
}

// The memory libjpeg must set aside to hold every coefficient of the picture at once, as it does
// for a progressive file: each component's 8 x 8 blocks, rounded up to whole sampling units, of
// 64 two-byte coefficients. Valid once the header has been read.
long long CoefficientBytes(const jpeg_decompress_struct& cinfo) {
    long long total = 0;
    for (int i = 0; i < cinfo.num_components; ++i) {
        const jpeg_component_info& c = cinfo.comp_info[i];
        total += RoundUp(c.width_in_blocks, c.h_samp_factor) *
                 RoundUp(c.height_in_blocks, c.v_samp_factor) *
                 static_cast<long long>(sizeof(JBLOCK));
    }
    return total;
}

std::string TooLargeToDecode(const jpeg_decompress_struct& cinfo) {
    return "picture too large to decode: " + std::to_string(cinfo.image_width) + "x" +
           std::to_string(cinfo.image_height) + " progressive needs " +
           std::to_string(WholeMiB(CoefficientBytes(cinfo))) + " MiB, the cap is " +
           std::to_string(kMaxDecoderBytes / kMiB) + " MiB";
}

void OnJpegError(j_common_ptr cinfo) {
    SJpegError* err = reinterpret_cast<SJpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

// Warnings (level -1) mean damaged data that libjpeg would paper over with grey blocks: a
// truncated or corrupt picture is refused instead. Trace messages (level >= 0) are dropped.
void OnJpegMessage(j_common_ptr cinfo, int msgLevel) {
    if (msgLevel < 0) {
        OnJpegError(cinfo);
    }
}

void OnJpegOutput(j_common_ptr) {}

void OnJpegProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        SJpegError* err = reinterpret_cast<SJpegError*>(cinfo->err);
        std::snprintf(err->message, sizeof(err->message), "more than %d scans", kMaxScans);
        longjmp(err->jump, 2);
    }
}

// CMYK samples as Adobe writes them are stored inverted (255 = no ink).
void CmykToRgb(const uint8_t* cmyk, uint8_t* rgba, int width, bool inverted) {
    for (int x = 0; x < width; ++x) {
        int c = cmyk[4 * x + 0];
        int m = cmyk[4 * x + 1];
        int y = cmyk[4 * x + 2];
        int k = cmyk[4 * x + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        rgba[4 * x + 0] = static_cast<uint8_t>((c * k + 127) / 255);
        rgba[4 * x + 1] = static_cast<uint8_t>((m * k + 127) / 255);
        rgba[4 * x + 2] = static_cast<uint8_t>((y * k + 127) / 255);
        rgba[4 * x + 3] = 255;
    }
}

// The decode proper. Kept apart from DecodeJpeg so that no object with a destructor lives in
// the frame that longjmp returns to: `row` and `rgba` belong to the caller.
bool DecodeInto(jpeg_decompress_struct& cinfo, SJpegError& err, const uint8_t* data, size_t size,
                const FAdmitPicture& admit, std::vector<uint8_t>& row, std::vector<uint8_t>& rgba,
                int& width, int& height, std::string& error) {
    jpeg_progress_mgr progress{};
    progress.progress_monitor = OnJpegProgress;
    int jumped = setjmp(err.jump);
    if (jumped != 0) {
        if (jumped == 1 && err.pub.msg_code == JERR_NO_BACKING_STORE) {
            // The decoder's memory ran out at the cap: it would have gone to a disk file.
            error = TooLargeToDecode(cinfo);
        } else {
            error = jumped == 2 ? std::string("corrupt data: ") + err.message
                                : std::string("truncated or corrupt data: ") + err.message;
        }
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = static_cast<long>(kMaxDecoderBytes);
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        error = "no picture in the file";
        return false;
    }
    if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > kMaxSide ||
        cinfo.image_height > kMaxSide) {
        error = "absurd dimensions " + std::to_string(cinfo.image_width) + "x" +
                std::to_string(cinfo.image_height);
        return false;
    }
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (cmyk) {
        cinfo.out_color_space = JCS_CMYK;
    } else if (cinfo.num_components == 1 || cinfo.num_components == 3) {
        // Grey pictures are widened to RGB by libjpeg itself.
        cinfo.out_color_space = JCS_EXT_RGBA;
    } else {
        error =
            "unsupported colour layout (" + std::to_string(cinfo.num_components) + " components)";
        return false;
    }
    if (cinfo.progressive_mode && CoefficientBytes(cinfo) > kMaxDecoderBytes) {
        error = TooLargeToDecode(cinfo);
        return false;
    }
    // The output is the picture's own size: nothing here scales it.
    if (admit &&
        !admit(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height), error)) {
        return false;
    }
    jpeg_start_decompress(&cinfo);
    width = static_cast<int>(cinfo.output_width);
    height = static_cast<int>(cinfo.output_height);
    const size_t stride = static_cast<size_t>(width) * 4;
    // Rows are appended as they arrive, so a file that claims a large size but stops early
    // fails before the whole picture's memory has been taken. Room for the picture is set
    // aside at once (untouched room takes no memory) as far as the file's size makes the
    // picture believable, at most 64 bytes of picture per byte of file; beyond that the
    // picture grows as its rows come.
    const size_t claimed = stride * static_cast<size_t>(height);
    rgba.reserve(std::min(claimed, size * kMaxBytesPerFileByte));
    if (cmyk) {
        row.resize(stride);
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        const size_t at = rgba.size();
        rgba.resize(at + stride);
        // RGBA rows are decoded straight into the picture; CMYK ones are converted into it.
        JSAMPROW rows[1] = {cmyk ? row.data() : rgba.data() + at};
        jpeg_read_scanlines(&cinfo, rows, 1);
        if (cmyk) {
            CmykToRgb(row.data(), rgba.data() + at, width, cinfo.saw_Adobe_marker != 0);
        }
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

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
    jpeg_decompress_struct cinfo{};
    SJpegError err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnJpegError;
    err.pub.emit_message = OnJpegMessage;
    err.pub.output_message = OnJpegOutput;
    std::vector<uint8_t> row;
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    bool ok = false;
    try {
        ok = DecodeInto(cinfo, err, data, size, admit, row, rgba, width, height, error);
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    jpeg_destroy_decompress(&cinfo);
    if (!ok) {
        return false;
    }
    picture.width = width;
    picture.height = height;
    picture.rgba = std::move(rgba);
    return true;
}
