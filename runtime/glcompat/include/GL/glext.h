// Everything the program takes from glext.h (framebuffers, renderbuffers, syncs) is ES 3.0's
// own and declared by gl.h already.
#pragma once

#include <GL/gl.h>
