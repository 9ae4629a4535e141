// Which frames no output sees are drawn small, and the survey that tells where the picture is
// cleared.
//
// A run from 0:00 whose outputs do not take every frame (shots, or a run that starts late)
// draws the frames no one sees small. A seen frame, though, shows what the frames before it
// left in the drawing area, back to the last frame that cleared the whole picture: from there
// to the seen frame, frames are drawn at the full size. Where the clears fall is told by a
// survey: this program run in a process of its own at the smallest size up to the last seen
// frame (--list-clears), reporting each frame as it draws it (where a clear falls does not
// depend on the size). It runs beside this run, a little ahead; when it has not yet told enough
// about a frame, the frame waits for it. When it fails, frames before a seen one are drawn at
// the full size.
//
// The survey is a process and not a pass in this one because the effects keep what they had
// from frame to frame and run to run (a time taken at their first frame, pictures built up in
// textures) and cannot be set back: surveyed here, the run that follows would draw what a
// second run draws, not a first. Knowing before a frame is drawn whether a later one clears
// the picture needs those later frames played first; only a fresh process plays them as a
// first run does. Its reports pass through the two functions below, in this file only.
#pragma once

#include "System.h"

#include <memory>
#include <string>
#include <vector>

class CConsole;
class CFrameOutput;
struct SSettings;

// One frame as the survey tells it.
struct SSurveyedFrame {
    int time = 0;         // show time, ms
    bool cleared = false; // it cleared the whole picture
};

// The survey's line for a frame: "TIME 1" when it cleared the picture, "TIME 0" when not.
std::string SurveyLine(const SSurveyedFrame& frame);
// False for a line that is not a frame's (the program's own lines in between).
bool ReadSurveyLine(const std::string& line, SSurveyedFrame& frame);
// The survey's command line: the show of `dataDir` from 0:00 to `to` (ms) at `fps`, at the
// smallest size, each frame reported as SurveyLine writes it.
std::vector<std::string> SurveyArguments(const std::string& dataDir, int fps, int to);

// Clears a survey has already told, from 0:00 to past the run's last frame: a segment's run
// takes those its plan was made from (SegmentPlan.h) instead of surveying again.
struct SKnownClears {
    bool known = false;
    std::vector<int> times; // show times, ascending
};

class CUnseenPlan {
public:
    // Before a run: the seen frames that show what came before them (the first frame of a late
    // start, the frames the outputs keep), and the survey started when there are any and the
    // clears are not `known` already.
    void Begin(const SSettings& settings, const std::vector<std::unique_ptr<CFrameOutput>>& outputs,
               const std::string& dataDir, CConsole& console, const SKnownClears& known);
    // The size, in eighths per side, of the unseen frame at `time`, counted for the run report.
    int Eighths(int time);
    long long Small() const { return m_small; }
    long long Full() const { return m_full; }

private:
    bool InSeenHistory(int time);
    void ReadSurvey();

    // The seen frames' show times, ascending, and what the survey has told so far: the frames
    // that cleared the whole picture, and the last frame it reported.
    std::vector<int> m_seenFrames;
    std::vector<int> m_clears;
    int m_surveyed = -1;
    bool m_surveyOver = true;
    std::unique_ptr<CSelfRun> m_survey;
    long long m_small = 0; // frames drawn small this run
    long long m_full = 0;  // unseen frames drawn at the full size for a later picture
};
