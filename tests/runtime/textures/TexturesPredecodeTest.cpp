// Decoding ahead on background threads: a load of a picture decoded ahead gives what a load that
// decodes by itself gives, its failures read the same, files not asked for are never opened, and
// the store can be cleared or destroyed while the decoders are still busy.
#include "Textures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // What the tests read ahead, named as effects name them.
    const std::vector<std::string> m_ahead = {"textures\\credits.jpg", "textures\\particle.jpg",
                                              "textures\\tv.jpg", "textures\\cut.jpg",
                                              "textures\\text.jpg"};
    fs::path m_dir;
};

} // namespace

TEST_F(CPredecodeFolder, LoadsGiveWhatLoadsThatDecodeThemselvesGive) {
    CTextureStore ahead;
    ahead.SetDataDir(m_dir.string());
    ahead.Predecode(m_ahead);
    CTextureStore plain;
    plain.SetDataDir(m_dir.string());
    STextureLoadArgs lit;
    lit.alphaFromLuminance = true;
    // Loaded in the opposite order to the list's, so that some files are still queued or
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
    store.Predecode(m_ahead);
    EXPECT_EQ(store.Load("textures/cut.jpg", STextureLoadArgs()), 0u);
    const std::string first = store.LastError();
    EXPECT_EQ(store.Load("textures/cut.jpg", STextureLoadArgs()), 0u);
    EXPECT_EQ(store.LastError(), first);
}

TEST_F(CPredecodeFolder, ClearOrDestructionWhileDecodingEndsCleanly) {
    {
        CTextureStore store;
        store.SetDataDir(m_dir.string());
        store.Predecode(m_ahead);
    }
    CTextureStore store;
    store.SetDataDir(m_dir.string());
    store.Predecode(m_ahead);
    store.Clear();
    // Nothing is left of the work ahead: a load decodes the file itself, and finds it gone.
    fs::remove(m_dir / "textures" / "tv.jpg");
    EXPECT_EQ(store.Load("textures/tv.jpg", STextureLoadArgs()), 0u);
    EXPECT_NE(store.LastError().find("cannot open"), std::string::npos) << store.LastError();
    EXPECT_NE(store.Load("textures/particle.jpg", STextureLoadArgs()), 0u) << store.LastError();
}

TEST_F(CPredecodeFolder, AMissingFileFailsAsItWouldUnreadAndChangesNothingElse) {
    CTextureStore ahead;
    ahead.SetDataDir(m_dir.string());
    ahead.Predecode({"textures\\none.jpg", "nowhere\\x.jpg"});
    CTextureStore plain;
    plain.SetDataDir(m_dir.string());
    EXPECT_NE(ahead.Load("textures/credits.jpg", STextureLoadArgs()), 0u) << ahead.LastError();
    EXPECT_EQ(ahead.Load("textures\\none.jpg", STextureLoadArgs()), 0u);
    EXPECT_EQ(plain.Load("textures\\none.jpg", STextureLoadArgs()), 0u);
    EXPECT_EQ(ahead.LastError(), plain.LastError());
}

namespace {

// The names of the files in a watched folder that were opened since the watch began.
class COpenWatch {
public:
    explicit COpenWatch(const fs::path& dir) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0) {
            m_watch = inotify_add_watch(m_fd, dir.c_str(), IN_OPEN);
        }
    }
    ~COpenWatch() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    bool Watching() const { return m_fd >= 0 && m_watch >= 0; }
    std::vector<std::string> Opened() {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[16384];
        ssize_t got = 0;
        while ((got = read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0) {
                    names.emplace_back(event->name);
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int m_fd;
    int m_watch = -1;
};

bool Holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// A picture that no effect loads may be anything, of any size: it is never opened, let alone
// read: neither a 2 GB file nor a FIFO without a writer.
TEST_F(CPredecodeFolder, FilesNotAskedForAreNeverOpened) {
    const fs::path textures = m_dir / "textures";
    { std::ofstream(textures / "unused.jpg"); }
    fs::resize_file(textures / "unused.jpg", 2ULL << 30);
    ASSERT_EQ(mkfifo((textures / "fifo.jpg").c_str(), 0644), 0) << std::strerror(errno);
    COpenWatch watch(textures);
    if (!watch.Watching()) {
        GTEST_SKIP() << "no inotify watch here: " << std::strerror(errno);
    }
    {
        CTextureStore store;
        store.SetDataDir(m_dir.string());
        store.Predecode(m_ahead);
        // Every listed file is opened, by a decoder or by its load; the two damaged ones fail.
        for (const std::string& file : m_ahead) {
            store.Load(file, STextureLoadArgs());
        }
    }
    const std::vector<std::string> opened = watch.Opened();
    for (const char* good : kGood) {
        EXPECT_TRUE(Holds(opened, good)) << good;
    }
    for (const char* unused : {"unused.jpg", "fifo.jpg"}) {
        EXPECT_FALSE(Holds(opened, unused)) << unused;
    }
}
