#include "VideoExport.h"

#include "FrameBuffer.h"
#include "audio/Music.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Frames waiting for the writer thread; AddFrame blocks when this many are queued.
const size_t kMaxQueued = 4;

// The finished file appears only when ffmpeg succeeded: until then it is written under a
// hidden name beside it, with the same extension so that ffmpeg picks the same container.
std::string PartialPath(const std::string& file) {
    const size_t slash = file.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : file.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    return dir + ".partial-" + name;
}

// The file descriptor ffmpeg reads the soundtrack from ("pipe:3").
const int kSoundFd = 3;
// Music frames written to ffmpeg at a time: 100 ms.
const int kSoundChunkFrames = 4800;

// Opus where the container is WebM or Matroska, AAC (MP4, MOV) otherwise.
bool WantsOpus(const std::string& file) {
    const size_t dot = file.rfind('.');
    std::string extension = dot == std::string::npos ? "" : file.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "webm" || extension == "mkv";
}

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

// A close-on-exec pipe for the soundtrack whose reading end is not the descriptor it is to
// become in ffmpeg: a descriptor duplicated onto itself would keep its close-on-exec flag.
bool OpenSoundPipe(int fds[2]) {
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    if (fds[0] == kSoundFd) {
        const int moved = ::fcntl(fds[0], F_DUPFD_CLOEXEC, kSoundFd + 1);
        ::close(fds[0]);
        fds[0] = moved;
        if (moved < 0) {
            ::close(fds[1]);
            return false;
        }
    }
    return true;
}

// The last line ffmpeg wrote to its error output; empty if it wrote nothing.
std::string LastLine(std::FILE* log) {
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
    if (end == std::string::npos) {
        return "";
    }
    const size_t newline = text.find_last_of("\r\n", end);
    const size_t begin = newline == std::string::npos ? 0 : newline + 1;
    return text.substr(begin, end + 1 - begin);
}

} // namespace

struct CVideoExport::SImpl {
    std::string file;
    std::string partial;
    int width = 0;
    int height = 0;
    pid_t child = -1;
    int pipe = -1;
    std::FILE* log = nullptr; // ffmpeg's error output, read when it fails
    bool signalsChanged = false;
    struct sigaction oldPipeAction = {};
    GLuint buffers[2] = {0, 0}; // pixel buffers: one being filled while the other is read
    int frames = 0;
    bool pending = false; // buffers[(frames - 1) % 2] holds a frame not yet queued

    std::thread writer;
    // The soundtrack goes to ffmpeg on its own pipe, from its own thread, so that neither
    // stream waits for the other whichever ffmpeg reads first.
    SVideoSound sound;
    int soundPipe = -1;
    std::thread soundWriter;
    std::atomic<bool> soundFailed{false};
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<uint8_t>> queue;
    std::vector<std::vector<uint8_t>> spare; // written frames, filled again by the next ones
    bool closing = false;
    bool writeFailed = false;

    void WriterLoop() {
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
            size_t written = 0;
            bool failed = false;
            while (written < frame.size() && !failed) {
                const ssize_t n = ::write(pipe, frame.data() + written, frame.size() - written);
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                failed = n <= 0;
                written += n > 0 ? static_cast<size_t>(n) : 0;
            }
            std::lock_guard<std::mutex> lock(mutex);
            writeFailed = writeFailed || failed;
            spare.push_back(std::move(frame));
        }
    }

    // Writes the music frames the video lasts, then closes the pipe: ffmpeg finishes only when
    // both of its inputs have ended.
    void SoundLoop(int fps) {
        const int64_t total = static_cast<int64_t>(
            std::llround(static_cast<double>(sound.frames) * CMusic::kRate / fps));
        std::vector<int16_t> chunk(static_cast<size_t>(kSoundChunkFrames) * CMusic::kChannels);
        for (int64_t done = 0; done < total;) {
            const int n = static_cast<int>(std::min<int64_t>(kSoundChunkFrames, total - done));
            const int64_t from = sound.fromFrame + done;
            sound.music->WaitRendered(from + n);
            sound.music->Read(from, n, chunk.data());
            if (!WriteAll(soundPipe, chunk.data(),
                          static_cast<size_t>(n) * CMusic::kChannels * sizeof(int16_t))) {
                soundFailed = true;
                break;
            }
            done += n;
        }
        ::close(soundPipe);
        soundPipe = -1;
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

    // Maps the pixel buffer that holds an earlier frame and queues a copy of it. False when
    // the buffer cannot be read or ffmpeg takes no more frames.
    bool QueueBuffer(int index, bool& readFailed) {
        readFailed = false;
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
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers[index]);
        const void* data = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
        if (data != nullptr) {
            std::memcpy(frame.data(), data, size);
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        if (data == nullptr) {
            readFailed = true;
            return false;
        }
        return Queue(std::move(frame));
    }

    // Ends the writer thread and ffmpeg and gives back the pixel buffers. Returns ffmpeg's wait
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
        if (pipe >= 0) {
            ::close(pipe);
            pipe = -1;
        }
        if (soundWriter.joinable()) {
            soundWriter.join();
        }
        int raw = -1;
        if (child > 0) {
            while (waitpid(child, &raw, 0) < 0 && errno == EINTR) {
            }
            child = -1;
        }
        if (buffers[0] != 0) {
            glDeleteBuffers(2, buffers);
            buffers[0] = buffers[1] = 0;
        }
        RestoreSignals();
        return raw;
    }

    // While ffmpeg runs, a closed pipe must show up as a failed write rather than end the
    // process.
    void IgnoreBrokenPipes() {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &oldPipeAction);
        signalsChanged = true;
    }

    void RestoreSignals() {
        if (signalsChanged) {
            sigaction(SIGPIPE, &oldPipeAction, nullptr);
            signalsChanged = false;
        }
    }

    // One line saying why the file was not made, from ffmpeg's wait status and its own last
    // words.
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
        const std::string said = LastLine(log);
        return "cannot export video to " + file + ": " + why + (said.empty() ? "" : ": " + said);
    }

    // After a failure: ends everything, removes the partial file and says why.
    std::string Fail(int raw) {
        const std::string line = FailureLine(raw);
        Discard();
        return line;
    }

    void Discard() {
        if (!partial.empty()) {
            std::remove(partial.c_str());
        }
        if (log != nullptr) {
            std::fclose(log);
            log = nullptr;
        }
    }
};

CVideoExport::CVideoExport() : m_impl(std::make_unique<SImpl>()) {}

CVideoExport::~CVideoExport() {
    if (m_impl->child > 0 || m_impl->log != nullptr) {
        Abort();
    }
}

bool CVideoExport::Open(const std::string& file, int width, int height, int fps, std::string& error,
                        const SVideoSound& sound) {
    SImpl& s = *m_impl;
    if (width % 2 != 0 || height % 2 != 0) {
        error = "cannot export video: H.264 in yuv420p needs an even width and height, not " +
                std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    s.file = file;
    s.partial = PartialPath(file);
    s.width = width;
    s.height = height;
    // Finding out now whether the folder takes the file gives a clearer line than ffmpeg's
    // complaint about the hidden name.
    const int probe = ::open(s.partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (probe < 0) {
        error = "cannot export video to " + file + ": " + std::strerror(errno);
        s.partial.clear();
        return false;
    }
    ::close(probe);
    s.log = std::tmpfile();
    int fds[2];
    if (s.log == nullptr || ::pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        s.Discard();
        return false;
    }
    const bool withSound = sound.music != nullptr && sound.frames > 0;
    int soundFds[2] = {-1, -1};
    if (withSound && !OpenSoundPipe(soundFds)) {
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        s.Discard();
        return false;
    }

    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string rate = std::to_string(fps);
    // GL reads rows bottom first; vflip turns the picture upright. The output is named with
    // ffmpeg's "file:" prefix, so that no file name reads as an option or a protocol.
    std::vector<std::string> args = {"ffmpeg",        "-hide_banner", "-loglevel",   "error",
                                     "-nostdin",      "-y",           "-f",          "rawvideo",
                                     "-pixel_format", "rgba",         "-video_size", size,
                                     "-framerate",    rate,           "-i",          "pipe:0"};
    if (withSound) {
        args.insert(args.end(),
                    {"-f", "s16le", "-ar", std::to_string(CMusic::kRate), "-ac",
                     std::to_string(CMusic::kChannels), "-i", "pipe:" + std::to_string(kSoundFd),
                     "-map", "0:v:0", "-map", "1:a:0"});
    }
    args.insert(args.end(), {"-vf", "vflip", "-c:v", "libx264", "-preset", "veryfast", "-crf", "18",
                             "-pix_fmt", "yuv420p"});
    if (withSound) {
        if (WantsOpus(file)) {
            args.insert(args.end(), {"-c:a", "libopus", "-b:a", "160k"});
        } else {
            args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k"});
        }
    }
    args.push_back("file:" + s.partial);
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(&a[0]);
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fileno(s.log), STDERR_FILENO);
    if (withSound) {
        posix_spawn_file_actions_adddup2(&actions, soundFds[0], kSoundFd);
    }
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
    s.IgnoreBrokenPipes();
    const int spawned =
        posix_spawnp(&s.child, "ffmpeg", &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(fds[0]);
    if (withSound) {
        ::close(soundFds[0]);
    }
    if (spawned != 0) {
        s.child = -1;
        ::close(fds[1]);
        if (withSound) {
            ::close(soundFds[1]);
        }
        s.RestoreSignals();
        s.Discard();
        error = spawned == ENOENT
                    ? "cannot export video: ffmpeg is not on the PATH (apt-get install ffmpeg)"
                    : std::string("cannot start ffmpeg: ") + std::strerror(spawned);
        return false;
    }
    s.pipe = fds[1];

    glGenBuffers(2, s.buffers);
    for (GLuint buffer : s.buffers) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(width) * height * 4, nullptr,
                     GL_STREAM_READ);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    s.writer = std::thread([&s] { s.WriterLoop(); });
    if (withSound) {
        s.sound = sound;
        s.soundPipe = soundFds[1];
        s.soundWriter = std::thread([&s, fps] { s.SoundLoop(fps); });
    }
    return true;
}

bool CVideoExport::AddFrame(const CFrameBuffer& area, std::string& error) {
    SImpl& s = *m_impl;
    if (s.pipe < 0) {
        error = "cannot export video to " + s.file + ": the export is over";
        return false;
    }
    const int index = s.frames % 2;
    // Start reading this frame into one buffer; the GL copies it while the next frame is
    // drawn. The buffer of the frame before is complete by now and goes to the writer.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, area.Name());
    glBindBuffer(GL_PIXEL_PACK_BUFFER, s.buffers[index]);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    bool readFailed = false;
    if (s.pending && !s.QueueBuffer(1 - index, readFailed)) {
        if (readFailed) {
            kill(s.child, SIGTERM);
            s.Close();
            s.Discard();
            error = "cannot export video to " + s.file + ": the frame cannot be read back";
        } else {
            error = s.Fail(s.Close());
        }
        return false;
    }
    s.pending = true;
    ++s.frames;
    return true;
}

bool CVideoExport::Finish(std::string& error) {
    SImpl& s = *m_impl;
    if (s.pipe < 0) {
        error = "cannot export video to " + s.file + ": the export is over";
        return false;
    }
    bool readFailed = false;
    const bool queued = !s.pending || s.QueueBuffer((s.frames - 1) % 2, readFailed);
    s.pending = false;
    if (readFailed) {
        Abort();
        error = "cannot export video to " + s.file + ": the frame cannot be read back";
        return false;
    }
    const int raw = s.Close();
    if (!queued || s.writeFailed || s.soundFailed || !WIFEXITED(raw) || WEXITSTATUS(raw) != 0) {
        error = s.Fail(raw);
        return false;
    }
    if (std::rename(s.partial.c_str(), s.file.c_str()) != 0) {
        error = "cannot export video to " + s.file + ": " + std::strerror(errno);
        s.Discard();
        return false;
    }
    s.partial.clear();
    s.Discard();
    return true;
}

void CVideoExport::Abort() {
    SImpl& s = *m_impl;
    if (s.child > 0) {
        kill(s.child, SIGTERM);
    }
    s.Close();
    s.Discard();
}
