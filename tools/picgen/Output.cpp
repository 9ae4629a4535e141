/*
 * Saves pictures in three forms and reports failure as false plus a message in `error`. A
 * true-colour canvas becomes a JPEG; a palette picture becomes a 4-bit PNG, or is packed two
 * pixels to a byte and printed as C++ arrays beside the code that unpacks them. Both palette
 * routes take one index per byte and depend on each index being below 16. The writers share no
 * state.
 */
#include "Output.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <jpeglib.h>
#include <png.h>

bool WriteJpeg(const std::string& path, const CCanvas& canvas, int quality, std::string& error) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        error = "cannot create " + path;
        return false;
    }
    const std::vector<uint8_t> rgb = canvas.ToRgb8();
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(canvas.Width());
    cinfo.image_height = static_cast<JDIMENSION>(canvas.Height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space and resets the coding settings, so the colour space
    // is set before it and quality, sampling and Huffman choices after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Full-resolution colour: text and thin coloured lines stay crisp.
    for (int c = 0; c < 3; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = static_cast<size_t>(canvas.Width()) * 3;
    // jpeg_write_scanlines advances next_scanline, so the loop needs no counter. At a width of 256
    // the stride is 768 bytes and row 2 starts at byte 1536.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row[1] = {const_cast<uint8_t*>(rgb.data() + cinfo.next_scanline * stride)};
        jpeg_write_scanlines(&cinfo, row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // stdio may still hold buffered data, so a full disk can first show up when fclose flushes it.
    const bool ok = std::fclose(out) == 0;
    if (!ok) {
        error = "cannot write " + path;
    }
    return ok;
}

bool WritePalettePng(const std::string& path, const SPalettePicture& picture, std::string& error) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        error = "cannot create " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        error = "cannot write " + path;
        return false;
    }
    png_init_io(png, out);
    const int entries = static_cast<int>(picture.palette.size() / 4);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 4, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // PNG keeps colour and alpha apart: PLTE holds RGB and tRNS the alphas. The tRNS chunk is left
    // out when every entry has alpha 255.
    std::vector<png_color> colors(static_cast<size_t>(entries));
    std::vector<png_byte> alphas(static_cast<size_t>(entries));
    bool anyTransparent = false;
    for (int i = 0; i < entries; ++i) {
        colors[i].red = picture.palette[4 * i + 0];
        colors[i].green = picture.palette[4 * i + 1];
        colors[i].blue = picture.palette[4 * i + 2];
        alphas[i] = picture.palette[4 * i + 3];
        anyTransparent = anyTransparent || alphas[i] != 255;
    }
    png_set_PLTE(png, info, colors.data(), entries);
    if (anyTransparent) {
        png_set_tRNS(png, info, alphas.data(), entries, nullptr);
    }
    png_write_info(png, info);
    // An index takes a whole byte in memory, so libpng has to pack the pairs. Without this call it
    // would read the rows as already packed.
    png_set_packing(png);
    for (int y = 0; y < picture.height; ++y) {
        png_write_row(png, picture.indices.data() + static_cast<size_t>(y) * picture.width);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    const bool ok = std::fclose(out) == 0;
    if (!ok) {
        error = "cannot write " + path;
    }
    return ok;
}

namespace {

// The last byte also ends its line: 20 bytes at 16 a line break after bytes 15 and 19. An empty
// vector prints nothing.
void WriteBytes(std::ostringstream& out, const std::vector<uint8_t>& bytes, int perLine) {
    char hex[8];
    for (size_t i = 0; i < bytes.size(); ++i) {
        out << (i % perLine == 0 ? "    " : " ");
        std::snprintf(hex, sizeof(hex), "0x%02x,", bytes[i]);
        out << hex;
        if (i % perLine == static_cast<size_t>(perLine - 1) || i + 1 == bytes.size()) {
            out << "\n";
        }
    }
}

// `name` becomes part of the identifiers: "Icon" gives kIconPalette and kIconPixels, which the
// accessors printed by WriteResourceSource refer to.
void WritePicture(std::ostringstream& out, const std::string& name,
                  const SPalettePicture& picture) {
    out << "// " << picture.width << " x " << picture.height
        << ": palette as RGBA, then two pixels a byte (the first in the high half).\n";
    out << "const uint8_t k" << name << "Palette[] = {\n";
    WriteBytes(out, picture.palette, 16);
    out << "};\n\n";
    // Pixels are packed in one run with no padding at row ends. A 91 x 433 picture has 39403
    // indices and takes 19702 bytes, the last low half staying zero.
    std::vector<uint8_t> packed((picture.indices.size() + 1) / 2, 0);
    for (size_t i = 0; i < picture.indices.size(); ++i) {
        // Indices 11 and 3 become 0xb3. The OR relies on the zero fill and on indices under 16; a
        // larger one in the low half would spill into its neighbour.
        packed[i / 2] |= static_cast<uint8_t>(picture.indices[i] << (i % 2 == 0 ? 4 : 0));
    }
    out << "const uint8_t k" << name << "Pixels[] = {\n";
    WriteBytes(out, packed, 16);
    out << "};\n\n";
}

} // namespace

bool WriteResourceSource(const std::string& path, const SPalettePicture& icon,
                         const SPalettePicture& loading, std::string& error) {
    std::ostringstream out;
    out << "// The window icon and the picture beside the loading bar, 16 colours each. Written "
           "by\n"
           "// tools/picgen (brimsel_picgen), which also writes them as runtime/resources/*.png.\n"
           "#include \"Resources.h\"\n\n"
           "#include <cstddef>\n#include <vector>\n\n"
           "namespace {\n\n";
    WritePicture(out, "Icon", icon);
    WritePicture(out, "Loading", loading);
    // The printed Expand undoes WritePicture's packing, so the shifts for even and odd pixels must
    // change in both places together.
    out << "std::vector<uint8_t> Expand(const uint8_t* palette, const uint8_t* packed, int width, "
           "int height) {\n"
           "    const size_t count = static_cast<size_t>(width) * height;\n"
           "    std::vector<uint8_t> rgba(count * 4);\n"
           "    for (size_t i = 0; i < count; ++i) {\n"
           "        const int index = (packed[i / 2] >> (i % 2 == 0 ? 4 : 0)) & 0x0F;\n"
           "        for (int c = 0; c < 4; ++c) {\n"
           "            rgba[i * 4 + c] = palette[index * 4 + c];\n"
           "        }\n"
           "    }\n"
           "    return rgba;\n"
           "}\n\n"
           "} // namespace\n\n";
    // The printed image keeps a pointer into the vector, so both are static and the vector comes
    // first.
    out << "const SResourceImage& ResourceIcon() {\n"
           "    static const std::vector<uint8_t> rgba = Expand(kIconPalette, kIconPixels, "
        << icon.width << ", " << icon.height
        << ");\n"
           "    static const SResourceImage image{"
        << icon.width << ", " << icon.height
        << ", rgba.data()};\n"
           "    return image;\n"
           "}\n\n";
    out << "const SResourceImage& ResourceLoadingBitmap() {\n"
           "    static const std::vector<uint8_t> rgba = Expand(kLoadingPalette, kLoadingPixels, "
        << loading.width << ", " << loading.height
        << ");\n"
           "    static const SResourceImage image{"
        << loading.width << ", " << loading.height
        << ", rgba.data()};\n"
           "    return image;\n"
           "}\n";
    // Binary mode keeps the line ends as plain "\n" on Windows too. A failed open leaves the
    // stream failed, so the test below covers that as well.
    std::ofstream file(path, std::ios::binary);
    file << out.str();
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
