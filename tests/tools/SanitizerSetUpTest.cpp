// tools/test-sanitize's environment lets LeakSanitizer check a process whose threads keep
// dynamic TLS (a dlopen'ed library's thread-locals, as Mesa's driver has): memory held only from
// there is not reported, memory truly lost still is, and the check does not crash on the way.
// Runs in the sanitizers' build only, under the environment that script sets.
#include "tests/runtime/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

using namespace progrun;

TEST(SanitizerSetUp, LeakCheckScansThreadsWithDynamicTls) {
#ifndef BRIMSEL_TEST_SANITIZED
    GTEST_SKIP() << "the leak check comes with the sanitizers' build (tools/test-sanitize)";
#endif
    const struct {
        const char* argument;
        int exitCode; // 86: the sanitizers' exit code in tools/test-sanitize
        bool leak;
    } cases[] = {
        {"", 0, false},
        {"drop", 86, true},
    };
    for (const auto& c : cases) {
        const SRun run = Shell(std::string(BRIMSEL_TEST_HOLD_IN_THREAD_BLOCK) + " " +
                               BRIMSEL_TEST_THREAD_BLOCK + " " + c.argument + " 2>&1");
        SCOPED_TRACE(std::string("argument '") + c.argument + "'\n" + run.output);
        // Anywhere else in its page the record would not be the case the runtime misreads.
        EXPECT_NE(run.output.find("record at page offset 16\n"), std::string::npos);
        EXPECT_EQ(run.output.find("LeakSanitizer has encountered a fatal error"),
                  std::string::npos);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.output.find("Direct leak of 1000 byte(s)") != std::string::npos, c.leak);
    }
}
