// Reading a script from its file, then parsing and checking it: --check in one call.
#include "TimelineScript.h"
#include "TimelineText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

using timeline_text::MakeDiagnostic;

bool LoadTimeline(const std::string& path, const std::string& displayName,
                  const std::vector<std::string>& effectNames,
                  const std::vector<STimelineParam>& params, STimeline& timeline,
                  std::vector<SDiagnostic>& diagnostics) {
    timeline.file = displayName;
    timeline.events.clear();
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr) {
        diagnostics.push_back(
            MakeDiagnostic(path, 0, false, std::string("cannot open: ") + std::strerror(errno)));
        return false;
    }
    std::string text;
    char buffer[65536];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
        text.append(buffer, count);
    }
    int readError = std::ferror(stream) ? errno : 0;
    std::fclose(stream);
    if (readError != 0) {
        diagnostics.push_back(MakeDiagnostic(
            path, 0, false, std::string("cannot read: ") + std::strerror(readError)));
        return false;
    }

    std::vector<SDiagnostic> found;
    bool ok = ParseTimeline(text, displayName, effectNames, timeline, found);
    if (ok) {
        LintTimeline(timeline, params, found);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const SDiagnostic& a, const SDiagnostic& b) { return a.line < b.line; });
    diagnostics.insert(diagnostics.end(), found.begin(), found.end());
    return ok;
}
