// Reading a script from its file, then parsing and checking it: --check in one call. The file
// may come from anywhere (a --data folder, an edit during a show), so what is read is bounded:
// a regular file only, never more than kTimelineMaxBytes.
#include "TimelineDiagnostics.h"
#include "TimelineScript.h"

#include "BoundedFile.h"

namespace {

std::string TooLarge() {
    return "larger than a script may be (" + std::to_string(kTimelineMaxBytes) + " bytes, " +
           std::to_string(kTimelineMaxBytes / (1024 * 1024)) + " MiB)";
}

// Reads the whole file at `path` into `text`. Returns an empty string, or why it cannot.
std::string ReadScript(const std::string& path, std::string& text) {
    std::vector<unsigned char> bytes;
    SFileFailure failure;
    if (!ReadBoundedFile(path, kTimelineMaxBytes, bytes, failure)) {
        switch (failure.kind) {
        case EFileFailure::Open:
            return "cannot open: " + failure.reason;
        case EFileFailure::NotRegular:
            return "not a regular file (" + failure.reason + "): a script must be a plain file";
        case EFileFailure::TooLarge:
            return TooLarge();
        default:
            return "cannot read: " + failure.reason;
        }
    }
    text.assign(bytes.begin(), bytes.end());
    return "";
}

} // namespace

bool LoadTimeline(const std::string& path, const std::string& displayName,
                  const std::vector<std::string>& effectNames,
                  const std::vector<STimelineParam>& params, STimeline& timeline,
                  std::vector<SDiagnostic>& diagnostics) {
    std::string text;
    std::string failure = ReadScript(path, text);
    if (!failure.empty()) {
        diagnostics.push_back({path, 0, false, failure});
        return false;
    }
    STimeline loaded;
    loaded.file = displayName;
    timeline_detail::CDiagnosticList list(displayName);
    timeline_detail::ParseScript(text, effectNames, loaded, list);
    timeline_detail::LintScript(loaded, params, list);
    list.AppendTo(diagnostics);
    if (list.ErrorCount() != 0) {
        return false;
    }
    timeline = std::move(loaded);
    return true;
}
