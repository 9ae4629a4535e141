/*
 * Holds one fence, for the frame last handed over, and waits on it in FrameDone once the next
 * frame's commands are queued. FrameDone and FrameShown each print the start-up mark, but m_marked
 * lets only the first through.
 */
#include "FramePacer.h"

#include "System.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

namespace {

// A frame that takes longer than this to finish is not waited for any further.
const GLuint64 kWaitLimitNs = 10ull * 1000 * 1000 * 1000;

GLsync AsSync(void* fence) {
    return static_cast<GLsync>(fence);
}

} // namespace

CFramePacer::CFramePacer(bool markFirstFrame) : m_markFirstFrame(markFirstFrame) {}

CFramePacer::~CFramePacer() {
    if (m_previous != nullptr) {
        glDeleteSync(AsSync(m_previous));
    }
}

void CFramePacer::FrameDone() {
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // The flush sends the new fence to the driver now, since the next FrameDone waits on it with
    // no flush flag.
    glFlush();
    if (m_previous != nullptr) {
        glClientWaitSync(AsSync(m_previous), 0, kWaitLimitNs);
        glDeleteSync(AsSync(m_previous));
    }
    m_previous = fence;
    if (m_markFirstFrame && !m_marked) {
        // Draining first makes the mark tell when the frame was finished, not queued; the next
        // FrameDone then finds no fence to wait on.
        Drain();
        Mark();
    }
}

void CFramePacer::FrameShown() {
    if (m_markFirstFrame && !m_marked) {
        Mark();
    }
}

void CFramePacer::Mark() {
    m_marked = true;
    std::fprintf(stderr, "first frame: %.1f ms after process start (monotonic %lld ns)\n",
                 MsSinceProcessStart(), static_cast<long long>(MonotonicNs()));
}

void CFramePacer::Drain() {
    if (m_previous != nullptr) {
        glClientWaitSync(AsSync(m_previous), GL_SYNC_FLUSH_COMMANDS_BIT, kWaitLimitNs);
        glDeleteSync(AsSync(m_previous));
        m_previous = nullptr;
    }
}
