// What the reliability tests read of the program's output, and the long show they play.
#pragma once

#include "ProgramRun.h"

#include <cstdio>
#include <string>
#include <vector>

namespace progrun {

// One "run N: ..." line that BRIMSEL_RUN_REPORT asks the program for after every run.
struct SRunReport {
    int run = 0;
    int textures = -1;
    int lists = -1;
    long heapKb = 0;
    long residentKb = 0;
};

inline std::vector<SRunReport> RunReports(const std::string& output) {
    std::vector<SRunReport> reports;
    for (const std::string& line : LinesStartingWith(output, "run ")) {
        SRunReport r;
        long peakKb = 0;
        if (std::sscanf(line.c_str(),
                        "run %d: %d textures and %d display lists held, heap %ld kB, resident "
                        "%ld kB (peak %ld kB)",
                        &r.run, &r.textures, &r.lists, &r.heapKb, &r.residentKb, &peakKb) == 6) {
            reports.push_back(r);
        }
    }
    return reports;
}

// What a sanitizer build prints when it finds a fault; empty in any other build.
inline bool SanitizerSpoke(const std::string& output) {
    return output.find("Sanitizer") != std::string::npos ||
           output.find("runtime error:") != std::string::npos;
}

// Stands in for the show's own script where a test needs the effects running for a long time:
// MENGER holds a display list and two textures, CRAWL one texture, for ten minutes.
const char* const kLongShow = "0 start CLEAR layer 0\n"
                              "0 start MENGER layer 1\n"
                              "0 start CRAWL layer 2\n"
                              "600000 end\n";

} // namespace progrun
