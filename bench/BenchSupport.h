// What the benchmarks share: frame times at a fixed rate, medians, options, running the
// program, and the "budget" lines that bench/run gathers into its table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Show time of frame n at `fps` frames per second from `start`, milliseconds: the frame
// times of a headless run.
int FrameTime(int start, long long n, int fps);

// Median of the values (the upper one of the middle two for an even count); 0 for none.
double Median(std::vector<double> values);

// One row of the summary table: "budget<TAB>figure<TAB>value<TAB>budget<TAB>yes|no".
// `atMost`: the value must not exceed the limit; otherwise it must reach it.
void PrintBudget(const std::string& figure, double value, const char* format, double limit,
                 bool atMost);

// The text after "--name=" or the argument after "--name"; `fallback` when it is missing.
std::string OptionValue(int argc, char** argv, const std::string& name,
                        const std::string& fallback);

// One run of another program.
struct SProcessRun {
    int exitCode = -1;     // -1 when it did not end normally
    double wallMs = 0.0;   // from just before the spawn to its end
    double cpuMs = 0.0;    // user + system time of the process and what it waited for
    int64_t spawnedNs = 0; // CLOCK_MONOTONIC just before the spawn
    std::string output;    // standard output and standard error together
};

// Runs `argv` (found on the PATH) with `environment` added to this process's environment
// ("NAME=value" each) and waits for it. False when it cannot be started.
bool RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                SProcessRun& run);

// CLOCK_MONOTONIC now, nanoseconds.
int64_t MonotonicNow();
