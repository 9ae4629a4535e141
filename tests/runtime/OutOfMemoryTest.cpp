// Memory running out: under a limit on the address space (set in the child's shell), the
// program either has enough and succeeds, or ends with exit code 1 and a line saying "out of
// memory", never with an abort. The limits step down through the range where the loading of
// effects and pictures runs out at one point or another.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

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
