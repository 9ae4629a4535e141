// The progress line of a long offscreen render (a video export, shots) on the terminal: a bar, the
// percentage, the frame, frames per second and the time left, redrawn in place.
#pragma once

#include <cstdio>
#include <string>

// One state of the line, e.g.
//   "[#########...........]  45%  frame 135/300  28.4 fps  0:05 left"
// `done` of `total` frames are drawn after `seconds` of work; the rate and the time left are
// taken from those. Before the first frame, and before any time has passed, the rate and the
// time left read "--".
std::string FormatProgress(int done, int total, double seconds);

class CProgressLine {
public:
    // Draws on `out` only when `enabled`: the caller passes whether `out` is a terminal, so
    // that logs and pipes get no carriage returns.
    CProgressLine(std::FILE* out, bool enabled, int total);
    ~CProgressLine() { Finish(); }
    // After each frame: `done` frames after `seconds` of work. Redraws at most every
    // kRedrawSeconds, and always for the last frame.
    void Update(int done, double seconds);
    // Ends the line with a newline when anything was drawn, so that what follows starts on a
    // line of its own. Calling it again does nothing.
    void Finish();
    // Wipes the line off the terminal, so that a line of other output can stand there; the
    // next Update draws it again below that.
    void Clear();

    static constexpr double kRedrawSeconds = 0.1;

private:
    std::FILE* m_out;
    bool m_enabled;
    int m_total;
    bool m_drawn = false;
    double m_lastDraw = 0.0;
    size_t m_lastLength = 0;
};
