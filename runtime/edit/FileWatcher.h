// Notices when files on disk change, for the edit mode's reloading. It looks at each file's
// identity and times (stat) at most once per interval: editors that save by writing a new file
// and renaming it over the old one are seen as well as those that write in place, links are
// followed to the file they name, and nothing is held open. A change is reported once the file
// has looked the same on two looks in a row, so that a save caught halfway is not read.
#pragma once

#include "System.h"

#include <chrono>
#include <string>
#include <vector>

class CFileWatcher {
public:
    using TTime = std::chrono::steady_clock::time_point;

    // `intervalMs`: milliseconds between looks at the disk. A save is reported between one
    // and two intervals after it ends.
    explicit CFileWatcher(int intervalMs = 200);

    // Adds a file, as it is on disk now (a missing file may appear later). Watching a file
    // already watched keeps its state.
    void Watch(const std::string& path);
    // Stops watching a file; a change it had not reported yet is forgotten.
    void Unwatch(const std::string& path);
    // Files that changed since they were watched or last reported, in the order they were
    // watched. Looks at the disk only if an interval has passed since the last look.
    std::vector<std::string> Poll(TTime now);
    size_t Count() const { return m_files.size(); }

private:
    using SSignature = SFileStamp;
    struct SWatched {
        std::string path;
        SSignature reported; // as watched or last reported
        SSignature seen;     // at the last look
    };

    std::chrono::milliseconds m_interval;
    TTime m_lastLook;
    bool m_looked = false;
    std::vector<SWatched> m_files;
};
