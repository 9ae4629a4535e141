// The program facing picture files that are no pictures: a FIFO, a link to an endless device, a
// huge file or a missing one in place of a picture an effect loads stops the show before it
// plays, with one line naming the file as the file system does and saying why; a huge file
// that no effect loads does not stop it.
#include "../ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

using namespace progrun;

namespace {

const char* const kShortShow = "0 start CLEAR layer 0\n"
                               "0 int CLEAR CLEARCOLOR 255\n"
                               "0 start FADE layer 9\n"
                               "500 end\n";

// The program, bounded: a picture read without end would otherwise take the machine's memory.
SRun RunBounded(const std::string& args) {
#ifdef BRIMSEL_ADDRESS_SANITIZER
    const std::string limit = "";
#else
    const std::string limit = "ulimit -v 4000000; ";
#endif
    return Shell(limit + "env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 " + Brimsel() + " " + args +
                 " 2>&1");
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

} // namespace

TEST(PictureFiles, OneAnEffectLoadsThatIsNoPictureStopsTheShowWithOneLineSayingWhy) {
    namespace fs = std::filesystem;
    struct SCase {
        const char* name;
        std::function<void(const std::string&)> make; // puts something at the path
        const char* reason;
    };
    const SCase cases[] = {
        {"FIFO without a writer",
         [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); },
         "a FIFO, not a picture file"},
        {"link to /dev/zero",
         [](const std::string& path) { fs::create_symlink("/dev/zero", path); },
         "a character device, not a picture file"},
        {"2 GB file",
         [](const std::string& path) {
             WriteFile(path, "");
             fs::resize_file(path, 2ULL << 30);
         },
         "the file holds 2048 MiB, more than the 64 MiB a picture file may have"},
        {"missing", [](const std::string&) {}, "cannot open: No such file or directory"},
        {"link to nowhere", [](const std::string& path) { fs::create_symlink("/nowhere", path); },
         "cannot open: No such file or directory"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDataFolder data(kShortShow);
        const std::string picture = data.Path("textures/icrawl.jpg");
        ASSERT_EQ(unlink(picture.c_str()), 0) << std::strerror(errno);
        c.make(picture);
        for (const char* mode : {"--check", "--headless --shots 0 --out"}) {
            SCOPED_TRACE(mode);
            const std::string out = std::string(mode) == "--check" ? "" : " " + data.Dir();
            const SRun run = RunBounded(mode + out + " --data " + data.Dir());
            EXPECT_EQ(run.exitCode, 1) << run.output;
            EXPECT_NE(run.output.find(std::string("brimsel: effect CRAWL failed to initialise: "
                                                  "textures/icrawl.jpg: ") +
                                      c.reason + "\n"),
                      std::string::npos)
                << run.output;
            EXPECT_EQ(Count(run.output, "icrawl.jpg"), 1u) << run.output;
            EXPECT_FALSE(Exists(data.Path("shot_0.png")));
        }
    }
}

TEST(PictureFiles, HugeOrEndlessFilesNoEffectLoadsAreLeftAlone) {
    CDataFolder data(kShortShow);
    WriteFile(data.Path("textures/unused.jpg"), "");
    std::filesystem::resize_file(data.Path("textures/unused.jpg"), 2ULL << 30);
    std::filesystem::create_symlink("/dev/zero", data.Path("textures/zero.jpg"));
    ASSERT_EQ(mkfifo(data.Path("textures/fifo.jpg").c_str(), 0644), 0) << std::strerror(errno);
    const SRun run =
        RunBounded("--headless --shots 0 --out " + data.Dir() + " --data " + data.Dir());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Exists(data.Path("shot_0.png")));
}
