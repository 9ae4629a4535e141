#include "Music.h"

#include "BoundedFile.h"
#include "ModuleCheck.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The rendered song is kept in blocks of one second, allocated as rendering reaches them, so
// that readers on the audio thread never see memory move.
constexpr int64_t kBlockFrames = CMusic::kRate;
// Longest song kept: one hour. A module that claims more (or loops for ever) is cut there.
constexpr int64_t kMaxBlocks = 3600;
// Frames rendered per libopenmpt call: 100 ms, small enough that a waiting reader is woken
// often, large enough that the call overhead does not count.
constexpr int kChunkFrames = 4800;
// Files larger than this (64 MiB) are no module anyone composed for a demo.
constexpr size_t kMaxFileBytes = 64UL * 1024 * 1024;

} // namespace

struct CMusic::SImpl {
    // Reads the whole file, which must be a regular file (a FIFO or a device would block or
    // never end) of a size a module can have. False with `error` set.
    bool ReadModuleFile(std::vector<unsigned char>& bytes) {
        SFileFailure failure;
        if (ReadBoundedFile(path, kMaxFileBytes, bytes, failure)) {
            if (bytes.empty()) {
                error = path + ": empty file";
                return false;
            }
            return true;
        }
        switch (failure.kind) {
        case EFileFailure::NotRegular:
            error = path + ": not a regular file: a module must be a plain file";
            break;
        case EFileFailure::TooLarge:
            error = path + ": larger than a module may be (" + std::to_string(kMaxFileBytes) +
                    " bytes)";
            break;
        default:
            error = path + ": " + failure.reason;
            break;
        }
        return false;
    }

    std::string path;
    std::thread worker;
    std::mutex mutex;
    std::condition_variable changed;
    bool loaded = false;
    bool loadFailed = false;
    std::string error;
    SModuleFacts facts; // written before `loaded`
    // The worker waits with everything asked for rendered (under `mutex`).
    bool idle = false;
    std::atomic<bool> stop{false};

    std::atomic<int64_t> estimatedFrames{0};
    // Frames asked for by Render and WaitRendered, and the end of the latest Read (0 before
    // any): rendering runs to the first and kAheadFrames beyond the second.
    std::atomic<int64_t> wanted{0};
    mutable std::atomic<int64_t> readTo{0};
    // Frames [0, rendered) are in `blocks`; once `finished`, `rendered` is the song's length.
    std::atomic<int64_t> rendered{0};
    std::atomic<bool> finished{false};
    std::vector<std::unique_ptr<int16_t[]>> blocks =
        std::vector<std::unique_ptr<int16_t[]>>(static_cast<size_t>(kMaxBlocks));

    int64_t Target() const {
        const int64_t read = readTo.load(std::memory_order_relaxed);
        const int64_t ahead = read > 0 ? read + kAheadFrames : 0;
        return std::min(std::max(wanted.load(), ahead), kMaxBlocks * kBlockFrames);
    }

    void Work() {
        openmpt_module* module = Load();
        {
            std::lock_guard<std::mutex> lock(mutex);
            loaded = true;
            loadFailed = module == nullptr;
        }
        changed.notify_all();
        if (module == nullptr) {
            finished = true;
            return;
        }
        RenderAsAsked(module);
        openmpt_module_destroy(module);
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        changed.notify_all();
    }

    openmpt_module* Load() {
        std::vector<unsigned char> bytes;
        if (!ReadModuleFile(bytes)) {
            return nullptr;
        }
        std::string why;
        openmpt_module* module = LoadModule(bytes.data(), bytes.size(), facts, why);
        if (module == nullptr) {
            error = path + ": " + why;
            return nullptr;
        }
        const double seconds = facts.seconds;
        if (seconds > 0.0 && seconds < static_cast<double>(kMaxBlocks)) {
            estimatedFrames = static_cast<int64_t>(seconds * kRate + 0.5);
        } else {
            estimatedFrames = kMaxBlocks * kBlockFrames;
        }
        return module;
    }

    // Renders onward from the start whenever less is rendered than is asked for, until the
    // song ends, the cap is reached or the music goes. Every call to libopenmpt reads a whole
    // chunk, as a render of the whole song in one go does, so the samples are those of that
    // render however the requests came.
    void RenderAsAsked(openmpt_module* module) {
        int64_t frame = 0;
        std::vector<int16_t> chunk(static_cast<size_t>(kChunkFrames) * kChannels);
        while (frame < kMaxBlocks * kBlockFrames) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                while (!stop && Target() <= frame) {
                    idle = true;
                    changed.notify_all();
                    // Reads on the audio thread move the target without waking anyone (they
                    // may not lock): a look every 20 ms keeps far ahead of them.
                    changed.wait_for(lock, std::chrono::milliseconds(20));
                }
                idle = false;
                if (stop) {
                    break;
                }
            }
            const size_t got =
                openmpt_module_read_interleaved_stereo(module, kRate, kChunkFrames, chunk.data());
            if (got == 0) {
                break;
            }
            for (size_t i = 0;
                 i < got && frame + static_cast<int64_t>(i) < kMaxBlocks * kBlockFrames;) {
                const int64_t at = frame + static_cast<int64_t>(i);
                const size_t block = static_cast<size_t>(at / kBlockFrames);
                const int64_t offset = at % kBlockFrames;
                if (blocks[block] == nullptr) {
                    blocks[block].reset(new int16_t[kBlockFrames * kChannels]);
                }
                const size_t n = std::min<size_t>(got - i, kBlockFrames - offset);
                std::memcpy(blocks[block].get() + offset * kChannels, chunk.data() + i * kChannels,
                            n * kChannels * sizeof(int16_t));
                i += n;
            }
            frame = std::min(frame + static_cast<int64_t>(got), kMaxBlocks * kBlockFrames);
            {
                // Under the lock, so that a reader about to wait cannot miss the news.
                std::lock_guard<std::mutex> lock(mutex);
                rendered.store(frame, std::memory_order_release);
            }
            changed.notify_all();
        }
        std::lock_guard<std::mutex> lock(mutex);
        estimatedFrames = frame;
    }

    // Raises what is asked for to `frames`.
    void Want(int64_t frames) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (frames > wanted) {
                wanted = frames;
            }
        }
        changed.notify_all();
    }
};

CMusic::CMusic() : m_impl(std::make_unique<SImpl>()) {}

CMusic::~CMusic() {
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->stop = true;
    }
    m_impl->changed.notify_all();
    if (m_impl->worker.joinable()) {
        m_impl->worker.join();
    }
}

void CMusic::Open(const std::string& path) {
    m_impl->path = path;
    try {
        m_impl->worker = std::thread([this] { m_impl->Work(); });
    } catch (const std::system_error& failure) {
        // The music is then a file that did not load, and says why.
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->error = path + ": cannot start a thread to read it: " + failure.code().message();
        m_impl->loadFailed = true;
        m_impl->loaded = true;
        m_impl->finished = true;
    }
}

bool CMusic::WaitLoaded(std::string& error) {
    SImpl& s = *m_impl;
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!s.worker.joinable() && !s.loaded) {
        error = "no music file was opened";
        return false;
    }
    s.changed.wait(lock, [&s] { return s.loaded; });
    if (s.loadFailed) {
        error = s.error;
        return false;
    }
    return true;
}

void CMusic::Render(int64_t frames) {
    m_impl->Want(frames);
}

bool CMusic::WaitRendered(int64_t frame) {
    SImpl& s = *m_impl;
    std::string error;
    if (!WaitLoaded(error)) {
        return false;
    }
    s.Want(frame);
    std::unique_lock<std::mutex> lock(s.mutex);
    s.changed.wait(lock, [&s, frame] {
        return s.finished.load() || s.rendered.load(std::memory_order_acquire) >= frame;
    });
    return true;
}

bool CMusic::WaitSettled() {
    SImpl& s = *m_impl;
    std::string error;
    if (!WaitLoaded(error)) {
        return false;
    }
    std::unique_lock<std::mutex> lock(s.mutex);
    s.changed.wait(
        lock, [&s] { return s.finished.load() || (s.idle && s.Target() <= s.rendered.load()); });
    return true;
}

int64_t CMusic::RenderedFrames() const {
    return m_impl->rendered.load(std::memory_order_acquire);
}

int64_t CMusic::Frames() const {
    return m_impl->finished ? m_impl->rendered.load() : m_impl->estimatedFrames.load();
}

bool CMusic::RenderFinished() const {
    return m_impl->finished && !m_impl->loadFailed;
}

int CMusic::Read(int64_t from, int count, int16_t* out) const {
    const SImpl& s = *m_impl;
    // Once finished is seen, `rendered` is the song's final length.
    const bool finished = s.finished.load(std::memory_order_acquire);
    const int64_t rendered = s.rendered.load(std::memory_order_acquire);
    int missing = 0;
    for (int i = 0; i < count;) {
        const int64_t at = from + i;
        int n = 1;
        if (at < 0 || at >= rendered) {
            // Silence up to frame 0, to the rendered edge, or to the end of the request.
            const int64_t until = at < 0 ? std::min<int64_t>(0, from + count) : from + count;
            n = static_cast<int>(until - at);
            std::memset(out + static_cast<size_t>(i) * kChannels, 0,
                        static_cast<size_t>(n) * kChannels * sizeof(int16_t));
            if (at >= rendered && !finished) {
                missing += n;
            }
        } else {
            const int64_t offset = at % kBlockFrames;
            n = static_cast<int>(std::min<int64_t>(
                {static_cast<int64_t>(count - i), kBlockFrames - offset, rendered - at}));
            std::memcpy(out + static_cast<size_t>(i) * kChannels,
                        s.blocks[static_cast<size_t>(at / kBlockFrames)].get() + offset * kChannels,
                        static_cast<size_t>(n) * kChannels * sizeof(int16_t));
        }
        i += n;
    }
    // The latest read moves the rendering on; a read behind it (a jump back) leaves it.
    const int64_t end = from + count;
    int64_t seen = s.readTo.load(std::memory_order_relaxed);
    while (end > seen && !s.readTo.compare_exchange_weak(seen, end, std::memory_order_relaxed)) {
    }
    return missing;
}

const SModuleFacts& CMusic::Facts() const {
    return m_impl->facts;
}

const std::string& CMusic::Path() const {
    return m_impl->path;
}
