#include "FileWatcher.h"

#include <sys/stat.h>

#include <algorithm>

bool CFileWatcher::SSignature::operator==(const SSignature& other) const {
    return exists == other.exists && device == other.device && inode == other.inode &&
           size == other.size && modifiedNs == other.modifiedNs && changedNs == other.changedNs;
}

CFileWatcher::CFileWatcher(int intervalMs) : m_interval(intervalMs) {}

CFileWatcher::SSignature CFileWatcher::Look(const std::string& path) {
    SSignature signature;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        return signature;
    }
    signature.exists = true;
    signature.device = info.st_dev;
    signature.inode = info.st_ino;
    signature.size = info.st_size;
    signature.modifiedNs = info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
    signature.changedNs = info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec;
    return signature;
}

void CFileWatcher::Watch(const std::string& path) {
    for (const SWatched& file : m_files) {
        if (file.path == path) {
            return;
        }
    }
    SWatched file;
    file.path = path;
    file.reported = Look(path);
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
    if (m_looked && now - m_lastLook < m_interval) {
        return changed;
    }
    m_looked = true;
    m_lastLook = now;
    for (SWatched& file : m_files) {
        const SSignature current = Look(file.path);
        // A file that is gone is reported when it comes back: an editor may remove it on the
        // way to saving it anew.
        if (current.exists && current != file.reported && current == file.seen) {
            file.reported = current;
            changed.push_back(file.path);
        }
        file.seen = current;
    }
    return changed;
}
