/*
 * Owns descriptors and child processes, and moves bytes between them. Pipes are made
 * close-on-exec, so a child started by CChildProcess::Start gets only the pipe ends placed for it.
 * Start records the process id, Terminate asks the child to stop, and Wait collects its end and
 * forgets the id.
 */
#include "Process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Descriptors handed to a child are first moved to this number or above, so that placing one
// at its number in the child never overwrites another still to be placed.
const int kFirstFreeFd = 10;

} // namespace

CFd& CFd::operator=(CFd&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void CFd::Close() {
    // Resetting to -1 keeps a second Close from closing a number that has since been reused.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

int DescriptorOf(std::FILE* file) {
    return fileno(file);
}

bool OpenPipe(CFd& readEnd, CFd& writeEnd) {
    int fds[2];
    // A write end that leaked into a child would keep the reader from ever seeing the end of the
    // data.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    readEnd = CFd(fds[0]);
    writeEnd = CFd(fds[1]);
    return true;
}

// A write may take only part: if 4 of 10 bytes go, the loop continues with the other 6. A result
// of 0 counts as failure, so the loop cannot spin.
bool WriteAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void WithBrokenPipesHeld(const std::function<void()>& body) {
    sigset_t pipe;
    sigset_t before;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &before);
    body();
    const timespec now = {0, 0};
    // A SIGPIPE raised in `body` is still pending; it is taken off here, as restoring the mask
    // would otherwise deliver it.
    while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void WithSignalsBlocked(const std::function<void()>& body) {
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    try {
        body();
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        throw;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// Wait has no time limit, so this lasts until the child has ended.
CChildProcess::~CChildProcess() {
    Terminate();
    Wait();
}

int CChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<SChildFd>& fds) {
    std::vector<CFd> copies;
    for (const SChildFd& placed : fds) {
        if (placed.fd >= 0) {
            // To place 4 at 3 and 3 at 4 directly, the first dup2 would overwrite 3; copies at 10
            // and above both survive, for places below 10.
            copies.emplace_back(::fcntl(placed.fd, F_DUPFD_CLOEXEC, kFirstFreeFd));
            if (!copies.back().Ok()) {
                return errno;
            }
        }
    }
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into `words`, which must not change until the spawn is done.
    for (std::string& word : words) {
        argv.push_back(&word[0]);
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    size_t copy = 0;
    for (const SChildFd& placed : fds) {
        // `copy` advances only for entries that have a descriptor, in step with how `copies` was
        // filled.
        if (placed.fd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, copies[copy++].Get(), placed.at);
        } else {
            posix_spawn_file_actions_addopen(&actions, placed.at, "/dev/null", O_WRONLY, 0);
        }
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Ignored signals and the mask pass through exec, so both are reset; otherwise a child could
    // inherit a blocked SIGTERM and not heed Terminate.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        sigaddset(&defaults, signal);
    }
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int spawned =
        posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // Overwrites the id, so an earlier child must be waited for first.
    m_pid = spawned == 0 ? pid : -1;
    return spawned;
}

void CChildProcess::Terminate() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
    }
}

SChildEnd CChildProcess::Wait() {
    SChildEnd end;
    if (m_pid <= 0) {
        return end;
    }
    int raw = -1;
    while (waitpid(m_pid, &raw, 0) < 0 && errno == EINTR) {
    }
    // The id may be reused once the child is collected, and Terminate must not signal a stranger.
    m_pid = -1;
    // -1: it could not be waited for, as if it had not run.
    end.ran = raw != -1;
    end.signalled = WIFSIGNALED(raw);
    end.signal = end.signalled ? WTERMSIG(raw) : 0;
    // A child killed by SIGTERM also has status 0, so `signalled` must be looked at before 0 is
    // taken as success.
    end.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 0;
    return end;
}
