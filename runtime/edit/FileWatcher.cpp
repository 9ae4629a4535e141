/*
 * Polls the stamps of watched files and reports a path when its stamp differs from the one last
 * reported and matches the previous look. Watch sets the baseline; Poll runs on the caller's clock
 * and moves the baseline on.
 */
#include "FileWatcher.h"

#include <algorithm>

CFileWatcher::CFileWatcher(int intervalMs) : m_interval(intervalMs) {}

void CFileWatcher::Watch(const std::string& path) {
    for (const SWatched& file : m_files) {
        if (file.path == path) {
            return;
        }
    }
    SWatched file;
    file.path = path;
    file.reported = FileStamp(path);
    file.seen = file.reported;
    m_files.push_back(file);
}

void CFileWatcher::Unwatch(const std::string& path) {
    m_files.erase(std::remove_if(m_files.begin(), m_files.end(),
                                 [&path](const SWatched& file) { return file.path == path; }),
                  m_files.end());
}

std::vector<std::string> CFileWatcher::Poll(TTime now) {
    std::vector<std::string> changed;
    // m_looked lets the first call look at once. With 200 ms, a call 150 ms after a look returns
    // nothing.
    if (m_looked && now - m_lastLook < m_interval) {
        return changed;
    }
    m_looked = true;
    m_lastLook = now;
    for (SWatched& file : m_files) {
        const SSignature current = FileStamp(file.path);
        // A file that is gone is reported when it comes back: an editor may remove it on the
        // way to saving it anew.
        if (current.exists && current != file.reported && current == file.seen) {
            file.reported = current;
            changed.push_back(file.path);
        }
        // Updated for missing files too, so one that comes back needs two equal looks.
        file.seen = current;
    }
    return changed;
}
