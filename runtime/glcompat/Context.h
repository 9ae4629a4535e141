// The layer's state: what the fixed-function GL keeps and ES 3.0 has no place for (the current
// vertex attributes, the matrix stacks, the attribute stacks, display lists, lighting and
// texturing switches, the texture objects' formats and wraps), and the ES objects it draws with.
#pragma once

#include "Matrix.h"
#include "Shaders.h"

#include <GL/gl.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace glcompat {

struct SVertex {
    float position[4];
    float color[4];
    float normal[3];
    float texCoord[4];
};

// Which of a vertex's attributes a display list gave it; the others are the current ones when
// the list is called.
enum EDefined : unsigned char { kHasColor = 1, kHasNormal = 2, kHasTexCoord = 4, kHasAll = 7 };

// Everything glPushAttrib can save, whatever the group.
struct SState {
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float normal[3] = {0.0f, 0.0f, 1.0f};
    float texCoord[4] = {0.0f, 0.0f, 0.0f, 1.0f};

    bool blend = false;
    bool depthTest = false;
    bool cullFace = false;
    bool scissorTest = false;
    bool dither = true;
    bool lighting = false;
    bool light0 = false;
    bool texture2D = false;
    bool texGenS = false;
    bool texGenT = false;
    bool normalize = false;
    bool colorMaterial = false;
    bool alphaTest = false;
    bool fog = false;
    std::map<GLenum, bool> otherCaps;

    GLenum blendSrc = GL_ONE;
    GLenum blendDst = GL_ZERO;
    GLboolean depthMask = GL_TRUE;
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    float clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    GLenum polygonFront = GL_FILL;
    GLenum polygonBack = GL_FILL;
    GLenum colorMaterialFace = GL_FRONT_AND_BACK;
    GLenum colorMaterialMode = GL_AMBIENT_AND_DIFFUSE;
    float materialAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    float materialDiffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    GLenum texGenModeS = GL_EYE_LINEAR;
    GLenum texGenModeT = GL_EYE_LINEAR;
    GLenum texEnvMode = GL_MODULATE;
    GLuint texture = 0;
    GLenum matrixMode = GL_MODELVIEW;
    GLint viewport[4] = {0, 0, 0, 0};
};

struct SArray {
    bool enabled = false;
    GLint size = 4;
    GLenum type = GL_FLOAT;
    GLsizei stride = 0;
    const void* pointer = nullptr;
};

struct SClientState {
    SArray vertex;
    SArray normal;
    SArray texCoord;
    SArray color;
    GLint unpack[4] = {4, 0, 0, 0}; // alignment, row length, skip rows, skip pixels
    GLint pack[4] = {4, 0, 0, 0};
};

struct STexture {
    GLuint es = 0;
    GLenum base = GL_RGBA;
    int width = 0;
    int height = 0;
    unsigned levels = 0; // bit n: level n has an image
    GLenum wrapS = GL_REPEAT;
    GLenum wrapT = GL_REPEAT;
    GLenum minFilter = GL_NEAREST_MIPMAP_LINEAR;
    GLenum magFilter = GL_LINEAR;
};

// One glBegin/glEnd (or glDrawArrays, or glRect) compiled into a list: its vertices as given and,
// for drawing them filled, their triangles in a buffer of their own.
struct SListDraw {
    GLenum mode = GL_TRIANGLES;
    std::vector<SVertex> vertices;
    std::vector<unsigned char> defined;
    unsigned char allDefined = 0;  // attributes every vertex has
    unsigned char someDefined = 0; // attributes some vertex has
    GLuint buffer = 0;
    GLsizei fillCount = 0;
    GLenum fillMode = GL_TRIANGLES;
    ~SListDraw();
};

struct SList {
    std::vector<std::function<void()>> ops;
};

class CContext {
public:
    SState s;
    SClientState client;
    GLenum error = GL_NO_ERROR;

    // Immediate mode.
    bool inBegin = false;
    GLenum beginMode = GL_TRIANGLES;
    std::vector<SVertex> pending;
    std::vector<unsigned char> pendingDefined;

    // Display lists.
    std::map<GLuint, std::shared_ptr<SList>> lists;
    GLuint nextList = 1;
    GLuint compiling = 0;
    GLenum compileMode = GL_COMPILE;
    std::shared_ptr<SList> compileList;
    unsigned char listDefined = 0;
    SState compileSaved;
    int callDepth = 0;

    std::vector<SMatrix> stacks[3] = {{SMatrix()}, {SMatrix()}, {SMatrix()}};
    std::vector<std::pair<GLbitfield, SState>> attribStack;
    std::vector<std::pair<GLbitfield, SClientState>> clientStack;
    std::map<GLuint, STexture> textures;
    GLuint nextTexture = 1;

    void SetError(GLenum e) {
        if (error == GL_NO_ERROR) {
            error = e;
        }
    }
    bool Compiling() const { return compiling != 0; }
    void Record(std::function<void()> op) { compileList->ops.push_back(std::move(op)); }

    SMatrix& Top() { return stacks[StackIndex(s.matrixMode)].back(); }
    static int StackIndex(GLenum mode) {
        return mode == GL_PROJECTION ? 1 : mode == GL_TEXTURE ? 2 : 0;
    }

    STexture& Texture(GLuint name);
    // The vertex a glVertex call makes now.
    SVertex Vertex(float x, float y, float z, float w) const;
    // A primitive's vertices, drawn now or compiled into the list being made.
    void Emit(GLenum mode, std::vector<SVertex>&& vertices, std::vector<unsigned char>&& defined);
    void Draw(GLenum mode, const SVertex* vertices, size_t count);
    void DrawList(const SListDraw& draw);
    void ApplyEs(GLbitfield groups);
    void FollowColorMaterial();
    // Deletes every ES object and goes back to GL's initial state.
    void Reset();

private:
    void EnsureEs();
    // Binds the program, uniforms and texture for the current state; false when it cannot draw.
    bool Prepare();
    void Upload(GLuint buffer, const std::vector<SVertex>& vertices);
    void PointAttributes(unsigned char fromBuffer);
    void DrawLines(GLenum mode, const SVertex* vertices, size_t count);

    bool m_esReady = false;
    GLuint m_vao = 0;
    GLuint m_stream = 0;
    CPrograms m_programs;
    std::vector<SVertex> m_scratch;
};

// The one context: the GL entry points carry none, so the layer's state, like the driver's, is
// the process's.
CContext& Context();

// Fill primitives as ES draws them: quads, quad strips and polygons become triangles in the
// order the fixed-function rasteriser splits them; other modes are returned as they are.
GLenum FillTriangles(GLenum mode, const SVertex* vertices, size_t count, std::vector<SVertex>& out);
// The edges a polygon mode of GL_LINE draws for a fill primitive, as pairs of vertices; `keep`
// says for each polygon (by its first three vertices) whether it is drawn.
void PolygonEdges(GLenum mode, const SVertex* vertices, size_t count,
                  const std::function<bool(const SVertex&, const SVertex&, const SVertex&)>& keep,
                  std::vector<SVertex>& out);

} // namespace glcompat
