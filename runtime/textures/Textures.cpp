#include "Textures.h"

#include "BoundedFile.h"
#include "Process.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <set>
#include <thread>

namespace {

// Load handles count up from 1; names for the runtime's own textures count down from here.
constexpr uint32_t kFirstReservedName = 0x7FFFFFFFu;

constexpr long long kMiB = 1024 * 1024;

long long WholeMiB(long long bytes) {
    return (bytes + kMiB - 1) / kMiB;
}

// "256 MiB", or "12 KiB" below a mebibyte.
std::string Amount(long long bytes) {
    return bytes >= kMiB ? std::to_string(WholeMiB(bytes)) + " MiB"
                         : std::to_string((bytes + 1023) / 1024) + " KiB";
}

// The memory the decoded pictures of one store hold together, shared by the threads that
// decode. A decode takes its share once the picture's size is known, before its pixels are
// decoded, and the share comes back when the picture goes, wherever it was held.
class CPictureBudget {
public:
    explicit CPictureBudget(long long cap) : m_cap(cap) {}

    // Takes `bytes` for the picture `name`: a ticket to give back, or 0 when the pictures held
    // leave no room for it, with `reason` ("takes 256 MiB decoded; ...").
    uint64_t Take(const std::string& name, long long bytes, std::string& reason) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_total + bytes <= m_cap) {
            m_held.push_back({m_next, name, bytes});
            m_total += bytes;
            return m_next++;
        }
        reason = "takes " + Amount(bytes) + " decoded; ";
        if (m_total > 0) {
            reason += "with the " + Amount(m_total) + " the pictures decoded so far hold, ";
        }
        reason += "that is more than the " + Amount(m_cap) + " all pictures may have together";
        std::vector<SHeld> largest = m_held;
        std::stable_sort(largest.begin(), largest.end(),
                         [](const SHeld& a, const SHeld& b) { return a.bytes > b.bytes; });
        for (size_t i = 0; i < largest.size() && i < kNamed; ++i) {
            reason += (i == 0 ? " (the largest: " : ", ") + largest[i].name + " " +
                      Amount(largest[i].bytes);
        }
        reason += largest.empty() ? "" : ")";
        return 0;
    }

    void Give(uint64_t ticket) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto held = std::find_if(m_held.begin(), m_held.end(),
                                 [ticket](const SHeld& h) { return h.ticket == ticket; });
        if (held != m_held.end()) {
            m_total -= held->bytes;
            m_held.erase(held);
        }
    }

private:
    // Pictures a refusal names at most.
    static constexpr size_t kNamed = 3;

    struct SHeld {
        uint64_t ticket;
        std::string name;
        long long bytes;
    };

    std::mutex m_mutex;
    const long long m_cap;
    long long m_total = 0;
    uint64_t m_next = 1;
    std::vector<SHeld> m_held;
};

// Reads a picture file whole: only a regular file, of at most kMaxPictureFileBytes.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason) {
    SFileFailure failure;
    if (ReadBoundedFile(path, kMaxPictureFileBytes, bytes, failure)) {
        return true;
    }
    switch (failure.kind) {
    case EFileFailure::Open:
        reason = "cannot open: " + failure.reason;
        break;
    case EFileFailure::NotRegular:
        reason = failure.reason + ", not a picture file";
        break;
    case EFileFailure::TooLarge:
        reason = "the file holds " + std::to_string(WholeMiB(failure.size)) +
                 " MiB, more than the " + std::to_string(kMaxPictureFileBytes / kMiB) +
                 " MiB a picture file may have";
        break;
    default:
        reason = "cannot read: " + failure.reason;
        break;
    }
    return false;
}

// A budget's share that goes back unless a picture took it.
class CBudgetShare {
public:
    explicit CBudgetShare(CPictureBudget& budget) : m_budget(budget) {}
    ~CBudgetShare() {
        if (m_ticket != 0) {
            m_budget.Give(m_ticket);
        }
    }
    CBudgetShare(const CBudgetShare&) = delete;
    CBudgetShare& operator=(const CBudgetShare&) = delete;
    bool Take(const std::string& name, long long bytes, std::string& reason) {
        m_ticket = m_budget.Take(name, bytes, reason);
        return m_ticket != 0;
    }
    uint64_t Release() {
        const uint64_t ticket = m_ticket;
        m_ticket = 0;
        return ticket;
    }

private:
    CPictureBudget& m_budget;
    uint64_t m_ticket = 0;
};

// When a picture decoded ahead may take its share of the budget: in the order the files were
// queued, whichever decoder reads its header first, so that which picture a full budget
// refuses does not depend on the threads' timing. Null for a picture decoded on its own.
class CBudgetTurn {
public:
    virtual void Wait() = 0;
    virtual void Done() = 0; // once the share is taken or refused; again does nothing
protected:
    ~CBudgetTurn() = default;
};

// Reads and decodes one file, `name` in messages, within `budget`; the picture gives its share
// back when it goes. On failure `reason` says why, as a failed Load reports it.
bool DecodeFile(const std::string& path, const std::string& name,
                const std::shared_ptr<CPictureBudget>& budget,
                std::shared_ptr<const SPicture>& picture, std::string& reason,
                CBudgetTurn* turn = nullptr) {
    // A picture too large for the memory left fails as a picture, on whichever thread.
    try {
        std::vector<uint8_t> bytes;
        if (!ReadFile(path, bytes, reason)) {
            return false;
        }
        CBudgetShare share(*budget);
        const FAdmitPicture admit = [&share, &name, turn](int width, int height, std::string& why) {
            if (turn != nullptr) {
                turn->Wait();
            }
            const bool taken = share.Take(name, 4LL * width * height, why);
            if (turn != nullptr) {
                turn->Done();
            }
            if (taken) {
                return true;
            }
            why = std::to_string(width) + "x" + std::to_string(height) + " " + why;
            return false;
        };
        auto decoded = std::make_unique<SPicture>();
        if (!DecodeJpeg(bytes.data(), bytes.size(), *decoded, reason, admit)) {
            return false;
        }
        const uint64_t ticket = share.Release();
        // Should the shared pointer fail to be made, it gives the picture to its deleter.
        picture = std::shared_ptr<const SPicture>(decoded.release(),
                                                  [budget, ticket](const SPicture* held) {
                                                      delete held;
                                                      budget->Give(ticket);
                                                  });
        return true;
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
        return false;
    }
}

// A load's file name as the file system spells it: backslashes become slashes.
std::string FileSystemName(const std::string& file) {
    std::string name = file;
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// Background decoders: one core is left to the thread that opens the display meanwhile, and
// more than four would only wait on each other for memory.
int PredecodeThreads() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::max(1, std::min(cores - 1, 4));
}

bool IsPowerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// The power of two nearest to n (ties go up), at most `limit`.
int NearestPowerOfTwo(int n, int limit) {
    int p = 1;
    while (p * 2 <= n) {
        p *= 2;
    }
    if (p < n && n - p >= p * 2 - n) {
        p *= 2;
    }
    return p < limit ? p : limit;
}

} // namespace

struct CTextureStore::SImpl {
    struct SLoad {
        std::string path; // resolved inside the data folder
        std::string name; // as the file system spells it, for messages
        STextureLoadArgs args;
        std::shared_ptr<const SPicture> picture;
        bool uploaded = false;
    };

    // A file being decoded ahead of its first Load.
    struct SDecodeJob {
        enum EState { Queued, Running, Done } state = Queued;
        uint64_t turn = 0; // its place in the order of taking shares of the budget
        std::string name;  // as Load names the file, for messages
        bool ok = false;
        std::shared_ptr<const SPicture> picture;
        std::string reason;
    };

    explicit SImpl(long long maxDecodedBytes)
        : budget(std::make_shared<CPictureBudget>(maxDecodedBytes)) {}
    ~SImpl() { StopDecoders(); }

    // A queued file's turn at the budget: its Wait returns once every file queued before it
    // has taken its share, been refused, or failed before it got so far.
    class CJobTurn final : public CBudgetTurn {
    public:
        CJobTurn(SImpl& store, uint64_t turn) : m_store(store), m_turn(turn) {}
        ~CJobTurn() { Done(); }
        void Wait() override {
            std::unique_lock<std::mutex> lock(m_store.mutex);
            m_store.turnTaken.wait(lock, [this] { return m_store.nextTurn == m_turn; });
        }
        void Done() override {
            if (!m_done) {
                m_done = true;
                m_store.EndTurn(m_turn);
            }
        }

    private:
        SImpl& m_store;
        uint64_t m_turn;
        bool m_done = false;
    };

    // With no job left, the turns of those dropped unstarted will never end: the next files
    // queued take their turns after them.
    void ForgetTurns() {
        nextTurn = turnsGiven;
        endedTurns.clear();
    }

    void EndTurn(uint64_t turn) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            endedTurns.insert(turn);
            while (endedTurns.count(nextTurn) != 0) {
                endedTurns.erase(nextTurn++);
            }
        }
        turnTaken.notify_all();
    }

    // Takes queued files until StopDecoders.
    void DecoderLoop() {
        for (;;) {
            std::string path;
            std::string name;
            uint64_t turn = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                queued.wait(lock, [this] { return stopping || !queue.empty(); });
                if (stopping) {
                    return;
                }
                path = queue.front();
                queue.pop_front();
                jobs[path].state = SDecodeJob::Running;
                name = jobs[path].name;
                turn = jobs[path].turn;
            }
            std::shared_ptr<const SPicture> picture;
            std::string reason;
            bool ok = false;
            {
                CJobTurn order(*this, turn);
                ok = DecodeFile(path, name, budget, picture, reason, &order);
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                SDecodeJob& job = jobs[path];
                job.state = SDecodeJob::Done;
                job.ok = ok;
                job.picture = std::move(picture);
                job.reason = std::move(reason);
            }
            finished.notify_all();
        }
    }

    // Drops the files not yet started and waits for the decoders to end.
    void StopDecoders() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            queue.clear();
        }
        queued.notify_all();
        for (std::thread& decoder : decoders) {
            decoder.join();
        }
        decoders.clear();
        jobs.clear();
        ForgetTurns();
        stopping = false;
    }

    // The picture of `path` (`name` in messages): from an earlier Load, from a background
    // decode (waited for), or decoded here. False with the reason when the file cannot be read
    // or decoded.
    bool Picture(const std::string& path, const std::string& name,
                 std::shared_ptr<const SPicture>& picture, std::string& reason) {
        auto cached = decoded.find(path);
        if (cached != decoded.end()) {
            picture = cached->second;
            return true;
        }
        bool ok = false;
        bool taken = false;
        bool ownTurn = false;
        uint64_t turn = 0;
        {
            std::unique_lock<std::mutex> lock(mutex);
            auto job = jobs.find(path);
            if (job != jobs.end() && job->second.state == SDecodeJob::Queued) {
                // Not started yet: decoded here rather than waited for, in its turn.
                queue.erase(std::find(queue.begin(), queue.end(), path));
                ownTurn = true;
                turn = job->second.turn;
                jobs.erase(job);
            } else if (job != jobs.end()) {
                finished.wait(lock, [&job] { return job->second.state == SDecodeJob::Done; });
                ok = job->second.ok;
                picture = job->second.picture;
                reason = job->second.reason;
                jobs.erase(job);
                taken = true;
            }
        }
        if (ownTurn) {
            CJobTurn order(*this, turn);
            ok = DecodeFile(path, name, budget, picture, reason, &order);
        } else if (!taken) {
            ok = DecodeFile(path, name, budget, picture, reason);
        }
        if (ok) {
            decoded.emplace(path, picture);
        }
        return ok;
    }

    std::string dataDir;
    // Shared with every decoded picture, which gives its share back when it goes.
    std::shared_ptr<CPictureBudget> budget;
    std::map<std::string, std::shared_ptr<const SPicture>> decoded;
    std::map<uint32_t, SLoad> loads;
    uint32_t nextHandle = 1;
    uint32_t nextReserved = kFirstReservedName;
    std::string lastError;

    // Background decoding (Predecode). Everything below is guarded by `mutex`, apart from
    // `decoders`, which only the owning thread touches.
    std::mutex mutex;
    std::condition_variable queued;         // a file was queued, or the decoders are to stop
    std::condition_variable finished;       // a job is done
    std::map<std::string, SDecodeJob> jobs; // by resolved path; a Load takes its job away
    std::deque<std::string> queue;          // paths of the queued jobs, in the order given
    bool stopping = false;
    // Turns at the budget (CJobTurn): the next to be given out, the one whose share is taken
    // next, and those ended out of order.
    uint64_t turnsGiven = 0;
    uint64_t nextTurn = 0;
    std::set<uint64_t> endedTurns;
    std::condition_variable turnTaken;
    std::vector<std::thread> decoders;
};

CTextureStore::CTextureStore(long long maxDecodedBytes)
    : m_impl(std::make_unique<SImpl>(maxDecodedBytes)) {}

CTextureStore::~CTextureStore() = default;

void CTextureStore::SetDataDir(const std::string& dir) {
    m_impl->dataDir = dir;
}

std::string CTextureStore::ResolvePath(const std::string& file) const {
    const std::string relative = FileSystemName(file);
    if (m_impl->dataDir.empty() || (!relative.empty() && relative[0] == '/')) {
        return relative;
    }
    std::string dir = m_impl->dataDir;
    if (dir.back() != '/') {
        dir += '/';
    }
    return dir + relative;
}

void CTextureStore::Predecode(const std::vector<std::string>& files) {
    SImpl& s = *m_impl;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        for (const std::string& file : files) {
            const std::string path = ResolvePath(file);
            if (s.decoded.count(path) == 0 && s.jobs.count(path) == 0) {
                s.jobs[path] = SImpl::SDecodeJob();
                s.jobs[path].name = FileSystemName(file);
                s.jobs[path].turn = s.turnsGiven++;
                s.queue.push_back(path);
            }
        }
    }
    s.queued.notify_all();
    // The decoders start with every signal blocked, which they inherit from this thread: a
    // signal for the process (Ctrl-C, SIGTERM) must reach the threads that watch for it.
    WithSignalsBlocked([&s] {
        try {
            while (static_cast<int>(s.decoders.size()) < PredecodeThreads()) {
                s.decoders.emplace_back([&s] { s.DecoderLoop(); });
            }
        } catch (const std::system_error&) {
            // Without a decoder thread the queued files are decoded by Load as they are asked
            // for.
            if (s.decoders.empty()) {
                std::lock_guard<std::mutex> lock(s.mutex);
                s.queue.clear();
                s.jobs.clear();
                s.ForgetTurns();
            }
        }
    });
}

uint32_t CTextureStore::Load(const std::string& file, const STextureLoadArgs& args) {
    const std::string path = ResolvePath(file);
    std::shared_ptr<const SPicture> picture;
    std::string reason;
    if (!m_impl->Picture(path, FileSystemName(file), picture, reason)) {
        m_impl->lastError = FileSystemName(file) + ": " + reason;
        return 0;
    }
    const uint32_t handle = m_impl->nextHandle++;
    SImpl::SLoad& load = m_impl->loads[handle];
    load.path = path;
    load.name = FileSystemName(file);
    load.args = args;
    load.picture = picture;
    return handle;
}

bool CTextureStore::CopyPicture(uint32_t handle, SPicture& picture) const {
    auto found = m_impl->loads.find(handle);
    if (found == m_impl->loads.end()) {
        return false;
    }
    const SPicture& source = *found->second.picture;
    const STextureLoadArgs& args = found->second.args;
    const int turns = ((args.rotate % 4) + 4) % 4;
    const int w = source.width;
    const int h = source.height;
    picture.width = turns % 2 == 0 ? w : h;
    picture.height = turns % 2 == 0 ? h : w;
    picture.rgba.resize(source.rgba.size());
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // (sx, sy): the source pixel that a clockwise turn brings to (x, y).
            int sx = x;
            int sy = y;
            if (turns == 1) {
                sx = y;
                sy = h - 1 - x;
            } else if (turns == 2) {
                sx = w - 1 - x;
                sy = h - 1 - y;
            } else if (turns == 3) {
                sx = w - 1 - y;
                sy = x;
            }
            const uint8_t* from = &source.rgba[(static_cast<size_t>(sy) * w + sx) * 4];
            uint8_t* to = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            if (args.alphaFromLuminance) {
                const double luminance = 0.299 * from[0] + 0.587 * from[1] + 0.114 * from[2];
                to[3] = static_cast<uint8_t>(luminance + 0.5);
            } else {
                to[3] = 255;
            }
        }
    }
    return true;
}

int CTextureStore::Upload(uint32_t handle) {
    auto found = m_impl->loads.find(handle);
    if (found == m_impl->loads.end()) {
        return 1;
    }
    SImpl::SLoad& load = found->second;
    if (load.uploaded) {
        return 0;
    }
    SPicture picture;
    CopyPicture(handle, picture);
    // GL takes rows bottom first: unless flip is set, the file's last row goes first so that its
    // top row lies at t = 1.
    const size_t stride = static_cast<size_t>(picture.width) * 4;
    std::vector<uint8_t> pixels(picture.rgba.size());
    for (int y = 0; y < picture.height; ++y) {
        const int from = load.args.flip != 0 ? y : picture.height - 1 - y;
        std::copy_n(picture.rgba.begin() + static_cast<std::ptrdiff_t>(from * stride), stride,
                    pixels.begin() + static_cast<std::ptrdiff_t>(y * stride));
    }
    int width = picture.width;
    int height = picture.height;

    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }

    const bool mipmaps = load.args.mipLevels > 1;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (!mipmaps &&
        (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || width > maxSize || height > maxSize)) {
        // OpenGL 1.1 takes power-of-two sides only: the picture is resampled to the nearest.
        const int fitWidth = NearestPowerOfTwo(width, maxSize);
        const int fitHeight = NearestPowerOfTwo(height, maxSize);
        std::vector<uint8_t> fitted(static_cast<size_t>(fitWidth) * fitHeight * 4);
        gluScaleImage(GL_RGBA, width, height, GL_UNSIGNED_BYTE, pixels.data(), fitWidth, fitHeight,
                      GL_UNSIGNED_BYTE, fitted.data());
        pixels.swap(fitted);
        width = fitWidth;
        height = fitHeight;
    }

    glBindTexture(GL_TEXTURE_2D, handle);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, load.args.wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, load.args.wrapT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, load.args.minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, load.args.magFilter);
    // Every picture is stored as 32-bit RGBA whatever the requested format; the border texels of
    // the load arguments are not supported (the picture has none).
    if (mipmaps) {
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                          pixels.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
    }
    const bool failed = glGetError() != GL_NO_ERROR;
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopClientAttrib();
    if (failed) {
        const GLuint name = handle;
        glDeleteTextures(1, &name);
        m_impl->lastError = load.name + ": the GL texture could not be created";
        return 1;
    }
    load.uploaded = true;
    return 0;
}

int CTextureStore::UnUpload(uint32_t handle) {
    auto found = m_impl->loads.find(handle);
    if (found == m_impl->loads.end()) {
        return 1;
    }
    if (found->second.uploaded) {
        const GLuint name = handle;
        glDeleteTextures(1, &name);
        found->second.uploaded = false;
    }
    return 0;
}

int CTextureStore::UploadedCount() const {
    int count = 0;
    for (const auto& entry : m_impl->loads) {
        count += entry.second.uploaded ? 1 : 0;
    }
    return count;
}

std::vector<std::string> CTextureStore::LoadedFiles() const {
    std::vector<std::string> files;
    for (const auto& entry : m_impl->loads) {
        if (std::find(files.begin(), files.end(), entry.second.path) == files.end()) {
            files.push_back(entry.second.path);
        }
    }
    return files;
}

bool CTextureStore::Reload(const std::string& path, std::string& error) {
    std::string name = path;
    for (const auto& entry : m_impl->loads) {
        if (entry.second.path == path) {
            name = entry.second.name;
            break;
        }
    }
    std::shared_ptr<const SPicture> picture;
    std::string reason;
    if (!DecodeFile(path, name, m_impl->budget, picture, reason)) {
        error = name + ": " + reason;
        return false;
    }
    m_impl->decoded[path] = picture;
    for (auto& entry : m_impl->loads) {
        SImpl::SLoad& load = entry.second;
        if (load.path != path) {
            continue;
        }
        load.picture = picture;
        if (load.uploaded) {
            UnUpload(entry.first);
            if (Upload(entry.first) != 0) {
                error = LastError();
                return false;
            }
        }
    }
    return true;
}

uint32_t CTextureStore::ReserveName() {
    return m_impl->nextReserved--;
}

void CTextureStore::Clear() {
    for (auto& entry : m_impl->loads) {
        if (entry.second.uploaded) {
            const GLuint name = entry.first;
            glDeleteTextures(1, &name);
        }
    }
    m_impl->StopDecoders();
    m_impl->loads.clear();
    m_impl->decoded.clear();
}

const std::string& CTextureStore::LastError() const {
    return m_impl->lastError;
}
