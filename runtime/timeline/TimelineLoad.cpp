// Reading a script from its file, then parsing and checking it: --check in one call. The file
// may come from anywhere (a --data folder, an edit during a show), so what is read is bounded:
// a regular file only, never more than kTimelineMaxBytes.
#include "TimelineDiagnostics.h"
#include "TimelineScript.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file descriptor closed when it goes out of scope.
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
    return "not a plain file";
}

std::string TooLarge() {
    return "larger than a script may be (" + std::to_string(kTimelineMaxBytes) + " bytes, " +
           std::to_string(kTimelineMaxBytes / (1024 * 1024)) + " MiB)";
}

// Reads the whole file at `path` into `text`. Returns an empty string, or why it cannot.
std::string ReadScript(const std::string& path, std::string& text) {
    // O_NONBLOCK: opening a FIFO without a writer returns at once instead of waiting for one;
    // the file's kind is then checked on what was opened, so a swap in between changes nothing.
    CFileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0) {
        return std::string("cannot open: ") + std::strerror(errno);
    }
    struct stat info {};
    if (fstat(file.Get(), &info) != 0) {
        return std::string("cannot read: ") + std::strerror(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return std::string("not a regular file (") + FileKind(info.st_mode) +
               "): a script must be a plain file";
    }
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > kTimelineMaxBytes) {
        return TooLarge();
    }
    // One byte more than the cap tells a file that grew since fstat.
    text.resize(kTimelineMaxBytes + 1);
    size_t length = 0;
    while (length < text.size()) {
        ssize_t count = read(file.Get(), &text[length], text.size() - length);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return std::string("cannot read: ") + std::strerror(errno);
        }
        if (count == 0) {
            break;
        }
        length += static_cast<size_t>(count);
    }
    if (length > kTimelineMaxBytes) {
        return TooLarge();
    }
    text.resize(length);
    text.shrink_to_fit();
    return "";
}

} // namespace

bool LoadTimeline(const std::string& path, const std::string& displayName,
                  const std::vector<std::string>& effectNames,
                  const std::vector<STimelineParam>& params, STimeline& timeline,
                  std::vector<SDiagnostic>& diagnostics) {
    std::string text;
    std::string failure = ReadScript(path, text);
    if (!failure.empty()) {
        diagnostics.push_back({path, 0, false, failure});
        return false;
    }
    STimeline loaded;
    loaded.file = displayName;
    timeline_detail::CDiagnosticList list(displayName);
    timeline_detail::ParseScript(text, effectNames, loaded, list);
    timeline_detail::LintScript(loaded, params, list);
    list.AppendTo(diagnostics);
    if (list.ErrorCount() != 0) {
        return false;
    }
    timeline = std::move(loaded);
    return true;
}
