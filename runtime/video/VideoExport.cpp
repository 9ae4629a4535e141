#include "VideoExport.h"

#include "FrameBuffer.h"
#include "OutputFile.h"
#include "System.h"
#include "VideoFormat.h"
#include "audio/Music.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Frames waiting for the writer thread; AddFrame blocks when this many are queued.
const size_t kMaxQueued = 4;
// The descriptor ffmpeg writes the file to, named to it as /proc/self/fd/4.
const int kOutputFd = 4;
// Descriptors handed to ffmpeg are first moved to this number or above, so that placing one
// at its number in ffmpeg never overwrites another still to be placed.
const int kFirstFreeFd = 10;
// Tries at a hidden name of its own before giving up.
const int kNameTries = 100;

// The file descriptor ffmpeg reads the soundtrack from ("pipe:3").
const int kSoundFd = 3;
// Music frames written to ffmpeg at a time: 100 ms.
const int kSoundChunkFrames = 4800;

// Writes all of `size` bytes; false when the reader has gone.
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

// Everything ffmpeg wrote to its error output, without trailing blank lines; empty if it wrote
// nothing.
std::string AllOutput(std::FILE* log) {
    if (log == nullptr) {
        return "";
    }
    std::fflush(log);
    std::rewind(log);
    std::string text;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, log)) > 0) {
        text.append(buffer, n);
    }
    const size_t end = text.find_last_not_of(" \t\r\n");
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

// ffmpeg's words after the reason: on the same line when it said one line, else each of its
// lines below, indented, so that nothing it said is cut off.
std::string Quoted(const std::string& said) {
    if (said.empty()) {
        return "";
    }
    if (said.find_first_of("\r\n") == std::string::npos) {
        return ": " + said;
    }
    std::string quoted = ":";
    size_t begin = 0;
    while (begin <= said.size()) {
        size_t end = said.find_first_of("\r\n", begin);
        if (end == std::string::npos) {
            end = said.size();
        }
        if (end > begin) {
            quoted += "\n  " + said.substr(begin, end - begin);
        }
        begin = end + 1;
    }
    return quoted;
}

// A file descriptor, closed when it goes.
class CFd {
public:
    CFd() = default;
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd() { Close(); }
    CFd(CFd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    CFd& operator=(CFd&& other) noexcept {
        if (this != &other) {
            Close();
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }
    bool Ok() const { return m_fd >= 0; }
    void Close() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

private:
    int m_fd = -1;
};

// A close-on-exec copy of `fd` numbered kFirstFreeFd or above.
CFd HighCopy(int fd) {
    return CFd(::fcntl(fd, F_DUPFD_CLOEXEC, kFirstFreeFd));
}

// A pipe whose ends are close-on-exec.
bool OpenPipe(CFd& readEnd, CFd& writeEnd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    readEnd = CFd(fds[0]);
    writeEnd = CFd(fds[1]);
    return true;
}

// The ffmpeg process. Going, it stops one still running (SIGTERM) and waits for it, so that no
// export leaves an ffmpeg behind.
class CChild {
public:
    ~CChild() {
        Signal(SIGTERM);
        Wait();
    }
    pid_t& Pid() { return m_pid; }
    bool Running() const { return m_pid > 0; }
    void Signal(int signal) {
        if (m_pid > 0) {
            kill(m_pid, signal);
        }
    }
    // Waits for the process to end: its wait status, or -1 when none was running.
    int Wait() {
        int raw = -1;
        if (m_pid > 0) {
            while (waitpid(m_pid, &raw, 0) < 0 && errno == EINTR) {
            }
            m_pid = -1;
        }
        return raw;
    }

private:
    pid_t m_pid = -1;
};

// Holds SIGPIPE back in the calling thread while it writes to ffmpeg, so that a pipe ffmpeg
// has closed shows up as a failed write instead of ending the process. A SIGPIPE raised
// meanwhile is taken before the thread lets the signal through again.
class CBrokenPipesHeld {
public:
    CBrokenPipesHeld() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_before);
    }
    ~CBrokenPipesHeld() {
        const timespec now = {0, 0};
        while (sigtimedwait(&m_pipe, nullptr, &now) == SIGPIPE) {
        }
        pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
    }
    CBrokenPipesHeld(const CBrokenPipesHeld&) = delete;
    CBrokenPipesHeld& operator=(const CBrokenPipesHeld&) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_before;
};

// What stood under a name: nothing, or a file of this identity.
struct SFileId {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const SFileId& other) const {
        return exists == other.exists &&
               (!exists || (device == other.device && inode == other.inode));
    }
};

SFileId IdOf(const std::string& path) {
    SFileId id;
    struct stat info;
    if (lstat(path.c_str(), &info) == 0) {
        id.exists = true;
        id.device = info.st_dev;
        id.inode = info.st_ino;
    }
    return id;
}

// The file ffmpeg writes, under a hidden name of its own beside the target. It is removed when
// it goes, unless it was committed: renamed onto the target.
class CPartialFile {
public:
    ~CPartialFile() {
        if (!m_committed && !m_path.empty()) {
            RemoveIfTheProcessDies("");
            ::unlink(m_path.c_str());
        }
    }

    // Creates ".NAME.XXXXXX.partial" beside `target`, exclusively and without following a
    // link. Notes what stands under the target now. False with the system's reason.
    bool Create(const std::string& target, std::string& reason) {
        // Looked at again here: what stands under the name may have changed since the run
        // began.
        if (!CheckOutputFile(target, true, reason)) {
            return false;
        }
        const size_t slash = target.rfind('/');
        m_dir = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
        const std::string stem = (slash == std::string::npos ? "" : target.substr(0, slash + 1)) +
                                 "." + target.substr(slash == std::string::npos ? 0 : slash + 1) +
                                 ".";
        static const char kLetters[] =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::random_device random;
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
            if (errno != EEXIST) {
                reason = std::strerror(errno);
                return false;
            }
        }
        reason = "no free name for a partial file beside it";
        return false;
    }

    int Fd() const { return m_fd.Get(); }

    // Renames the file onto the target, which must be as it was when the file was created:
    // of two exports to one name at once, only the first to finish keeps its file. While
    // looking and renaming, the target's folder is locked against other exports. False with
    // a reason (and the file stays to be removed). `replaced`: a file stood there.
    bool Commit(std::string& reason, bool& replaced) {
        struct stat info;
        if (fstat(m_fd.Get(), &info) != 0 || info.st_size == 0) {
            reason = "ffmpeg wrote nothing";
            return false;
        }
        CFd dir(::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dir.Ok() || flock(dir.Get(), LOCK_EX) != 0) {
            reason = std::strerror(errno);
            return false;
        }
        const SFileId now = IdOf(m_target);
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

private:
    CFd m_fd;
    std::string m_path;
    std::string m_dir;
    std::string m_target;
    SFileId m_before;
    bool m_committed = false;
};

// Two copies of the drawing area that frames are set aside in, each a framebuffer with one
// colour renderbuffer. A software rasterizer reads a framebuffer back only once all drawing
// into it has finished, and it draws a frame after the calls that make it have returned: so
// frame n is copied (a draw the rasterizer does after frame n's own) and read back one frame
// later, from its copy, while frame n + 1 is drawn into the drawing area.
class CFrameCopies {
public:
    ~CFrameCopies() {
        if (m_framebuffers[0] != 0) {
            glDeleteFramebuffers(2, m_framebuffers);
            glDeleteRenderbuffers(2, m_colours);
        }
    }
    bool Create(int width, int height) {
        glGenFramebuffers(2, m_framebuffers);
        glGenRenderbuffers(2, m_colours);
        bool complete = true;
        for (int i = 0; i < 2; ++i) {
            glBindRenderbuffer(GL_RENDERBUFFER, m_colours[i]);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
            glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffers[i]);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      m_colours[i]);
            complete =
                complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        return complete;
    }
    GLuint operator[](int index) const { return m_framebuffers[index]; }

private:
    GLuint m_framebuffers[2] = {0, 0};
    GLuint m_colours[2] = {0, 0};
};

struct SLogClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

// One export under way. Everything it holds is given back when it goes, in the order the
// members are destroyed after the destructor has stopped the threads: the ffmpeg process
// (stopped and waited for), the pipes, the pixel buffers, ffmpeg's log and last the partial
// file, removed unless committed.
struct CVideoExport::SImpl {
    std::string file;
    int width = 0;
    int height = 0;
    int fps = 0;
    CPartialFile partial;
    std::unique_ptr<std::FILE, SLogClose> log; // ffmpeg's error output, read when it fails
    CFrameCopies copies;
    int frames = 0;
    bool pending = false;       // copies[(frames - 1) % 2] holds a frame not yet queued
    std::vector<double> readMs; // time spent inside each read-back call
    CChild child;
    CFd pipe;

    std::thread writer;
    // The soundtrack goes to ffmpeg on its own pipe, from its own thread, so that neither
    // stream waits for the other whichever ffmpeg reads first.
    SVideoSound sound;
    CFd soundPipe;
    std::thread soundWriter;
    std::atomic<bool> soundFailed{false};
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<uint8_t>> queue;
    std::vector<std::vector<uint8_t>> spare; // written frames, filled again by the next ones
    bool closing = false;
    bool writeFailed = false;

    ~SImpl() {
        child.Signal(SIGTERM);
        Close();
    }

    void WriterLoop() {
        const CBrokenPipesHeld held;
        for (;;) {
            std::vector<uint8_t> frame;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [this] { return closing || !queue.empty(); });
                if (queue.empty()) {
                    return;
                }
                frame = std::move(queue.front());
                queue.pop_front();
            }
            changed.notify_all();
            const bool failed = !WriteAll(pipe.Get(), frame.data(), frame.size());
            std::lock_guard<std::mutex> lock(mutex);
            writeFailed = writeFailed || failed;
            spare.push_back(std::move(frame));
        }
    }

    // Writes the music frames the video lasts, then closes the pipe: ffmpeg finishes only when
    // both of its inputs have ended.
    void SoundLoop() {
        const CBrokenPipesHeld held;
        const int64_t total = static_cast<int64_t>(
            std::llround(static_cast<double>(sound.frames) * CMusic::kRate / fps));
        std::vector<int16_t> chunk(static_cast<size_t>(kSoundChunkFrames) * CMusic::kChannels);
        for (int64_t done = 0; done < total;) {
            const int n = static_cast<int>(std::min<int64_t>(kSoundChunkFrames, total - done));
            const int64_t from = sound.fromFrame + done;
            sound.music->WaitRendered(from + n);
            sound.music->Read(from, n, chunk.data());
            if (!WriteAll(soundPipe.Get(), chunk.data(),
                          static_cast<size_t>(n) * CMusic::kChannels * sizeof(int16_t))) {
                soundFailed = true;
                break;
            }
            done += n;
        }
        soundPipe.Close();
    }

    bool Queue(std::vector<uint8_t>&& frame) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return queue.size() < kMaxQueued || writeFailed; });
        if (writeFailed) {
            return false;
        }
        queue.push_back(std::move(frame));
        changed.notify_all();
        return true;
    }

    // Reads the copy that holds an earlier frame and queues its pixels. False when ffmpeg
    // takes no more frames.
    bool QueueCopy(int index) {
        std::vector<uint8_t> frame;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!spare.empty()) {
                frame = std::move(spare.back());
                spare.pop_back();
            }
        }
        const size_t size = static_cast<size_t>(width) * height * 4;
        frame.resize(size);
        GLint drawn = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &drawn);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, copies[index]);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        const auto began = std::chrono::steady_clock::now();
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        readMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
                .count());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(drawn));
        return Queue(std::move(frame));
    }

    // Ends the writer threads, closes ffmpeg's input and waits for it. Returns ffmpeg's wait
    // status, or -1 when no ffmpeg was running.
    int Close() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            closing = true;
        }
        changed.notify_all();
        if (writer.joinable()) {
            writer.join();
        }
        pipe.Close();
        if (soundWriter.joinable()) {
            soundWriter.join();
        }
        return child.Wait();
    }

    // Why the file was not made, from ffmpeg's wait status and all it wrote to its error
    // output.
    std::string FailureLine(int raw) {
        std::string why;
        if (raw == -1) {
            why = "ffmpeg is not running";
        } else if (WIFSIGNALED(raw)) {
            why = "ffmpeg was stopped by signal " + std::to_string(WTERMSIG(raw));
        } else if (WIFEXITED(raw) && WEXITSTATUS(raw) != 0) {
            why = "ffmpeg failed with exit status " + std::to_string(WEXITSTATUS(raw));
        } else {
            why = "ffmpeg stopped taking frames";
        }
        return "cannot export video to " + file + ": " + why + Quoted(AllOutput(log.get()));
    }

    // Starts ffmpeg with its inputs, log and output placed at their numbers.
    bool Spawn(const SVideoEncoding& encode, int videoIn, int soundIn, std::string& error) {
        CFd input = HighCopy(videoIn);
        CFd errors = HighCopy(fileno(log.get()));
        CFd output = HighCopy(partial.Fd());
        CFd soundInput = soundIn >= 0 ? HighCopy(soundIn) : CFd();
        if (!input.Ok() || !errors.Ok() || !output.Ok() || (soundIn >= 0 && !soundInput.Ok())) {
            error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
            return false;
        }
        std::vector<std::string> args = FfmpegArguments(encode);
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(&a[0]);
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input.Get(), STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errors.Get(), STDERR_FILENO);
        if (soundInput.Ok()) {
            posix_spawn_file_actions_adddup2(&actions, soundInput.Get(), kSoundFd);
        }
        posix_spawn_file_actions_adddup2(&actions, output.Get(), kOutputFd);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // ffmpeg takes signals the ordinary way, whatever this process holds back or ignores:
        // Ctrl-C reaches it as it reaches us.
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        const int spawned =
            posix_spawnp(&child.Pid(), "ffmpeg", &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (spawned != 0) {
            child.Pid() = -1;
            error = spawned == ENOENT
                        ? "cannot export video: ffmpeg is not on the PATH (apt-get install ffmpeg)"
                        : std::string("cannot start ffmpeg: ") + std::strerror(spawned);
            return false;
        }
        return true;
    }
};

CVideoExport::CVideoExport() = default;

CVideoExport::~CVideoExport() = default;

bool CVideoExport::Open(const std::string& file, int width, int height, int fps, int crf,
                        const std::string& preset, std::string& error, const SVideoSound& sound) {
    m_impl.reset();
    m_file = file;
    m_replaced = false;
    if (width % 2 != 0 || height % 2 != 0) {
        error = "cannot export video: yuv420p needs an even width and height, not " +
                std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    const bool withSound = sound.music != nullptr && sound.frames > 0;
    SVideoEncoding encode;
    encode.container = VideoContainerFor(file);
    encode.output = "/proc/self/fd/" + std::to_string(kOutputFd);
    encode.width = width;
    encode.height = height;
    encode.fps = fps;
    encode.crf = crf;
    encode.preset = preset;
    if (withSound) {
        encode.soundFd = kSoundFd;
        encode.soundRate = CMusic::kRate;
        encode.soundChannels = CMusic::kChannels;
    }
    if (encode.container == nullptr) {
        error = "cannot export video to " + file + ": no container for its name (use " +
                AcceptedVideoContainers() + ")";
        return false;
    }
    auto s = std::make_unique<SImpl>();
    s->file = file;
    s->width = width;
    s->height = height;
    s->fps = fps;
    // Made first: a folder that does not take the file gives a clearer line than ffmpeg.
    std::string reason;
    if (!s->partial.Create(file, reason)) {
        error = "cannot export video to " + file + ": " + reason;
        return false;
    }
    s->log.reset(std::tmpfile());
    CFd videoIn;
    CFd soundIn;
    if (s->log == nullptr || !OpenPipe(videoIn, s->pipe) ||
        (withSound && !OpenPipe(soundIn, s->soundPipe))) {
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        return false;
    }
    if (!s->Spawn(encode, videoIn.Get(), withSound ? soundIn.Get() : -1, error)) {
        return false;
    }
    if (!s->copies.Create(width, height)) {
        error = "cannot export video to " + file + ": no room for the frames' copies in the GL";
        return false;
    }
    SImpl& impl = *s;
    try {
        s->writer = std::thread([&impl] { impl.WriterLoop(); });
        if (withSound) {
            s->sound = sound;
            s->soundWriter = std::thread([&impl] { impl.SoundLoop(); });
        }
    } catch (const std::system_error& failure) {
        // Going, the export stops ffmpeg, the writer if it started, and removes its file.
        error = "cannot export video to " + file +
                ": cannot start a thread: " + failure.code().message();
        return false;
    }
    m_impl = std::move(s);
    return true;
}

bool CVideoExport::AddFrame(const CFrameBuffer& area, std::string& error) {
    if (m_impl == nullptr) {
        error = "cannot export video to " + m_file + ": the export is over";
        return false;
    }
    SImpl& s = *m_impl;
    const int index = s.frames % 2;
    // Set this frame aside in one copy: the GL copies it once it has drawn it. The copy of the
    // frame before is read back and goes to the writer; reading it waits at most for the
    // frame before to be drawn, while this frame's drawing goes on.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, area.Name());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.copies[index]);
    glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, s.width, s.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, area.Name());
    glPopAttrib();
    glFlush();
    if (s.pending && !s.QueueCopy(1 - index)) {
        error = s.FailureLine(s.Close());
        m_impl.reset();
        return false;
    }
    s.pending = true;
    ++s.frames;
    return true;
}

bool CVideoExport::Finish(std::string& error) {
    if (m_impl == nullptr) {
        error = "cannot export video to " + m_file + ": the export is over";
        return false;
    }
    // Whatever happens below, the export is over when this returns.
    const std::unique_ptr<SImpl> s = std::move(m_impl);
    const bool queued = !s->pending || s->QueueCopy((s->frames - 1) % 2);
    m_readMs = std::move(s->readMs);
    s->pending = false;
    const int raw = s->Close();
    if (!queued || s->writeFailed || s->soundFailed || !WIFEXITED(raw) || WEXITSTATUS(raw) != 0) {
        error = s->FailureLine(raw);
        return false;
    }
    std::string reason;
    if (!s->partial.Commit(reason, m_replaced)) {
        error = "cannot export video to " + s->file + ": " + reason;
        return false;
    }
    return true;
}

double CVideoExport::ReadMs(double part) const {
    if (m_readMs.empty()) {
        return 0.0;
    }
    std::vector<double> sorted = m_readMs;
    std::sort(sorted.begin(), sorted.end());
    const size_t at = static_cast<size_t>(part * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
}

void CVideoExport::Abort() {
    m_impl.reset();
}
