/*
 * Gathers a hash for each inspected frame and the stretches of single-colour frames. Inspect must
 * see frames in time order, as m_open says whether the last stretch is still growing; Finish
 * closes one that reaches the end of the run.
 */
#include "FrameCheck.h"

#include "Timeline.h"

// Mixes in the colour bytes in order, so moved pixels change the hash too. An incomplete pixel at
// the end is skipped.
uint64_t CFrameCheck::Hash(const std::vector<uint8_t>& rgba) {
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) {
            hash = (hash ^ rgba[i + c]) * 1099511628211ull;
        }
    }
    return hash;
}

// `rgb` is written only on success; an empty picture is not uniform.
bool CFrameCheck::Uniform(const std::vector<uint8_t>& rgba, uint8_t rgb[3]) {
    if (rgba.size() < 4) {
        return false;
    }
    for (size_t i = 4; i + 3 < rgba.size(); i += 4) {
        if (rgba[i] != rgba[0] || rgba[i + 1] != rgba[1] || rgba[i + 2] != rgba[2]) {
            return false;
        }
    }
    rgb[0] = rgba[0];
    rgb[1] = rgba[1];
    rgb[2] = rgba[2];
    return true;
}

void CFrameCheck::Inspect(int time, const std::vector<uint8_t>& rgba) {
    m_hashes.emplace_back(time, Hash(rgba));
    uint8_t rgb[3];
    const bool uniform = Uniform(rgba, rgb);
    if (!uniform) {
        if (m_open) {
            // The first frame of mixed colours ends the stretch: uniform frames at 0 and 40
            // followed by a mixed one at 80 give 0 to 80.
            m_stretches.back().to = time;
            m_open = false;
        }
        return;
    }
    if (!m_open) {
        m_stretches.push_back(SStretch{time, time, {rgb[0], rgb[1], rgb[2]}, {0, 0, 0}});
        m_open = true;
    }
    // Overwritten by each uniform frame, so a fade keeps its first colour and ends with its
    // latest.
    for (int c = 0; c < 3; ++c) {
        m_stretches.back().last[c] = rgb[c];
    }
}

void CFrameCheck::Finish(int endTime) {
    if (m_open) {
        m_stretches.back().to = endTime;
        m_open = false;
    }
}

namespace {

std::string ColourText(const uint8_t rgb[3]) {
    if (rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0) {
        return "black";
    }
    return "(" + std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," +
           std::to_string(rgb[2]) + ")";
}

} // namespace

std::string CFrameCheck::Describe(const SStretch& s) {
    const std::string first = ColourText(s.first);
    const std::string last = ColourText(s.last);
    return FormatTimelineTime(s.from) + "-" + FormatTimelineTime(s.to) + " " + first +
           (last != first ? " to " + last : "");
}
