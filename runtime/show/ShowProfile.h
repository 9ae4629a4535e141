// What each stretch of the show costs to draw, learnt from the window's previous run and kept in
// the user's cache, so that dynamic resolution brings the size down before an expensive stretch
// starts and up again after it, instead of after frames have run late.
//
// The show is fixed and plays the same at each show time, so a stretch's cost differs only with
// what draws it: the program, the script, the drawing area's full size, and the CPUs the
// software rasterizer may use (the cores this process may run on, LP_NUM_THREADS). Those make
// the profile's key; a profile kept under another key is not used. A stretch is 100 ms of show
// time; for each size it was drawn at (in eighths per side, three to eight) it has the time its
// frames took at that size, milliseconds a frame. A size not yet drawn is estimated from the
// nearest size that was, by the ratio of pixel counts: a frame's work does not all shrink with
// its size (presenting a smaller picture scaled up costs more than presenting the full one), so
// only what each size was seen to cost is taken as known.
//
// A run records the frames it draws; when it ends, the sizes each stretch was drawn at take its
// figures where they are slower than the cache's and come halfway down to them where they are
// quicker; the others keep what the cache had. The file is text: a first line naming the
// format, the key, the stretch length, then a line a stretch with its time at each size from
// three to eight eighths (0: not known). A file that cannot be read, is not a regular file of its
// own (a link), is too large, or does not match in every line is ignored; a new one is written
// beside the name and renamed over it.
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
    // The sizes a profile holds, in eighths per side.
    static const int kSmallest = 3;
    static const int kLargest = 8;
    static const int kSizes = kLargest - kSmallest + 1;

    // What a frame of the stretch holding show time `time` takes at `eighths` per side, ms: as
    // seen there, else estimated from the nearest size seen (the larger of two as near); 0 when
    // no size was, or `eighths` is not one of the profile's sizes.
    double FrameMs(int time, int eighths) const;
    // Whether that is what a run saw, not an estimate.
    bool Seen(int time, int eighths) const;
    // The highest FrameMs of the stretches holding any time from `from` to `to`.
    double HighestFrameMs(int from, int to, int eighths) const;
    bool Empty() const { return m_known.empty(); }

    // A frame drawn for show time `time` at `eighths` per side, whose turn took `frameMs`.
    void Record(int time, int eighths, double frameMs);
    // Whether this run recorded any frame.
    bool Recorded() const { return !m_run.empty(); }

    // The profile as the cache keeps it: what was known, with each size this run drew a stretch
    // at taking this run's time (the second highest of its frames there, so that one frame held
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
    // The highest and second highest time of this run's frames in a stretch at one size.
    struct SRunSize {
        double highest = 0.0;
        double second = 0.0;
        int frames = 0;
    };
    struct SStretch {
        double ms[kSizes] = {}; // at kSmallest .. kLargest eighths; 0: not known
    };
    struct SRunStretch {
        SRunSize sizes[kSizes];
    };

    std::vector<SStretch> m_known;  // a stretch each
    std::vector<SRunStretch> m_run; // this run's, a stretch each
};

// The key of this program playing the script at `scriptPath` into a drawing area of `width` x
// `height`, with what the process's environment and CPUs say. False with the reason when the
// program or the script cannot be read.
bool MakeProfileKey(const std::string& scriptPath, int width, int height, SProfileKey& key,
                    std::string& reason);
