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
    __real_glClear(mask);
}

} // extern "C"
