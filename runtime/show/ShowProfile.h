// What each stretch of the show costs to draw, learnt from the window's previous run and kept in
// the user's cache, so that dynamic resolution brings the size down before an expensive stretch
// starts and up again after it, instead of after frames have run late.
//
// The show is fixed and plays the same at each show time, so a stretch's cost differs only with
// what draws it: the program, the script, the drawing area's full size, and the CPUs the
// software rasterizer may use (the cores this process may run on, LP_NUM_THREADS). Those make
// the profile's key; a profile kept under another key is not used. A stretch is 100 ms of show
// time; its cost is that of its frames at the full size, milliseconds a frame, from frames
// drawn at any size scaled by the ratio of pixel counts (the same rule dynamic resolution
// predicts with; a frame's work that does not shrink with its size makes the cost of a stretch
// drawn smaller come out high, never low).
//
// A run records the frames it draws; when it ends, the stretches it played take its figures and
// the others keep what the cache had. The file is text: a first line naming the format, the key,
// the stretch length, then each stretch's cost in order (0: not known). A file that cannot be
// read, is not a regular file of its own (a link), is too large, or does not match in every
// line is ignored; a new one is written beside the name and renamed over it.
#pragma once

#include <string>
#include <vector>

// What a stretch's cost depends on besides the show time.
struct SProfileKey {
    std::string program; // the executable: its size and when it was last written
    std::string script;  // the script's SHA-256
    int width = 0;       // the drawing area's full size
    int height = 0;
    int cpus = 0;              // cores the process may run on
    std::string rasterThreads; // LP_NUM_THREADS as set, or "" when not

    // One line, without spaces at its ends; two keys are equal when their lines are.
    std::string Line() const;
    // The name of the cache file for this key: the same key, the same name.
    std::string FileName() const;
};

class CShowProfile {
public:
    static const int kStretchMs = 100;
    // The longest show a profile holds, in stretches (five hours).
    static const int kMaxStretches = 5 * 3600 * 1000 / kStretchMs;

    // The cost at the full size of the stretch holding show time `time`, ms a frame; 0 when
    // not known.
    double CostMs(int time) const;
    // The highest cost of the stretches holding any time from `from` to `to` (ms).
    double HighestCostMs(int from, int to) const;
    bool Empty() const { return m_costMs.empty(); }

    // A frame drawn for show time `time` at `eighths` of the full size per side, whose turn
    // took `frameMs`.
    void Record(int time, int eighths, double frameMs);
    // Whether this run recorded any frame.
    bool Recorded() const { return !m_run.empty(); }

    // The profile as the cache keeps it: what was known, with the stretches this run played
    // taking this run's cost (the second highest of its frames there, so that one frame held
    // up by something else does not count).
    std::string Text(const SProfileKey& key) const;
    // Takes the profile of `text` when it is one for `key`; false (and nothing taken) when not.
    bool Read(const std::string& text, const SProfileKey& key);

    // The profile of `key` from `folder` (the user's cache). Nothing is taken from a file that
    // does not hold one for this key; false then, with the reason.
    bool Load(const std::string& folder, const SProfileKey& key, std::string& reason);
    // Writes Text into `folder` under the key's name, replacing what stands there only once
    // complete. False with the reason.
    bool Save(const std::string& folder, const SProfileKey& key, std::string& reason) const;

private:
    // The highest and second highest full-size cost of this run's frames in a stretch.
    struct SRunStretch {
        double highest = 0.0;
        double second = 0.0;
        int frames = 0;
    };

    std::vector<double> m_costMs;   // known, a stretch each
    std::vector<SRunStretch> m_run; // this run's, a stretch each
};

// The key of this program playing the script at `scriptPath` into a drawing area of `width` x
// `height`, with what the process's environment and CPUs say. False with the reason when the
// program or the script cannot be read.
bool MakeProfileKey(const std::string& scriptPath, int width, int height, SProfileKey& key,
                    std::string& reason);
