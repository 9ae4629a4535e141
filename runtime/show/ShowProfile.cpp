#include "ShowProfile.h"

#include "OutputFile.h"
#include "Segments.h"
#include "System.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

const char* const kFormatLine = "brimselzaplex show profile 2";
// A profile of the longest show takes about 6.5 MB; a larger file is not one.
const size_t kMaxFileBytes = 16u << 20;
// A frame's time, ms: more is no figure of a drawn frame.
const double kMaxMs = 1e6;

int StretchOf(int time) {
    return std::max(0, time) / CShowProfile::kStretchMs;
}

} // namespace

std::string SProfileKey::Line() const {
    return "program " + program + " script " + script + " size " + std::to_string(width) + "x" +
           std::to_string(height) + " cpus " + std::to_string(cpus) + " threads " +
           (rasterThreads.empty() ? "-" : rasterThreads);
}

// FNV-1a of the key's line: a name that differs for each key the user is likely to play.
std::string SProfileKey::FileName() const {
    unsigned long long hash = 14695981039346656037ull;
    for (const char c : Line()) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    char name[40];
    std::snprintf(name, sizeof name, "show-%016llx.profile", hash);
    return name;
}

double CShowProfile::FrameMs(int time, int eighths) const {
    const size_t stretch = static_cast<size_t>(StretchOf(time));
    if (stretch >= m_known.size() || eighths < kSmallest || eighths > kLargest) {
        return 0.0;
    }
    const double* ms = m_known[stretch].ms;
    for (int away = 0; away < kSizes; ++away) {
        for (const int seen : {eighths + away, eighths - away}) {
            if (seen >= kSmallest && seen <= kLargest && ms[seen - kSmallest] > 0.0) {
                const double ratio = static_cast<double>(eighths) / seen;
                return ms[seen - kSmallest] * ratio * ratio;
            }
        }
    }
    return 0.0;
}

bool CShowProfile::Seen(int time, int eighths) const {
    const size_t stretch = static_cast<size_t>(StretchOf(time));
    return stretch < m_known.size() && eighths >= kSmallest && eighths <= kLargest &&
           m_known[stretch].ms[eighths - kSmallest] > 0.0;
}

double CShowProfile::HighestFrameMs(int from, int to, int eighths) const {
    double highest = 0.0;
    const int last = StretchOf(to);
    for (int stretch = StretchOf(from); stretch <= last; ++stretch) {
        highest = std::max(highest, FrameMs(stretch * kStretchMs, eighths));
    }
    return highest;
}

void CShowProfile::Record(int time, int eighths, double frameMs) {
    const int stretch = StretchOf(time);
    if (stretch >= kMaxStretches || eighths < kSmallest || eighths > kLargest ||
        !(frameMs >= 0.0)) {
        return;
    }
    if (static_cast<size_t>(stretch) >= m_run.size()) {
        m_run.resize(static_cast<size_t>(stretch) + 1);
    }
    const double ms = std::min(kMaxMs, frameMs);
    SRunSize& s = m_run[static_cast<size_t>(stretch)].sizes[eighths - kSmallest];
    if (ms > s.highest) {
        s.second = s.highest;
        s.highest = ms;
    } else if (ms > s.second) {
        s.second = ms;
    }
    ++s.frames;
}

std::string CShowProfile::Text(const SProfileKey& key) const {
    std::string text = std::string(kFormatLine) + "\nkey " + key.Line() + "\nstretch " +
                       std::to_string(kStretchMs) + " ms, sizes " + std::to_string(kSmallest) +
                       " to " + std::to_string(kLargest) + "\n";
    const size_t count = std::max(m_known.size(), m_run.size());
    for (size_t i = 0; i < count; ++i) {
        for (int size = 0; size < kSizes; ++size) {
            double ms = i < m_known.size() ? m_known[i].ms[size] : 0.0;
            if (i < m_run.size() && m_run[i].sizes[size].frames > 0) {
                const SRunSize& run = m_run[i].sizes[size];
                const double seen = run.frames > 1 ? run.second : run.highest;
                // Slower at once, quicker only halfway: on two cores shared with the X
                // server a stretch near the limit takes a few ms more in one run than in the
                // next, and a plan that followed each quick run up a size ran late in the next.
                ms = ms <= 0.0 || seen >= ms ? seen : (ms + seen) / 2.0;
            }
            char figure[32];
            std::snprintf(figure, sizeof figure, size + 1 < kSizes ? "%.2f " : "%.2f\n", ms);
            text += figure;
        }
    }
    return text;
}

bool CShowProfile::Read(const std::string& text, const SProfileKey& key) {
    std::istringstream in(text);
    std::string line;
    const std::string stretchLine = "stretch " + std::to_string(kStretchMs) + " ms, sizes " +
                                    std::to_string(kSmallest) + " to " + std::to_string(kLargest);
    if (!std::getline(in, line) || line != kFormatLine || !std::getline(in, line) ||
        line != "key " + key.Line() || !std::getline(in, line) || line != stretchLine) {
        return false;
    }
    std::vector<SStretch> known;
    while (std::getline(in, line)) {
        if (known.size() >= static_cast<size_t>(kMaxStretches)) {
            return false;
        }
        SStretch stretch;
        const char* at = line.c_str();
        for (int size = 0; size < kSizes; ++size) {
            // Figures one space apart, none before the first or after the last.
            if (size > 0 && *at++ != ' ') {
                return false;
            }
            char* end = nullptr;
            const double ms = std::strtod(at, &end);
            if (end == at || *at == ' ' || *at == '+' || *at == '-' || !(ms >= 0.0) ||
                ms > kMaxMs) {
                return false;
            }
            stretch.ms[size] = ms;
            at = end;
        }
        if (*at != '\0') {
            return false;
        }
        known.push_back(stretch);
    }
    // Every line ends with a newline: a file cut short in the middle of one is not taken.
    if (text.empty() || text.back() != '\n') {
        return false;
    }
    m_known = std::move(known);
    return true;
}

bool CShowProfile::Load(const std::string& folder, const SProfileKey& key, std::string& reason) {
    const std::string path = folder + "/" + key.FileName();
    if (!PathExists(path)) {
        reason = path + ": none yet";
        return false;
    }
    // A pipe planted under the name would hold the show up before its first frame.
    if (!IsRegularFile(path)) {
        reason = path + ": not a regular file";
        return false;
    }
    std::string text;
    bool tooLarge = false;
    std::string error;
    const bool read = ReadFileInPieces(
        path, false,
        [&](const void* data, size_t size) {
            if (text.size() + size > kMaxFileBytes) {
                tooLarge = true;
                return;
            }
            text.append(static_cast<const char*>(data), size);
        },
        error);
    if (!read) {
        reason = error;
        return false;
    }
    if (tooLarge) {
        reason = path + ": too large to be a profile";
        return false;
    }
    if (!Read(text, key)) {
        reason = path + ": not a profile of this program, script and size";
        return false;
    }
    return true;
}

bool CShowProfile::Save(const std::string& folder, const SProfileKey& key,
                        std::string& reason) const {
    const std::string path = folder + "/" + key.FileName();
    // Only a regular file, or nothing, is replaced: never a device or a pipe planted under the
    // name, and never through a link.
    EOutputWay way = EOutputWay::Replace;
    if (!FindOutputWay(path, way, reason)) {
        reason = path + ": " + reason;
        return false;
    }
    if (way != EOutputWay::Replace) {
        reason = path + ": not a regular file";
        return false;
    }
    COutputFile file(path);
    const std::string text = Text(key);
    if (file.File() == nullptr ||
        std::fwrite(text.data(), 1, text.size(), file.File()) != text.size() || !file.Commit()) {
        reason = path + ": " + file.Error();
        return false;
    }
    return true;
}

bool MakeProfileKey(const std::string& scriptPath, int width, int height, SProfileKey& key,
                    std::string& reason) {
    // The executable's size and time of writing tell a rebuilt program from this one without
    // reading it all at start-up.
    const SFileStamp program = FileStamp("/proc/self/exe");
    if (!program.exists) {
        reason = "the program's file cannot be looked at";
        return false;
    }
    key.program = std::to_string(program.size) + ":" + std::to_string(program.modifiedNs);
    if (!FileSha256(scriptPath, true, key.script, reason)) {
        return false;
    }
    key.width = width;
    key.height = height;
    key.cpus = UsableCpus();
    const char* threads = std::getenv("LP_NUM_THREADS");
    key.rasterThreads = threads != nullptr ? threads : "";
    // The key is one line of words: a value that is not a count stands as one word for all.
    if (key.rasterThreads.find_first_not_of("0123456789") != std::string::npos) {
        key.rasterThreads = "other";
    }
    return true;
}
