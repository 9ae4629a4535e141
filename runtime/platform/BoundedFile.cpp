/*
 * Opens a file without blocking, checks its kind and size on the open descriptor, then reads until
 * end of file into a buffer that cannot pass the cap by more than one byte. The size from fstat is
 * just a first estimate; the loop decides the real length. Failures go through Fail into the
 * caller's SFileFailure, and `bytes` may then hold partial data.
 */
#include "BoundedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* FileKind(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a regular file";
}

// Closes the descriptor on every return path. Copying is disabled because two owners would close
// the same number twice.
class CFileDescriptor {
public:
    explicit CFileDescriptor(int fd) : m_fd(fd) {}
    ~CFileDescriptor() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Returns false in every case, so that a caller can record the failure and leave in one statement.
bool Fail(SFileFailure& failure, EFileFailure kind, std::string reason, long long size = 0) {
    failure.kind = kind;
    failure.reason = std::move(reason);
    failure.size = size;
    return false;
}

} // namespace

bool ReadBoundedFile(const std::string& path, size_t maxBytes, std::vector<unsigned char>& bytes,
                     SFileFailure& failure) {
    failure = SFileFailure();
    // O_NOCTTY keeps a terminal opened by path from becoming the controlling one, and O_CLOEXEC
    // keeps the descriptor out of programs started later.
    const CFileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0) {
        return Fail(failure, EFileFailure::Open, std::strerror(errno));
    }
    struct stat info {};
    if (fstat(file.Get(), &info) != 0) {
        return Fail(failure, EFileFailure::Read, std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return Fail(failure, EFileFailure::NotRegular, FileKind(info.st_mode));
    }
    // Refusing here avoids allocating for a size already known to be too large.
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes) {
        return Fail(failure, EFileFailure::TooLarge, "", static_cast<long long>(info.st_size));
    }
    // Room for the size fstat gave and one byte more, which tells a file that grew since; more
    // room is taken only as a growing file needs it, up to the cap and one byte.
    bytes.resize(std::min(static_cast<size_t>(info.st_size), maxBytes) + 1);
    size_t length = 0;
    for (;;) {
        // With a cap of 100 and a claimed size of 10, the buffer grows 11, 22, 44, 88, 101.
        // Filling all 101 bytes proves the file is over the cap, while exactly 100 bytes still
        // pass.
        if (length == bytes.size()) {
            if (length > maxBytes) {
                return Fail(failure, EFileFailure::TooLarge, "", static_cast<long long>(length));
            }
            bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
        }
        const ssize_t count = read(file.Get(), bytes.data() + length, bytes.size() - length);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return Fail(failure, EFileFailure::Read, std::strerror(errno));
        }
        if (count == 0) {
            break;
        }
        length += static_cast<size_t>(count);
    }
    // Drops the spare room; an empty file ends here as an empty vector and success.
    bytes.resize(length);
    return true;
}
