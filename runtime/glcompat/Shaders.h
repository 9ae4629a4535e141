// The layer's GLSL ES 3.00 programs: one for every combination of the fixed-function state that
// changes what a vertex or a fragment computes. The state is compiled in as constants, so that
// each program does only its own work: on a software rasteriser every fragment pays for every
// branch of a program with uniforms (docs/glcompat.md has the measurements).
#pragma once

#include <GL/gl.h>

#include <map>

namespace glcompat {

// Attribute locations of every program.
enum EAttribute : GLuint { kPosition = 0, kColor = 1, kNormal = 2, kTexCoord = 3 };

// What a program computes; each flag picks a part of the vertex or fragment program.
struct SProgramKey {
    bool lighting = false;
    bool light0 = false;
    bool colorMaterial = false;
    bool normalize = false;
    bool texture = false;
    bool sphereMapS = false;
    bool sphereMapT = false;
    bool alphaTexture = false; // the texture has alpha alone: colour from the fragment
    bool clampS = false;       // GL_CLAMP with linear filtering: the black border blends in
    bool clampT = false;

    int Bits() const {
        return lighting | light0 << 1 | colorMaterial << 2 | normalize << 3 | texture << 4 |
               sphereMapS << 5 | sphereMapT << 6 | alphaTexture << 7 | clampS << 8 | clampT << 9;
    }
};

struct SProgram {
    GLuint name = 0;
    GLint mvp = -1;
    GLint modelview = -1;
    GLint normalMatrix = -1;
    GLint textureMatrix = -1;
    GLint ambient = -1; // the material's, when the colour is not the material
    GLint diffuse = -1;
    GLint textureSize = -1;
    GLint sampler = -1;
};

class CPrograms {
public:
    ~CPrograms() { Clear(); }
    void Clear();
    // The program for `key`, compiled on first use; null name when the driver refuses it.
    const SProgram& Get(const SProgramKey& key);

private:
    std::map<int, SProgram> m_programs;
};

} // namespace glcompat
