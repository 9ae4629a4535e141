/*
 * Decides how an output path may be written, and then writes it. FindOutputWay sorts a name by
 * what stands under it, and both the early check of a file and the COutputFile constructor go by
 * its answer. The caller makes a COutputFile, writes to File() and calls Commit; in the Replace
 * way the data stays in a temporary file in the same folder until then. Without a successful
 * Commit the destructor removes that temporary file.
 */
#include "OutputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An inode number is unique only within its device, so both must match.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `info` is the file that descriptor `fd` has open.
bool IsOpenAs(const struct stat& info, int fd) {
    struct stat open;
    return fstat(fd, &open) == 0 && SameFile(info, open);
}

// The folder a name lies in: "." for a bare name, "/" for one at the root.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // "/a.png" has its slash at 0, where the substring would be empty; "out/a.png" gives "out".
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Why this user cannot add files to the folder `dir`, or "".
std::string FolderRefusal(const std::string& dir) {
    struct stat info;
    if (stat(dir.c_str(), &info) != 0) {
        return errno == ENOENT ? "its folder " + dir + " does not exist"
                               : "its folder " + dir + ": " + std::strerror(errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        return dir + " is not a folder";
    }
    // Adding a name to a folder takes write and search permission together.
    if (access(dir.c_str(), W_OK | X_OK) != 0) {
        return "its folder " + dir + " takes no new files: " + std::strerror(errno);
    }
    return "";
}

} // namespace

// Looks at the name itself first (lstat) and follows links only afterwards (stat). A regular file
// therefore gives Replace even when standard output is redirected to it; only a link can give one
// of the stream ways.
bool FindOutputWay(const std::string& path, EOutputWay& way, std::string& reason) {
    way = EOutputWay::Replace;
    struct stat link;
    if (lstat(path.c_str(), &link) != 0) {
        if (errno == ENOENT) {
            return true;
        }
        reason = std::strerror(errno);
        return false;
    }
    if (S_ISREG(link.st_mode)) {
        return true;
    }
    const bool isLink = S_ISLNK(link.st_mode);
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        reason = isLink && errno == ENOENT ? "it is a symbolic link to nothing"
                                           : std::string(std::strerror(errno));
        return false;
    }
    // Comes before the device test: a link that leads to what descriptor 1 has open is written
    // through the program's own stream, even if that is a terminal or a pipe. When descriptors 1
    // and 2 share one file, standard output is chosen.
    if (isLink && IsOpenAs(info, STDOUT_FILENO)) {
        way = EOutputWay::StandardOutput;
        return true;
    }
    if (isLink && IsOpenAs(info, STDERR_FILENO)) {
        way = EOutputWay::StandardError;
        return true;
    }
    if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
        way = EOutputWay::Device;
        return true;
    }
    if (S_ISDIR(info.st_mode)) {
        reason = "it is a folder";
    } else if (S_ISREG(info.st_mode)) {
        reason = "it is a symbolic link to a file (name that file itself)";
    } else if (S_ISBLK(info.st_mode)) {
        reason = "it is a block device";
    } else {
        reason = "it is a socket";
    }
    return false;
}

bool CheckOutputFile(const std::string& path, bool replaceOnly, std::string& reason) {
    EOutputWay way;
    if (!FindOutputWay(path, way, reason)) {
        return false;
    }
    if (way != EOutputWay::Replace) {
        if (replaceOnly) {
            reason = "it is not a regular file";
            return false;
        }
        // The streams are open already, so only a device has its write permission looked at.
        if (way == EOutputWay::Device && access(path.c_str(), W_OK) != 0) {
            reason = std::strerror(errno);
            return false;
        }
        return true;
    }
    // Only the folder is looked at, since a rename needs rights there and not on the earlier file.
    reason = FolderRefusal(FolderOf(path));
    return reason.empty();
}

bool CheckOutputFolder(const std::string& path, std::string& reason) {
    std::string dir = path;
    // With its slash left on, "shots/" would make FolderOf give "shots" itself and not the folder
    // above. A lone "/" is kept.
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    struct stat info;
    if (stat(dir.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) {
            reason = "it is not a folder";
            return false;
        }
        if (access(dir.c_str(), W_OK | X_OK) != 0) {
            reason = std::string("it takes no new files: ") + std::strerror(errno);
            return false;
        }
        return true;
    }
    // ENOTDIR goes on to the climb too: for "a.txt/shots", with a.txt a regular file, the climb
    // stops at a.txt and names it as the obstacle.
    if (errno != ENOENT && errno != ENOTDIR) {
        reason = std::strerror(errno);
        return false;
    }
    // A missing folder is made with its parents: the nearest one that exists must take them.
    for (std::string above = FolderOf(dir);; above = FolderOf(above)) {
        if (stat(above.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) {
                reason = above + " is not a folder";
                return false;
            }
            if (access(above.c_str(), W_OK | X_OK) != 0) {
                reason = "cannot make it in " + above + ": " + std::strerror(errno);
                return false;
            }
            return true;
        }
        // The climb ends here at the latest: a missing "a/b/c" tries "a/b", then "a", then ".".
        if ((errno != ENOENT && errno != ENOTDIR) || above == "." || above == "/") {
            reason = above + ": " + std::strerror(errno);
            return false;
        }
    }
}

bool MakeDirectories(const std::string& path, std::string& error) {
    std::string partial;
    // Runs one step past the end so that the last part is made too. For "a/b", mkdir gets "a" at i
    // = 1 and "a/b" at i = 3. At a leading slash `partial` is still empty and nothing is made.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
                error = partial + ": " + std::strerror(errno);
                return false;
            }
        }
        if (i < path.size()) {
            partial += path[i];
        }
    }
    return true;
}

// A failure leaves m_file null and m_error set, so callers must look at File() before they write.
COutputFile::COutputFile(const std::string& path) : m_path(path) {
    std::string reason;
    if (!FindOutputWay(path, m_way, reason)) {
        m_error = reason;
        return;
    }
    switch (m_way) {
    case EOutputWay::StandardOutput:
        m_file = stdout;
        return;
    case EOutputWay::StandardError:
        m_file = stderr;
        return;
    // Opened without O_CREAT or O_TRUNC: a name that has vanished gives an error, and a regular
    // file put there is not emptied before the check below.
    case EOutputWay::Device: {
        // A FIFO waits here for its reader, as it does for tee.
        const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            Fail(errno);
            return;
        }
        // What was opened must still be what was looked at, never a file put there since.
        struct stat info;
        if (fstat(fd, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) {
            close(fd);
            m_error = "it changed while it was opened";
            return;
        }
        m_file = fdopen(fd, "wb");
        if (m_file == nullptr) {
            Fail(errno);
            close(fd);
        }
        return;
    }
    case EOutputWay::Replace:
        break;
    }
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // Being in the same folder lets the later rename swap the name in one step. "out/a.png" gives
    // "out/.a.png.XXXXXX", whose six X mkostemp overwrites in place.
    m_temporary = dir + "." + base + ".XXXXXX";
    const int fd = mkostemp(&m_temporary[0], O_CLOEXEC);
    if (fd < 0) {
        Fail(errno);
        // No file was made, so the destructor must find no name to unlink.
        m_temporary.clear();
        return;
    }
    // mkostemp makes the file private; what the program writes is for anyone to read.
    fchmod(fd, 0644);
    m_file = fdopen(fd, "wb");
    if (m_file == nullptr) {
        Fail(errno);
        close(fd);
    }
}

COutputFile::~COutputFile() {
    if (m_file != nullptr && m_file != stdout && m_file != stderr) {
        std::fclose(m_file);
    }
    if (!m_temporary.empty()) {
        unlink(m_temporary.c_str());
    }
}

void COutputFile::Fail(int error) {
    // ferror can tell of an earlier failed write when errno is 0; that becomes a general I/O error
    // instead of "Success".
    m_error = std::strerror(error != 0 ? error : EIO);
}

// Works once: m_file is taken at the start, so File() is null from here on and a second call
// returns false.
bool COutputFile::Commit() {
    std::FILE* file = m_file;
    m_file = nullptr;
    if (file == nullptr) {
        if (m_error.empty()) {
            Fail(EBADF);
        }
        return false;
    }
    if (m_way == EOutputWay::StandardOutput || m_way == EOutputWay::StandardError) {
        errno = 0;
        if (std::fflush(file) != 0 || std::ferror(file) != 0) {
            Fail(errno);
            return false;
        }
        return true;
    }
    // fsync comes before the rename, so the name never goes to data the disk has refused. A FIFO
    // or a terminal cannot be synced and is only flushed.
    if (std::fflush(file) != 0 || std::ferror(file) != 0 ||
        (m_way == EOutputWay::Replace && fsync(fileno(file)) != 0)) {
        Fail(errno);
        std::fclose(file);
        return false;
    }
    if (std::fclose(file) != 0) {
        Fail(errno);
        return false;
    }
    if (m_way == EOutputWay::Replace) {
        if (rename(m_temporary.c_str(), m_path.c_str()) != 0) {
            Fail(errno);
            return false;
        }
        // Cleared only after the rename; when that fails, the destructor still removes the
        // temporary file.
        m_temporary.clear();
    }
    return true;
}
