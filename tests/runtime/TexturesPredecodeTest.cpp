// Decoding ahead on background threads: a load of a picture decoded ahead gives what a load that
// decodes by itself gives, its failures read the same, and the store can be cleared or
// destroyed while the decoders are still busy.
#include "Textures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A data folder with three of the project's pictures, a picture cut off half-way and a file
// that is no JPEG at all.
class CPredecodeFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/brimsel-predecode-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        m_dir = name;
        fs::create_directories(m_dir / "textures");
        const fs::path project = fs::path(BRIMSEL_TEST_DATA_DIR) / "textures";
        for (const char* picture : kGood) {
            fs::copy_file(project / picture, m_dir / "textures" / picture);
        }
        std::vector<char> logo = Read(project / "brimsel_01_logo.jpg");
        logo.resize(logo.size() / 2);
        Write("textures/cut.jpg", logo);
        Write("textures/text.jpg", std::vector<char>{'n', 'o', ' ', 'p', 'i', 'c'});
    }
    void TearDown() override { fs::remove_all(m_dir); }

    static std::vector<char> Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const std::string& relative, const std::vector<char>& bytes) {
        std::ofstream out(m_dir / relative, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    static constexpr const char* kGood[3] = {"credits.jpg", "particle.jpg", "tv.jpg"};
    fs::path m_dir;
};

} // namespace

TEST_F(CPredecodeFolder, LoadsGiveWhatLoadsThatDecodeThemselvesGive) {
    CTextureStore ahead;
    ahead.SetDataDir(m_dir.string());
    ahead.Predecode("textures");
    CTextureStore plain;
    plain.SetDataDir(m_dir.string());
    STextureLoadArgs lit;
    lit.alphaFromLuminance = true;
    // Loaded in the opposite order to the folder's, so that some files are still queued or
    // being decoded when their load comes.
    const char* const files[] = {"textures\\tv.jpg",      "textures\\particle.jpg",
                                 "textures\\credits.jpg", "textures\\tv.jpg",
                                 "textures\\text.jpg",    "textures\\cut.jpg"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const uint32_t a = ahead.Load(file, lit);
        const uint32_t b = plain.Load(file, lit);
        EXPECT_EQ(a != 0, b != 0);
        if (a == 0 || b == 0) {
            EXPECT_EQ(ahead.LastError(), plain.LastError());
            EXPECT_FALSE(ahead.LastError().empty());
            continue;
        }
        SPicture pa;
        SPicture pb;
        ASSERT_TRUE(ahead.CopyPicture(a, pa));
        ASSERT_TRUE(plain.CopyPicture(b, pb));
        EXPECT_EQ(pa.width, pb.width);
        EXPECT_EQ(pa.height, pb.height);
        EXPECT_TRUE(pa.rgba == pb.rgba);
    }
}

TEST_F(CPredecodeFolder, AFailedFileFailsAgainOnTheNextLoad) {
    CTextureStore store;
    store.SetDataDir(m_dir.string());
    store.Predecode("textures");
    EXPECT_EQ(store.Load("textures/cut.jpg", STextureLoadArgs()), 0u);
    const std::string first = store.LastError();
    EXPECT_EQ(store.Load("textures/cut.jpg", STextureLoadArgs()), 0u);
    EXPECT_EQ(store.LastError(), first);
}

TEST_F(CPredecodeFolder, ClearOrDestructionWhileDecodingEndsCleanly) {
    {
        CTextureStore store;
        store.SetDataDir(m_dir.string());
        store.Predecode("textures");
    }
    CTextureStore store;
    store.SetDataDir(m_dir.string());
    store.Predecode("textures");
    store.Clear();
    // Nothing is left of the work ahead: a load decodes the file itself, and finds it gone.
    fs::remove(m_dir / "textures" / "tv.jpg");
    EXPECT_EQ(store.Load("textures/tv.jpg", STextureLoadArgs()), 0u);
    EXPECT_NE(store.LastError().find("cannot open"), std::string::npos) << store.LastError();
    EXPECT_NE(store.Load("textures/particle.jpg", STextureLoadArgs()), 0u) << store.LastError();
}

TEST_F(CPredecodeFolder, AFolderThatIsMissingChangesNothing) {
    CTextureStore store;
    store.SetDataDir(m_dir.string());
    store.Predecode("nowhere");
    EXPECT_NE(store.Load("textures/credits.jpg", STextureLoadArgs()), 0u) << store.LastError();
    EXPECT_EQ(store.Load("textures/none.jpg", STextureLoadArgs()), 0u);
}
