// Writes the JPEG fuzz target's seeds that reach each branch of our decoding layer: every
// colour layout it takes or refuses, a tables-only stream, sizes past the side limit or the
// decoder's memory cap, more scans than a picture may have, and damaged data. The seeds are
// kept in fuzz/corpus/texture; run this again after changing what the layer checks:
//   build-fuzz/fuzz/TextureSeeds fuzz/corpus/texture
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

using SBytes = std::vector<unsigned char>;

enum class ELayout { Grey, Rgb, Rgb444, Cmyk, AdobeCmyk, TwoComponents };

struct SSeedPicture {
    ELayout layout = ELayout::Rgb;
    int width = 16;
    int height = 16;
    bool progressive = false;
    bool manyScans = false; // one scan per coefficient and bit of a grey picture: 694 scans
};

// A grey progression that refines each AC coefficient one bit at a time: 1 DC scan and
// 63 x 11 AC scans, more than any picture needs.
std::vector<jpeg_scan_info> ManyScans() {
    std::vector<jpeg_scan_info> scans;
    scans.push_back(jpeg_scan_info{1, {0, 0, 0, 0}, 0, 0, 0, 0});
    for (int k = 1; k < 64; ++k) {
        scans.push_back(jpeg_scan_info{1, {0, 0, 0, 0}, k, k, 0, 10});
        for (int al = 9; al >= 0; --al) {
            scans.push_back(jpeg_scan_info{1, {0, 0, 0, 0}, k, k, al + 1, al});
        }
    }
    return scans;
}

SBytes Encode(const SSeedPicture& picture) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    switch (picture.layout) {
    case ELayout::Grey:
        cinfo.input_components = 1;
        cinfo.in_color_space = JCS_GRAYSCALE;
        break;
    case ELayout::Cmyk:
    case ELayout::AdobeCmyk:
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_CMYK;
        break;
    case ELayout::TwoComponents:
        cinfo.input_components = 2;
        cinfo.in_color_space = JCS_UNKNOWN;
        break;
    default:
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
    }
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    if (picture.layout == ELayout::Cmyk) {
        // No Adobe marker: the ink is stored as it is, not inverted.
        cinfo.write_Adobe_marker = FALSE;
    }
    if (picture.layout == ELayout::Rgb444) {
        for (int i = 0; i < cinfo.num_components; ++i) {
            cinfo.comp_info[i].h_samp_factor = 1;
            cinfo.comp_info[i].v_samp_factor = 1;
        }
    }
    std::vector<jpeg_scan_info> scans;
    if (picture.manyScans) {
        scans = ManyScans();
        cinfo.scan_info = scans.data();
        cinfo.num_scans = static_cast<int>(scans.size());
    } else if (picture.progressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    const int components = cinfo.input_components;
    std::vector<unsigned char> row(static_cast<size_t>(picture.width) * components);
    for (int y = 0; y < picture.height; ++y) {
        for (size_t i = 0; i < row.size(); ++i) {
            row[i] = static_cast<unsigned char>((i * 37 + static_cast<size_t>(y) * 91) & 0xFF);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    SBytes bytes(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return bytes;
}

// A stream of tables alone (quantisation and Huffman), as a decoder is primed with: no picture.
SBytes TablesOnly() {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_write_tables(&cinfo);
    SBytes bytes(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return bytes;
}

// The picture size in the frame header (baseline or progressive) rewritten.
SBytes WithSize(SBytes bytes, int width, int height) {
    for (size_t i = 2; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
            bytes[i + 5] = static_cast<unsigned char>(height >> 8);
            bytes[i + 6] = static_cast<unsigned char>(height & 0xFF);
            bytes[i + 7] = static_cast<unsigned char>(width >> 8);
            bytes[i + 8] = static_cast<unsigned char>(width & 0xFF);
            break;
        }
    }
    return bytes;
}

// Entropy-coded data overwritten half-way: libjpeg warns of corrupt data and papers over it.
SBytes Scribbled(SBytes bytes) {
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 24 && i + 2 < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(i * 7);
    }
    return bytes;
}

bool Save(const std::string& dir, const char* name, const SBytes& bytes) {
    const std::string path = dir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        if (f != nullptr) {
            std::fclose(f);
        }
        return false;
    }
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    SSeedPicture plainCmyk;
    plainCmyk.layout = ELayout::Cmyk;
    SSeedPicture two;
    two.layout = ELayout::TwoComponents;
    SSeedPicture full;
    full.layout = ELayout::Rgb444;
    full.progressive = true;
    SSeedPicture scans;
    scans.layout = ELayout::Grey;
    scans.manyScans = true;
    const SBytes baseline = Encode(SSeedPicture());
    bool ok = true;
    ok &= Save(dir, "cmyk_plain.jpg", Encode(plainCmyk));
    ok &= Save(dir, "two_components.jpg", Encode(two));
    ok &= Save(dir, "tables_only.jpg", TablesOnly());
    ok &= Save(dir, "too_wide.jpg", WithSize(baseline, 9000, 16));
    ok &= Save(dir, "zero_height.jpg", WithSize(baseline, 16, 0));
    ok &= Save(dir, "progressive_beyond_memory.jpg", WithSize(Encode(full), 8192, 8192));
    ok &= Save(dir, "many_scans.jpg", Encode(scans));
    ok &= Save(dir, "scribbled.jpg", Scribbled(Encode(SSeedPicture())));
    return ok ? 0 : 1;
}
