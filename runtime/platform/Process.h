// Processes and pipes: descriptors that close themselves, pipes, writing all of a buffer, and a
// child process started with descriptors of this one placed at numbers of its own. No OS type
// appears here.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// A file descriptor, closed when it goes.
class CFd {
public:
    CFd() = default;
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd() { Close(); }
    CFd(CFd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    CFd& operator=(CFd&& other) noexcept;
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }
    bool Ok() const { return m_fd >= 0; }
    void Close();
    // Gives the descriptor up without closing it.
    int Release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd = -1;
};

// The descriptor a stream writes through.
int DescriptorOf(std::FILE* file);
// A pipe whose ends are close-on-exec; false with errno set.
bool OpenPipe(CFd& readEnd, CFd& writeEnd);
// Writes all of `size` bytes; false when the reader has gone.
bool WriteAll(int fd, const void* data, size_t size);

// Runs `body` with SIGPIPE held back in the calling thread, so that a pipe whose reader has
// closed shows up as a failed write instead of ending the process. A SIGPIPE raised meanwhile
// is taken before the thread lets the signal through again.
void WithBrokenPipesHeld(const std::function<void()>& body);
// Runs `body` with every signal blocked in the calling thread: threads it starts inherit that,
// so that a signal for the process (Ctrl-C, SIGTERM) reaches the threads that watch for it.
void WithSignalsBlocked(const std::function<void()>& body);

// How a child process ended.
struct SChildEnd {
    bool ran = false;       // false: no process was running to wait for
    bool signalled = false; // ended by signal `signal`
    int signal = 0;
    int status = 0; // its exit status when it exited
    bool Succeeded() const { return ran && !signalled && status == 0; }
};

// One of this process's descriptors given to the child as number `at` (0 its standard input,
// 1 output, 2 error); `fd` -1 gives it /dev/null, written to.
struct SChildFd {
    int fd = -1;
    int at = 0;
};

// A child process. It takes Ctrl-C, SIGTERM, SIGHUP and SIGPIPE the ordinary way, whatever this
// process holds back or ignores. Going, it stops one still running (SIGTERM) and waits for it.
class CChildProcess {
public:
    CChildProcess() = default;
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // Starts `program` (looked for on the PATH unless it holds a '/') with `args` after its
    // name, and `fds` placed. 0, or the errno of why it did not start (ENOENT: not found).
    int Start(const std::string& program, const std::vector<std::string>& args,
              const std::vector<SChildFd>& fds);
    bool Running() const { return m_pid > 0; }
    // Asks it to stop (SIGTERM); nothing when none runs.
    void Terminate();
    // Waits for it to end.
    SChildEnd Wait();

private:
    int m_pid = -1;
};
