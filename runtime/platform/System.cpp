#include "System.h"

#include "Process.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface (its header comes with clang only).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Freed memory up to this much stays in the process instead of going back to the system.
const int kKeptMemory = 256 * 1024 * 1024;
// Blocks up to this size come from the heap, where they are reused, not from mappings of
// their own that are undone on every free; 32 MB is the largest value the C library takes.
const int kHeapBlockLimit = 32 * 1024 * 1024;
// Heaps the threads share. Unbounded, the C library gives each thread that allocates (the GL
// driver starts one a core) a heap of its own when two meet, each taking 64 MB of address space
// at that moment: 2.8 GB for the smallest show on 15 cores, where one heap takes 0.54 GB for
// the same CPU time. Under a limit on the address space a heap made in the middle of the GL
// driver's work is what it fails on.
const int kArenas = 1;

// A "VmRSS:" style field of /proc/self/status in kB, or -1.
long StatusKb(const char* field) {
    FILE* file = std::fopen("/proc/self/status", "r");
    if (file == nullptr) {
        return -1;
    }
    long kb = -1;
    char line[256];
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::strncmp(line, field, length) == 0) {
            // strtol skips the blanks after the colon and stops at the unit, so "VmRSS:   5120 kB"
            // gives 5120.
            kb = std::strtol(line + length, nullptr, 10);
            break;
        }
    }
    std::fclose(file);
    return kb;
}

} // namespace

FEnvironment ProcessEnvironment() {
    return [](const char* name) -> const char* { return std::getenv(name); };
}

namespace {

// Holding and letting through both take their set from here, so they cover the same signals;
// Interrupted tests the three by name and has to follow a change made here.
sigset_t InterruptSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

void HoldInterrupts() {
    const sigset_t set = InterruptSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void LetInterruptsThrough() {
    const sigset_t set = InterruptSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

// Looking does not take a signal off the pending set, so once true this stays true until the
// signal is let through.
bool Interrupted() {
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1 ||
           sigismember(&pending, SIGHUP) == 1;
}

void IgnoreBrokenPipes() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

std::string StandardOutputError(int earlier) {
    // Cleared first, so that a leftover errno from some unrelated call is not taken for the
    // flush's reason.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int flushError = errno;
    if (earlier != 0) {
        return std::strerror(earlier);
    }
    if (!flushed) {
        return std::strerror(flushError != 0 ? flushError : EIO);
    }
    // The flush can succeed although an earlier write failed: the stream's error flag remembers
    // that but not why, so the general EIO stands in.
    return std::ferror(stdout) != 0 ? std::strerror(EIO) : "";
}

namespace {

// Read by a signal handler, so kept in fixed storage written before the flag that says it
// holds a name. The one process-wide record of the runtime: a crash knows nothing else.
char g_dyingRemoves[4096];
std::atomic<bool> g_dyingRemovesSet{false};

[[maybe_unused]] void OnCrash(int signal) {
    RemoveWhatTheProcessLeaves();
    // The handler was reset on entry: the signal now does what it ordinarily does.
    raise(signal);
}

} // namespace

void RemoveIfTheProcessDies(const std::string& path) {
    g_dyingRemovesSet = false;
    if (path.empty() || path.size() >= sizeof g_dyingRemoves) {
        return;
    }
    std::memcpy(g_dyingRemoves, path.c_str(), path.size() + 1);
    g_dyingRemovesSet = true;
#if !defined(__SANITIZE_ADDRESS__)
    // The address sanitizer reports crashes itself, from handlers of its own.
    static const bool installed = [] {
        struct sigaction crash = {};
        crash.sa_handler = OnCrash;
        crash.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigemptyset(&crash.sa_mask);
        for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
            sigaction(signal, &crash, nullptr);
        }
        return true;
    }();
    (void)installed;
#endif
}

void RemoveWhatTheProcessLeaves() {
    if (g_dyingRemovesSet.exchange(false)) {
        unlink(g_dyingRemoves);
    }
}

void KeepFreedMemoryForRendering() {
    mallopt(M_TRIM_THRESHOLD, kKeptMemory);
    mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
    mallopt(M_ARENA_MAX, kArenas);
}

long HeapInUseKb() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    const struct mallinfo2 info = mallinfo2();
    // The first figure counts blocks in use within the heap, the second those with mappings of
    // their own; a block above kHeapBlockLimit shows up only in the second.
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
#endif
}

long ResidentKb() {
    return StatusKb("VmRSS:");
}

long PeakResidentKb() {
    return StatusKb("VmHWM:");
}

long PeakAddressSpaceKb() {
    return StatusKb("VmPeak:");
}

int RasterizerThreadsFor(int cores, long long areaPixels) {
    // A paced frame wakes every thread, and a thread beyond what the frame needs costs CPU
    // without a larger picture. On 15 cores at 1280x720, 8 threads kept every frame of the
    // heaviest scene at the full size with the late frames of 15, for 14 to 20 % less CPU.
    const long long kPixelsForEight = 1280LL * 720LL;
    const long long wanted =
        std::max(2LL, (8 * areaPixels + kPixelsForEight - 1) / kPixelsForEight);
    return static_cast<int>(std::max(1LL, std::min<long long>(cores, wanted)));
}

std::string ChooseRasterizerThreads(int areaWidth, int areaHeight) {
    const char* set = std::getenv("LP_NUM_THREADS");
    if (set != nullptr && *set != '\0') {
        return std::string("rasterizer threads: ") + set + ", as LP_NUM_THREADS says";
    }
    const int cores = UsableCpus();
    const int threads = RasterizerThreadsFor(cores, static_cast<long long>(areaWidth) * areaHeight);
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    if (threads < cores) {
        return "rasterizer threads: " + std::to_string(threads) + " of the " +
               std::to_string(cores) + " cores this process may run on, enough for a " +
               std::to_string(areaWidth) + "x" + std::to_string(areaHeight) +
               " area (LP_NUM_THREADS unset; every paced frame wakes each thread)";
    }
    return "rasterizer threads: " + std::to_string(threads) +
           ", one a core this process may run on (LP_NUM_THREADS unset; more threads than cores "
           "made more late frames)";
}

// Left to the scheduler, the two threads of two cores were often queued on one core while the
// other stood idle, and a frame took twice as long (perf sched: one thread waiting 4 to 6 ms
// behind the other, a frame in five at half size in the heaviest scene). The driver hands its
// work out tile by tile to whichever thread asks next, so a thread held up on a core that
// something else needs leaves its tiles to the others.
std::string SpreadRasterizerThreads() {
    cpu_set_t usable;
    CPU_ZERO(&usable);
    if (sched_getaffinity(0, sizeof usable, &usable) != 0) {
        return std::string("rasterizer threads left to the scheduler: ") + std::strerror(errno);
    }
    std::vector<int> cores;
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (CPU_ISSET(core, &usable)) {
            cores.push_back(core);
        }
    }
    // The driver's threads by their number, each with its thread id.
    std::vector<std::pair<int, pid_t>> threads;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            const std::string tid = entry->d_name;
            if (tid.empty() || tid[0] == '.') {
                continue;
            }
            std::FILE* file = std::fopen(("/proc/self/task/" + tid + "/comm").c_str(), "r");
            if (file == nullptr) {
                continue;
            }
            char name[32] = {0};
            const bool read = std::fgets(name, sizeof name, file) != nullptr;
            std::fclose(file);
            int number = -1;
            char rest = 0;
            if (read && std::sscanf(name, "llvmpipe-%d%c", &number, &rest) == 2 && rest == '\n' &&
                number >= 0) {
                threads.emplace_back(number, static_cast<pid_t>(std::atol(tid.c_str())));
            }
        }
        closedir(tasks);
    }
    if (threads.empty()) {
        return "no rasterizer threads of llvmpipe's to hold to a core each";
    }
    if (threads.size() > cores.size()) {
        return "rasterizer threads left to the scheduler: more threads (" +
               std::to_string(threads.size()) + ") than cores (" + std::to_string(cores.size()) +
               ")";
    }
    std::sort(threads.begin(), threads.end());
    std::string placed;
    for (size_t i = 0; i < threads.size(); ++i) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cores[i], &one);
        if (sched_setaffinity(threads[i].second, sizeof one, &one) != 0) {
            return "rasterizer threads left to the scheduler: llvmpipe-" +
                   std::to_string(threads[i].first) + ": " + std::strerror(errno);
        }
        placed += (i == 0 ? "" : ", ") + std::to_string(cores[i]);
    }
    return "rasterizer threads held to a core each: " + placed;
}

bool RoomForTheGLDriver(std::string& error) {
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return true;
    }
    // Measured with llvmpipe, whose context starts a rasterizer thread a core (LP_NUM_THREADS
    // says how many, when set): 232 MB of address space with one thread and 16.5 MB for each
    // further one. The room looked for is 128 MB more, for what the driver takes once it draws
    // and for what other threads take meanwhile (pictures decoded ahead): with less, the driver
    // still crashed now and then under a limit just above what it needs.
    const char* threadsSet = std::getenv("LP_NUM_THREADS");
    // The driver counts the cores this process may run on, as taskset or a container sets.
    long threads = threadsSet != nullptr ? std::strtol(threadsSet, nullptr, 10) : UsableCpus();
    threads = std::max(1L, threads);
    const size_t needed = static_cast<size_t>(240 + 128 + 17 * threads) * 1024 * 1024;
    void* room =
        mmap(nullptr, needed, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED) {
        error = "out of memory: the GL driver takes about " + std::to_string(needed >> 20) +
                " MB of address space to start, more than the limit on it (ulimit -v) leaves";
        return false;
    }
    munmap(room, needed);
    return true;
}

double MsSinceProcessStart() {
    // Field 22 of /proc/self/stat: clock ticks from boot to the process's start. The command
    // name before it may hold spaces and parentheses, so fields are counted after its last ')'.
    std::FILE* file = std::fopen("/proc/self/stat", "r");
    if (file == nullptr) {
        return -1.0;
    }
    char text[1024];
    const size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[length] = '\0';
    const char* at = std::strrchr(text, ')');
    if (at == nullptr) {
        return -1.0;
    }
    // After ')' comes field 3; field 22 is 19 fields further on.
    unsigned long long startTicks = 0;
    // The blank right after ')' makes this 3, and the twentieth blank makes it 22, with the number
    // starting just behind it.
    int field = 2;
    for (const char* p = at + 1; *p != '\0' && field < 22; ++p) {
        if (*p == ' ') {
            ++field;
            if (field == 22) {
                startTicks = std::strtoull(p + 1, nullptr, 10);
            }
        }
    }
    // The kernel's start time includes time spent suspended, as this clock does; CLOCK_MONOTONIC
    // leaves that out and would give too small a difference.
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    // With 100 ticks a second, a start at tick 12000 is 120000 ms; at 120350 ms since boot the
    // result is 350.
    return nowMs - startTicks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::string ExecutablePath() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return "";
    }
    path[n] = '\0';
    return path;
}

std::string ExecutableDir() {
    const std::string path = ExecutablePath();
    return path.substr(0, path.rfind('/'));
}

CSelfRun::CSelfRun() = default;

CSelfRun::~CSelfRun() {
    if (m_output != nullptr) {
        std::fclose(m_output);
    }
}

bool CSelfRun::Start(const std::vector<std::string>& args) {
    CFd readEnd;
    CFd writeEnd;
    if (!OpenPipe(readEnd, writeEnd)) {
        return false;
    }
    m_child = std::make_unique<CChildProcess>();
    const int spawned = m_child->Start("/proc/self/exe", args, {{writeEnd.Get(), 1}, {-1, 2}});
    writeEnd.Close();
    if (spawned != 0) {
        return false;
    }
    m_output = fdopen(readEnd.Get(), "r");
    if (m_output == nullptr) {
        return false;
    }
    // The stream closes the descriptor from now on.
    static_cast<void>(readEnd.Release());
    return true;
}

bool CSelfRun::ReadLine(std::string& line) {
    line.clear();
    if (m_output == nullptr) {
        return false;
    }
    for (int c = std::fgetc(m_output); c != EOF; c = std::fgetc(m_output)) {
        if (c == '\n') {
            return true;
        }
        line.push_back(static_cast<char>(c));
    }
    // A last line without a newline still counts. An empty line returns true with `line` empty, so
    // callers must go by the result, not the text.
    return !line.empty();
}

std::string WorkingDir() {
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string();
}

bool IsDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool SFileStamp::operator==(const SFileStamp& other) const {
    return exists == other.exists && device == other.device && inode == other.inode &&
           size == other.size && modifiedNs == other.modifiedNs && changedNs == other.changedNs;
}

SFileStamp FileStamp(const std::string& path) {
    SFileStamp stamp;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        return stamp;
    }
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modifiedNs = info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
    stamp.changedNs = info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec;
    return stamp;
}

std::string UserCacheFolder(const FEnvironment& env, const std::string& name, std::string& reason) {
    const char* cache = env("XDG_CACHE_HOME");
    std::string base;
    if (cache != nullptr && cache[0] == '/') {
        base = cache;
    } else {
        const char* home = env("HOME");
        if (home == nullptr || home[0] != '/') {
            reason = "neither XDG_CACHE_HOME nor HOME names an absolute folder";
            return "";
        }
        base = std::string(home) + "/.cache";
    }
    const std::string folder = base + "/" + name;
    // Each missing folder on the way is made for this user alone, as the XDG rules ask of the
    // cache's own.
    for (size_t slash = 1; slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, folder.find('/', slash + 1));
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            reason = part + ": " + std::strerror(errno);
            return "";
        }
    }
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0) {
        reason = folder + ": " + std::strerror(errno);
        return "";
    }
    if (S_ISLNK(info.st_mode)) {
        reason = folder + ": it is a link";
    } else if (!S_ISDIR(info.st_mode)) {
        reason = folder + ": not a folder";
    } else if (info.st_uid != geteuid()) {
        reason = folder + ": another user's folder";
    } else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        reason = folder + ": others may write into it";
    } else {
        return folder;
    }
    return "";
}

int UsableCpus() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const long usable = sched_getaffinity(0, sizeof cores, &cores) == 0
                            ? CPU_COUNT(&cores)
                            : sysconf(_SC_NPROCESSORS_ONLN);
    return static_cast<int>(std::max(1L, usable));
}

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool StandardErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

bool PathExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string FindFolderHolding(const std::vector<std::string>& folders, const std::string& file) {
    for (const std::string& dir : folders) {
        // An empty folder name is skipped because "/" + file would look in the root folder.
        if (!dir.empty() && PathExists(dir + "/" + file)) {
            return dir;
        }
    }
    return folders.empty() ? std::string() : folders.front();
}

bool ReadFileInPieces(const std::string& path, bool followLinks,
                      const std::function<void(const void* data, size_t size)>& piece,
                      std::string& error) {
    CFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW)));
    struct stat info;
    if (!fd.Ok() || fstat(fd.Get(), &info) != 0) {
        error = path + ": " + (errno == ELOOP ? "it is a link" : std::strerror(errno));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = path + ": not a regular file";
        return false;
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = read(fd.Get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
        if (n == 0) {
            return true;
        }
        piece(buffer.data(), static_cast<size_t>(n));
    }
}
