// The whole program over long and interrupted runs: the full show played ten times in one
// process gives back everything each run took and keeps its memory flat, two runs draw the
// same frames, and a signal ends the show with every running effect's End (a closed window:
// ReliabilityWindowTest.cpp). Run alone with: ctest -R 'Soak|Determinism|Interrupt|WindowClose'.
#include "ProgramRun.h"
#include "RunReports.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using namespace progrun;

namespace {

// The program started directly (no shell in between, so Ctrl-C is not ignored as it is for a
// shell's background job), its output going to `log`.
class CProgram {
public:
    CProgram(const std::vector<std::string>& args, const std::string& log) {
        std::vector<char*> argv;
        std::string binary = Brimsel();
        argv.push_back(&binary[0]);
        std::vector<std::string> copies = args;
        for (std::string& a : copies) {
            argv.push_back(&a[0]);
        }
        argv.push_back(nullptr);
        std::vector<std::string> env = {"BRIMSEL_RUN_REPORT=1"};
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0) {
                env.push_back(entry);
            }
        }
        std::vector<char*> envp;
        for (std::string& e : env) {
            envp.push_back(&e[0]);
        }
        envp.push_back(nullptr);

        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        if (posix_spawn(&m_pid, binary.c_str(), &files, &attributes, argv.data(), envp.data()) !=
            0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
    }
    ~CProgram() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool Started() const { return m_pid > 0; }
    bool Running() const { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }
    void Signal(int signal) const { kill(m_pid, signal); }
    // The exit code, or -1 when the program was killed or did not end within `seconds` (it is
    // killed then).
    int Wait(int seconds) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > limit) {
                return -1; // the destructor kills it
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
};

// Waits up to `seconds` for `path` to appear while `program` runs.
bool WaitForFile(const CProgram& program, const std::string& path, int seconds) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!Exists(path)) {
        if (!program.Running() || std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace

// Ten plays of the whole show in one process: each ends with nothing held, and from the second
// on (the first warms the driver's caches) the heap and the resident size do not grow.
TEST(Soak, TenPlaysOfTheShowHoldNothingAndKeepMemoryFlat) {
    const SRun run = Shell("env -u DISPLAY -u WAYLAND_DISPLAY BRIMSEL_RUN_REPORT=1 " + Brimsel() +
                           " --headless --loop=10 --size 160x90 --fps 5 2>&1");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(SanitizerSpoke(run.output)) << run.output;
    const std::vector<SRunReport> reports = RunReports(run.output);
    ASSERT_EQ(reports.size(), 10u) << run.output;
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].run, static_cast<int>(i) + 1);
        EXPECT_EQ(reports[i].textures, 0) << "run " << i + 1;
        EXPECT_EQ(reports[i].lists, 0) << "run " << i + 1;
    }
    // A run's worth of frame statistics is a few kB; a leaked mesh, picture or per-run table
    // is far more, eight times over.
    EXPECT_LT(reports[9].heapKb - reports[1].heapKb, 1024) << run.output;
    // The resident size also moves with how the allocator and the GL driver keep pages (tens
    // of MB under the address sanitizer); a texture or buffer lost every run still shows.
    EXPECT_LT(reports[9].residentKb - reports[1].residentKb, 64 * 1024) << run.output;
}

// Frame n of a headless run lies at n × 1000 / fps whatever the machine's speed, and nothing
// the effects draw depends on anything else: two processes hash every frame alike.
TEST(Determinism, TwoRunsOfTheShowDrawTheSameFrames) {
    CTempDir dir;
    std::vector<std::string> hashes;
    for (const char* name : {"first.txt", "second.txt"}) {
        const SRun run =
            Shell("env -u DISPLAY -u WAYLAND_DISPLAY " + Brimsel() +
                  " --headless --size 160x90 --fps 5 --hash-frames " + dir.Path(name) + " 2>&1");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        hashes.push_back(ReadFile(dir.Path(name)));
    }
    const std::vector<std::string> lines = LinesStartingWith(hashes[0], "");
    ASSERT_GT(lines.size(), 900u); // the show lasts over three minutes
    EXPECT_EQ(lines[0].substr(0, 2), "0 ");
    EXPECT_EQ(lines[1].substr(0, 4), "200 ");
    EXPECT_TRUE(hashes[0] == hashes[1]) << "the frames differ: compare " << dir.Path("first.txt")
                                        << " and " << dir.Path("second.txt");
}

// Ctrl-C or SIGTERM in the middle of a headless run: the running effects get their End (the
// run gives back its textures and list), the frame hashes are not written half, and the exit
// code says the show did not finish.
TEST(Interrupt, SignalEndsTheRunningEffectsAndWritesNothingHalf) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        CDataFolder data(kLongShow);
        const std::string log = data.Path("log.txt");
        CProgram program({"--headless", "--data", data.Dir(), "--size", "160x90", "--fps", "30",
                          "--shots", "0,599000", "--out", data.Dir(), "--hash-frames",
                          data.Path("hashes.txt")},
                         log);
        ASSERT_TRUE(program.Started());
        // The first shot is written in the first frame, with every effect of the script running.
        ASSERT_TRUE(WaitForFile(program, data.Path("shot_0.png"), 60)) << ReadFile(log);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        program.Signal(signal);
        EXPECT_EQ(program.Wait(60), 1) << ReadFile(log);
        const std::string output = ReadFile(log);
        EXPECT_NE(output.find("brimsel: interrupted at "), std::string::npos) << output;
        EXPECT_NE(output.find("; the show did not finish\n"), std::string::npos) << output;
        const std::vector<SRunReport> reports = RunReports(output);
        ASSERT_EQ(reports.size(), 1u) << output;
        EXPECT_EQ(reports[0].textures, 0) << output;
        EXPECT_EQ(reports[0].lists, 0) << output;
        EXPECT_FALSE(Exists(data.Path("hashes.txt")));
        EXPECT_FALSE(SanitizerSpoke(output)) << output;
    }
}
