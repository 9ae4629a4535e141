// Start-up: from process start to the first frame of the show, decoding every picture, building
// the meshes and display lists of the first frame's effects included. The program is started
// headless with BRIMSEL_MARK_FIRST_FRAME=1, which makes it print the CLOCK_MONOTONIC time at
// which its first frame was finished; the figure is that time less the time just before the
// spawn, so loading the program and its libraries counts too. The median of several runs is
// held to the budget. With --window the program opens a window on $DISPLAY instead (run the
// bench under xvfb-run -a, with a window manager for a desktop's case), its loading screen
// shown, and the mark comes once the first frame's swap has returned; the budget is then 150 ms.
//
//   brimsel_startup_bench --program PATH [--runs 9] [--size 1280x720] [--window]
//                         [--budget-ms 250]
#include "BenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The monotonic time in "first frame: 163.7 ms after process start (monotonic 123 ns)".
bool MarkNs(const std::string& output, long long& ns) {
    const size_t at = output.find("(monotonic ");
    return at != std::string::npos && std::sscanf(output.c_str() + at, "(monotonic %lld", &ns) == 1;
}

double ProcessStartMs(const std::string& output) {
    const size_t at = output.find("first frame: ");
    double ms = -1.0;
    if (at != std::string::npos) {
        std::sscanf(output.c_str() + at, "first frame: %lf", &ms);
    }
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    const std::string program = OptionValue(argc, argv, "program", "");
    const int runs = std::max(1, std::atoi(OptionValue(argc, argv, "runs", "9").c_str()));
    const std::string size = OptionValue(argc, argv, "size", "1280x720");
    bool window = false;
    for (int i = 1; i < argc; ++i) {
        window = window || std::string(argv[i]) == "--window";
    }
    const double budgetMs =
        std::atof(OptionValue(argc, argv, "budget-ms", window ? "150" : "250").c_str());
    if (program.empty()) {
        std::fprintf(stderr, "usage: brimsel_startup_bench --program PATH [--runs N] [--window]\n");
        return 2;
    }
    const char* display = std::getenv("DISPLAY");
    if (window && (display == nullptr || *display == '\0')) {
        std::fprintf(stderr, "brimsel_startup_bench --window needs an X display: run it under "
                             "xvfb-run -a\n");
        return 2;
    }
    std::vector<double> fromSpawn;
    std::vector<double> fromKernel;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        SProcessRun run;
        // A window's clock runs from when the show begins: a few frames, so that the first is
        // drawn whatever the start-up took after the clock began.
        const std::vector<std::string> args =
            window ? std::vector<std::string>{program, "--windowed", "--size",
                                              size,    "--to",       "0:00.500"}
                   : std::vector<std::string>{program, "--headless", "--size", size, "--to", "1"};
        long long ns = 0;
        if (!RunProcess(args, {"BRIMSEL_MARK_FIRST_FRAME=1"}, run) || run.exitCode != 0 ||
            !MarkNs(run.output, ns)) {
            std::fprintf(stderr, "%s did not run or printed no start-up mark:\n%s\n",
                         program.c_str(), run.output.c_str());
            return 1;
        }
        fromSpawn.push_back((ns - run.spawnedNs) / 1e6);
        fromKernel.push_back(ProcessStartMs(run.output));
        cpu.push_back(run.cpuMs);
        std::printf("  run %d: first frame %.1f ms after the spawn (the program's own count from "
                    "its start: %.0f ms)\n",
                    i + 1, fromSpawn.back(), fromKernel.back());
    }
    std::printf("start-up %s at %s, %d runs: median %.1f ms, fastest %.1f ms; the whole run (%s, "
                "then shutting down) takes %.0f ms of CPU over all threads\n",
                window ? "in a window" : "headless", size.c_str(), runs, Median(fromSpawn),
                *std::min_element(fromSpawn.begin(), fromSpawn.end()),
                window ? "half a second of frames" : "one frame", Median(cpu));
    PrintBudget(window ? "Start-up in a window: process start to first frame, median (ms)"
                       : "Start-up: process start to first frame, median (ms)",
                Median(fromSpawn), "%.0f", budgetMs, true);
    return 0;
}
