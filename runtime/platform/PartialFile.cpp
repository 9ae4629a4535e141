/*
 * Reserves a hidden file next to a target name and later moves it onto that name. Create opens the
 * file and records the target's identity, a writer fills it through the descriptor, and Commit
 * compares the identity again under a folder lock before it renames. Until Commit succeeds, the
 * destructor removes the hidden file.
 */
#include "PartialFile.h"

#include "OutputFile.h"
#include "System.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tries at a hidden name of its own before giving up.
const int kNameTries = 100;

} // namespace

// m_path is set only once Create has made a file, so after a failed Create there is nothing to
// remove.
CPartialFile::~CPartialFile() {
    if (!m_committed && !m_path.empty()) {
        RemoveIfTheProcessDies("");
        ::unlink(m_path.c_str());
    }
}

// lstat gives a link's own identity, not that of what it points to. A name that cannot be looked
// at counts as absent.
CPartialFile::SFileId CPartialFile::IdOf(const std::string& path) {
    SFileId id;
    struct stat info;
    if (lstat(path.c_str(), &info) == 0) {
        id.exists = true;
        id.device = info.st_dev;
        id.inode = info.st_ino;
    }
    return id;
}

bool CPartialFile::Create(const std::string& target, std::string& reason) {
    // Looked at again here: what stands under the name may have changed since the run began.
    if (!CheckOutputFile(target, true, reason)) {
        return false;
    }
    const size_t slash = target.rfind('/');
    // "out/v.mp4" gives the folder "out" and the stem "out/.v.mp4."; "/v.mp4" gives "/" and
    // "/.v.mp4.".
    m_dir = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
    const std::string stem = (slash == std::string::npos ? "" : target.substr(0, slash + 1)) + "." +
                             target.substr(slash == std::string::npos ? 0 : slash + 1) + ".";
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    // 62 characters and the ending zero make sizeof 63, so the last index is 61.
    std::uniform_int_distribution<int> letter(0, static_cast<int>(sizeof kLetters) - 2);
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        std::string path = stem;
        for (int i = 0; i < 6; ++i) {
            path += kLetters[letter(random)];
        }
        path += ".partial";
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            RemoveIfTheProcessDies(path);
            m_fd = CFd(fd);
            m_path = path;
            m_target = target;
            m_before = IdOf(target);
            return true;
        }
        // Only a taken name is worth another try.
        if (errno != EEXIST) {
            reason = std::strerror(errno);
            return false;
        }
    }
    reason = "no free name for a partial file beside it";
    return false;
}

bool CPartialFile::Commit(std::string& reason, bool& replaced) {
    struct stat info;
    if (fstat(m_fd.Get(), &info) != 0 || info.st_size == 0) {
        reason = "ffmpeg wrote nothing";
        return false;
    }
    CFd dir(::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // flock is advisory: it holds off only those who also take it, as another Commit in this
    // folder does.
    if (!dir.Ok() || flock(dir.Get(), LOCK_EX) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    const SFileId now = IdOf(m_target);
    // If two exports both noted an absent target, the first renames its file there and the second
    // finds `exists` changed.
    if (!(now == m_before)) {
        reason = "another export wrote it while this one ran; this one is not kept";
        return false;
    }
    if (std::rename(m_path.c_str(), m_target.c_str()) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    RemoveIfTheProcessDies("");
    m_committed = true;
    replaced = now.exists;
    return true;
}
