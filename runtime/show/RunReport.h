// What a show leaves to check after each run and tells at its end: every effect gave back
// what its Prepare took, the memory in use (BRIMSEL_RUN_REPORT), the frame count and the
// median frame time.
#pragma once

#include <string>
#include <vector>

class CTextureStore;

class CRunReport {
public:
    // `printRuns`: one line per run on standard output with what is held and the memory.
    CRunReport(const CTextureStore& textures, bool printRuns)
        : m_textures(textures), m_printRuns(printRuns) {}
    // Context current, before the first run: the display lists the runtime itself holds.
    void Begin();
    // Context current, after run `run` (from 1) has ended every effect: no texture may still
    // be uploaded and no display list left beyond the runtime's own. False (with a line on
    // standard error) when some are.
    bool CheckReleased(int run);

    // Context current, after the edit mode's reload `reload` (from 1) at show time `time`: the
    // same line as after a run, "reload N at TIME: ...", so that reloads can be seen to hold
    // no more than the script running needs.
    void Reloaded(int reload, const std::string& time) const;

    // The time one drawn frame took, one whole turn of the frame loop, ms.
    void AddFrame(double ms) { m_frameMs.push_back(ms); }
    // A window run: one refresh of the display, ms; the summary then counts late frames.
    void SetRefresh(double ms) { m_refreshMs = ms; }
    // The line a show ends with: "played WHAT: " and the FrameSummary of the frames so far,
    // for a show that took `seconds`; `what` says what played, as "brimsel.zaplex
    // 0:00.000-3:14.000".
    std::string Summary(const std::string& what, double seconds) const;

private:
    const CTextureStore& m_textures;
    bool m_printRuns;
    int m_listsBefore = 0;
    std::vector<double> m_frameMs;
    double m_refreshMs = 0.0;
};

// "N frames in S s (R fps), median frame M ms, p99 P ms, worst W ms" (p99 by nearest rank),
// and with `refreshMs` > 0 ", L late (over R ms), V over two refreshes".
std::string FrameSummary(const std::vector<double>& frameMs, double seconds, double refreshMs);
