// The soundtrack's cost: CPU time to read the module and render all of it into memory, per
// second of music, on the thread that does it (the process's CPU clock, which also counts the
// loading). The show renders the song once, so this is also the CPU that playback costs beyond
// copying samples to the device. The median of several renders is held to 1 % of a core
// (10 ms of CPU per second of music). Also reports the memory the rendered song holds, and the
// wall time from opening the file to the module being read: what start-up waits for at most
// (the show reads it while the display opens and the effects load, and renders afterwards).
//
//   brimsel_music_bench [--module PATH] [--runs 5] [--budget-ms 10]
#include "BenchSupport.h"

#include "audio/Music.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

double ProcessCpuMs() {
    timespec t = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    const std::string module = OptionValue(
        argc, argv, "module", std::string(BRIMSEL_SOURCE_DATA_DIR) + "/music/brimsel.xm");
    const int runs = std::max(1, std::atoi(OptionValue(argc, argv, "runs", "5").c_str()));
    const double budgetMs = std::atof(OptionValue(argc, argv, "budget-ms", "10").c_str());
    std::vector<double> perSecond;
    std::vector<double> loadMs;
    double seconds = 0.0;
    for (int i = 0; i < runs; ++i) {
        const double before = ProcessCpuMs();
        const int64_t opened = MonotonicNow();
        CMusic music;
        music.Open(module);
        std::string error;
        if (!music.WaitLoaded(error)) {
            std::fprintf(stderr, "brimsel_music_bench: %s\n", error.c_str());
            return 1;
        }
        loadMs.push_back((MonotonicNow() - opened) / 1e6);
        music.WaitRendered(INT64_MAX);
        const double cpuMs = ProcessCpuMs() - before;
        seconds = static_cast<double>(music.Frames()) / CMusic::kRate;
        perSecond.push_back(cpuMs / seconds);
        std::printf("  run %d: read in %.1f ms; %.1f s of music in %.0f ms of CPU (%.2f ms per "
                    "second)\n",
                    i + 1, loadMs.back(), seconds, cpuMs, perSecond.back());
    }
    std::printf("music %s: %.1f s, %.1f MB rendered; median %.2f ms of CPU per second of music "
                "(%.2f %% of a core)\n",
                module.c_str(), seconds, seconds * CMusic::kRate * CMusic::kChannels * 2 / 1e6,
                Median(perSecond), Median(perSecond) / 10.0);
    std::printf("reading the module (start-up waits for this at most): median %.1f ms\n",
                Median(loadMs));
    PrintBudget("Music: CPU to render one second (ms)", Median(perSecond), "%.2f", budgetMs, true);
    return 0;
}
