// Checking a script as --check does (LoadTimeline: read, parse, lint): the time and the
// memory it takes on the show's script and on the largest scripts the loader accepts, filled
// with junk lines, one endless line, or lines that each warn. Time is the median CPU time of
// several loads in this process (the machine is shared: wall time would count other
// programs); memory is the peak resident size of a fresh process that loads the script once,
// less that of one that loads nothing, so that nothing this process holds is counted. The junk
// script is held to 250 ms of CPU and 32 MiB. "listed" counts the lines the check prints; the
// table of parameters here is partial, so the show's script warns too.
//
//   brimsel_timeline_bench [--runs 9] [--budget-ms 250] [--budget-mib 32]
//   brimsel_timeline_bench --peak FILE     (one load, then "peak_kb N"; FILE "-" loads nothing)
#include "BenchSupport.h"

#include "Timeline.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::vector<std::string> kNames = {
    "CLEAR",          "VIEWPORT", "CUBLOBS", "FADE",  "LIFE2D",    "CUBEWAVE", "DEMOLOGO",
    "FLIMMORBRIMSEL", "SCARED",   "SILLY",   "CRAWL", "ENDEFFECT", "WINCUBE",  "PLASMA",
    "ARGH",           "UGLY2",    "MENGER",  "UGLY3", "CREDITS",   "GREETINGS"};

// Enough of the parameter table for the checker to do its usual work on every line.
const std::vector<STimelineParam> kParams = {{"CLEAR", "CLEARCOLOR", ETimelineParamType::Int},
                                             {"FADE", "SPEED", ETimelineParamType::Float},
                                             {"FADE", "RESET", ETimelineParamType::Float}};

// `line` repeated up to the largest script the loader accepts.
std::string Fill(const std::string& line) {
    std::string text;
    text.reserve(kTimelineMaxBytes);
    while (text.size() + line.size() <= kTimelineMaxBytes) {
        text += line;
    }
    return text;
}

struct SScript {
    const char* name;
    std::string text;
    bool budgeted; // held to the budget
};

// Peak resident size of this process so far, kB.
long PeakKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

double ProcessCpuMs() {
    timespec t = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

bool Load(const std::string& path, size_t& listed) {
    STimeline timeline;
    std::vector<SDiagnostic> diagnostics;
    const bool ok = LoadTimeline(path, "bench.zaplex", kNames, kParams, timeline, diagnostics);
    listed = diagnostics.size();
    return ok;
}

// Peak resident size of a fresh run of this program loading `path` ("-": nothing), kB.
long ChildPeakKb(const std::string& path) {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return -1;
    }
    self[length] = '\0';
    SProcessRun run;
    if (!RunProcess({self, "--peak", path}, {}, run) || run.exitCode != 0) {
        return -1;
    }
    const size_t at = run.output.find("peak_kb ");
    return at == std::string::npos ? -1 : std::atol(run.output.c_str() + at + 8);
}

} // namespace

int main(int argc, char** argv) {
    const std::string peakOf = OptionValue(argc, argv, "peak", "");
    if (!peakOf.empty()) {
        size_t listed = 0;
        if (peakOf != "-") {
            Load(peakOf, listed);
        }
        std::printf("peak_kb %ld\n", PeakKb());
        return 0;
    }
    const int runs = std::max(1, std::atoi(OptionValue(argc, argv, "runs", "9").c_str()));
    const double budgetMs = std::atof(OptionValue(argc, argv, "budget-ms", "250").c_str());
    const double budgetMib = std::atof(OptionValue(argc, argv, "budget-mib", "32").c_str());

    std::ifstream showFile(std::string(BRIMSEL_SOURCE_DATA_DIR) + "/brimsel.zaplex");
    std::stringstream show;
    show << showFile.rdbuf();
    std::string longLine = "0 stop FADE";
    while (longLine.size() + 2 < kTimelineMaxBytes) {
        longLine += " x";
    }
    const SScript scripts[] = {
        {"the show's script", show.str(), false},
        {"4 MiB of junk lines", Fill("this is no line of a script at all\n"), true},
        {"one 4 MiB line", longLine, false},
        {"4 MiB of lines that warn", Fill("0 float MENGER SPEED 1\n"), false},
    };

    char pattern[] = "/tmp/brimsel-timeline-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr) {
        std::fprintf(stderr, "cannot make a scratch folder\n");
        return 1;
    }
    const long basePeakKb = ChildPeakKb("-");
    bool failed = false;
    std::printf("%-28s %10s %14s %10s %8s\n", "script", "bytes", "median CPU ms", "peak MiB",
                "listed");
    for (const SScript& script : scripts) {
        const std::string path = std::string(dir) + "/script.zaplex";
        std::ofstream(path, std::ios::binary) << script.text;
        std::vector<double> ms;
        size_t listed = 0;
        for (int i = 0; i < runs; ++i) {
            const double start = ProcessCpuMs();
            Load(path, listed);
            ms.push_back(ProcessCpuMs() - start);
        }
        const long peakKb = ChildPeakKb(path);
        const double peakMib = peakKb < 0 || basePeakKb < 0 ? -1.0 : (peakKb - basePeakKb) / 1024.0;
        std::printf("%-28s %10zu %14.1f %10.1f %8zu\n", script.name, script.text.size(), Median(ms),
                    peakMib, listed);
        if (peakMib < 0.0) {
            std::fprintf(stderr, "the peak resident size could not be measured\n");
            failed = true;
        }
        if (script.budgeted) {
            PrintBudget(std::string("check ") + script.name + ", CPU ms", Median(ms), "%.1f",
                        budgetMs, true);
            if (peakMib >= 0.0) {
                PrintBudget(std::string("check ") + script.name + ", peak MiB", peakMib, "%.1f",
                            budgetMib, true);
            }
        }
        std::remove(path.c_str());
    }
    rmdir(dir);
    return failed ? 1 : 0;
}
