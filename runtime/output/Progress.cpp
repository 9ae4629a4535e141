/*
 * Turns a frame count and elapsed seconds into a one-line text and redraws it in place with a
 * carriage return. Update, Finish and Clear share m_drawn, which says whether a line stands on the
 * terminal, and m_lastLength, which says how many columns must be blanked to remove it.
 */
#include "Progress.h"

namespace {

const int kBarWidth = 20;

std::string Minutes(double seconds) {
    // Rounds before splitting, so 59.6 s becomes 60 and reads "1:00", not "0:60".
    const long whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

} // namespace

std::string FormatProgress(int done, int total, double seconds) {
    // Capping `done` at `total` keeps the bar within its width, as a negative count of dots would
    // become a huge string length. A total of zero counts as complete.
    const double fraction =
        total > 0 ? static_cast<double>(done < total ? done : total) / total : 1.0;
    const int filled = static_cast<int>(fraction * kBarWidth);
    std::string bar = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "]";
    char line[160];
    if (done > 0 && seconds > 0.0) {
        const double fps = done / seconds;
        // Assumes the average rate so far holds: 150 of 300 frames after 5 s is 30 fps, leaving
        // 150 / 30 = 5 s.
        const double left = total > done ? (total - done) / fps : 0.0;
        std::snprintf(line, sizeof line, "%s %3d%%  frame %d/%d  %.1f fps  %s left", bar.c_str(),
                      static_cast<int>(fraction * 100.0), done, total, fps, Minutes(left).c_str());
    } else {
        std::snprintf(line, sizeof line, "%s %3d%%  frame %d/%d  -- fps  -- left", bar.c_str(),
                      static_cast<int>(fraction * 100.0), done, total);
    }
    return line;
}

CProgressLine::CProgressLine(std::FILE* out, bool enabled, int total)
    : m_out(out), m_enabled(enabled), m_total(total) {}

void CProgressLine::Update(int done, double seconds) {
    if (!m_enabled) {
        return;
    }
    // The first draw and the last frame skip the time limit; after Clear, m_drawn is false, so the
    // next call draws at once.
    if (m_drawn && done < m_total && seconds - m_lastDraw < kRedrawSeconds) {
        return;
    }
    std::string line = FormatProgress(done, m_total, seconds);
    const size_t length = line.size();
    // Blanks over the rest of a longer line drawn before.
    if (length < m_lastLength) {
        line.append(m_lastLength - length, ' ');
    }
    std::fprintf(m_out, "\r%s", line.c_str());
    std::fflush(m_out);
    m_drawn = true;
    m_lastDraw = seconds;
    m_lastLength = length;
}

void CProgressLine::Finish() {
    if (m_drawn) {
        std::fputc('\n', m_out);
        std::fflush(m_out);
        m_drawn = false;
        m_lastLength = 0;
    }
}

void CProgressLine::Clear() {
    if (m_drawn) {
        std::fprintf(m_out, "\r%s\r", std::string(m_lastLength, ' ').c_str());
        std::fflush(m_out);
        m_drawn = false;
        m_lastLength = 0;
    }
}
