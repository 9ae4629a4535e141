// The program against its surroundings: an interrupt before the display opens ends it at once,
// SIGHUP during an export is an interrupt like SIGTERM, a standard output that is a closed pipe
// or a full device does not stop a run from writing its files but fails it at the end with the
// system's reason, and empty file or folder names are refused.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace progrun;

namespace {

const char* const kShortShow = "0 start CLEAR layer 0\n"
                               "0 int CLEAR CLEARCOLOR 255\n"
                               "0 start FADE layer 9\n"
                               "1000 end\n";

// How the child's standard output is set up.
enum class EStdout { File, ClosedPipe, DevFull };

struct SChild {
    pid_t pid = -1;
};

// Starts the program with `args`; standard error goes to `log`, standard output as `out` says
// (a file: `log` too). `pendingSignal`, when not 0, is blocked and raised in the child before
// the program starts: it arrives with the program, held until the program lets it through.
SChild Start(const std::vector<std::string>& args, const std::string& log, EStdout out,
             int pendingSignal = 0) {
    int pipeFds[2] = {-1, -1};
    if (out == EStdout::ClosedPipe && pipe(pipeFds) != 0) {
        return {};
    }
    std::vector<std::string> copies = args;
    std::string binary = Brimsel();
    std::vector<char*> argv{&binary[0]};
    for (std::string& a : copies) {
        argv.push_back(&a[0]);
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(logFd, STDERR_FILENO);
        if (out == EStdout::File) {
            dup2(logFd, STDOUT_FILENO);
        } else if (out == EStdout::DevFull) {
            dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
        } else {
            close(pipeFds[0]); // no reader is left: every write fails
            dup2(pipeFds[1], STDOUT_FILENO);
        }
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        sigset_t set;
        sigemptyset(&set);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
            signal(s, SIG_DFL);
        }
        if (pendingSignal != 0) {
            sigaddset(&set, pendingSignal);
        }
        sigprocmask(SIG_SETMASK, &set, nullptr);
        if (pendingSignal != 0) {
            raise(pendingSignal);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pipeFds[0] >= 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
    }
    return SChild{pid};
}

// The wait status, or -1 when the child did not end within `seconds` (it is killed then).
int Wait(SChild& child, int seconds) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(child.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > limit) {
            kill(child.pid, SIGKILL);
            waitpid(child.pid, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return status;
}

} // namespace

// Until the display opens nothing is half done, and reading the script may take long: an
// interrupt there ends the program at once, by the signal itself. Here it is already pending
// when the program starts, so it arrives the moment the program lets it through.
TEST(Interrupts, BeforeTheDisplayOpensTheyEndTheProgramAtOnce) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        CDataFolder data(kShortShow);
        const std::string log = data.Path("log.txt");
        SChild child =
            Start({"--headless", "--shots", "0", "--out", data.Dir(), "--data", data.Dir()}, log,
                  EStdout::File, signal);
        ASSERT_GT(child.pid, 0);
        const int status = Wait(child, 60);
        const std::string output = ReadFile(log);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status << "\n" << output;
        EXPECT_EQ(WTERMSIG(status), signal) << output;
        EXPECT_EQ(output.find("drawing area"), std::string::npos) << output;
        EXPECT_FALSE(Exists(data.Path("shot_0.png")));
    }
}

// The terminal closing during an export: the export stops as for Ctrl-C, with one line and no
// file, partial or whole, left behind.
TEST(Interrupts, HangUpDuringAnExportLeavesNoFile) {
    if (!OnPath("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    CDataFolder data("0 start CLEAR layer 0\n"
                     "600000 end\n");
    CTempDir out;
    const std::string log = out.Path("log.txt");
    SChild child = Start(
        {"--data", data.Dir(), "--video", out.Path("long.mp4"), "--fps", "30", "--size", "320x180"},
        log, EStdout::File);
    ASSERT_GT(child.pid, 0);
    // The export writes into a hidden partial file beside the video until it is whole.
    auto partial = [&out] {
        for (const std::string& name : List(out.Dir())) {
            if (name.rfind(".long.mp4.", 0) == 0) {
                return true;
            }
        }
        return false;
    };
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!partial() && std::chrono::steady_clock::now() < limit &&
           waitpid(child.pid, nullptr, WNOHANG) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(partial()) << ReadFile(log);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(child.pid, SIGHUP);
    const int status = Wait(child, 60);
    const std::string output = ReadFile(log);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status << "\n" << output;
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_NE(output.find("brimsel: video export interrupted; no file written\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(List(out.Dir()), std::vector<std::string>{"log.txt"});
}

// What the program reports on standard output cannot be written: the run goes on and writes
// its shots, then fails with the system's reason on standard error.
TEST(StandardOutput, AFailedWriteFailsTheRunAtTheEndAfterItsWork) {
    struct SCase {
        const char* name;
        EStdout out;
        const char* reason;
    };
    const SCase cases[] = {
        {"a pipe whose reader has gone", EStdout::ClosedPipe, "Broken pipe"},
        {"/dev/full", EStdout::DevFull, "No space left on device"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDataFolder data(kShortShow);
        const std::string log = data.Path("log.txt");
        SChild child = Start({"--headless", "--fps", "30", "--size", "160x90", "--shots", "0,900",
                              "--out", data.Dir(), "--data", data.Dir()},
                             log, c.out);
        ASSERT_GT(child.pid, 0);
        const int status = Wait(child, 60);
        const std::string output = ReadFile(log);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status << "\n" << output;
        EXPECT_EQ(WEXITSTATUS(status), 1) << output;
        EXPECT_EQ(output,
                  std::string("brimsel: cannot write to standard output: ") + c.reason + "\n");
        EXPECT_TRUE(Exists(data.Path("shot_0.png")));
        EXPECT_TRUE(Exists(data.Path("shot_900.png")));
    }
}

TEST(CommandLineNames, EmptyFileOrFolderNamesAreRefused) {
    for (const char* option : {"--out", "--data", "--hash-frames", "--video"}) {
        SCOPED_TRACE(option);
        const SRun run =
            Shell("env -u DISPLAY " + Brimsel() + " --headless " + option + " '' 2>&1");
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_EQ(run.output,
                  std::string("brimsel: option ") + option + " needs a name, not an empty one\n");
    }
}
