#include "ColourClears.h"

#include <GL/gl.h>

namespace {

// The linker routes every glClear of the program here; the GL entry point carries no context
// of ours, so the count is the process's own.
long long g_fullColourClears = 0;

} // namespace

long long FullColourClears() {
    return g_fullColourClears;
}

extern "C" {

void __real_glClear(GLbitfield mask);

void __wrap_glClear(GLbitfield mask) {
    if ((mask & GL_COLOR_BUFFER_BIT) != 0 && glIsEnabled(GL_SCISSOR_TEST) == GL_FALSE) {
        GLboolean written[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
        glGetBooleanv(GL_COLOR_WRITEMASK, written);
        if (written[0] && written[1] && written[2] && written[3]) {
            ++g_fullColourClears;
        }
    }
    // The depth is packed with a stencil that nothing draws with. Cleared alone, llvmpipe reads
    // every word back to keep the stencil's byte, dearer still when another thread wrote it last;
    // cleared together, it only writes (docs/performance.md, "A depth clear read the whole buffer
    // back").
    if ((mask & GL_DEPTH_BUFFER_BIT) != 0 && (mask & GL_STENCIL_BUFFER_BIT) == 0) {
        GLint stencilBits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
        if (stencilBits > 0) {
            mask |= GL_STENCIL_BUFFER_BIT;
        }
    }
    __real_glClear(mask);
}

} // extern "C"
