// The committed pictures as the effects show them: what PLASMA's beads and filaments look like
// once alpha is taken from brightness, and how the picture that MENGER, WINCUBE, ARGH and UGLY2
// share is laid out for each of them.
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct SRgb {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
};

struct SImage {
    int width = 0;
    int height = 0;
    std::vector<SRgb> pixels; // row 0 = the file's top row, values 0 ... 1

    const SRgb& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

SImage LoadPicture(const std::string& name) {
    const std::string path = std::string(BRIMSEL_TEST_DATA_DIR) + "/textures/" + name;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    SImage image;
    if (bytes.empty()) {
        ADD_FAILURE() << "cannot read " << path;
        return image;
    }
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    image.width = static_cast<int>(cinfo.output_width);
    image.height = static_cast<int>(cinfo.output_height);
    std::vector<unsigned char> row(static_cast<size_t>(image.width) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        for (int x = 0; x < image.width; ++x) {
            image.pixels.push_back(
                SRgb{row[3 * x] / 255.0, row[3 * x + 1] / 255.0, row[3 * x + 2] / 255.0});
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return image;
}

// The weights the texture loader uses when it turns brightness into alpha.
double Luminance(const SRgb& c) {
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

double Saturation(const SRgb& c) {
    const double high = std::max({c.r, c.g, c.b});
    const double low = std::min({c.r, c.g, c.b});
    return high > 0.0 ? (high - low) / high : 0.0;
}

// A texel drawn with alpha from its own brightness over black: its colour times its alpha.
SRgb OverBlack(const SRgb& c) {
    const double a = Luminance(c);
    return SRgb{c.r * a, c.g * a, c.b * a};
}

double Distance(const SRgb& a, const SRgb& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                     (a.b - b.b) * (a.b - b.b));
}

} // namespace

TEST(ShowPictures, PlasmaBeadsAndFilamentsAreColoured) {
    // Mean saturation of what reaches the screen, each texel weighted by its brightness there;
    // the filaments are only the overlay's texels bright enough to cover the beads.
    struct SCase {
        const char* file;
        double coverFrom;
        double leastSaturation;
    };
    const SCase cases[] = {{"circle.jpg", 0.0, 0.5}, {"strom.jpg", 0.25, 0.3}};
    for (const SCase& c : cases) {
        const SImage image = LoadPicture(c.file);
        ASSERT_GT(image.pixels.size(), 0u) << c.file;
        double weighted = 0.0;
        double weight = 0.0;
        for (const SRgb& texel : image.pixels) {
            if (Luminance(texel) < c.coverFrom) {
                continue;
            }
            const SRgb shown = OverBlack(texel);
            weighted += Saturation(shown) * Luminance(shown);
            weight += Luminance(shown);
        }
        ASSERT_GT(weight, 0.0) << c.file;
        EXPECT_GE(weighted / weight, c.leastSaturation) << c.file;
    }
}

TEST(ShowPictures, SpongePictureHasOneBrightness) {
    // MENGER lights its faces and shows this picture about once across each side: only if the
    // picture keeps one brightness does the lighting tell the faces, and so the tunnels, apart.
    const SImage image = LoadPicture("awfultexture.jpg");
    ASSERT_GT(image.pixels.size(), 0u);
    double sum = 0.0;
    double squares = 0.0;
    for (const SRgb& texel : image.pixels) {
        const double l = Luminance(texel);
        sum += l;
        squares += l * l;
    }
    const double n = static_cast<double>(image.pixels.size());
    const double mean = sum / n;
    EXPECT_LT(std::sqrt(std::max(0.0, squares / n - mean * mean)), 0.05);
}

TEST(ShowPictures, SharedPictureGivesEachSceneItsOwnPalette) {
    // WINCUBE's sphere-mapped blob shows the disc inscribed in the tile; UGLY2's discs mostly
    // the rows at t = 0 (the file's bottom, wrapping to its top); ARGH sees it all, the middle of
    // the left and right edges being its own. The three regions' mean colours must lie well apart.
    const SImage image = LoadPicture("awfultexture.jpg");
    ASSERT_GT(image.pixels.size(), 0u);
    SRgb sums[3];
    int counts[3] = {0, 0, 0};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double s = (x + 0.5) / image.width;
            const double t = 1.0 - (y + 0.5) / image.height;
            const double fromEdge = std::min(t, 1.0 - t);
            const double fromCentre = std::hypot(s - 0.5, t - 0.5);
            int region = -1;
            if (fromCentre < 0.25) {
                region = 0;
            } else if (fromEdge < 0.1) {
                region = 1;
            } else if (std::fabs(s - 0.5) > 0.42 && fromEdge > 0.3) {
                region = 2;
            }
            if (region >= 0) {
                const SRgb& c = image.At(x, y);
                sums[region].r += c.r;
                sums[region].g += c.g;
                sums[region].b += c.b;
                ++counts[region];
            }
        }
    }
    SRgb means[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_GT(counts[i], 0);
        means[i] = SRgb{sums[i].r / counts[i], sums[i].g / counts[i], sums[i].b / counts[i]};
    }
    EXPECT_GT(Distance(means[0], means[1]), 0.2) << "blob and discs";
    EXPECT_GT(Distance(means[0], means[2]), 0.2) << "blob and background";
    EXPECT_GT(Distance(means[1], means[2]), 0.2) << "discs and background";
}
