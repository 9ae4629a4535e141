// Pictures read again while the show plays: every load of the file gets the new picture, an
// uploaded one under the same texture name; a file that does not decode changes nothing; a
// hundred reloads hold no more textures than one.
#include "HeadlessGL.h"
#include "Textures.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

namespace fs = std::filesystem;

struct SColor {
    int r, g, b;
};

const SColor kRed{255, 0, 0};
const SColor kBlue{0, 0, 255};
const SColor kGreen{0, 255, 0};

// Fills one row of pixels and hands it to libjpeg once per line, as all lines are alike. If the
// file cannot be opened, ASSERT_NE marks the test as failed and returns from this helper only; the
// caller runs on.
void WriteSolidJpeg(const fs::path& path, int width, int height, SColor color) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    // The error handler has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one prints a message and ends the process on a fatal error.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so the input format is set before this call. The
    // quality comes after it, or the defaults would replace it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[3 * x + 0] = static_cast<uint8_t>(color.r);
        row[3 * x + 1] = static_cast<uint8_t>(color.g);
        row[3 * x + 2] = static_cast<uint8_t>(color.b);
    }
    for (int y = 0; y < height; ++y) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Finishing writes out what libjpeg still holds in its buffer, so it comes before the file is
    // closed.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
}

::testing::AssertionResult Near(const SRGBA& p, SColor want) {
    // JPEG is lossy, so each channel may be off by up to 39. Two of the test colours differ by 255
    // in two channels: (0, 0, 254) is near kBlue and cannot pass for kRed.
    if (std::abs(p.r - want.r) < 40 && std::abs(p.g - want.g) < 40 && std::abs(p.b - want.b) < 40) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "pixel (" << p.r << ", " << p.g << ", " << p.b << "), wanted (" << want.r << ", "
           << want.g << ", " << want.b << ")";
}

// GL textures alive among the names a test can have used.
int LiveTextures() {
    int count = 0;
    for (GLuint name = 1; name < 64; ++name) {
        count += glIsTexture(name) == GL_TRUE ? 1 : 0;
    }
    return count;
}

// Each test gets its own data folder with a red a.jpg of 64 by 32 and a green b.jpg of 32 by 32,
// and a store that reads from it. The tests change a file on disk, call Reload and draw the
// texture to see which picture it holds.
class CTexturesReloadGL : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so the name has to be a writable array.
        char name[] = "/tmp/brimsel-reloadgl-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        m_dir = name;
        fs::create_directories(m_dir / "textures");
        WriteSolidJpeg(m_dir / "textures" / "a.jpg", 64, 32, kRed);
        WriteSolidJpeg(m_dir / "textures" / "b.jpg", 32, 32, kGreen);
        m_store.SetDataDir(m_dir.string());
    }
    void TearDown() override {
        if (m_gl.Ok()) {
            m_store.Clear();
        }
        fs::remove_all(m_dir);
    }

    // The colour texture `name` gives the middle of the area.
    SRGBA Drawn(uint32_t name) {
        m_gl.DrawTexture(name);
        return m_gl.Pixel(m_gl.Width() / 2, m_gl.Height() / 2);
    }

    std::string Path(const char* file) const { return (m_dir / "textures" / file).string(); }

    // Declared before m_store, so the context is made first and destroyed last.
    CHeadlessGL m_gl{32, 32};
    fs::path m_dir;
    CTextureStore m_store;
};

} // namespace

TEST_F(CTexturesReloadGL, EveryLoadOfTheFileTakesTheNewPicture) {
    ASSERT_TRUE(m_gl.Ok()) << m_gl.Error();
    // One file loaded twice, spelled with a backslash and with a slash, and only the first load is
    // uploaded. Reload then meets both a texture in GL and a load still waiting, while LoadedFiles
    // names a.jpg once.
    const uint32_t shown = m_store.Load("textures\\a.jpg", STextureLoadArgs());
    const uint32_t waiting = m_store.Load("textures/a.jpg", STextureLoadArgs());
    const uint32_t other = m_store.Load("textures\\b.jpg", STextureLoadArgs());
    ASSERT_NE(shown * waiting * other, 0u) << m_store.LastError();
    EXPECT_EQ(m_store.LoadedFiles(), (std::vector<std::string>{Path("a.jpg"), Path("b.jpg")}));
    ASSERT_EQ(m_store.Upload(shown), 0);
    ASSERT_EQ(m_store.Upload(other), 0);
    EXPECT_TRUE(Near(Drawn(shown), kRed));

    // A new picture of another size, saved as an editor saves it: a new file renamed over.
    WriteSolidJpeg(m_dir / "textures" / ".a.jpg.new", 16, 16, kBlue);
    fs::rename(m_dir / "textures" / ".a.jpg.new", m_dir / "textures" / "a.jpg");
    std::string error;
    ASSERT_TRUE(m_store.Reload(Path("a.jpg"), error)) << error;
    EXPECT_EQ(m_store.UploadedCount(), 2);
    EXPECT_TRUE(glIsTexture(shown));
    EXPECT_TRUE(Near(Drawn(shown), kBlue));
    // Level 0 was 64 wide before the reload, so a width of 16 shows that the texture took the new
    // picture's size along with its colour.
    glBindTexture(GL_TEXTURE_2D, shown);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(width, 16);
    EXPECT_FALSE(glIsTexture(waiting)) << "a load that was not uploaded stays so";
    ASSERT_EQ(m_store.Upload(waiting), 0);
    EXPECT_TRUE(Near(Drawn(waiting), kBlue));
    EXPECT_TRUE(Near(Drawn(other), kGreen));
    // A load made after the reload reads the new picture too.
    const uint32_t later = m_store.Load("textures\\a.jpg", STextureLoadArgs());
    ASSERT_EQ(m_store.Upload(later), 0);
    EXPECT_TRUE(Near(Drawn(later), kBlue));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CTexturesReloadGL, APictureThatDoesNotDecodeLeavesTheOldOne) {
    ASSERT_TRUE(m_gl.Ok()) << m_gl.Error();
    const uint32_t handle = m_store.Load("textures\\a.jpg", STextureLoadArgs());
    ASSERT_EQ(m_store.Upload(handle), 0);
    struct SCase {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    std::string jpeg;
    {
        // Blue, so that any part of the cut file reaching the texture could be told from the red
        // that has to stay.
        WriteSolidJpeg(m_dir / "whole.jpg", 64, 64, kBlue);
        std::FILE* in = std::fopen((m_dir / "whole.jpg").c_str(), "rb");
        ASSERT_NE(in, nullptr);
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
            jpeg.append(buffer, n);
        }
        std::fclose(in);
    }
    const SCase cases[] = {
        {"not a picture", "# brimsel.zaplex\n", "not a JPEG file"},
        {"empty", "", "empty file"},
        {"cut short", jpeg.substr(0, jpeg.size() / 2), "truncated or corrupt data"},
    };
    for (const SCase& c : cases) {
        // This overwrites the good a.jpg on disk, so the red drawn after the failed Reload cannot
        // have been read from the file again.
        std::FILE* out = std::fopen(Path("a.jpg").c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), out);
        std::fclose(out);
        std::string error;
        EXPECT_FALSE(m_store.Reload(Path("a.jpg"), error)) << c.what;
        // A match at position 0 means the message starts with the file's name and the reason; more
        // text may follow.
        EXPECT_EQ(error.rfind(std::string("textures/a.jpg: ") + c.reason, 0), 0u)
            << c.what << ": " << error;
        EXPECT_TRUE(glIsTexture(handle)) << c.what;
        EXPECT_TRUE(Near(Drawn(handle), kRed)) << c.what;
    }
    std::string error;
    EXPECT_FALSE(m_store.Reload(Path("gone.jpg"), error));
    EXPECT_NE(error.find("gone.jpg"), std::string::npos) << error;
}

TEST_F(CTexturesReloadGL, AHundredReloadsHoldWhatOneHolds) {
    ASSERT_TRUE(m_gl.Ok()) << m_gl.Error();
    const uint32_t a = m_store.Load("textures\\a.jpg", STextureLoadArgs());
    const uint32_t b = m_store.Load("textures\\b.jpg", STextureLoadArgs());
    ASSERT_EQ(m_store.Upload(a), 0);
    ASSERT_EQ(m_store.Upload(b), 0);
    std::string error;
    ASSERT_TRUE(m_store.Reload(Path("a.jpg"), error)) << error;
    // The baseline is one texture for each of the two uploaded loads. A reload that left its old
    // texture behind would raise the count in the loop below.
    const int afterOne = LiveTextures();
    EXPECT_EQ(afterOne, 2);
    for (int i = 0; i < 100; ++i) {
        // The width goes through 32, 48 and 64, so each reload also changes the size. The last
        // round, i = 99, is odd and writes blue, which is the colour checked at the end.
        WriteSolidJpeg(m_dir / "textures" / "a.jpg", 32 + i % 3 * 16, 32, i % 2 ? kBlue : kRed);
        ASSERT_TRUE(m_store.Reload(Path("a.jpg"), error)) << error;
    }
    EXPECT_EQ(LiveTextures(), afterOne);
    EXPECT_EQ(m_store.UploadedCount(), 2);
    EXPECT_EQ(m_store.LoadedFiles().size(), 2u);
    EXPECT_TRUE(Near(Drawn(a), kBlue));
}
