/*
 * Counts the uploaded textures and live OpenGL display lists after a run or reload, and turns the
 * collected frame times into one line of text. Begin stores a baseline list count, which the later
 * checks subtract, so it has to come before them. Summary needs no GL context, as it works only on
 * recorded numbers.
 */
#include "RunReport.h"

#include "System.h"
#include "Textures.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>

namespace {

// Display lists alive in the current context. Mesa hands out list names upwards from 1 and
// never reuses one, so a fresh name bounds every name in use.
int CountDisplayLists() {
    const GLuint probe = glGenLists(1);
    int count = 0;
    // Stops short of the probe, which glGenLists has already made an empty list and which would
    // otherwise be counted too.
    for (GLuint name = 1; name < probe; ++name) {
        count += glIsList(name) == GL_TRUE ? 1 : 0;
    }
    if (probe != 0) {
        glDeleteLists(probe, 1);
    }
    return count;
}

// Takes a copy because nth_element reorders it. An even count gives the upper of the two middle
// values: 10, 20, 30, 40 gives 30.
double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

} // namespace

void CRunReport::Begin() {
    m_listsBefore = CountDisplayLists();
}

bool CRunReport::CheckReleased(int run) {
    const int textures = m_textures.UploadedCount();
    const int lists = CountDisplayLists() - m_listsBefore;
    if (m_printRuns) {
        std::printf("run %d: %d textures and %d display lists held, heap %ld kB, resident %ld kB "
                    "(peak %ld kB), address space peak %ld kB\n",
                    run, textures, lists, HeapInUseKb(), ResidentKb(), PeakResidentKb(),
                    PeakAddressSpaceKb());
        std::fflush(stdout);
    }
    if (textures == 0 && lists == 0) {
        return true;
    }
    std::fprintf(stderr,
                 "brimsel: after run %d the effects still hold %d textures and %d display "
                 "lists: a Prepare without its End\n",
                 run, textures, lists);
    return false;
}

void CRunReport::Reloaded(int reload, const std::string& time) const {
    if (!m_printRuns) {
        return;
    }
    std::printf("reload %d at %s: %d textures and %d display lists held, heap %ld kB, resident "
                "%ld kB (peak %ld kB)\n",
                reload, time.c_str(), m_textures.UploadedCount(),
                CountDisplayLists() - m_listsBefore, HeapInUseKb(), ResidentKb(), PeakResidentKb());
    std::fflush(stdout);
}

// Nothing in this class clears m_frameMs between runs, so the figures span every run so far.
std::string CRunReport::Summary(const std::string& what, double seconds) const {
    return "played " + what + ": " + FrameSummary(m_frameMs, seconds, m_refreshMs);
}

std::string FrameSummary(const std::vector<double>& frameMs, double seconds, double refreshMs) {
    std::vector<double> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    const size_t frames = sorted.size();
    // Rounds 99% of the count up, then steps to a zero-based index: 150 frames give 14949 / 100 =
    // 149, so index 148. With no frames the unsigned subtraction would wrap, hence the test.
    const double p99 = frames == 0 ? 0.0 : sorted[(frames * 99 + 99) / 100 - 1];
    char line[256];
    std::snprintf(line, sizeof line,
                  "%zu frames in %.2f s (%.1f fps), median frame %.2f ms, p99 %.2f ms, worst "
                  "%.2f ms",
                  frames, seconds, seconds > 0.0 ? frames / seconds : 0.0, Median(sorted), p99,
                  frames == 0 ? 0.0 : sorted.back());
    std::string summary = line;
    if (refreshMs > 0.0) {
        const auto late = std::count_if(sorted.begin(), sorted.end(),
                                        [refreshMs](double ms) { return ms > refreshMs; });
        // These are among the late ones too: at a 10 ms refresh, a 25 ms frame adds to both
        // counts, one of exactly 10 ms to neither.
        const auto twice = std::count_if(sorted.begin(), sorted.end(),
                                         [refreshMs](double ms) { return ms > 2.0 * refreshMs; });
        std::snprintf(line, sizeof line, ", %ld late (over %.1f ms), %ld over two refreshes",
                      static_cast<long>(late), refreshMs, static_cast<long>(twice));
        summary += line;
    }
    return summary;
}
