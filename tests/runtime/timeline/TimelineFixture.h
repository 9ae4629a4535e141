// What the timeline tests share: the registered names and parameters they parse and check
// against, and diagnostics as the lines a user reads.
#pragma once

#include "TimelineScript.h"

#include <string>
#include <vector>

namespace timeline_test {

inline const std::vector<std::string> kNames = {"CLEAR", "VIEWPORT", "FADE", "MENGER", "LIFE2D"};

// The parameters the checker is told of, in the host's spelling: CLEAR and LIFE2D take ints,
// FADE floats, MENGER nothing.
inline std::vector<STimelineParam> MakeParams() {
    std::vector<STimelineParam> params;
    for (const char* name : {"COLORBUFFER", "DEPTHBUFFER", "CLEARCOLOR"}) {
        params.push_back({"CLEAR", name, ETimelineParamType::Int});
    }
    for (const char* name : {"SPEED", "SRED", "SGREEN", "SBLUE", "SALPHA", "DRED", "DGREEN",
                             "DBLUE", "DALPHA", "RESET"}) {
        params.push_back({"FADE", name, ETimelineParamType::Float});
    }
    for (const char* name : {"SPEED", "RUN", "NEXTGEN"}) {
        params.push_back({"LIFE2D", name, ETimelineParamType::Int});
    }
    return params;
}
inline const std::vector<STimelineParam> kParams = MakeParams();

using Lines = std::vector<std::string>;

inline std::vector<std::string> Formatted(const std::vector<SDiagnostic>& diagnostics) {
    std::vector<std::string> lines;
    for (const SDiagnostic& diagnostic : diagnostics) {
        lines.push_back(diagnostic.Format());
    }
    return lines;
}

} // namespace timeline_test
