// Memory running out: under a limit on the address space (set in the child's shell), the
// program either has enough and succeeds, or ends with exit code 1 and a line saying why
// ("out of memory", a thread or ffmpeg that could not start, a drawing area the GL driver could
// not make), never with an abort, and an export leaves no partial file behind. The limits step
// down through the range where the loading of effects and pictures, the GL driver's threads and
// the export's threads and encoder run out at one point or another.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace progrun;

namespace {

const char* const kShortShow = "0 start CLEAR layer 0\n"
                               "0 int CLEAR CLEARCOLOR 255\n"
                               "500 end\n";

} // namespace

TEST(OutOfMemory, EndsTheRunWithALineAndExitCodeOne) {
#ifdef BRIMSEL_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#endif
    CDataFolder data(kShortShow);
    int ranOut = 0;
    int succeeded = 0;
    for (int limitMiB = 160; limitMiB >= 24; limitMiB -= 8) {
        SCOPED_TRACE(std::to_string(limitMiB) + " MiB");
        const SRun run = Shell("ulimit -v " + std::to_string(limitMiB * 1024) +
                               "; env -u DISPLAY -u WAYLAND_DISPLAY " + Brimsel() +
                               " --check --data " + data.Dir() + " 2>&1");
        if (run.output.find("error while loading shared libraries") != std::string::npos) {
            continue; // too little to start at all: nothing of ours ran
        }
        EXPECT_EQ(run.output.find("terminate called"), std::string::npos) << run.output;
        if (run.exitCode == 0) {
            ++succeeded;
            continue;
        }
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find("out of memory"), std::string::npos) << run.output;
        ++ranOut;
    }
    // The range must reach both sides, or it no longer tells anything.
    EXPECT_GT(ranOut, 0);
    EXPECT_GT(succeeded, 0);
}

namespace {

// The most address space a run of `args` took with no limit, in kB, from its run report.
long PeakAddressSpaceKb(const std::string& args) {
    const SRun run = Shell("env -u DISPLAY -u WAYLAND_DISPLAY BRIMSEL_RUN_REPORT=1 " + Brimsel() +
                           " " + args + " 2>/dev/null");
    for (const std::string& line : LinesStartingWith(run.output, "run 1: ")) {
        const size_t at = line.find("address space peak ");
        long kb = 0;
        if (at != std::string::npos &&
            std::sscanf(line.c_str() + at, "address space peak %ld kB", &kb) == 1) {
            return kb;
        }
    }
    return 0;
}

} // namespace

// Rendering offscreen and exporting: the limits step from well above what the run takes (the
// GL driver's start asks for room to spare) down to well under half of it, through where the
// GL driver could not start (and would crash or hang trying). Where the run takes its address
// space depends on the machine (the GL driver starts a thread a core), so the steps are
// fractions of a run without a limit.
TEST(OutOfMemory, AnOffscreenRunOrExportEndsWithALineAndLeavesNoPartialFile) {
#ifdef BRIMSEL_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#endif
    if (!OnPath("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    CDataFolder data(kShortShow);
    CTempDir out;
    const std::vector<std::string> modes = {"--headless", "--video " + out.Path("show.mp4")};
    for (const std::string& mode : modes) {
        SCOPED_TRACE(mode);
        const std::string args = mode + " --size 160x90 --data " + data.Dir();
        const long peakKb = PeakAddressSpaceKb(args);
        ASSERT_GT(peakKb, 0);
        Shell("rm -f " + out.Path("show.mp4"));
        int ranOut = 0;
        int succeeded = 0;
        for (int percent = 160; percent >= 40; percent -= 10) {
            const long limitKb = peakKb * percent / 100;
            SCOPED_TRACE(std::to_string(limitKb / 1024) + " MiB");
            // Killed, not asked, should it ever hang: it holds back SIGTERM while it renders.
            const SRun run = Shell("ulimit -v " + std::to_string(limitKb) +
                                   "; env -u DISPLAY -u WAYLAND_DISPLAY timeout -s KILL 60 " +
                                   Brimsel() + " " + args + " 2>&1 >/dev/null");
            EXPECT_EQ(List(out.Dir()).size(), run.exitCode == 0 && mode != "--headless" ? 1u : 0u)
                << run.output;
            Shell("rm -f " + out.Path("show.mp4"));
            if (run.output.find("error while loading shared libraries") != std::string::npos) {
                continue;
            }
            if (run.exitCode == 0) {
                ++succeeded;
                continue;
            }
            EXPECT_EQ(run.exitCode, 1) << run.output;
            const std::vector<std::string> lines = LinesStartingWith(run.output, "brimsel: ");
            EXPECT_EQ(lines.size(), 1u) << run.output;
            EXPECT_EQ(run.output.find("terminate called"), std::string::npos) << run.output;
            ++ranOut;
        }
        EXPECT_GT(ranOut, 0);
        EXPECT_GT(succeeded, 0);
    }
}

// The system refuses the program's threads from the first on, then from the second, and so
// on (a preloaded library stands in for the system): the decoders of pictures, the export's
// writers. Each run either plays or ends with one line and exit code 1, and an export leaves
// no partial file behind.
TEST(OutOfMemory, AThreadTheSystemRefusesEndsTheRunWithALine) {
#ifdef BRIMSEL_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer's runtime must come before any preloaded library";
#endif
    if (!OnPath("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    CDataFolder data(kShortShow);
    CTempDir out;
    const std::vector<std::string> modes = {"--headless", "--video " + out.Path("show.mp4")};
    for (const std::string& mode : modes) {
        SCOPED_TRACE(mode);
        int refused = 0;
        int played = 0;
        for (int allowed = 0; allowed <= 12; ++allowed) {
            SCOPED_TRACE(std::to_string(allowed) + " threads allowed");
            const SRun run = Shell("env -u DISPLAY -u WAYLAND_DISPLAY LD_PRELOAD=" +
                                   std::string(BRIMSEL_TEST_REFUSE_THREADS) +
                                   " BRIMSEL_TEST_THREADS=" + std::to_string(allowed) +
                                   " timeout -s KILL 60 " + Brimsel() + " " + mode +
                                   " --size 160x90 --data " + data.Dir() + " 2>&1 >/dev/null");
            const bool exported = run.exitCode == 0 && mode != "--headless";
            EXPECT_EQ(List(out.Dir()).size(), exported ? 1u : 0u) << run.output;
            Shell("rm -f " + out.Path("show.mp4"));
            if (run.exitCode == 0) {
                ++played;
                continue;
            }
            EXPECT_EQ(run.exitCode, 1) << run.output;
            EXPECT_EQ(LinesStartingWith(run.output, "brimsel: ").size(), 1u) << run.output;
            EXPECT_EQ(run.output.find("terminate called"), std::string::npos) << run.output;
            ++refused;
        }
        // Headless, the threads only decode pictures ahead, which loading does itself when
        // they are missing; an export needs its writers.
        if (mode == "--headless") {
            EXPECT_EQ(refused, 0);
        } else {
            EXPECT_GT(refused, 0);
        }
        EXPECT_GT(played, 0);
    }
}
