#include "FramePacer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <unistd.h>

namespace {

// Freed memory up to this much stays in the process instead of going back to the system.
const int kKeptMemory = 256 * 1024 * 1024;
// Blocks up to this size come from the heap, where they are reused, not from mappings of
// their own that are undone on every free; 32 MB is the largest value the C library takes.
const int kHeapBlockLimit = 32 * 1024 * 1024;
// A frame that takes longer than this to finish is not waited for any further.
const GLuint64 kWaitLimitNs = 10ull * 1000 * 1000 * 1000;

GLsync AsSync(void* fence) {
    return static_cast<GLsync>(fence);
}

} // namespace

void KeepFreedMemoryForRendering() {
    mallopt(M_TRIM_THRESHOLD, kKeptMemory);
    mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
}

CFramePacer::CFramePacer(bool markFirstFrame) : m_markFirstFrame(markFirstFrame) {}

CFramePacer::~CFramePacer() {
    if (m_previous != nullptr) {
        glDeleteSync(AsSync(m_previous));
    }
}

void CFramePacer::FrameDone() {
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    if (m_previous != nullptr) {
        glClientWaitSync(AsSync(m_previous), 0, kWaitLimitNs);
        glDeleteSync(AsSync(m_previous));
    }
    m_previous = fence;
    if (m_markFirstFrame && !m_marked) {
        m_marked = true;
        Drain();
        std::fprintf(stderr, "first frame: %.1f ms after process start (monotonic %lld ns)\n",
                     MsSinceProcessStart(), static_cast<long long>(MonotonicNs()));
    }
}

void CFramePacer::Drain() {
    if (m_previous != nullptr) {
        glClientWaitSync(AsSync(m_previous), GL_SYNC_FLUSH_COMMANDS_BIT, kWaitLimitNs);
        glDeleteSync(AsSync(m_previous));
        m_previous = nullptr;
    }
}

bool StartupMarkWanted() {
    const char* value = std::getenv("BRIMSEL_MARK_FIRST_FRAME");
    return value != nullptr && std::strcmp(value, "1") == 0;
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
    int field = 2;
    for (const char* p = at + 1; *p != '\0' && field < 22; ++p) {
        if (*p == ' ') {
            ++field;
            if (field == 22) {
                startTicks = std::strtoull(p + 1, nullptr, 10);
            }
        }
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}
