/*
 * Streams rendered frames as raw RGBA into the stdin of an ffmpeg child process, which encodes
 * them to a video file. Open starts the child and one writer thread, then AddFrame runs once per
 * frame, and Finish or Abort ends the export. A frame goes from the framebuffer into one of two
 * pixel buffers, is copied one call later into a bounded queue, and is written to the pipe by the
 * writer thread. GL calls stay on the caller's thread, which needs the GL context current even for
 * the closing calls, since those delete the pixel buffers.
 */
#include "VideoExport.h"

#include "FrameBuffer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Frames waiting for the writer thread; AddFrame blocks when this many are queued.
const size_t kMaxQueued = 4;

// Tries each colon-separated directory in turn. With "/usr/bin:/bin" the pieces start at 0 and 9;
// after the last one begin becomes 14, past the length of 13, and the loop ends.
bool FindInPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t begin = 0;
    while (begin <= dirs.size()) {
        size_t end = dirs.find(':', begin);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        const std::string candidate = dirs.substr(begin, end - begin) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        begin = end + 1;
    }
    return false;
}

// The finished file appears only when ffmpeg succeeded: until then it is written under a
// hidden name beside it, with the same extension so that ffmpeg picks the same container.
std::string PartialPath(const std::string& file) {
    // "out/show.mp4" becomes "out/.partial-show.mp4". Staying in the same directory keeps the
    // final rename within one file system, which rename requires.
    const size_t slash = file.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : file.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    return dir + ".partial-" + name;
}

} // namespace

struct CVideoExport::SImpl {
    std::string file;
    std::string partial;
    int width = 0;
    int height = 0;
    pid_t child = -1;
    int pipe = -1;
    GLuint buffers[2] = {0, 0}; // pixel buffers: one being filled while the other is read
    int frames = 0;
    bool pending = false;       // buffers[(frames - 1) % 2] holds a frame not yet queued

    std::thread writer;
    // Guards queue, closing, writeFailed and writeError while the writer runs. The condition
    // variable serves both directions: frames arriving for the writer, and room appearing for the
    // caller.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<uint8_t>> queue;
    bool closing = false;
    bool writeFailed = false;
    std::string writeError;

    void WriterLoop() {
        for (;;) {
            std::vector<uint8_t> frame;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [this] { return closing || !queue.empty(); });
                // Woken with an empty queue means closing is set. Testing the queue rather than
                // closing lets frames queued before Close still be written.
                if (queue.empty()) {
                    return;
                }
                frame = std::move(queue.front());
                queue.pop_front();
            }
            // The pop made room, so a caller blocked in Queue can go on. The slow write below runs
            // without the lock, so it does not hold up queueing.
            changed.notify_all();
            size_t written = 0;
            // A pipe may accept only part of a frame, so the loop resumes at the offset reached.
            // After a failure the thread keeps taking frames but discards them, so the queue still
            // empties and a waiting caller is woken.
            while (written < frame.size() && !writeFailed) {
                const ssize_t n = ::write(pipe, frame.data() + written, frame.size() - written);
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n <= 0) {
                    std::lock_guard<std::mutex> lock(mutex);
                    writeFailed = true;
                    writeError = "ffmpeg stopped taking frames (" +
                                 std::string(n < 0 ? std::strerror(errno) : "closed") + ")";
                }
                written += n > 0 ? static_cast<size_t>(n) : 0;
            }
        }
    }

    // Blocks while the queue is full, which bounds memory when encoding is slower than rendering.
    // A write failure is reported here, on a later frame than the one that hit it.
    bool Queue(std::vector<uint8_t>&& frame, std::string& error) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return queue.size() < kMaxQueued || writeFailed; });
        if (writeFailed) {
            error = writeError;
            return false;
        }
        queue.push_back(std::move(frame));
        changed.notify_all();
        return true;
    }

    // Maps the pixel buffer that holds the previous frame and queues a copy of it.
    bool QueueBuffer(int index, std::string& error) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers[index]);
        // The cast comes first so that the whole product is computed as size_t. A 1280 by 720
        // frame takes 3686400 bytes.
        const size_t size = static_cast<size_t>(width) * height * 4;
        // Mapping waits until the GL has finished the copy into this buffer. The pixels are copied
        // out because the pointer is invalid after unmapping and the buffer is reused two frames
        // later.
        const void* data = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
        if (data == nullptr) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            error = "cannot read back the frame for the video";
            return false;
        }
        std::vector<uint8_t> frame(static_cast<const uint8_t*>(data),
                                   static_cast<const uint8_t*>(data) + size);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        return Queue(std::move(frame), error);
    }

    // Ends the writer thread and ffmpeg; returns ffmpeg's exit status (-1 if it died).
    int Close() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            closing = true;
        }
        changed.notify_all();
        if (writer.joinable()) {
            // The join must come before closing the pipe, because the writer still uses the
            // descriptor. Closing it then gives ffmpeg end of input, without which it would not
            // finish and waitpid would block.
            writer.join();
        }
        if (pipe >= 0) {
            ::close(pipe);
            pipe = -1;
        }
        int status = -1;
        if (child > 0) {
            int raw = 0;
            while (waitpid(child, &raw, 0) < 0 && errno == EINTR) {
            }
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            // Marks the child as reaped, so that a later Abort or the destructor does not signal a
            // process id that may have been reused.
            child = -1;
        }
        if (buffers[0] != 0) {
            glDeleteBuffers(2, buffers);
            buffers[0] = buffers[1] = 0;
        }
        return status;
    }
};

CVideoExport::CVideoExport() : m_impl(std::make_unique<SImpl>()) {}

CVideoExport::~CVideoExport() {
    if (m_impl->child > 0) {
        Abort();
    }
}

bool CVideoExport::Open(const std::string& file, int width, int height, int fps,
                        std::string& error) {
    SImpl& s = *m_impl;
    if (!FindInPath("ffmpeg")) {
        error = "cannot export video: ffmpeg is not installed (apt-get install ffmpeg)";
        return false;
    }
    s.file = file;
    s.partial = PartialPath(file);
    s.width = width;
    s.height = height;
    // A closed pipe must show up as a failed write, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (::pipe(fds) != 0) {
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        return false;
    }
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string rate = std::to_string(fps);
    s.child = fork();
    if (s.child < 0) {
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (s.child == 0) {
        // The child reads frames on its standard input. Its copy of the write end must be closed
        // too, or ffmpeg would hold its own pipe open and never see end of input.
        dup2(fds[0], STDIN_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        // GL reads rows bottom first; vflip turns the picture upright.
        execlp("ffmpeg", "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
               "-f", "rawvideo", "-pixel_format", "rgba", "-video_size", size.c_str(),
               "-framerate", rate.c_str(), "-i", "pipe:0", "-vf", "vflip", "-c:v", "libx264",
               "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", s.partial.c_str(),
               static_cast<char*>(nullptr));
        // Reached only if execlp fails. _exit skips the parent's exit handlers and buffered
        // output; Finish then reports status 127 or a failed write.
        _exit(127);
    }
    ::close(fds[0]);
    s.pipe = fds[1];
    // Keeps programs started later from inheriting the write end, which would delay ffmpeg's end
    // of input.
    fcntl(s.pipe, F_SETFD, FD_CLOEXEC);
    glGenBuffers(2, s.buffers);
    for (GLuint buffer : s.buffers) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(width) * height * 4, nullptr,
                     GL_STREAM_READ);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    s.writer = std::thread([&s] { s.WriterLoop(); });
    return true;
}

bool CVideoExport::AddFrame(const CFrameBuffer& area, std::string& error) {
    SImpl& s = *m_impl;
    // The buffers alternate: frame 0 goes to buffer 0, frame 1 to buffer 1 while buffer 0 is
    // queued, frame 2 to buffer 0 again while buffer 1 is queued.
    const int index = s.frames % 2;
    // Start reading this frame into one buffer; the GL copies it while the next frame is
    // drawn. The buffer of the frame before is complete by now and goes to the writer.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, area.Name());
    glBindBuffer(GL_PIXEL_PACK_BUFFER, s.buffers[index]);
    // Rules out row padding, so the rows fill exactly the width * height * 4 bytes allocated and
    // ffmpeg expects.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // With a pixel pack buffer bound, the null pointer is an offset of 0 into that buffer, not a
    // memory address.
    glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    if (s.pending && !s.QueueBuffer(1 - index, error)) {
        return false;
    }
    s.pending = true;
    ++s.frames;
    return true;
}

bool CVideoExport::Finish(std::string& error) {
    SImpl& s = *m_impl;
    // AddFrame runs one frame behind, so the last frame is still in its buffer. After 3 frames
    // that is buffer (3 - 1) % 2 = 0.
    if (s.pending && !s.QueueBuffer((s.frames - 1) % 2, error)) {
        Abort();
        return false;
    }
    s.pending = false;
    const int status = s.Close();
    // Close has joined the writer, so its flags can be read without the lock. A write error takes
    // precedence over the exit status.
    if (s.writeFailed || status != 0) {
        error = s.writeFailed ? s.writeError
                              : "ffmpeg failed (exit status " + std::to_string(status) + ")";
        std::remove(s.partial.c_str());
        return false;
    }
    if (std::rename(s.partial.c_str(), s.file.c_str()) != 0) {
        error = s.file + ": " + std::strerror(errno);
        std::remove(s.partial.c_str());
        return false;
    }
    return true;
}

void CVideoExport::Abort() {
    SImpl& s = *m_impl;
    if (s.child > 0) {
        // Signalling before Close breaks the pipe, so a writer blocked in write fails and can be
        // joined instead of waiting for ffmpeg to encode the remaining frames.
        kill(s.child, SIGTERM);
    }
    s.Close();
    if (!s.partial.empty()) {
        std::remove(s.partial.c_str());
    }
}
