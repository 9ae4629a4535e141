// The shell functions the window tests' drivers start with: wait_for must wait for the lines
// it is asked for, also when the log is not there yet (the shell that starts the program in
// the background makes it a moment later), and say so when the program ends first.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

using namespace progrun;

namespace {

struct SWaitCase {
    const char* name;
    const char* log; // nullptr: no log at all
    int exitCode;
    const char* failed; // what failed.txt says
};

} // namespace

TEST(DriverHelpers, WaitForReturnsOnlyOnceTheLogHoldsTheLines) {
    const SWaitCase cases[] = {
        {"the lines are there", "ready\nready\n", 0, ""},
        {"too few of them", "ready\n", 1, "the program ended before 2 x 'ready'\n"},
        {"no log yet", nullptr, 1, "the program ended before 2 x 'ready'\n"},
    };
    for (const SWaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTempDir dir;
        if (c.log != nullptr) {
            WriteFile(dir.Path("log.txt"), c.log);
        }
        // A program that has already ended, so that a wait that goes on fails at once.
        WriteFile(dir.Path("driver.sh"), std::string(DriverHelpers()) + "true & pid=$!\n"
                                                                        "wait $pid\n"
                                                                        "wait_for ready 2\n"
                                                                        "echo returned\n");
        const SRun run = Shell("cd '" + dir.Dir() + "' && sh driver.sh 2>&1");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_EQ(run.output, c.exitCode == 0 ? "returned\n" : "") << run.output;
        EXPECT_EQ(ReadFile(dir.Path("failed.txt")), c.failed);
    }
}
