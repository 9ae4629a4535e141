// The texture store against real headless GL: handles as texture names, upload and un-upload,
// and pictures that come out upright when drawn.
#include "HeadlessGL.h"
#include "Textures.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

namespace fs = std::filesystem;

// Flat quadrants, top row first: red top left, green top right, blue bottom left, white bottom
// right.
void WriteQuadrants(const fs::path& path, int width, int height) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // The libjpeg calls keep a fixed order: the error manager is set before jpeg_create_compress,
    // which already reports through it, and the size and colour space before jpeg_set_defaults,
    // which derives its settings from in_color_space. The standard error manager ends the process
    // on a fatal error, so no return codes are checked here.
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The two flags give all four colours. Red is full where they agree: top left (false,
            // false) gives 255, 0, 0 and bottom right (true, true) gives 255, 255, 255. Top right
            // gives 0, 255, 0 and bottom left 0, 0, 255.
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            row[3 * x + 0] = right == bottom ? 255 : 0;
            row[3 * x + 1] = right ? 255 : 0;
            row[3 * x + 2] = bottom ? 255 : 0;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
}

enum class EColor { Red, Green, Blue, White };

::testing::AssertionResult Is(const SRGBA& p, EColor want) {
    // The bands leave a gap from 75 to 180 that counts as neither high nor low. JPEG loss at
    // quality 95 stays well inside the bands, while a half-blended pixel such as (128, 128, 0)
    // matches no colour.
    const bool hiR = p.r > 180, hiG = p.g > 180, hiB = p.b > 180;
    const bool loR = p.r < 75, loG = p.g < 75, loB = p.b < 75;
    bool ok = false;
    switch (want) {
    case EColor::Red:
        ok = hiR && loG && loB;
        break;
    case EColor::Green:
        ok = loR && hiG && loB;
        break;
    case EColor::Blue:
        ok = loR && loG && hiB;
        break;
    case EColor::White:
        ok = hiR && hiG && hiB;
        break;
    }
    if (ok) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << p.r << ", " << p.g << ", " << p.b << ")";
}

// Each test gets a fresh folder with two pictures and its own GL context and store. The tests
// check m_gl.Ok() first, since SetUp does not.
class CTexturesGL : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so the name must be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/brimsel-texgl-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        m_dir = name;
        fs::create_directories(m_dir / "textures");
        // One picture has power-of-two sides and the other has not, so both the direct and the
        // resampled path can be drawn.
        WriteQuadrants(m_dir / "textures" / "quad.jpg", 64, 32);
        WriteQuadrants(m_dir / "textures" / "odd.jpg", 24, 12);
        m_store.SetDataDir(m_dir.string());
    }
    void TearDown() override {
        // Clearing deletes textures, which needs a working context; without one no test got as far
        // as an upload.
        if (m_gl.Ok()) {
            m_store.Clear();
        }
        fs::remove_all(m_dir);
    }

    // Declared before the store so that it is destroyed after it: members go in reverse order.
    CHeadlessGL m_gl{160, 90};
    fs::path m_dir;
    CTextureStore m_store;
};

} // namespace

TEST_F(CTexturesGL, TheHandleIsTheTextureNameUntilUnUploadAndAgainAfterUpload) {
    ASSERT_TRUE(m_gl.Ok()) << m_gl.Error();
    STextureLoadArgs args;
    // The two wrap modes differ, and so do the two filters, so an exchanged pair would show in the
    // queries below.
    args.wrapS = GL_CLAMP;
    args.wrapT = GL_REPEAT;
    args.minFilter = GL_NEAREST;
    args.magFilter = GL_LINEAR;
    const uint32_t handle = m_store.Load("textures\\quad.jpg", args);
    ASSERT_NE(handle, 0u) << m_store.LastError();
    // GL knows a name as a texture only once it has been bound, so loading alone must not have
    // created one.
    EXPECT_FALSE(glIsTexture(handle));

    ASSERT_EQ(m_store.Upload(handle), 0);
    EXPECT_TRUE(glIsTexture(handle));
    EXPECT_EQ(m_store.UploadedCount(), 1);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0) << "an upload leaves no texture bound";

    glBindTexture(GL_TEXTURE_2D, handle);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_CLAMP);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_REPEAT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_NEAREST);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &value);
    EXPECT_EQ(value, 64);
    glBindTexture(GL_TEXTURE_2D, 0);

    // A second upload changes nothing.
    EXPECT_EQ(m_store.Upload(handle), 0);
    EXPECT_EQ(m_store.UploadedCount(), 1);

    EXPECT_EQ(m_store.UnUpload(handle), 0);
    EXPECT_FALSE(glIsTexture(handle));
    EXPECT_EQ(m_store.UploadedCount(), 0);

    // No new Load comes in between: un-uploading drops the GL texture but keeps the picture and
    // its handle.
    ASSERT_EQ(m_store.Upload(handle), 0);
    EXPECT_TRUE(glIsTexture(handle));
    m_gl.DrawTexture(handle);
    // Pixel counts y from the bottom, so (20, 70) of 160 x 90 lies in the upper left quarter.
    EXPECT_TRUE(Is(m_gl.Pixel(20, 70), EColor::Red));

    m_store.Clear();
    EXPECT_FALSE(glIsTexture(handle));
    // GL holds an error until it is read, so this can also catch one raised by an earlier call.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CTexturesGL, PicturesComeOutUprightUnlessFlipped) {
    ASSERT_TRUE(m_gl.Ok()) << m_gl.Error();
    struct SCase {
        const char* file;
        int flip;
        EColor topLeft, topRight, bottomLeft, bottomRight;
    };
    const SCase cases[] = {
        {"textures\\quad.jpg", 0, EColor::Red, EColor::Green, EColor::Blue, EColor::White},
        {"textures\\quad.jpg", 1, EColor::Blue, EColor::White, EColor::Red, EColor::Green},
        // 24 x 12 is resampled to the nearest power-of-two sides, 32 x 16, the right way up.
        {"textures\\odd.jpg", 0, EColor::Red, EColor::Green, EColor::Blue, EColor::White},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " flip " + std::to_string(c.flip));
        STextureLoadArgs args;
        args.flip = c.flip;
        const uint32_t handle = m_store.Load(c.file, args);
        ASSERT_EQ(m_store.Upload(handle), 0);
        m_gl.DrawTexture(handle);
        const int w = m_gl.Width();
        const int h = m_gl.Height();
        // At 160 x 90 the samples are x = 40 and 120, y = 67 and 22. They sit near the quadrants'
        // middles, away from borders that filtering and resampling blur.
        EXPECT_TRUE(Is(m_gl.Pixel(w / 4, h * 3 / 4), c.topLeft));
        EXPECT_TRUE(Is(m_gl.Pixel(w * 3 / 4, h * 3 / 4), c.topRight));
        EXPECT_TRUE(Is(m_gl.Pixel(w / 4, h / 4), c.bottomLeft));
        EXPECT_TRUE(Is(m_gl.Pixel(w * 3 / 4, h / 4), c.bottomRight));
        m_store.UnUpload(handle);
    }
}

TEST_F(CTexturesGL, TheUploadedTexelsAreThePictureBottomRowFirstWithItsAlpha) {
    ASSERT_TRUE(m_gl.Ok()) << m_gl.Error();
    STextureLoadArgs args;
    // Without this the alpha would be 255 throughout, and a lost alpha channel could go unnoticed.
    args.alphaFromLuminance = true;
    const uint32_t handle = m_store.Load("textures\\quad.jpg", args);
    SPicture picture;
    ASSERT_TRUE(m_store.CopyPicture(handle, picture));
    ASSERT_EQ(m_store.Upload(handle), 0);
    std::vector<uint8_t> texels(picture.rgba.size());
    glBindTexture(GL_TEXTURE_2D, handle);
    // Rows are then packed without padding, as the stride below assumes. The 64 x 32 picture needs
    // no resampling, so its 8192 bytes are also the size GL writes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const size_t stride = static_cast<size_t>(picture.width) * 4;
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* gl = &texels[static_cast<size_t>(y) * stride];
        // Texture row 0 is compared with file row 31, and row 31 with file row 0.
        const uint8_t* file = &picture.rgba[static_cast<size_t>(picture.height - 1 - y) * stride];
        ASSERT_TRUE(std::equal(gl, gl + stride, file)) << "texture row " << y;
    }
}

TEST_F(CTexturesGL, MoreThanOneLevelBuildsMipmaps) {
    ASSERT_TRUE(m_gl.Ok()) << m_gl.Error();
    STextureLoadArgs args;
    args.mipLevels = 4;
    args.minFilter = GL_LINEAR_MIPMAP_LINEAR;
    const uint32_t handle = m_store.Load("textures\\quad.jpg", args);
    ASSERT_EQ(m_store.Upload(handle), 0);
    glBindTexture(GL_TEXTURE_2D, handle);
    GLint width = 0;
    // Level 2 is halved twice, 64 to 32 to 16. A level that was never built reports a width of 0.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH, &width);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(width, 16);
}

TEST_F(CTexturesGL, EveryProjectPictureUploads) {
    ASSERT_TRUE(m_gl.Ok()) << m_gl.Error();
    const char* data = std::getenv("BRIMSEL_DATA");
    // Replaces the temporary folder from SetUp; the environment variable takes precedence over the
    // built-in path.
    m_store.SetDataDir(data != nullptr ? data : BRIMSEL_TEST_DATA_DIR);
    const char* files[] = {
        "awfultexture.jpg",    "uglytexture.jpg",
        "particle.jpg",        "icrawl.jpg",
        "brimsel_01_logo.jpg", "industriegebeit.jpg",
        "strange.jpg",         "tv.jpg",
        "cell2d.jpg",          "strom.jpg",
        "circle.jpg",          "scared2.jpg",
        "testtexture.jpg",     "stillawfultexture.jpg",
        "bucklemetal.jpg",     "credits.jpg",
        "greetings.jpg",
    };
    for (const char* f : files) {
        SCOPED_TRACE(f);
        const uint32_t handle = m_store.Load(std::string("textures\\") + f, STextureLoadArgs());
        ASSERT_NE(handle, 0u) << m_store.LastError();
        EXPECT_EQ(m_store.Upload(handle), 0);
        EXPECT_TRUE(glIsTexture(handle));
    }
    // Nothing is un-uploaded in the loop, so all 17 listed pictures are in GL at once. The number
    // must follow the list.
    EXPECT_EQ(m_store.UploadedCount(), 17);
}
