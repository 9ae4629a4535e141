// The GL 1.1 entry points of the layer. A call that a display list keeps is recorded while a
// list is being compiled (and run too, for GL_COMPILE_AND_EXECUTE's sake, when the list ends).
#include "Context.h"

#include <algorithm>
#include <cstring>

using glcompat::CContext;
using glcompat::Context;
using glcompat::SVertex;

namespace {

// While a list compiles, the call goes into it instead of being made now.
#define GLC_RECORD(call)                                                                           \
    do {                                                                                           \
        if (Context().Compiling()) {                                                               \
            Context().Record([=] { call; });                                                       \
            return;                                                                                \
        }                                                                                          \
    } while (false)

// A list's current colour, normal or texture coordinate set outside glBegin/glEnd is set again
// whenever the list is called; inside, it is part of the vertices.
void SetAttribute(float* target, const float* value, int count, unsigned char bit) {
    CContext& c = Context();
    // Written at once even while a list compiles: glcEnd reads the state for the values its list
    // leaves current, and glcEndList puts the earlier values back.
    std::memcpy(target, value, sizeof(float) * count);
    if (!c.Compiling()) {
        // Between glBegin and glEnd the material is left alone here; glcEnd lets it follow the
        // last colour once the batch is done.
        if (bit == glcompat::kHasColor && !c.inBegin) {
            c.FollowColorMaterial();
        }
        return;
    }
    // The bits add up until glcNewList clears them. AddVertex stores them beside each vertex,
    // which tells the attributes the list has set itself from those it has not set so far.
    c.listDefined |= bit;
    if (!c.inBegin) {
        // `value` points into the caller's local array, which is gone when the list runs, so the
        // numbers are copied into the closure. The array has room for four, the largest `count`
        // passed here.
        std::array<float, 4> v{};
        std::copy(value, value + count, v.begin());
        c.Record([target, v, count, bit] {
            std::copy(v.begin(), v.begin() + count, target);
            if (bit == glcompat::kHasColor) {
                Context().FollowColorMaterial();
            }
        });
    }
}

// A vertex outside glBegin/glEnd is dropped without an error. The vertex and its mask are pushed
// together, so that pending and pendingDefined keep the same length and order for Emit. When no
// list is compiling, a vertex counts as having all its attributes.
void AddVertex(float x, float y, float z, float w) {
    CContext& c = Context();
    if (!c.inBegin) {
        return;
    }
    c.pending.push_back(c.Vertex(x, y, z, w));
    c.pendingDefined.push_back(c.Compiling() ? c.listDefined
                                             : static_cast<unsigned char>(glcompat::kHasAll));
}

// Finds the layer's flag for a capability and sets `es` when the switch must reach the driver as
// well. A capability without a field of its own gets a slot in otherCaps, so the result is not
// null and glcIsEnabled can read back what was set.
bool* Cap(glcompat::SState& s, GLenum cap, bool& es) {
    es = false;
    switch (cap) {
    case GL_BLEND:
        es = true;
        return &s.blend;
    case GL_DEPTH_TEST:
        es = true;
        return &s.depthTest;
    case GL_CULL_FACE:
        es = true;
        return &s.cullFace;
    case GL_SCISSOR_TEST:
        es = true;
        return &s.scissorTest;
    case GL_DITHER:
        es = true;
        return &s.dither;
    case GL_LIGHTING:
        return &s.lighting;
    case GL_LIGHT0:
        return &s.light0;
    case GL_TEXTURE_2D:
        return &s.texture2D;
    case GL_TEXTURE_GEN_S:
        return &s.texGenS;
    case GL_TEXTURE_GEN_T:
        return &s.texGenT;
    case GL_NORMALIZE:
        return &s.normalize;
    case GL_COLOR_MATERIAL:
        return &s.colorMaterial;
    case GL_ALPHA_TEST:
        return &s.alphaTest;
    case GL_FOG:
        return &s.fog;
    default:
        return &s.otherCaps[cap];
    }
}

void SetCap(GLenum cap, bool on) {
    CContext& c = Context();
    bool es = false;
    bool* flag = Cap(c.s, cap, es);
    *flag = on;
    // Fixed-function switches such as GL_LIGHTING stay in the layer's state; `es` is true for the
    // five that ES knows too.
    if (es) {
        on ? glEnable(cap) : glDisable(cap);
    }
    // Switching colour material on makes the material take the current colour at once, without
    // waiting for the next colour call.
    if (cap == GL_COLOR_MATERIAL && on) {
        c.FollowColorMaterial();
    }
}

// Gives null for an array the layer does not keep; glcEnableClientState and glcDisableClientState
// then do nothing and set no error.
glcompat::SArray* ClientArray(GLenum array) {
    glcompat::SClientState& cs = Context().client;
    switch (array) {
    case GL_VERTEX_ARRAY:
        return &cs.vertex;
    case GL_NORMAL_ARRAY:
        return &cs.normal;
    case GL_TEXTURE_COORD_ARRAY:
        return &cs.texCoord;
    case GL_COLOR_ARRAY:
        return &cs.color;
    default:
        return nullptr;
    }
}

// Element `i` of an array as floats; unused components keep what `out` holds.
void Fetch(const glcompat::SArray& a, GLint i, int components, float* out) {
    // An array of 2 components read into 4 writes out[0] and out[1] and leaves the other two, so
    // the caller must put the defaults there first.
    const int size = std::min(a.size, components);
    const char* base = static_cast<const char*>(a.pointer);
    if (a.type == GL_UNSIGNED_BYTE) {
        // Stride 0 means tightly packed: 4 unsigned bytes step by 4, and in the branch below 3
        // floats step by 12, so that element 2 starts at byte 24.
        const GLsizei stride = a.stride != 0 ? a.stride : a.size;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(base + stride * i);
        for (int k = 0; k < size; ++k) {
            out[k] = p[k] / 255.0f;
        }
        return;
    }
    // An array of a type other than GL_UNSIGNED_BYTE must hold floats, as it is read as such.
    const GLsizei stride = a.stride != 0 ? a.stride : a.size * static_cast<GLsizei>(sizeof(float));
    const float* p = reinterpret_cast<const float*>(base + stride * i);
    for (int k = 0; k < size; ++k) {
        out[k] = p[k];
    }
}

// Pixel-store names in the order SClientState keeps them.
int PixelStoreIndex(GLenum pname, bool& pack) {
    // `pack` chooses between the two rows of kPixelStoreNames and the result is the column. An
    // unknown name gives -1, which glcPixelStorei turns into GL_INVALID_ENUM.
    pack = false;
    switch (pname) {
    case GL_UNPACK_ALIGNMENT:
        return 0;
    case GL_UNPACK_ROW_LENGTH:
        return 1;
    case GL_UNPACK_SKIP_ROWS:
        return 2;
    case GL_UNPACK_SKIP_PIXELS:
        return 3;
    case GL_PACK_ALIGNMENT:
        pack = true;
        return 0;
    case GL_PACK_ROW_LENGTH:
        pack = true;
        return 1;
    case GL_PACK_SKIP_ROWS:
        pack = true;
        return 2;
    case GL_PACK_SKIP_PIXELS:
        pack = true;
        return 3;
    default:
        return -1;
    }
}

// Row 0 is unpack and row 1 pack, with columns in the order of PixelStoreIndex. glcPopClientAttrib
// sends saved values back by these positions, so a change of order must be made in both places.
const GLenum kPixelStoreNames[2][4] = {
    {GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS},
    {GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS}};

// Matrix calls act on the top of the stack that the matrix mode selects. The current matrix is the
// left operand and the new one the right, as GL defines it, so the transform given last reaches a
// vertex first.
void MultiplyTop(const glcompat::SMatrix& m) {
    glcompat::SMatrix& top = Context().Top();
    top = glcompat::Multiply(top, m);
}

// As the fixed-function GL builds it, to the last bit: the sine and cosine of the angle in
// radians rounded to float, and a rotation about a coordinate axis exact (no 1 - cos + cos on
// the axis itself). Coincident faces drawn through two products of rotations z-fight in the
// same pattern only when every bit matches.
glcompat::SMatrix AxisRotation(float degrees, float x, float y, float z) {
    // The product is taken in double and rounded once. At 90 degrees the cosine comes out near
    // -4.4e-8 instead of 0, and tidying it to 0 would break the match of bits.
    const float radians = static_cast<float>(degrees * M_PI / 180.0);
    const float s = std::sin(radians);
    const float c = std::cos(radians);
    glcompat::SMatrix r;
    // On a coordinate axis only the sign of the component counts, as its length would be
    // normalised away: (0, 0, -2) turns like (0, 0, -1), which is the same angle with the sine
    // negated. The entries not set here keep the identity that a new SMatrix holds.
    if (x == 0.0f && y == 0.0f && z != 0.0f) {
        const float sz = z < 0.0f ? -s : s;
        r.At(0, 0) = c;
        r.At(1, 1) = c;
        r.At(0, 1) = -sz;
        r.At(1, 0) = sz;
        return r;
    }
    if (x == 0.0f && z == 0.0f && y != 0.0f) {
        const float sy = y < 0.0f ? -s : s;
        r.At(0, 0) = c;
        r.At(2, 2) = c;
        r.At(0, 2) = sy;
        r.At(2, 0) = -sy;
        return r;
    }
    if (y == 0.0f && z == 0.0f && x != 0.0f) {
        const float sx = x < 0.0f ? -s : s;
        r.At(1, 1) = c;
        r.At(2, 2) = c;
        r.At(1, 2) = -sx;
        r.At(2, 1) = sx;
        return r;
    }
    const float length = std::sqrt(x * x + y * y + z * z);
    // An axis this short gives no usable direction, and dividing by its length could divide by
    // zero, so the result is the identity. A short axis lying exactly along x, y or z was already
    // handled above and still rotates.
    if (length <= 1.0e-4f) {
        return r;
    }
    x /= length;
    y /= length;
    z /= length;
    // General rotation about a unit axis. The grouping belongs to the match of bits: t * (x * y)
    // and (t * x) * y can round differently.
    const float t = 1.0f - c;
    r.At(0, 0) = t * (x * x) + c;
    r.At(0, 1) = t * (x * y) - z * s;
    r.At(0, 2) = t * (z * x) + y * s;
    r.At(1, 0) = t * (x * y) + z * s;
    r.At(1, 1) = t * (y * y) + c;
    r.At(1, 2) = t * (y * z) - x * s;
    r.At(2, 0) = t * (z * x) - y * s;
    r.At(2, 1) = t * (y * z) + x * s;
    r.At(2, 2) = t * (z * z) + c;
    return r;
}

// `base` is the client format an upload must use, and `esInternal` the internal format handed to
// ES.
struct SFormat {
    GLenum base;
    GLint esInternal;
};

// Accepts the old component counts 1 to 4 as well as the named formats, so 3, GL_RGB and GL_RGB8
// all give the same pair. RGB and RGBA become sized formats; alpha and luminance stay unsized. On
// false `f` is left as it was and must not be used.
bool MapFormat(GLint internal, SFormat& f) {
    switch (internal) {
    case 4:
    case GL_RGBA:
    case GL_RGBA8:
        f = {GL_RGBA, GL_RGBA8};
        return true;
    case 3:
    case GL_RGB:
    case GL_RGB8:
        f = {GL_RGB, GL_RGB8};
        return true;
    case GL_ALPHA:
    case GL_ALPHA8:
        f = {GL_ALPHA, GL_ALPHA};
        return true;
    case 1:
    case GL_LUMINANCE:
    case GL_LUMINANCE8:
        f = {GL_LUMINANCE, GL_LUMINANCE};
        return true;
    case 2:
    case GL_LUMINANCE_ALPHA:
    case GL_LUMINANCE8_ALPHA8:
        f = {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA};
        return true;
    default:
        return false;
    }
}

} // namespace

extern "C" {

// Neither this call nor glcEnd is recorded in a list: the vertices gather in `pending` and go to
// Emit as one batch. A nested call sets an error and leaves the open batch as it is.
void glcBegin(GLenum mode) {
    CContext& c = Context();
    if (c.inBegin) {
        c.SetError(GL_INVALID_OPERATION);
        return;
    }
    c.inBegin = true;
    c.beginMode = mode;
    c.pending.clear();
    c.pendingDefined.clear();
}

void glcEnd(void) {
    CContext& c = Context();
    if (!c.inBegin) {
        c.SetError(GL_INVALID_OPERATION);
        return;
    }
    c.inBegin = false;
    c.Emit(c.beginMode, std::move(c.pending), std::move(c.pendingDefined));
    // A moved-from vector is valid but its contents are unspecified, so both are emptied
    // explicitly.
    c.pending.clear();
    c.pendingDefined.clear();
    if (c.Compiling()) {
        // What the vertices set stays current after the list is called.
        const glcompat::SState& s = c.s;
        // Taken by value, because glcEndList restores the state and later calls add to listDefined
        // before the list is run. Attributes the list has not set are left out, so a list that
        // sets just normals leaves its caller's colour alone.
        const unsigned char bits = c.listDefined;
        const std::array<float, 4> color{s.color[0], s.color[1], s.color[2], s.color[3]};
        const std::array<float, 3> normal{s.normal[0], s.normal[1], s.normal[2]};
        const std::array<float, 4> tex{s.texCoord[0], s.texCoord[1], s.texCoord[2], s.texCoord[3]};
        if (bits != 0) {
            c.Record([bits, color, normal, tex] {
                glcompat::SState& t = Context().s;
                if (bits & glcompat::kHasColor) {
                    std::copy(color.begin(), color.end(), t.color);
                    Context().FollowColorMaterial();
                }
                if (bits & glcompat::kHasNormal) {
                    std::copy(normal.begin(), normal.end(), t.normal);
                }
                if (bits & glcompat::kHasTexCoord) {
                    std::copy(tex.begin(), tex.end(), t.texCoord);
                }
            });
        }
    } else {
        // SetAttribute held this back between glBegin and glEnd; the material now takes the last
        // colour given.
        c.FollowColorMaterial();
    }
}

void glcVertex2f(GLfloat x, GLfloat y) {
    AddVertex(x, y, 0.0f, 1.0f);
}
void glcVertex2i(GLint x, GLint y) {
    AddVertex(static_cast<float>(x), static_cast<float>(y), 0.0f, 1.0f);
}
void glcVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    AddVertex(x, y, z, 1.0f);
}
void glcVertex3fv(const GLfloat* v) {
    AddVertex(v[0], v[1], v[2], 1.0f);
}
void glcVertex3dv(const GLdouble* v) {
    AddVertex(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), 1.0f);
}

// Sets all four components, with r = 0 and q = 1, so that nothing of an earlier coordinate
// remains.
void glcTexCoord2f(GLfloat s, GLfloat t) {
    const float v[4] = {s, t, 0.0f, 1.0f};
    SetAttribute(Context().s.texCoord, v, 4, glcompat::kHasTexCoord);
}
void glcTexCoord2fv(const GLfloat* v) {
    glcTexCoord2f(v[0], v[1]);
}
void glcNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    const float v[3] = {x, y, z};
    SetAttribute(Context().s.normal, v, 3, glcompat::kHasNormal);
}
void glcNormal3fv(const GLfloat* v) {
    glcNormal3f(v[0], v[1], v[2]);
}
void glcColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    const float v[4] = {r, g, b, a};
    SetAttribute(Context().s.color, v, 4, glcompat::kHasColor);
}
void glcColor3f(GLfloat r, GLfloat g, GLfloat b) {
    glcColor4f(r, g, b, 1.0f);
}
void glcColor4fv(const GLfloat* v) {
    glcColor4f(v[0], v[1], v[2], v[3]);
}
// Maps 0..255 to 0..1: 255 gives exactly 1.0, and 51 gives 0.2.
void glcColor3ub(GLubyte r, GLubyte g, GLubyte b) {
    glcColor4f(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
}

// The corners run counter-clockwise when x1 < x2 and y1 < y2. Swapping one pair turns the winding
// round, which matters under face culling. Going through glcBegin and glcEnd makes it work inside
// a list too.
void glcRectf(GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2) {
    glcBegin(GL_QUADS);
    glcVertex2f(x1, y1);
    glcVertex2f(x2, y1);
    glcVertex2f(x2, y2);
    glcVertex2f(x1, y2);
    glcEnd();
}
void glcRecti(GLint x1, GLint y1, GLint x2, GLint y2) {
    glcRectf(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
             static_cast<float>(y2));
}

// Hands out consecutive names from a counter: with nextList at 5, a range of 3 returns 5 and
// leaves 8. Each name gets an empty list at once, so glcIsList knows it before it is compiled. A
// range of 0 or less returns 0.
GLuint glcGenLists(GLsizei range) {
    CContext& c = Context();
    if (range <= 0) {
        return 0;
    }
    const GLuint first = c.nextList;
    for (GLsizei i = 0; i < range; ++i) {
        c.lists[first + i] = std::make_shared<glcompat::SList>();
    }
    c.nextList += static_cast<GLuint>(range);
    return first;
}

void glcNewList(GLuint list, GLenum mode) {
    CContext& c = Context();
    if (list == 0 || c.Compiling()) {
        c.SetError(list == 0 ? GL_INVALID_VALUE : GL_INVALID_OPERATION);
        return;
    }
    c.compiling = list;
    c.compileMode = mode;
    // The calls gather in a new list, and an earlier list of this name stays in place until
    // glcEndList swaps the pointer.
    c.compileList = std::make_shared<glcompat::SList>();
    c.listDefined = 0;
    c.compileSaved = c.s;
    // A name the program chose itself must not be given out later: compiling list 10 while
    // nextList is 4 moves it to 11.
    if (list >= c.nextList) {
        c.nextList = list + 1;
    }
}

void glcEndList(void) {
    CContext& c = Context();
    if (!c.Compiling()) {
        c.SetError(GL_INVALID_OPERATION);
        return;
    }
    // Compiling changes nothing of the current state; the list's calls ran into the list.
    std::memcpy(c.s.color, c.compileSaved.color, sizeof c.s.color);
    // These three are the attributes SetAttribute writes through while compiling. Calls that use
    // GLC_RECORD return before they touch the state, so they leave nothing to put back.
    std::memcpy(c.s.normal, c.compileSaved.normal, sizeof c.s.normal);
    std::memcpy(c.s.texCoord, c.compileSaved.texCoord, sizeof c.s.texCoord);
    const GLuint list = c.compiling;
    c.lists[list] = std::move(c.compileList);
    // Must be cleared before glcCallList below, which would otherwise try to record the call
    // instead of running the list.
    c.compiling = 0;
    if (c.compileMode == GL_COMPILE_AND_EXECUTE) {
        glcCallList(list);
    }
}

void glcCallList(GLuint list) {
    // Recorded by name, so the inner list is looked up when the outer one runs, and a later
    // redefinition of it takes effect.
    GLC_RECORD(glcCallList(list));
    CContext& c = Context();
    const auto found = c.lists.find(list);
    // GL's nesting limit: a list calling itself stops there.
    if (found == c.lists.end() || c.callDepth >= 64) {
        return;
    }
    // Holds the list for the whole loop, even if its entry in c.lists is replaced or erased
    // meanwhile.
    const std::shared_ptr<glcompat::SList> keep = found->second;
    ++c.callDepth;
    for (const auto& op : keep->ops) {
        op();
    }
    --c.callDepth;
}

// Takes effect at once, even while a list compiles. The list being compiled lives in compileList,
// so deleting its name removes just the earlier contents. Names that do not exist are passed over.
void glcDeleteLists(GLuint list, GLsizei range) {
    CContext& c = Context();
    for (GLsizei i = 0; i < range; ++i) {
        c.lists.erase(list + static_cast<GLuint>(i));
    }
}

GLboolean glcIsList(GLuint list) {
    return Context().lists.count(list) != 0 ? GL_TRUE : GL_FALSE;
}

void glcEnableClientState(GLenum array) {
    if (glcompat::SArray* a = ClientArray(array)) {
        a->enabled = true;
    }
}
void glcDisableClientState(GLenum array) {
    if (glcompat::SArray* a = ClientArray(array)) {
        a->enabled = false;
    }
}
void glcVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    // The pointer calls carry `enabled` over, since they must not switch an array on or off. Just
    // the address is stored: glcDrawArrays reads the data, so the memory must stay valid until
    // then.
    Context().client.vertex = {Context().client.vertex.enabled, size, type, stride, pointer};
}
void glcNormalPointer(GLenum type, GLsizei stride, const void* pointer) {
    Context().client.normal = {Context().client.normal.enabled, 3, type, stride, pointer};
}
void glcTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    Context().client.texCoord = {Context().client.texCoord.enabled, size, type, stride, pointer};
}
void glcColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    Context().client.color = {Context().client.color.enabled, size, type, stride, pointer};
}

// Builds the same vertices glcVertex calls would give and sends them through Emit. The arrays are
// read now, so a list being compiled keeps their present values and not the pointers. Without an
// enabled vertex array, or with a count of 0 or less, nothing is drawn.
void glcDrawArrays(GLenum mode, GLint first, GLsizei count) {
    CContext& c = Context();
    const glcompat::SClientState& cs = c.client;
    if (!cs.vertex.enabled || count <= 0) {
        return;
    }
    std::vector<SVertex> vertices(static_cast<size_t>(count));
    // While a list compiles, an attribute counts as defined if an enabled array supplies it or the
    // list has set it before; otherwise all of them do.
    const unsigned char fromArrays = (cs.color.enabled ? glcompat::kHasColor : 0) |
                                     (cs.normal.enabled ? glcompat::kHasNormal : 0) |
                                     (cs.texCoord.enabled ? glcompat::kHasTexCoord : 0);
    std::vector<unsigned char> defined(vertices.size(), c.Compiling() ? (c.listDefined | fromArrays)
                                                                      : glcompat::kHasAll);
    for (GLsizei i = 0; i < count; ++i) {
        SVertex& v = vertices[static_cast<size_t>(i)];
        // Starts from the current attributes, which stand in for arrays that are off. The position
        // starts at (0, 0, 0, 1), so an array of 2 components gives z = 0 and w = 1.
        v = c.Vertex(0.0f, 0.0f, 0.0f, 1.0f);
        Fetch(cs.vertex, first + i, 4, v.position);
        if (cs.normal.enabled) {
            Fetch(cs.normal, first + i, 3, v.normal);
        }
        if (cs.texCoord.enabled) {
            // Components the array lacks take GL's defaults and not the current coordinate: an
            // array of 2 gives (s, t, 0, 1). In the same way a colour array of 3 gets alpha 1
            // below.
            v.texCoord[0] = v.texCoord[1] = v.texCoord[2] = 0.0f;
            v.texCoord[3] = 1.0f;
            Fetch(cs.texCoord, first + i, 4, v.texCoord);
        }
        if (cs.color.enabled) {
            v.color[3] = 1.0f;
            Fetch(cs.color, first + i, 4, v.color);
        }
    }
    c.Emit(mode, std::move(vertices), std::move(defined));
}

// Saves the whole client state together with the mask; the mask has its effect in
// glcPopClientAttrib. A 17th nested push is refused with an error.
void glcPushClientAttrib(GLbitfield mask) {
    CContext& c = Context();
    if (c.clientStack.size() >= 16) {
        c.SetError(GL_STACK_OVERFLOW);
        return;
    }
    c.clientStack.emplace_back(mask, c.client);
}

void glcPopClientAttrib(void) {
    CContext& c = Context();
    if (c.clientStack.empty()) {
        c.SetError(GL_STACK_UNDERFLOW);
        return;
    }
    const GLbitfield mask = c.clientStack.back().first;
    // Copied out, because pop_back destroys the entry.
    const glcompat::SClientState saved = c.clientStack.back().second;
    c.clientStack.pop_back();
    // Pixel-store values are kept by the driver too, so they are sent to it again. The arrays
    // below exist in the layer's state alone and need just the copy.
    if (mask & GL_CLIENT_PIXEL_STORE_BIT) {
        for (int k = 0; k < 4; ++k) {
            c.client.unpack[k] = saved.unpack[k];
            c.client.pack[k] = saved.pack[k];
            glPixelStorei(kPixelStoreNames[0][k], saved.unpack[k]);
            glPixelStorei(kPixelStoreNames[1][k], saved.pack[k]);
        }
    }
    if (mask & GL_CLIENT_VERTEX_ARRAY_BIT) {
        c.client.vertex = saved.vertex;
        c.client.normal = saved.normal;
        c.client.texCoord = saved.texCoord;
        c.client.color = saved.color;
    }
}

void glcMatrixMode(GLenum mode) {
    // A recorded call comes back through this same function when the list runs. Lists run when
    // nothing is being compiled, so it then passes the macro and does its work.
    GLC_RECORD(glcMatrixMode(mode));
    Context().s.matrixMode = mode;
}
void glcLoadIdentity(void) {
    GLC_RECORD(glcLoadIdentity());
    Context().Top() = glcompat::SMatrix();
}
void glcLoadMatrixf(const GLfloat* m) {
    // The 16 floats are copied before recording, because the closure would otherwise keep just the
    // caller's pointer. glcMultMatrixf does the same.
    glcompat::SMatrix x;
    std::copy(m, m + 16, x.m.begin());
    GLC_RECORD(Context().Top() = x);
    Context().Top() = x;
}
void glcMultMatrixf(const GLfloat* m) {
    glcompat::SMatrix x;
    std::copy(m, m + 16, x.m.begin());
    GLC_RECORD(MultiplyTop(x));
    MultiplyTop(x);
}
void glcPushMatrix(void) {
    GLC_RECORD(glcPushMatrix());
    CContext& c = Context();
    std::vector<glcompat::SMatrix>& stack = c.stacks[CContext::StackIndex(c.s.matrixMode)];
    // Mesa's depths: 32 for the modelview and projection stacks, 10 for the texture's.
    const size_t limit = c.s.matrixMode == GL_TEXTURE ? 10 : 32;
    // The limit counts the bottom matrix as well: 32 entries allow 31 pushes, and 10 allow 9.
    if (stack.size() >= limit) {
        c.SetError(GL_STACK_OVERFLOW);
        return;
    }
    stack.push_back(stack.back());
}
void glcPopMatrix(void) {
    GLC_RECORD(glcPopMatrix());
    CContext& c = Context();
    std::vector<glcompat::SMatrix>& stack = c.stacks[CContext::StackIndex(c.s.matrixMode)];
    // The bottom matrix is never popped, as Top() needs an entry to work on.
    if (stack.size() <= 1) {
        c.SetError(GL_STACK_UNDERFLOW);
        return;
    }
    stack.pop_back();
}
void glcOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    GLC_RECORD(glcOrtho(l, r, b, t, n, f));
    MultiplyTop(glcompat::Ortho(static_cast<float>(l), static_cast<float>(r), static_cast<float>(b),
                                static_cast<float>(t), static_cast<float>(n),
                                static_cast<float>(f)));
}
void glcFrustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    GLC_RECORD(glcFrustum(l, r, b, t, n, f));
    MultiplyTop(glcompat::Frustum(static_cast<float>(l), static_cast<float>(r),
                                  static_cast<float>(b), static_cast<float>(t),
                                  static_cast<float>(n), static_cast<float>(f)));
}
void glcTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    GLC_RECORD(glcTranslatef(x, y, z));
    MultiplyTop(glcompat::Translation(x, y, z));
}
void glcScalef(GLfloat x, GLfloat y, GLfloat z) {
    GLC_RECORD(glcScalef(x, y, z));
    MultiplyTop(glcompat::Scaling(x, y, z));
}
void glcRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    GLC_RECORD(glcRotatef(angle, x, y, z));
    MultiplyTop(AxisRotation(angle, x, y, z));
}

void glcPushAttrib(GLbitfield mask) {
    GLC_RECORD(glcPushAttrib(mask));
    CContext& c = Context();
    if (c.attribStack.size() >= 16) {
        c.SetError(GL_STACK_OVERFLOW);
        return;
    }
    // The viewport is asked of GL right before saving, so that the copy holds the one in force.
    // The whole state is saved whatever the mask says; glcPopAttrib picks the groups from it.
    glGetIntegerv(GL_VIEWPORT, c.s.viewport);
    c.attribStack.emplace_back(mask, c.s);
}

void glcPopAttrib(void) {
    GLC_RECORD(glcPopAttrib());
    CContext& c = Context();
    if (c.attribStack.empty()) {
        c.SetError(GL_STACK_UNDERFLOW);
        return;
    }
    const GLbitfield m = c.attribStack.back().first;
    // A copy, since the entry is destroyed on the next line while its fields are still needed.
    const glcompat::SState o = c.attribStack.back().second;
    c.attribStack.pop_back();
    glcompat::SState& s = c.s;
    if (m & GL_CURRENT_BIT) {
        std::memcpy(s.color, o.color, sizeof s.color);
        std::memcpy(s.normal, o.normal, sizeof s.normal);
        std::memcpy(s.texCoord, o.texCoord, sizeof s.texCoord);
    }
    // Restores the switches without their settings: the blend factors, for one, come back with
    // GL_COLOR_BUFFER_BIT. Some switches belong to two groups, as in GL, so blend returns with
    // either bit, and setting it twice does no harm.
    if (m & GL_ENABLE_BIT) {
        s.blend = o.blend;
        s.depthTest = o.depthTest;
        s.cullFace = o.cullFace;
        s.scissorTest = o.scissorTest;
        s.dither = o.dither;
        s.lighting = o.lighting;
        s.light0 = o.light0;
        s.texture2D = o.texture2D;
        s.texGenS = o.texGenS;
        s.texGenT = o.texGenT;
        s.normalize = o.normalize;
        s.colorMaterial = o.colorMaterial;
        s.alphaTest = o.alphaTest;
        s.fog = o.fog;
        s.otherCaps = o.otherCaps;
    }
    if (m & GL_COLOR_BUFFER_BIT) {
        s.blend = o.blend;
        s.blendSrc = o.blendSrc;
        s.blendDst = o.blendDst;
        std::memcpy(s.colorMask, o.colorMask, sizeof s.colorMask);
        std::memcpy(s.clearColor, o.clearColor, sizeof s.clearColor);
        s.alphaTest = o.alphaTest;
        s.dither = o.dither;
    }
    if (m & GL_DEPTH_BUFFER_BIT) {
        s.depthTest = o.depthTest;
        s.depthMask = o.depthMask;
    }
    if (m & GL_POLYGON_BIT) {
        s.cullFace = o.cullFace;
        s.polygonFront = o.polygonFront;
        s.polygonBack = o.polygonBack;
    }
    if (m & GL_LIGHTING_BIT) {
        s.lighting = o.lighting;
        s.light0 = o.light0;
        s.colorMaterial = o.colorMaterial;
        s.colorMaterialFace = o.colorMaterialFace;
        s.colorMaterialMode = o.colorMaterialMode;
        std::memcpy(s.materialAmbient, o.materialAmbient, sizeof s.materialAmbient);
        std::memcpy(s.materialDiffuse, o.materialDiffuse, sizeof s.materialDiffuse);
    }
    // Brings back the texture binding and the generation and environment modes, but not the
    // parameters stored in the texture itself.
    if (m & GL_TEXTURE_BIT) {
        s.texture2D = o.texture2D;
        s.texGenS = o.texGenS;
        s.texGenT = o.texGenT;
        s.texGenModeS = o.texGenModeS;
        s.texGenModeT = o.texGenModeT;
        s.texEnvMode = o.texEnvMode;
        s.texture = o.texture;
    }
    if (m & GL_TRANSFORM_BIT) {
        s.matrixMode = o.matrixMode;
        s.normalize = o.normalize;
    }
    if (m & GL_SCISSOR_BIT) {
        s.scissorTest = o.scissorTest;
    }
    if (m & GL_FOG_BIT) {
        s.fog = o.fog;
    }
    if (m & GL_VIEWPORT_BIT) {
        std::memcpy(s.viewport, o.viewport, sizeof s.viewport);
    }
    // Comes after all the groups, with the same mask, so that the layer's fields already hold the
    // restored values.
    c.ApplyEs(m);
}

void glcEnable(GLenum cap) {
    GLC_RECORD(glcEnable(cap));
    SetCap(cap, true);
}
void glcDisable(GLenum cap) {
    GLC_RECORD(glcDisable(cap));
    SetCap(cap, false);
}
// Answers from the layer's state and not from the driver, which does not know the fixed-function
// switches. It is not recorded, so a glcEnable that went into a list being compiled does not show
// here yet.
GLboolean glcIsEnabled(GLenum cap) {
    bool es = false;
    return *Cap(Context().s, cap, es) ? GL_TRUE : GL_FALSE;
}

void glcBlendFunc(GLenum sfactor, GLenum dfactor) {
    GLC_RECORD(glcBlendFunc(sfactor, dfactor));
    // Kept beside the driver's own copy, so that glcPushAttrib can save the factors and
    // glcPopAttrib put them back. The masks and the clear colour below follow the same pattern.
    Context().s.blendSrc = sfactor;
    Context().s.blendDst = dfactor;
    glBlendFunc(sfactor, dfactor);
}
void glcDepthMask(GLboolean flag) {
    GLC_RECORD(glcDepthMask(flag));
    Context().s.depthMask = flag;
    glDepthMask(flag);
}
void glcColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
    GLC_RECORD(glcColorMask(r, g, b, a));
    GLboolean* m = Context().s.colorMask;
    m[0] = r;
    m[1] = g;
    m[2] = b;
    m[3] = a;
    glColorMask(r, g, b, a);
}
void glcClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    GLC_RECORD(glcClearColor(r, g, b, a));
    float* c = Context().s.clearColor;
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
    glClearColor(r, g, b, a);
}
void glcColorMaterial(GLenum face, GLenum mode) {
    GLC_RECORD(glcColorMaterial(face, mode));
    Context().s.colorMaterialFace = face;
    Context().s.colorMaterialMode = mode;
    // The newly chosen material property takes the current colour straight away.
    Context().FollowColorMaterial();
}
// Stored per face and not passed on, as ES has no polygon mode. GL_FRONT_AND_BACK passes both
// tests and sets both fields.
void glcPolygonMode(GLenum face, GLenum mode) {
    GLC_RECORD(glcPolygonMode(face, mode));
    glcompat::SState& s = Context().s;
    if (face == GL_FRONT || face == GL_FRONT_AND_BACK) {
        s.polygonFront = mode;
    }
    if (face == GL_BACK || face == GL_FRONT_AND_BACK) {
        s.polygonBack = mode;
    }
}
void glcTexGeni(GLenum coord, GLenum pname, GLint param) {
    GLC_RECORD(glcTexGeni(coord, pname, param));
    if (pname != GL_TEXTURE_GEN_MODE) {
        Context().SetError(GL_INVALID_ENUM);
        return;
    }
    // Modes are kept for S and T; another coordinate is ignored without an error.
    if (coord == GL_S) {
        Context().s.texGenModeS = static_cast<GLenum>(param);
    } else if (coord == GL_T) {
        Context().s.texGenModeT = static_cast<GLenum>(param);
    }
}
void glcTexEnvi(GLenum target, GLenum pname, GLint param) {
    GLC_RECORD(glcTexEnvi(target, pname, param));
    if (target == GL_TEXTURE_ENV && pname == GL_TEXTURE_ENV_MODE) {
        Context().s.texEnvMode = static_cast<GLenum>(param);
    }
}

void glcGetFloatv(GLenum pname, GLfloat* params) {
    CContext& c = Context();
    switch (pname) {
    case GL_MODELVIEW_MATRIX:
    case GL_PROJECTION_MATRIX:
    case GL_TEXTURE_MATRIX: {
        // The numbers must agree with CContext::StackIndex: 0 modelview, 1 projection, 2 texture.
        // The top of the stack asked for is returned whatever the matrix mode is.
        const int i = pname == GL_MODELVIEW_MATRIX ? 0 : pname == GL_PROJECTION_MATRIX ? 1 : 2;
        std::copy(c.stacks[i].back().m.begin(), c.stacks[i].back().m.end(), params);
        return;
    }
    case GL_CURRENT_COLOR:
        std::copy(c.s.color, c.s.color + 4, params);
        return;
    case GL_CURRENT_NORMAL:
        std::copy(c.s.normal, c.s.normal + 3, params);
        return;
    case GL_CURRENT_TEXTURE_COORDS:
        std::copy(c.s.texCoord, c.s.texCoord + 4, params);
        return;
    default:
        glGetFloatv(pname, params);
    }
}

void glcGetIntegerv(GLenum pname, GLint* params) {
    CContext& c = Context();
    switch (pname) {
    case GL_MATRIX_MODE:
        *params = static_cast<GLint>(c.s.matrixMode);
        return;
    // Returns the name the program knows. The ES object behind it has a name of its own, which the
    // driver would report instead.
    case GL_TEXTURE_BINDING_2D:
        *params = static_cast<GLint>(c.s.texture);
        return;
    case GL_POLYGON_MODE:
        params[0] = static_cast<GLint>(c.s.polygonFront);
        params[1] = static_cast<GLint>(c.s.polygonBack);
        return;
    // 0 when no list is being compiled.
    case GL_LIST_INDEX:
        *params = static_cast<GLint>(c.compiling);
        return;
    default:
        glGetIntegerv(pname, params);
    }
}

void glcGetBooleanv(GLenum pname, GLboolean* params) {
    CContext& c = Context();
    switch (pname) {
    case GL_COLOR_WRITEMASK:
        std::copy(c.s.colorMask, c.s.colorMask + 4, params);
        return;
    case GL_DEPTH_WRITEMASK:
        *params = c.s.depthMask;
        return;
    default:
        glGetBooleanv(pname, params);
    }
}

GLenum glcGetError(void) {
    CContext& c = Context();
    // The layer's own error is returned first and cleared; the driver's errors follow on later
    // calls, so a caller that wants them all must loop until GL_NO_ERROR.
    if (c.error != GL_NO_ERROR) {
        const GLenum e = c.error;
        c.error = GL_NO_ERROR;
        return e;
    }
    return glGetError();
}

// Takes effect at once, even while a list compiles. The value goes both to the driver and to the
// client state, from which glcPushClientAttrib saves it.
void glcPixelStorei(GLenum pname, GLint param) {
    bool pack = false;
    const int i = PixelStoreIndex(pname, pack);
    if (i < 0) {
        Context().SetError(GL_INVALID_ENUM);
        return;
    }
    (pack ? Context().client.pack : Context().client.unpack)[i] = param;
    glPixelStorei(pname, param);
}

void glcReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                   void* pixels) {
    glReadPixels(x, y, width, height, format, type, pixels);
}

void glcGenTextures(GLsizei n, GLuint* names) {
    CContext& c = Context();
    for (GLsizei i = 0; i < n; ++i) {
        // Names may already be taken, as GL lets a program bind a name it did not generate.
        // Texture() has to enter the name in the table, or the next pass would hand it out again.
        while (c.textures.count(c.nextTexture) != 0) {
            ++c.nextTexture;
        }
        names[i] = c.nextTexture;
        c.Texture(c.nextTexture);
    }
}

void glcBindTexture(GLenum target, GLuint texture) {
    GLC_RECORD(glcBindTexture(target, texture));
    CContext& c = Context();
    c.s.texture = texture;
    // The driver gets the ES object's name, while the state keeps the program's name for
    // glcGetIntegerv and the texture calls.
    glBindTexture(target, c.Texture(texture).es);
}

void glcDeleteTextures(GLsizei n, const GLuint* names) {
    CContext& c = Context();
    for (GLsizei i = 0; i < n; ++i) {
        const auto found = c.textures.find(names[i]);
        // Name 0 and unknown names are skipped without an error, as GL specifies.
        if (names[i] == 0 || found == c.textures.end()) {
            continue;
        }
        // The ES name is read from the entry, so this must come before the erase.
        glDeleteTextures(1, &found->second.es);
        c.textures.erase(found);
        if (c.s.texture == names[i]) {
            c.s.texture = 0;
        }
    }
}

void glcTexParameteri(GLenum target, GLenum pname, GLint param) {
    GLC_RECORD(glcTexParameteri(target, pname, param));
    CContext& c = Context();
    glcompat::STexture& t = c.Texture(c.s.texture);
    const GLenum value = static_cast<GLenum>(param);
    // The texture keeps the value as the program gave it, GL_CLAMP included, although ES is handed
    // GL_CLAMP_TO_EDGE below. Without it the two kinds of clamping could not be told apart later.
    switch (pname) {
    case GL_TEXTURE_WRAP_S:
        t.wrapS = value;
        break;
    case GL_TEXTURE_WRAP_T:
        t.wrapT = value;
        break;
    case GL_TEXTURE_MIN_FILTER:
        t.minFilter = value;
        break;
    case GL_TEXTURE_MAG_FILTER:
        t.magFilter = value;
        break;
    default:
        break;
    }
    // ES has no border to clamp to: the layer's programs blend it in themselves.
    glTexParameteri(target, pname, value == GL_CLAMP ? GL_CLAMP_TO_EDGE : param);
}

void glcTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                   GLint border, GLenum format, GLenum type, const void* pixels) {
    CContext& c = Context();
    SFormat f;
    // Levels are kept as bits of `levels`, and 1u << level is defined just for shifts below 32.
    if (!MapFormat(internalformat, f) || border != 0 || level < 0 || level >= 32) {
        c.SetError(GL_INVALID_VALUE);
        return;
    }
    // The client format must be the base of the internal one, as ES does not convert between
    // formats on upload.
    if (format != f.base) {
        c.SetError(GL_INVALID_OPERATION);
        return;
    }
    glcompat::STexture& t = c.Texture(c.s.texture);
    // Level 0 sets the size and starts the record of levels afresh; others add their bit.
    // Uploading levels 0, 1 and 2 gives 1, then 3, then 7, and a new level 0 brings it back to 1.
    if (level == 0) {
        t.base = f.base;
        t.width = width;
        t.height = height;
        t.levels = 1;
    } else {
        t.levels |= 1u << level;
    }
    glTexImage2D(target, level, f.esInternal, width, height, 0, format, type, pixels);
}

void glcTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                      GLsizei height, GLenum format, GLenum type, const void* pixels) {
    // Replaces pixels of an existing level, so the recorded size, base format and levels stay as
    // they are.
    glTexSubImage2D(target, level, xoffset, yoffset, width, height, format, type, pixels);
}

void glcReleaseContext(void) {
    Context().Reset();
}

} // extern "C"
