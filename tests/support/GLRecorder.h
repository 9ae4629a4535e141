// A GL layer for tests: every GL 1.1 and GLU call that the effects make is recorded with its
// arguments instead of drawn. Linked into test binaries in place of libGL and libGLU. It keeps
// just enough state to answer the questions effects ask (the matrix stacks for
// glGetFloatv, display-list names, the client array pointers).
#pragma once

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

} // namespace glrec
