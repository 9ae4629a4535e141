// The program facing picture files that are no pictures: a FIFO, a link to an endless device, a
// huge file or a missing one in place of a picture an effect loads stops the show before it
// plays, with one line naming the file as the file system does and saying why; a huge file
// that no effect loads does not stop it. Pictures that decoded take more memory together than
// the cap on them stop the show the same way; every picture of the project at 4096 x 4096 fits.
#include "../ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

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

// A grey JPEG of `side` x `side` at `path`: large decoded, a megabyte at most as a file.
void WriteGreyPicture(const std::string& path, int side) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(side);
    cinfo.image_height = static_cast<JDIMENSION>(side);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(side) * 3, 128);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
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

// Every picture the effects load at 8192 x 8192 would hold 4.25 GiB decoded; the cap stops the
// show at 1536 MiB, before the memory bound of the run (without the cap it runs out of memory
// instead). At 4096 x 4096 every picture fits: 1088 MiB.
TEST(PictureFiles, PicturesBeyondTheCapOnTheirDecodedTotalStopTheShowNamingTheLargest) {
    struct SCase {
        int side;
        int exitCode;
    };
    for (const SCase c : {SCase{8192, 1}, SCase{4096, 0}}) {
        SCOPED_TRACE(c.side);
        CDataFolder data(kShortShow);
        const std::string big = data.Path("big.jpg");
        WriteGreyPicture(big, c.side);
        // Each name is a picture of its own to the program, decoded apart.
        int pictures = 0;
        for (const auto& entry : std::filesystem::directory_iterator(data.Path("textures"))) {
            ASSERT_EQ(unlink(entry.path().c_str()), 0) << std::strerror(errno);
            std::filesystem::create_symlink(big, entry.path());
            ++pictures;
        }
        ASSERT_GE(pictures, 17);
        const SRun run = RunBounded("--check --data " + data.Dir());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        if (c.exitCode == 0) {
            continue;
        }
        const std::string said =
            ": 8192x8192 takes 256 MiB decoded; with the 1536 MiB the pictures decoded so far "
            "hold, that is more than the 1536 MiB all pictures may have together (the largest: "
            "textures/";
        EXPECT_NE(run.output.find(said), std::string::npos) << run.output;
        EXPECT_EQ(Count(run.output, "out of memory"), 0u) << run.output;
        const size_t largest = run.output.find("(the largest: ");
        ASSERT_NE(largest, std::string::npos) << run.output;
        const std::string named =
            run.output.substr(largest, run.output.find(')', largest) - largest);
        EXPECT_EQ(Count(named, ".jpg 256 MiB"), 3u) << named;
    }
}
