#include "VideoExport.h"

#include "FrameReadBack.h"
#include "PartialFile.h"
#include "Process.h"
#include "VideoFormat.h"
#include "audio/Music.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Frames waiting for the writer thread; AddFrame blocks when this many are queued.
const size_t kMaxQueued = 4;
// The descriptor ffmpeg writes the file to, named to it as /proc/self/fd/4.
const int kOutputFd = 4;

// The file descriptor ffmpeg reads the soundtrack from ("pipe:3").
const int kSoundFd = 3;
// Music frames written to ffmpeg at a time: 100 ms.
const int kSoundChunkFrames = 4800;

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
    CFrameReadBack copies;
    int frames = 0;
    bool pending = false;        // copies[(frames - 1) % 2] holds a frame not yet queued
    std::vector<double> readMs;  // time spent inside each read-back call
    std::vector<double> asideMs; // time spent inside each copy-aside call
    CChildProcess child;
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
        child.Terminate();
        Close();
    }

    void WriterLoop() {
        WithBrokenPipesHeld([this] { WriteFrames(); });
    }
    void WriteFrames() {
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
        WithBrokenPipesHeld([this] { WriteSound(); });
    }
    void WriteSound() {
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
        readMs.push_back(copies.Read(index, frame));
        return Queue(std::move(frame));
    }

    // Ends the writer threads, closes ffmpeg's input and waits for it to end.
    SChildEnd Close() {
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

    // Why the file was not made, from how ffmpeg ended and all it wrote to its error output.
    std::string FailureLine(const SChildEnd& end) {
        std::string why;
        if (!end.ran) {
            why = "ffmpeg is not running";
        } else if (end.signalled) {
            why = "ffmpeg was stopped by signal " + std::to_string(end.signal);
        } else if (end.status != 0) {
            why = "ffmpeg failed with exit status " + std::to_string(end.status);
        } else {
            why = "ffmpeg stopped taking frames";
        }
        return "cannot export video to " + file + ": " + why + Quoted(AllOutput(log.get()));
    }

    // Starts ffmpeg with its inputs, log and output placed at their numbers.
    bool Spawn(const SVideoEncoding& encode, int videoIn, int soundIn, std::string& error) {
        std::vector<SChildFd> fds = {{videoIn, 0}, {DescriptorOf(log.get()), 2}};
        if (soundIn >= 0) {
            fds.push_back({soundIn, kSoundFd});
        }
        fds.push_back({partial.Fd(), kOutputFd});
        std::vector<std::string> args = FfmpegArguments(encode);
        // The program's name comes first in the encoder's arguments.
        args.erase(args.begin());
        const int spawned = child.Start("ffmpeg", args, fds);
        if (spawned != 0) {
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
    // Set this frame aside in one copy, which waits for the rasterizer to finish the frame
    // (FrameReadBack.h). The copy of the frame before is then read back and goes to the
    // writer while the rasterizer fills this frame's copy.
    s.asideMs.push_back(s.copies.SetAside(area, index));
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
    m_asideMs = std::move(s->asideMs);
    s->pending = false;
    const SChildEnd end = s->Close();
    if (!queued || s->writeFailed || s->soundFailed || !end.Succeeded()) {
        error = s->FailureLine(end);
        return false;
    }
    std::string reason;
    if (!s->partial.Commit(reason, m_replaced)) {
        error = "cannot export video to " + s->file + ": " + reason;
        return false;
    }
    return true;
}

namespace {

// The time at `part` of the way through `sorted` once sorted (0.5 the median, 1 the worst); 0
// without times.
double TimeAt(std::vector<double> sorted, double part) {
    if (sorted.empty()) {
        return 0.0;
    }
    std::sort(sorted.begin(), sorted.end());
    const size_t at = static_cast<size_t>(part * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
}

} // namespace

double CVideoExport::ReadMs(double part) const {
    return TimeAt(m_readMs, part);
}

double CVideoExport::AsideMs(double part) const {
    return TimeAt(m_asideMs, part);
}

namespace {

// The video frames of the file open at `fd`, as ffprobe counts its packets (one a frame in the
// files the export writes); -1 with `error` when it cannot say.
long long CountFrames(int fd, std::FILE* log, std::string& error) {
    std::unique_ptr<std::FILE, SLogClose> out(std::tmpfile());
    if (out == nullptr) {
        error = std::string("cannot count the joined frames: ") + std::strerror(errno);
        return -1;
    }
    CChildProcess probe;
    const int spawned = probe.Start(
        "ffprobe",
        {"-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
         "stream=nb_read_packets", "-of", "csv=p=0",
         "file:/proc/self/fd/" + std::to_string(kOutputFd)},
        {{-1, 0}, {DescriptorOf(out.get()), 1}, {DescriptorOf(log), 2}, {fd, kOutputFd}});
    if (spawned != 0) {
        error = spawned == ENOENT ? "ffprobe is not on the PATH (apt-get install ffmpeg)"
                                  : std::string("cannot start ffprobe: ") + std::strerror(spawned);
        return -1;
    }
    const SChildEnd end = probe.Wait();
    const std::string said = AllOutput(out.get());
    char* rest = nullptr;
    const long long frames = std::strtoll(said.c_str(), &rest, 10);
    if (!end.Succeeded() || said.empty() || *rest != '\0' || frames < 0) {
        error = "ffprobe cannot count its frames" + Quoted(AllOutput(log));
        return -1;
    }
    return frames;
}

} // namespace

bool CVideoExport::Join(const std::string& file, const std::string& list, int fps, long long frames,
                        std::string& error, const SVideoSound& sound) {
    m_impl.reset();
    m_file = file;
    m_replaced = false;
    const bool withSound = sound.music != nullptr && sound.frames > 0;
    SVideoEncoding encode;
    encode.container = VideoContainerFor(file);
    if (encode.container == nullptr) {
        error = "cannot join video into " + file + ": no container for its name (use " +
                AcceptedVideoContainers() + ")";
        return false;
    }
    encode.output = "/proc/self/fd/" + std::to_string(kOutputFd);
    encode.fps = fps;
    encode.concatList = list;
    if (withSound) {
        encode.soundFd = kSoundFd;
        encode.soundRate = CMusic::kRate;
        encode.soundChannels = CMusic::kChannels;
    }
    auto s = std::make_unique<SImpl>();
    s->file = file;
    s->fps = fps;
    std::string reason;
    if (!s->partial.Create(file, reason)) {
        error = "cannot join video into " + file + ": " + reason;
        return false;
    }
    s->log.reset(std::tmpfile());
    CFd soundIn;
    if (s->log == nullptr || (withSound && !OpenPipe(soundIn, s->soundPipe))) {
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        return false;
    }
    if (!s->Spawn(encode, -1, withSound ? soundIn.Get() : -1, error)) {
        return false;
    }
    soundIn.Close();
    SImpl& impl = *s;
    if (withSound) {
        s->sound = sound;
        try {
            s->soundWriter = std::thread([&impl] { impl.SoundLoop(); });
        } catch (const std::system_error& failure) {
            error = "cannot join video into " + file +
                    ": cannot start a thread: " + failure.code().message();
            return false;
        }
    }
    const SChildEnd end = s->Close();
    if (s->soundFailed || !end.Succeeded()) {
        error = s->FailureLine(end);
        return false;
    }
    const long long joined = CountFrames(s->partial.Fd(), s->log.get(), reason);
    if (joined != frames) {
        error = "cannot join video into " + file + ": " +
                (joined < 0 ? reason
                            : "the joined file holds " + std::to_string(joined) + " frames, not " +
                                  std::to_string(frames));
        return false;
    }
    if (!s->partial.Commit(reason, m_replaced)) {
        error = "cannot join video into " + file + ": " + reason;
        return false;
    }
    return true;
}

void CVideoExport::Abort() {
    m_impl.reset();
}
