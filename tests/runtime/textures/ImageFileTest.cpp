// Writing pictures of the screen (shots, frames, screenshots): the rows come out top first, and
// a write that fails (a full disk, a folder in the way, no folder at all) says why in the
// system's words and leaves whatever was at the path before untouched, with no temporary file
// beside it. A link under the name is never written through to a file; a FIFO is.
#include "ImageFile.h"

#include "../ProgramRun.h"

#include <gtest/gtest.h>

#include <png.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace progrun;

namespace {

// RGBA, bottom row first as GL reads it: every pixel's colour says where it is.
std::vector<uint8_t> Gradient(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* px = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            px[0] = static_cast<uint8_t>(x);
            px[1] = static_cast<uint8_t>(y);
            px[2] = static_cast<uint8_t>(x * 7 + y * 13);
            px[3] = 17;
        }
    }
    return rgba;
}

// Pixels that compress badly, so that the PNG is about as large as the pixels themselves.
std::vector<uint8_t> Noise(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    uint32_t state = 12345;
    for (uint8_t& b : rgba) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(state >> 24);
    }
    return rgba;
}

struct SRead {
    bool ok = false;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // top row first
};

SRead ReadPng(const std::string& path) {
    SRead read;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return read;
    }
    image.format = PNG_FORMAT_RGB;
    read.width = static_cast<int>(image.width);
    read.height = static_cast<int>(image.height);
    read.rgb.resize(PNG_IMAGE_SIZE(image));
    read.ok = png_image_finish_read(&image, nullptr, read.rgb.data(), 0, nullptr) != 0;
    return read;
}

} // namespace

TEST(WritePng, RowsComeOutTopFirstAndNothingIsLeftBeside) {
    CTempDir dir;
    const int width = 40;
    const int height = 24;
    std::string error;
    ASSERT_TRUE(
        WritePngBottomUp(dir.Path("shot.png"), width, height, Gradient(width, height), error))
        << error;
    const SRead read = ReadPng(dir.Path("shot.png"));
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.width, width);
    ASSERT_EQ(read.height, height);
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* px = &read.rgb[(static_cast<size_t>(row) * width + x) * 3];
            const int y = height - 1 - row; // the GL row shown on this file row
            ASSERT_EQ(px[0], x);
            ASSERT_EQ(px[1], y);
            ASSERT_EQ(px[2], static_cast<uint8_t>(x * 7 + y * 13));
        }
    }
    EXPECT_EQ(List(dir.Dir()), std::vector<std::string>{"shot.png"});
    struct stat info;
    ASSERT_EQ(stat(dir.Path("shot.png").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(WritePng, AFailedWriteSaysWhyAndLeavesTheEarlierFileAsItWas) {
    CTempDir dir;
    mkdir(dir.Path("folder.png").c_str(), 0755);
    struct SCase {
        const char* name;
        std::string path;
        const char* error; // after "PATH: "
    };
    const SCase cases[] = {
        {"missing folder", dir.Path("nowhere/shot.png"),
         "cannot create: No such file or directory"},
        {"a folder in the way", dir.Path("folder.png"), "cannot create: it is a folder"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(WritePngBottomUp(c.path, 8, 8, Gradient(8, 8), error));
        EXPECT_EQ(error, c.path + ": " + c.error);
    }
    EXPECT_EQ(List(dir.Dir()), std::vector<std::string>{"folder.png"});
    EXPECT_EQ(List(dir.Path("folder.png")), std::vector<std::string>{});
}

// A disk of 64 kB holding a good shot: a larger picture over it does not fit. The good one stays
// as it was, the half-written one is gone, and the message has the system's reason.
TEST(WritePng, OnAFullDiskTheEarlierShotStaysWhole) {
    CTempDir dir;
    const CSmallDisk fullDisk(dir.Path("disk"));
    if (!fullDisk.Mounted()) {
        GTEST_SKIP() << fullDisk.Error();
    }
    const std::string& disk = fullDisk.Path();
    const std::string shot = disk + "/shot_0.png";
    std::string error;
    ASSERT_TRUE(WritePngBottomUp(shot, 64, 32, Gradient(64, 32), error)) << error;
    const std::string before = ReadFile(shot);
    ASSERT_FALSE(before.empty());

    EXPECT_FALSE(WritePngBottomUp(shot, 256, 256, Noise(256, 256), error));
    EXPECT_EQ(error, shot + ": cannot write: No space left on device");
    EXPECT_EQ(ReadFile(shot), before);
    EXPECT_EQ(List(disk), std::vector<std::string>{"shot_0.png"});
    // Room is given back: another small picture still fits.
    EXPECT_TRUE(WritePngBottomUp(disk + "/shot_1.png", 64, 32, Gradient(64, 32), error)) << error;
}

TEST(WritePng, ALinkUnderTheNameIsRefusedAndAFifoWrittenThrough) {
    CTempDir dir;
    const std::string victim = dir.Path("victim.txt");
    WriteFile(victim, "not the program's");
    symlink(victim.c_str(), dir.Path("to-file.png").c_str());
    symlink(dir.Path("nothing.png").c_str(), dir.Path("to-nothing.png").c_str());
    const struct {
        const char* name;
        const char* error; // after "PATH: cannot create: "
    } refused[] = {
        {"to-file.png", "it is a symbolic link to a file (name that file itself)"},
        {"to-nothing.png", "it is a symbolic link to nothing"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(WritePngBottomUp(dir.Path(c.name), 8, 8, Gradient(8, 8), error));
        EXPECT_EQ(error, dir.Path(c.name) + ": cannot create: " + c.error);
    }
    EXPECT_EQ(ReadFile(victim), "not the program's");
    EXPECT_FALSE(Exists(dir.Path("nothing.png")));

    // A reader is there first, so the writer does not wait; the small picture fits the pipe.
    ASSERT_EQ(mkfifo(dir.Path("pipe.png").c_str(), 0644), 0);
    const int reader = open(dir.Path("pipe.png").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string error;
    EXPECT_TRUE(WritePngBottomUp(dir.Path("pipe.png"), 8, 8, Gradient(8, 8), error)) << error;
    char got[4096];
    const ssize_t n = read(reader, got, sizeof got);
    close(reader);
    ASSERT_GT(n, 8);
    EXPECT_EQ(std::string(got, 4), "\x89PNG");
    struct stat info;
    ASSERT_EQ(lstat(dir.Path("pipe.png").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(List(dir.Dir()), (std::vector<std::string>{"pipe.png", "to-file.png",
                                                         "to-nothing.png", "victim.txt"}));
}
