// tools/play refuses, before it installs or builds anything, a run that could show or keep
// nothing, and says the commands that would. It runs here from a copy whose package step
// only records that it was reached.
#include "tests/runtime/ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

using namespace progrun;

namespace {

// A checkout of tools/play alone, beside an install step that writes "reached" and fails.
class CPlayCopy {
public:
    CPlayCopy() {
        mkdir(m_dir.Path("tools").c_str(), 0755);
        WriteFile(m_dir.Path("tools/play"),
                  ReadFile(std::string(BRIMSEL_TEST_DATA_DIR) + "/tools/play"), true);
        WriteFile(m_dir.Path("tools/install-packages"), "#!/bin/sh\necho reached\nexit 1\n", true);
    }
    const std::string& Dir() const { return m_dir.Dir(); }

private:
    CTempDir m_dir;
};

} // namespace

TEST(Play, RefusesUpFrontWhatWouldShowOrKeepNothing) {
    CPlayCopy copy;
    const struct {
        const char* environment;
        const char* args;
        int exitCode;
        const char* says;
    } cases[] = {
        {"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "", 1, "no display"},
        {"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--fullscreen", 1, "no display"},
        {"env DISPLAY=:99", "--headless", 2, "writes nothing"},
        {"env -u DISPLAY -u WAYLAND_DISPLAY", "--headless --fps 30", 2, "writes nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.environment) + " tools/play " + c.args);
        const SRun run = Shell("cd '" + copy.Dir() + "' && " + c.environment + " tools/play " +
                               c.args + " 2>&1");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("reached"), std::string::npos) << run.output;
        for (const char* step :
             {"xvfb-run -a tools/play\n", "tools/play --video show.mp4\n", "tools/play --shots "}) {
            EXPECT_NE(run.output.find(step), std::string::npos) << step << run.output;
        }
    }
    // Runs that write files, or show a window, go on to the packages.
    for (const char* allowed :
         {"env -u DISPLAY -u WAYLAND_DISPLAY tools/play --video a.mp4",
          "env -u DISPLAY tools/play --headless --shots 0", "env DISPLAY=:99 tools/play"}) {
        SCOPED_TRACE(allowed);
        const SRun run = Shell("cd '" + copy.Dir() + "' && " + allowed + " 2>&1");
        EXPECT_EQ(run.output, "reached\n");
    }
}
