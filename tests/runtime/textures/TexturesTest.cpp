// The texture store without GL: decoding good and damaged files, pictures too large to decode,
// files that are no pictures or too large to read, the cap on all decoded pictures together,
// handles, the shared decode, alpha from brightness and the resolution of names written with
// backslashes.
#include "Textures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <jpeglib.h>

namespace {

namespace fs = std::filesystem;

struct SRgb {
    uint8_t r, g, b;
};

// Four flat quadrants, so that JPEG's loss still leaves each colour recognisable: red top left,
// green top right, blue bottom left, white bottom right.
SRgb Quadrants(int x, int y, int width, int height) {
    const bool right = x >= width / 2;
    const bool bottom = y >= height / 2;
    if (!bottom) {
        return right ? SRgb{0, 255, 0} : SRgb{255, 0, 0};
    }
    return right ? SRgb{255, 255, 255} : SRgb{0, 0, 255};
}

// Progressive444 keeps the colour components at full resolution, as Progressive (2 x 2
// subsampled, libjpeg's default) does not.
enum class EJpegKind { Rgb, Grey, AdobeCmyk, Progressive, Progressive444 };

std::vector<uint8_t> EncodeJpeg(int width, int height, EJpegKind kind) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    if (kind == EJpegKind::Grey) {
        cinfo.input_components = 1;
        cinfo.in_color_space = JCS_GRAYSCALE;
    } else if (kind == EJpegKind::AdobeCmyk) {
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_CMYK;
    } else {
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
    }
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (kind == EJpegKind::Progressive || kind == EJpegKind::Progressive444) {
        jpeg_simple_progression(&cinfo);
    }
    if (kind == EJpegKind::Progressive444) {
        for (int i = 0; i < cinfo.num_components; ++i) {
            cinfo.comp_info[i].h_samp_factor = 1;
            cinfo.comp_info[i].v_samp_factor = 1;
        }
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const SRgb c = Quadrants(x, y, width, height);
            if (kind == EJpegKind::Grey) {
                row[x] = static_cast<uint8_t>((c.r + c.g + c.b) / 3);
            } else if (kind == EJpegKind::AdobeCmyk) {
                // Adobe stores ink inverted: 255 = no ink. No black ink at all.
                row[4 * x + 0] = c.r;
                row[4 * x + 1] = c.g;
                row[4 * x + 2] = c.b;
                row[4 * x + 3] = 255;
            } else {
                row[3 * x + 0] = c.r;
                row[3 * x + 1] = c.g;
                row[3 * x + 2] = c.b;
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return bytes;
}

// Overwrites the picture size in the frame header (SOF0 or SOF2) of an encoded file.
std::vector<uint8_t> WithSize(std::vector<uint8_t> bytes, int width, int height) {
    for (size_t i = 2; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
            bytes[i + 5] = static_cast<uint8_t>(height >> 8);
            bytes[i + 6] = static_cast<uint8_t>(height & 0xFF);
            bytes[i + 7] = static_cast<uint8_t>(width >> 8);
            bytes[i + 8] = static_cast<uint8_t>(width & 0xFF);
            return bytes;
        }
    }
    ADD_FAILURE() << "no frame header";
    return bytes;
}

std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes) {
    bytes.resize(bytes.size() / 2);
    return bytes;
}

std::vector<uint8_t> Text(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

const uint8_t* At(const SPicture& p, int x, int y) {
    return &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
}

// Within JPEG's loss of the expected colour.
::testing::AssertionResult Near(const uint8_t* px, SRgb want) {
    const int tolerance = 40;
    if (std::abs(px[0] - want.r) <= tolerance && std::abs(px[1] - want.g) <= tolerance &&
        std::abs(px[2] - want.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "got (" << int(px[0]) << ", " << int(px[1]) << ", " << int(px[2]) << ") want ("
           << int(want.r) << ", " << int(want.g) << ", " << int(want.b) << ")";
}

// A fresh folder holding a "textures" subfolder, removed afterwards.
class CTextureFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/brimsel-textures-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        m_dir = name;
        fs::create_directories(m_dir / "textures");
        m_store.SetDataDir(m_dir.string());
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void Write(const std::string& relative, const std::vector<uint8_t>& bytes) {
        std::ofstream out(m_dir / relative, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    fs::path m_dir;
    CTextureStore m_store;
};

} // namespace

TEST(DecodeJpeg, GoodFilesComeOutUprightAsRgba) {
    struct SCase {
        const char* name;
        EJpegKind kind;
        bool grey;
    };
    const SCase cases[] = {
        {"baseline RGB", EJpegKind::Rgb, false},
        {"progressive", EJpegKind::Progressive, false},
        {"progressive at full colour resolution", EJpegKind::Progressive444, false},
        {"grayscale widened to RGB", EJpegKind::Grey, true},
        {"Adobe CMYK converted to RGB", EJpegKind::AdobeCmyk, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = EncodeJpeg(32, 16, c.kind);
        SPicture picture;
        std::string error;
        ASSERT_TRUE(DecodeJpeg(bytes.data(), bytes.size(), picture, error)) << error;
        ASSERT_EQ(picture.width, 32);
        ASSERT_EQ(picture.height, 16);
        ASSERT_EQ(picture.rgba.size(), 32u * 16u * 4u);
        // Row 0 is the file's top row; the sample points sit well inside the quadrants.
        const int xs[2] = {4, 27};
        const int ys[2] = {3, 12};
        for (int y : ys) {
            for (int x : xs) {
                SRgb want = Quadrants(x, y, 32, 16);
                if (c.grey) {
                    const uint8_t v = static_cast<uint8_t>((want.r + want.g + want.b) / 3);
                    want = SRgb{v, v, v};
                }
                EXPECT_TRUE(Near(At(picture, x, y), want)) << "at " << x << "," << y;
                EXPECT_EQ(At(picture, x, y)[3], 255);
            }
        }
    }
}

TEST(DecodeJpeg, DamagedFilesFailWithAReasonAndLeaveThePictureAlone) {
    const std::vector<uint8_t> good = EncodeJpeg(32, 16, EJpegKind::Rgb);
    struct SCase {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const SCase cases[] = {
        {"zero bytes", {}, "empty file"},
        {"text file", Text("this is not a picture\n"), "not a JPEG file"},
        {"start-of-image marker alone", {0xFF, 0xD8, 0xFF}, "truncated or corrupt data"},
        {"truncated at half", Truncated(good), "truncated or corrupt data"},
        {"truncated progressive", Truncated(EncodeJpeg(32, 16, EJpegKind::Progressive)),
         "truncated or corrupt data"},
        {"too wide", WithSize(good, 9000, 16), "absurd dimensions 9000x16"},
        {"too tall", WithSize(good, 32, 8193), "absurd dimensions 32x8193"},
        {"zero height", WithSize(good, 32, 0), "corrupt"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SPicture picture;
        picture.width = 7;
        std::string error;
        EXPECT_FALSE(DecodeJpeg(c.bytes.data(), c.bytes.size(), picture, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(picture.width, 7);
        EXPECT_TRUE(picture.rgba.empty());
    }
}

TEST(DecodeJpeg, AtTheSizeLimitTheHeaderIsAcceptedAndTheMissingDataRefused) {
    // 8192 on a side passes the size check; the data behind it belongs to a 32 x 16 picture, so
    // the decode must still fail cleanly rather than read beyond the buffer.
    const std::vector<uint8_t> bytes = WithSize(EncodeJpeg(32, 16, EJpegKind::Rgb), 8192, 16);
    SPicture picture;
    std::string error;
    EXPECT_FALSE(DecodeJpeg(bytes.data(), bytes.size(), picture, error));
    EXPECT_EQ(error.find("absurd"), std::string::npos) << error;
}

// A progressive picture is decoded with all its coefficients held at once: 128 bytes per 8 x 8
// block of each component. Where that passes the decoder's memory cap the picture is refused as
// too large, with what it needs, before any pixel memory is taken; the side limit alone decides
// for the rest, which then fail here only because the data behind their header is a tiny
// picture's.
TEST(DecodeJpeg, ProgressivePicturesBeyondTheDecodersMemoryAreRefusedAsTooLarge) {
    struct SCase {
        const char* name;
        EJpegKind kind;
        int width, height;
        const char* error; // the whole message, or nullptr: any reason but "too large"
    };
    const SCase cases[] = {
        {"full colour 8192 square: 3 x 1024 x 1024 blocks", EJpegKind::Progressive444, 8192, 8192,
         "picture too large to decode: 8192x8192 progressive needs 384 MiB, the cap is 256 MiB"},
        {"full colour 8192 x 5600: 3 x 1024 x 700 blocks", EJpegKind::Progressive444, 8192, 5600,
         "picture too large to decode: 8192x5600 progressive needs 263 MiB, the cap is 256 MiB"},
        {"subsampled colour 8192 square: 1.5 x 1024 x 1024 blocks", EJpegKind::Progressive, 8192,
         8192, nullptr},
        {"full colour 8192 x 4096: 3 x 1024 x 512 blocks", EJpegKind::Progressive444, 8192, 4096,
         nullptr},
        {"baseline 8192 square: decoded row by row", EJpegKind::Rgb, 8192, 8192, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = WithSize(EncodeJpeg(32, 16, c.kind), c.width, c.height);
        SPicture picture;
        std::string error;
        EXPECT_FALSE(DecodeJpeg(bytes.data(), bytes.size(), picture, error));
        if (c.error != nullptr) {
            EXPECT_EQ(error, c.error);
        } else {
            EXPECT_EQ(error.find("too large"), std::string::npos) << error;
            EXPECT_FALSE(error.empty());
        }
        EXPECT_TRUE(picture.rgba.empty());
    }
}

TEST_F(CTextureFolder, EveryLoadGetsItsOwnHandleAndAFailedLoadTakesNone) {
    Write("textures/a.jpg", EncodeJpeg(16, 16, EJpegKind::Rgb));
    Write("textures/b.jpg", EncodeJpeg(16, 16, EJpegKind::Grey));
    STextureLoadArgs args;
    EXPECT_EQ(m_store.Load("textures\\a.jpg", args), 1u);
    EXPECT_EQ(m_store.Load("textures\\a.jpg", args), 2u);
    EXPECT_EQ(m_store.Load("textures\\missing.jpg", args), 0u);
    EXPECT_EQ(m_store.LastError(), "textures/missing.jpg: cannot open: No such file or directory");
    args.alphaFromLuminance = true;
    EXPECT_EQ(m_store.Load("textures\\b.jpg", args), 3u);
    EXPECT_EQ(m_store.Load("textures/a.jpg", args), 4u);
}

// A failed load names the file once, as the file system spells it, and says why. Only regular
// files are read, and only up to 64 MiB: a FIFO without a writer or a link to an endless device
// would otherwise stall the show or fill the memory.
TEST_F(CTextureFolder, FailedLoadsNameTheFileOnceAsTheFileSystemDoesAndSayWhy) {
    Write("textures/text.jpg", Text("hello"));
    Write("textures/empty.jpg", {});
    Write("textures/half.jpg", Truncated(EncodeJpeg(64, 64, EJpegKind::Rgb)));
    const fs::path textures = m_dir / "textures";
    ASSERT_EQ(mkfifo((textures / "fifo.jpg").c_str(), 0644), 0) << std::strerror(errno);
    fs::create_symlink("/dev/zero", textures / "zero.jpg");
    fs::create_symlink("/dev/null", textures / "null.jpg");
    fs::create_directory(textures / "folder.jpg");
    // Sparse files: their size costs no disk.
    const struct {
        const char* name;
        unsigned long long size;
    } sized[] = {
        {"huge.jpg", 2ULL << 30}, {"over.jpg", (64ULL << 20) + 1}, {"cap.jpg", 64ULL << 20}};
    for (const auto& f : sized) {
        Write(std::string("textures/") + f.name, {});
        fs::resize_file(textures / f.name, f.size);
    }
    struct SCase {
        const char* file;
        const char* error; // the message starts with it
    };
    const SCase cases[] = {
        {"textures\\text.jpg", "textures/text.jpg: not a JPEG file"},
        {"textures\\empty.jpg", "textures/empty.jpg: empty file"},
        {"textures\\half.jpg", "textures/half.jpg: truncated or corrupt data: "},
        {"textures\\nowhere.jpg", "textures/nowhere.jpg: cannot open: No such file or directory"},
        {"textures\\fifo.jpg", "textures/fifo.jpg: a FIFO, not a picture file"},
        {"textures\\zero.jpg", "textures/zero.jpg: a character device, not a picture file"},
        {"textures\\null.jpg", "textures/null.jpg: a character device, not a picture file"},
        {"textures\\folder.jpg", "textures/folder.jpg: a folder, not a picture file"},
        {"textures", "textures: a folder, not a picture file"},
        {"textures\\huge.jpg", "textures/huge.jpg: the file holds 2048 MiB, more than the 64 MiB a "
                               "picture file may have"},
        {"textures\\over.jpg",
         "textures/over.jpg: the file holds 65 MiB, more than the 64 MiB a picture file may have"},
        // At the cap the file is read: it holds zeros, no picture.
        {"textures\\cap.jpg", "textures/cap.jpg: not a JPEG file"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(m_store.Load(c.file, STextureLoadArgs()), 0u);
        const std::string& error = m_store.LastError();
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        const std::string name = std::string(c.error).substr(0, std::string(c.error).find(':'));
        EXPECT_EQ(error.find(name, 1), std::string::npos) << "named twice: " << error;
    }
}

TEST_F(CTextureFolder, AFileIsDecodedOnceWhateverTheAlphaFlagUntilClear) {
    Write("textures/a.jpg", EncodeJpeg(16, 8, EJpegKind::Rgb));
    STextureLoadArgs opaque;
    STextureLoadArgs lit;
    lit.alphaFromLuminance = true;
    const uint32_t first = m_store.Load("textures\\a.jpg", opaque);
    ASSERT_NE(first, 0u);
    // With the file gone, only the picture decoded before can serve the later loads.
    fs::remove(m_dir / "textures/a.jpg");
    const uint32_t second = m_store.Load("textures\\a.jpg", lit);
    const uint32_t third = m_store.Load("textures/a.jpg", opaque);
    ASSERT_NE(second, 0u) << m_store.LastError();
    ASSERT_NE(third, 0u) << m_store.LastError();

    SPicture a;
    SPicture b;
    ASSERT_TRUE(m_store.CopyPicture(first, a));
    ASSERT_TRUE(m_store.CopyPicture(second, b));
    ASSERT_EQ(a.rgba.size(), b.rgba.size());
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        EXPECT_EQ(a.rgba[i], b.rgba[i]);
        EXPECT_EQ(a.rgba[i + 3], 255);
    }

    m_store.Clear();
    EXPECT_FALSE(m_store.CopyPicture(first, a));
    EXPECT_EQ(m_store.Load("textures\\a.jpg", opaque), 0u);
}

TEST_F(CTextureFolder, AlphaFromBrightnessIsTheRoundedLuminance) {
    Write("textures/a.jpg", EncodeJpeg(32, 16, EJpegKind::Rgb));
    STextureLoadArgs args;
    args.alphaFromLuminance = true;
    const uint32_t handle = m_store.Load("textures\\a.jpg", args);
    SPicture picture;
    ASSERT_TRUE(m_store.CopyPicture(handle, picture));
    int seen[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        const uint8_t* px = &picture.rgba[i];
        const double luminance = 0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2];
        ASSERT_EQ(px[3], static_cast<int>(luminance + 0.5)) << "pixel " << i / 4;
        seen[px[3] * 4 / 256]++;
    }
    // Red, green, blue and white quadrants give alphas of about 76, 150, 29 and 255.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
    EXPECT_GT(seen[3], 0);
}

TEST_F(CTextureFolder, RotateTurnsThePictureClockwiseInQuarterTurns) {
    Write("textures/a.jpg", EncodeJpeg(32, 16, EJpegKind::Rgb));
    // After the turn, which source quadrant lies at the top left and which at the top right.
    struct SCase {
        int rotate;
        int width, height;
        SRgb topLeft, topRight;
    };
    const SRgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
    const SCase cases[] = {
        {0, 32, 16, red, green},   {1, 16, 32, blue, red},  {2, 32, 16, white, blue},
        {3, 16, 32, green, white}, {4, 32, 16, red, green},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.rotate);
        STextureLoadArgs args;
        args.rotate = c.rotate;
        SPicture picture;
        ASSERT_TRUE(m_store.CopyPicture(m_store.Load("textures\\a.jpg", args), picture));
        ASSERT_EQ(picture.width, c.width);
        ASSERT_EQ(picture.height, c.height);
        EXPECT_TRUE(Near(At(picture, 2, 2), c.topLeft));
        EXPECT_TRUE(Near(At(picture, c.width - 3, 2), c.topRight));
    }
}

// The decoded pictures of a store share one cap, counted as the store keeps them (4 bytes a
// pixel): a picture that would take the total beyond it is refused before it is decoded,
// naming the largest pictures held; a file decoded already costs nothing more, a picture that
// fails after its size was read gives its share back, and so do Clear and a reload's old
// picture, on the background decoders too.
TEST_F(CTextureFolder, DecodedPicturesShareOneCapThatNamesTheLargestWhenItRefuses) {
    // 64 x 64 takes 16 KiB, 64 x 32 8 KiB, 32 x 32 4 KiB.
    Write("textures/a.jpg", EncodeJpeg(64, 64, EJpegKind::Rgb));
    Write("textures/b.jpg", EncodeJpeg(64, 32, EJpegKind::Rgb));
    Write("textures/c.jpg", EncodeJpeg(32, 32, EJpegKind::Grey));
    Write("textures/d.jpg", EncodeJpeg(32, 32, EJpegKind::Rgb));
    Write("textures/e.jpg", EncodeJpeg(64, 64, EJpegKind::Progressive));
    Write("textures/cut.jpg", Truncated(EncodeJpeg(64, 64, EJpegKind::Rgb)));
    const long long kKiB = 1024;
    CTextureStore store(32 * kKiB);
    store.SetDataDir(m_dir.string());
    const STextureLoadArgs args;
    // A picture cut off after its header has taken its share and must give it back.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(store.Load("textures/cut.jpg", args), 0u);
        EXPECT_EQ(store.LastError().rfind("textures/cut.jpg: truncated or corrupt data", 0), 0u)
            << store.LastError();
    }
    ASSERT_NE(store.Load("textures/a.jpg", args), 0u) << store.LastError();
    ASSERT_NE(store.Load("textures/b.jpg", args), 0u) << store.LastError();
    ASSERT_NE(store.Load("textures/c.jpg", args), 0u) << store.LastError();
    ASSERT_NE(store.Load("textures/a.jpg", args), 0u) << "decoded once: " << store.LastError();
    // 28 KiB held: neither 4 KiB more at 32 KiB exactly...
    ASSERT_NE(store.Load("textures/d.jpg", args), 0u) << store.LastError();
    // ... nor 16 KiB beyond it.
    EXPECT_EQ(store.Load("textures/e.jpg", args), 0u);
    EXPECT_EQ(store.LastError(),
              "textures/e.jpg: 64x64 takes 16 KiB decoded; with the 32 KiB the pictures decoded so "
              "far hold, that is more than the 32 KiB all pictures may have together (the "
              "largest: textures/a.jpg 16 KiB, textures/b.jpg 8 KiB, textures/c.jpg 4 KiB)");
    // A reload needs room for the new picture beside the old one until it replaces it: none
    // here, and the old one stays.
    std::string error;
    EXPECT_FALSE(store.Reload((m_dir / "textures/d.jpg").string(), error));
    EXPECT_EQ(error.rfind("textures/d.jpg: 32x32 takes 4 KiB decoded; with the 32 KiB", 0), 0u)
        << error;

    // Cleared, everything fits again; a reload gives the old picture's share back, so that 16
    // KiB are held after each and the next finds room beside them.
    store.Clear();
    ASSERT_NE(store.Load("textures/e.jpg", args), 0u) << store.LastError();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(store.Reload((m_dir / "textures/e.jpg").string(), error)) << error;
    }
    ASSERT_NE(store.Load("textures/a.jpg", args), 0u) << store.LastError();

    // Decoded ahead on other threads, the same cap holds: of a, b, c and e (44 KiB) one of the
    // 16 KiB pictures does not fit.
    store.Clear();
    const std::vector<std::string> files = {"textures/a.jpg", "textures/b.jpg", "textures/c.jpg",
                                            "textures/e.jpg"};
    store.Predecode(files);
    int refused = 0;
    for (const std::string& file : files) {
        if (store.Load(file, args) == 0) {
            ++refused;
            EXPECT_NE(store.LastError().find(" takes 16 KiB decoded; with the "), std::string::npos)
                << store.LastError();
            EXPECT_NE(store.LastError().find("more than the 32 KiB all pictures may have"),
                      std::string::npos)
                << store.LastError();
        }
    }
    EXPECT_EQ(refused, 1);
}

TEST(CTextureStore, NamesWithEitherSeparatorResolveInsideTheDataFolder) {
    struct SCase {
        const char* dir;
        const char* file;
        const char* path;
    };
    const SCase cases[] = {
        {"/data", "textures\\tv.jpg", "/data/textures/tv.jpg"},
        {"/data/", "textures\\tv.jpg", "/data/textures/tv.jpg"},
        {"/data", "textures/tv.jpg", "/data/textures/tv.jpg"},
        {"/data", "a\\b\\c.jpg", "/data/a/b/c.jpg"},
        {"", "textures\\tv.jpg", "textures/tv.jpg"},
        {"/data", "/elsewhere/x.jpg", "/elsewhere/x.jpg"},
    };
    for (const SCase& c : cases) {
        CTextureStore store;
        store.SetDataDir(c.dir);
        EXPECT_EQ(store.ResolvePath(c.file), c.path) << c.dir << " + " << c.file;
    }
}

TEST_F(CTextureFolder, ReservedNamesStayClearOfLoadHandles) {
    Write("textures/a.jpg", EncodeJpeg(8, 8, EJpegKind::Rgb));
    const uint32_t reserved1 = m_store.ReserveName();
    const uint32_t reserved2 = m_store.ReserveName();
    EXPECT_NE(reserved1, reserved2);
    uint32_t highest = 0;
    for (int i = 0; i < 100; ++i) {
        highest = m_store.Load("textures\\a.jpg", STextureLoadArgs());
        ASSERT_NE(highest, 0u);
    }
    EXPECT_LT(highest, reserved2);
    EXPECT_LT(highest, reserved1);
    EXPECT_GE(std::min(reserved1, reserved2), 0x70000000u);
}

TEST_F(CTextureFolder, UnknownHandlesAreRefusedWithoutTouchingGL) {
    Write("textures/a.jpg", EncodeJpeg(8, 8, EJpegKind::Rgb));
    const uint32_t handle = m_store.Load("textures\\a.jpg", STextureLoadArgs());
    ASSERT_EQ(handle, 1u);
    const uint32_t unknown[] = {0u, 2u, 0x7FFFFFFFu};
    for (uint32_t h : unknown) {
        SCOPED_TRACE(h);
        SPicture picture;
        EXPECT_EQ(m_store.Upload(h), 1);
        EXPECT_EQ(m_store.UnUpload(h), 1);
        EXPECT_FALSE(m_store.CopyPicture(h, picture));
    }
    // A known handle that was never uploaded has nothing to delete.
    EXPECT_EQ(m_store.UnUpload(handle), 0);
    EXPECT_EQ(m_store.UploadedCount(), 0);
}

namespace {

// The project's own pictures, as the effects load them.
fs::path ProjectDir() {
    const char* data = std::getenv("BRIMSEL_DATA");
    return data != nullptr ? fs::path(data) : fs::path(BRIMSEL_TEST_DATA_DIR);
}

double Lum(const uint8_t* px) {
    return 0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2];
}

// Mean brightness step between column (or row) a and column b, for the seam checks.
double Step(const SPicture& p, bool columns, int a, int b) {
    const int length = columns ? p.height : p.width;
    double sum = 0.0;
    for (int i = 0; i < length; ++i) {
        const uint8_t* pa = columns ? At(p, a, i) : At(p, i, a);
        const uint8_t* pb = columns ? At(p, b, i) : At(p, i, b);
        sum += std::abs(Lum(pa) - Lum(pb));
    }
    return sum / length;
}

// Across the wrap-around seam of a picture that tiles, brightness changes about as much as
// between neighbouring columns (or rows) inside it: at most 2.5 times the mean step, plus JPEG
// noise. A picture that does not tile typically jumps several times as far.
::testing::AssertionResult Seamless(const SPicture& p, bool columns) {
    const int count = columns ? p.width : p.height;
    double inside = 0.0;
    for (int i = 0; i + 1 < count; ++i) {
        inside += Step(p, columns, i, i + 1);
    }
    inside /= count - 1;
    const double seam = Step(p, columns, count - 1, 0);
    if (seam <= 2.5 * inside + 3.0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << (columns ? "left/right" : "top/bottom") << " seam step "
                                         << seam << ", mean inner step " << inside;
}

} // namespace

TEST(ProjectPictures, EachSuitsHowItIsDrawn) {
    enum EFlag { kTilesAcross = 1, kTilesDown = 2, kDarkEdges = 4, kDarkOverall = 8 };
    struct SCase {
        const char* file;
        int flags;
        int bandsDown; // picture height / width for strips and bands, 0 = any
    };
    const SCase cases[] = {
        {"particle.jpg", kDarkEdges, 0},
        {"circle.jpg", kDarkEdges, 0},
        {"strom.jpg", kTilesAcross | kTilesDown | kDarkOverall, 0},
        {"cell2d.jpg", 0, 0},
        {"scared2.jpg", 0, 0},
        {"icrawl.jpg", 0, 0},
        {"brimsel_01_logo.jpg", 0, 0},
        {"credits.jpg", 0, 0},
        {"greetings.jpg", kDarkOverall, 4},
        {"awfultexture.jpg", kTilesAcross | kTilesDown, 0},
        {"uglytexture.jpg", kTilesAcross | kTilesDown, 0},
        {"stillawfultexture.jpg", kTilesAcross | kTilesDown, 0},
        {"testtexture.jpg", 0, 0},
        {"bucklemetal.jpg", 0, 0},
        {"strange.jpg", 0, 0},
        {"tv.jpg", kTilesDown, 0},
        {"industriegebeit.jpg", 0, 0},
    };
    CTextureStore store;
    store.SetDataDir(ProjectDir().string());
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string name = std::string("textures\\") + c.file;
        SPicture p;
        ASSERT_TRUE(store.CopyPicture(store.Load(name, STextureLoadArgs()), p))
            << store.LastError();
        // OpenGL 1.1 takes power-of-two sides only.
        EXPECT_EQ(p.width & (p.width - 1), 0) << p.width;
        EXPECT_EQ(p.height & (p.height - 1), 0) << p.height;
        if (c.bandsDown != 0) {
            EXPECT_EQ(p.height, p.width * c.bandsDown);
        }
        if (c.flags & kTilesAcross) {
            EXPECT_TRUE(Seamless(p, true));
        }
        if (c.flags & kTilesDown) {
            EXPECT_TRUE(Seamless(p, false));
        }
        if (c.flags & kDarkEdges) {
            // Drawn additively or with alpha from brightness: no square edge may show.
            const int w = p.width - 1;
            const int h = p.height - 1;
            const int points[8][2] = {{0, 0},     {w, 0},     {0, h},     {w, h},
                                      {w / 2, 0}, {w / 2, h}, {0, h / 2}, {w, h / 2}};
            for (const auto& pt : points) {
                EXPECT_LT(Lum(At(p, pt[0], pt[1])), 8.0) << pt[0] << "," << pt[1];
            }
            EXPECT_GT(Lum(At(p, p.width / 2, p.height / 2)), 200.0);
        }
        if (c.flags & kDarkOverall) {
            double sum = 0.0;
            for (size_t i = 0; i < p.rgba.size(); i += 4) {
                sum += Lum(&p.rgba[i]);
            }
            EXPECT_LT(sum / (p.rgba.size() / 4), 60.0);
        }
    }
}

TEST(ProjectPictures, TheCellIsLitFromTheTopOfTheScreen) {
    // LIFE2D puts the texture's t = 0 edge (the file's last row) at the top of each cell, so the
    // file's bottom bevel is the one seen at the top and must be the lighter.
    CTextureStore store;
    store.SetDataDir(ProjectDir().string());
    SPicture p;
    ASSERT_TRUE(store.CopyPicture(store.Load("textures\\cell2d.jpg", STextureLoadArgs()), p));
    const double fileTop = Lum(At(p, p.width / 2, 3));
    const double fileBottom = Lum(At(p, p.width / 2, p.height - 4));
    EXPECT_GT(fileBottom, fileTop + 40.0);
}
