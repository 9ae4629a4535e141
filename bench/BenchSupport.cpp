/*
 * Gives the benchmarks their arithmetic, option lookup, budget rows and timed child processes.
 * RunProcess does the most: it builds the environment and argument arrays, spawns the program with
 * both output streams on one pipe, drains that pipe to its end and only then collects the exit
 * status and CPU time. Nothing is remembered between calls, so the functions can be used in any
 * order.
 */
#include "BenchSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int FrameTime(int start, long long n, int fps) {
    // Worked out from the frame number, not by adding a rounded step, so rounding errors do not
    // pile up: at 60 fps frames 1, 2 and 3 fall at 17, 33 and 50 ms. fps must not be zero.
    return start + static_cast<int>(std::lround(static_cast<double>(n) * 1000.0 / fps));
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    const size_t middle = values.size() / 2;
    // Only the middle element has to land in its sorted place, so a full sort is not needed. The
    // vector is the function's own copy, and the caller's order survives. For {4, 1, 3, 2} the
    // index is 2 and the result 3.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle),
                     values.end());
    return values[middle];
}

void PrintBudget(const std::string& figure, double value, const char* format, double limit,
                 bool atMost) {
    char valueText[64];
    char limitText[64];
    std::snprintf(valueText, sizeof valueText, format, value);
    std::snprintf(limitText, sizeof limitText, format, limit);
    // Compares the unrounded numbers, so a row can read "0.500 <= 0.500 no" when the value is
    // 0.5004.
    const bool holds = atMost ? value <= limit : value >= limit;
    std::printf("budget\t%s\t%s\t%s %s\t%s\n", figure.c_str(), valueText,
                atMost ? "<=" : ">=", limitText, holds ? "yes" : "no");
    std::fflush(stdout);
}

std::string OptionValue(int argc, char** argv, const std::string& name,
                        const std::string& fallback) {
    const std::string flag = "--" + name;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The first match wins. The next argument is taken as the value even if it starts with
        // "--"; a flag that comes last has no value and leads to the fallback.
        if (arg == flag && i + 1 < argc) {
            return argv[i + 1];
        }
        if (arg.compare(0, flag.size() + 1, flag + "=") == 0) {
            return arg.substr(flag.size() + 1);
        }
    }
    return fallback;
}

int64_t MonotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                SProcessRun& run) {
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        variables.push_back(*e);
    }
    for (const std::string& added : environment) {
        // The name keeps its '=', so replacing PATH= leaves a variable such as PATHEXT= alone. Old
        // entries go first, which leaves one value per name.
        const std::string name = added.substr(0, added.find('=') + 1);
        variables.erase(std::remove_if(variables.begin(), variables.end(),
                                       [&name](const std::string& v) {
                                           return v.compare(0, name.size(), name) == 0;
                                       }),
                        variables.end());
        variables.push_back(added);
    }
    // These arrays only point into argv and variables, so neither may change before the spawn.
    // argv needs at least the program name, since args[0] is what gets looked up.
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& v : variables) {
        env.push_back(const_cast<char*>(v.c_str()));
    }
    env.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    run.spawnedNs = MonotonicNow();
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or the read loop below would never see the end of the
    // output.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return false;
    }
    run.output.clear();
    char buffer[4096];
    ssize_t n = 0;
    // Drained before waiting: a child that fills the pipe blocks until someone reads, so waiting
    // first could hang both. The end comes once every process holding the write end has closed it.
    while ((n = read(fds[0], buffer, sizeof buffer)) != 0) {
        if (n > 0) {
            run.output.append(buffer, static_cast<size_t>(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.wallMs = (MonotonicNow() - run.spawnedNs) / 1e6;
    run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}
