// The show's profile in a window: a run leaves one in the user's cache and the next plans from
// it; one that is not this show's is passed over, and the run writes its own in its place.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace progrun;

namespace {

const char* const kOneSecond = "0 start CLEAR layer 0\n"
                               "1000 end\n";

const char* const kDriver = R"sh(
BRIMSEL_RUN_REPORT=1 SDL_AUDIODRIVER=dummy "$1" --data "$2" --size 160x90 --windowed \
    > log.txt 2>&1
echo $? > exit.txt
)sh";

} // namespace

TEST(WindowProfile, ARunPlansFromWhatThePreviousOneLeft) {
    if (!OnPath("xvfb-run")) {
        GTEST_SKIP() << "needs xvfb-run";
    }
    CDataFolder data(kOneSecond);
    const std::string folder = data.Path("cache/brimselzaplex");
    auto play = [&]() {
        const SRun run = RunDriverUnderX(data.Dir(), kDriver, Brimsel() + " '" + data.Dir() + "'");
        const std::string log = ReadFile(data.Path("log.txt"));
        EXPECT_EQ(ReadFile(data.Path("exit.txt")), "0\n") << run.output << log;
        return log;
    };
    const struct {
        const char* what;
        const char* before; // shell command run in the cache folder before the show
        const char* line;   // the run report's line on the profile
    } runs[] = {
        {"the first run", "true", "the size follows late frames only: "},
        {"the next run", "true", "the size is planned from the profile "},
        {"after another show's profile was put in its place",
         "for f in show-*.profile; do sed -i 2s/script/script0/ $f; done",
         "the size follows late frames only: "},
        {"after that run", "true", "the size is planned from the profile "},
    };
    for (const auto& r : runs) {
        Shell("mkdir -p '" + folder + "' && cd '" + folder + "' && " + r.before);
        const std::string log = play();
        EXPECT_EQ(LinesStartingWith(log, r.line).size(), 1u) << r.what << "\n" << log;
        const std::vector<std::string> files = List(folder);
        ASSERT_EQ(files.size(), 1u) << r.what;
        EXPECT_EQ(files[0].rfind("show-", 0), 0u) << r.what;
    }
}
