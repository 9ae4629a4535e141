// A GL layer for tests: every GL 1.1 and GLU call that the effects make is recorded with its
// arguments instead of drawn. Linked into test binaries in place of libGL and libGLU. It keeps
// just enough state to answer the questions effects ask (the matrix stacks for
// glGetFloatv, display-list names, the client array pointers) and those tests ask about what
// a viewer sees: the switches, colour, blending and texture in force at each draw.
#pragma once

#include <cmath>
#include <set>
#include <string>
#include <vector>

struct SGLCall {
    std::string name;
    std::vector<double> args; // every argument as a number; vector forms are expanded

    double operator[](size_t i) const { return args.at(i); }
};

struct SGLArrays {
    const float* vertices = nullptr;
    int vertexSize = 0;
    const float* normals = nullptr;
    const float* texCoords = nullptr;
    int texCoordSize = 0;
};

// The state in force when a draw starts, as the recorded calls have set it since the last
// Reset. Draws are glBegin, glDrawArrays, glCallList (the list is not replayed) and glRect.
// glPopAttrib restores the groups its glPushAttrib named: enables (GL_ENABLE_BIT, or the
// capability's own group), current colour, blend function, colour material, texture binding
// and generation modes.
struct SGLDraw {
    int call = -1;                  // index of the draw in Calls()
    std::set<unsigned int> enabled; // capabilities enabled and not disabled since
    std::vector<float> color = std::vector<float>(4, NAN); // NaN until a colour call
    unsigned int blend[2] = {0, 0};           // glBlendFunc source, destination; 0 until set
    unsigned int colorMaterial[2] = {0, 0};   // glColorMaterial face, mode; 0 until set
    unsigned int texture = 0;                 // name bound to GL_TEXTURE_2D
    unsigned int texGen[2] = {0, 0};          // GL_TEXTURE_GEN_MODE of GL_S and GL_T
    std::vector<float> modelview, projection; // matrix tops, column-major

    bool Enabled(unsigned int cap) const { return enabled.count(cap) != 0; }
};

namespace glrec {

// Forgets the recorded calls and resets the emulated state (matrices to identity, list names
// from 1, attribute stack empty).
void Reset();
const std::vector<SGLCall>& Calls();
// The calls named `name`, in order.
std::vector<SGLCall> Find(const std::string& name);
// The recorded call names joined by spaces, e.g. "glPushAttrib glMatrixMode ...".
std::string Names();
// Index of the first call named `name` at or after `from`, or -1.
int IndexOf(const std::string& name, int from = 0);
// Current top of the emulated matrix stack for GL_MODELVIEW, GL_PROJECTION or GL_TEXTURE.
std::vector<float> Matrix(unsigned int mode);
int AttribDepth();
const SGLArrays& Arrays();
// Every draw since the last Reset, in order, with the state it used.
const std::vector<SGLDraw>& Draws();

} // namespace glrec
