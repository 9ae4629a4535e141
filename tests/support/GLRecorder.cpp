/*
 * Replaces the GL and GLU entry points with functions that log their arguments and update a small
 * model of GL state. Matrix calls change the top of the stack chosen by glMatrixMode, while
 * switches, colour, blending and texture calls change one current settings record. Each drawing
 * call logs itself first and then stores a copy of those settings with the modelview and
 * projection tops. The glrec functions let a test read the log, the draws and the matrices without
 * adding calls of their own. Everything lives in one shared state, so tests must call Reset
 * between cases.
 */
#include "GLRecorder.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

struct SMatrix {
    // Column-major as in GL: the element at (row, col) is m[4 * col + row], so a translation sits
    // in m[12], m[13] and m[14].
    float m[16];
};

SMatrix Identity() {
    SMatrix r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

// r = a * b, column-major, at double precision.
SMatrix Multiply(const SMatrix& a, const double* b) {
    SMatrix r{};
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                // Summing in double and rounding once per element keeps the float result close to
                // the exact product.
                sum += double(a.m[4 * k + row]) * b[4 * col + k];
            }
            r.m[4 * col + row] = static_cast<float>(sum);
        }
    }
    return r;
}

struct SState {
    std::vector<SGLCall> calls;
    // Each stack starts with one identity matrix and glPopMatrix keeps the last one, so back() is
    // valid at any time.
    std::vector<SMatrix> stacks[3] = {{Identity()}, {Identity()}, {Identity()}};
    int mode = 0; // 0 modelview, 1 projection, 2 texture
    unsigned int nextList = 1;
    // Counts pushes minus pops separately from attribStack. It is signed and drops below zero on a
    // pop without a push, so a test can see the imbalance: one stray pop gives -1.
    int attribDepth = 0;
    SGLArrays arrays;
    SGLDraw current; // the settings part; call and matrices are filled in at each draw
    // Each entry pairs the pushed mask with all settings at that moment; the mask is applied only
    // at the pop.
    std::vector<std::pair<GLbitfield, SGLDraw>> attribStack;
    std::vector<SGLDraw> draws;
};

SState& State() {
    static SState state;
    return state;
}

void Record(const char* name, std::initializer_list<double> args) {
    State().calls.push_back(SGLCall{name, std::vector<double>(args)});
}

// The reference is into a vector, so it must not be held across a push on the same stack.
SMatrix& Top() {
    return State().stacks[State().mode].back();
}

void RecordDraw() {
    SState& state = State();
    SGLDraw draw = state.current;
    // The draw's own call must already be recorded, because its index is taken as the last entry:
    // with five calls logged, the draw is call 4. Every caller therefore runs Record before
    // RecordDraw.
    draw.call = static_cast<int>(state.calls.size()) - 1;
    const SMatrix& modelview = state.stacks[0].back();
    const SMatrix& projection = state.stacks[1].back();
    // The matrices are copied out, so later matrix calls leave earlier draws unchanged.
    draw.modelview.assign(modelview.m, modelview.m + 16);
    draw.projection.assign(projection.m, projection.m + 16);
    state.draws.push_back(draw);
}

void SetColor(float r, float g, float b, float a) {
    // Relies on color having four elements, which SGLDraw's initialiser provides.
    float* color = State().current.color.data();
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}

// The attribute group that saves a capability's switch besides GL_ENABLE_BIT.
GLbitfield CapabilityGroup(unsigned int cap) {
    switch (cap) {
    case GL_BLEND:
        return GL_COLOR_BUFFER_BIT;
    case GL_DEPTH_TEST:
        return GL_DEPTH_BUFFER_BIT;
    case GL_CULL_FACE:
        return GL_POLYGON_BIT;
    case GL_LIGHTING:
    case GL_COLOR_MATERIAL:
        return GL_LIGHTING_BIT;
    case GL_TEXTURE_2D:
    case GL_TEXTURE_GEN_S:
    case GL_TEXTURE_GEN_T:
        return GL_TEXTURE_BIT;
    case GL_NORMALIZE:
        return GL_TRANSFORM_BIT;
    default:
        // The eight lights are consecutive values, so a range test covers them. An unlisted
        // capability yields 0 and is then restored by GL_ENABLE_BIT alone.
        return cap >= GL_LIGHT0 && cap <= GL_LIGHT7 ? GL_LIGHTING_BIT : 0;
    }
}

// Puts back the parts of `saved` that the pushed mask covers.
void RestoreAttribs(GLbitfield mask, const SGLDraw& saved) {
    SGLDraw& current = State().current;
    // The loop needs the union of both sets: a capability enabled since the push is only in the
    // current set and may have to go, while one disabled since is only in the saved set and may
    // have to return. It is a separate copy because the loop edits current.enabled.
    std::set<unsigned int> caps = current.enabled;
    caps.insert(saved.enabled.begin(), saved.enabled.end());
    for (unsigned int cap : caps) {
        // Either bit is enough. With GL_COLOR_BUFFER_BIT alone, GL_BLEND is restored but
        // GL_DEPTH_TEST, whose group is GL_DEPTH_BUFFER_BIT, keeps its present switch.
        if (mask & (GL_ENABLE_BIT | CapabilityGroup(cap))) {
            if (saved.Enabled(cap)) {
                current.enabled.insert(cap);
            } else {
                current.enabled.erase(cap);
            }
        }
    }
    // The values below belong to one group each; GL_ENABLE_BIT restores switches but none of
    // these.
    if (mask & GL_CURRENT_BIT) {
        current.color = saved.color;
    }
    if (mask & GL_COLOR_BUFFER_BIT) {
        current.blend[0] = saved.blend[0];
        current.blend[1] = saved.blend[1];
    }
    if (mask & GL_LIGHTING_BIT) {
        current.colorMaterial[0] = saved.colorMaterial[0];
        current.colorMaterial[1] = saved.colorMaterial[1];
    }
    if (mask & GL_TEXTURE_BIT) {
        current.texture = saved.texture;
        current.texGen[0] = saved.texGen[0];
        current.texGen[1] = saved.texGen[1];
    }
}

void MultiplyTop(const double* b) {
    // The new matrix goes on the right, as in GL, so the transform issued last is applied to a
    // vertex first.
    Top() = Multiply(Top(), b);
}

// Maps a GL matrix mode to its place in SState::stacks; an unlisted mode falls back to modelview.
int ModeIndex(unsigned int mode) {
    switch (mode) {
    case GL_PROJECTION:
        return 1;
    case GL_TEXTURE:
        return 2;
    default:
        return 0;
    }
}

} // namespace

// GLU's header only declares this type, so a body is needed here for gluNewTess and gluDeleteTess
// to create and destroy one.
struct GLUtesselator {
    int unused;
};

namespace glrec {

void Reset() {
    // Replaces the whole state, so references obtained from Calls, Draws or Arrays then show the
    // emptied contents.
    State() = SState();
}

const std::vector<SGLCall>& Calls() {
    return State().calls;
}

std::vector<SGLCall> Find(const std::string& name) {
    std::vector<SGLCall> found;
    for (const SGLCall& call : State().calls) {
        if (call.name == name) {
            found.push_back(call);
        }
    }
    return found;
}

std::string Names() {
    std::string names;
    for (const SGLCall& call : State().calls) {
        if (!names.empty()) {
            names += ' ';
        }
        names += call.name;
    }
    return names;
}

int IndexOf(const std::string& name, int from) {
    const std::vector<SGLCall>& calls = State().calls;
    // To step through repeated calls, pass the previous result plus one. A start at or past the
    // end gives -1; from must not be negative.
    for (int i = from; i < static_cast<int>(calls.size()); ++i) {
        if (calls[i].name == name) {
            return i;
        }
    }
    return -1;
}

std::vector<float> Matrix(unsigned int mode) {
    // Reads the stack directly, so unlike glGetFloatv it leaves no entry in the log.
    const SMatrix& m = State().stacks[ModeIndex(mode)].back();
    return std::vector<float>(m.m, m.m + 16);
}

int AttribDepth() {
    return State().attribDepth;
}

const SGLArrays& Arrays() {
    // Only the pointers are kept, not the vertex data, so the arrays must still exist when a test
    // reads through them.
    return State().arrays;
}

const std::vector<SGLDraw>& Draws() {
    return State().draws;
}

} // namespace glrec

extern "C" {

void glBegin(GLenum mode) {
    Record("glBegin", {double(mode)});
    // The snapshot is taken here, not at glEnd, so a colour set between the two shows up in the
    // next draw, not in this one.
    RecordDraw();
}
void glEnd() {
    Record("glEnd", {});
}
void glVertex2f(GLfloat x, GLfloat y) {
    Record("glVertex2f", {x, y});
}
void glVertex2i(GLint x, GLint y) {
    Record("glVertex2i", {double(x), double(y)});
}
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    Record("glVertex3f", {x, y, z});
}
void glVertex3fv(const GLfloat* v) {
    // The vector forms log the pointed-to values, so a test need not keep the caller's array
    // alive.
    Record("glVertex3fv", {v[0], v[1], v[2]});
}
void glVertex3dv(const GLdouble* v) {
    Record("glVertex3dv", {v[0], v[1], v[2]});
}
void glTexCoord2f(GLfloat s, GLfloat t) {
    Record("glTexCoord2f", {s, t});
}
void glTexCoord2fv(const GLfloat* v) {
    Record("glTexCoord2fv", {v[0], v[1]});
}
void glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    Record("glNormal3f", {x, y, z});
}
void glNormal3fv(const GLfloat* v) {
    Record("glNormal3fv", {v[0], v[1], v[2]});
}
void glColor3f(GLfloat r, GLfloat g, GLfloat b) {
    Record("glColor3f", {r, g, b});
    // The three-component forms set alpha to 1, as GL does, so an earlier translucent alpha does
    // not linger.
    SetColor(r, g, b, 1.0f);
}
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    Record("glColor4f", {r, g, b, a});
    SetColor(r, g, b, a);
}
void glColor4fv(const GLfloat* v) {
    Record("glColor4fv", {v[0], v[1], v[2], v[3]});
    SetColor(v[0], v[1], v[2], v[3]);
}
void glColor3ub(GLubyte r, GLubyte g, GLubyte b) {
    Record("glColor3ub", {double(r), double(g), double(b)});
    // The log keeps the raw bytes while the current colour is scaled to 0..1: 51 becomes 0.2 and
    // 255 becomes 1.
    SetColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
}
void glRectf(GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2) {
    Record("glRectf", {x1, y1, x2, y2});
    RecordDraw();
}
void glRecti(GLint x1, GLint y1, GLint x2, GLint y2) {
    Record("glRecti", {double(x1), double(y1), double(x2), double(y2)});
    RecordDraw();
}
void glClear(GLbitfield mask) {
    Record("glClear", {double(mask)});
}
void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    Record("glClearColor", {r, g, b, a});
}
void glViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    Record("glViewport", {double(x), double(y), double(w), double(h)});
}
void glMatrixMode(GLenum mode) {
    Record("glMatrixMode", {double(mode)});
    // The mode picks the stack for all matrix calls that follow, until the next glMatrixMode.
    State().mode = ModeIndex(mode);
}
void glLoadIdentity() {
    Record("glLoadIdentity", {});
    Top() = Identity();
}
void glPushMatrix() {
    Record("glPushMatrix", {});
    // Duplicates the top, so the matrix in force is unchanged until the next matrix call.
    // push_back copes with an argument that lies inside the same vector.
    State().stacks[State().mode].push_back(Top());
}
void glPopMatrix() {
    Record("glPopMatrix", {});
    std::vector<SMatrix>& stack = State().stacks[State().mode];
    // The last matrix stays, so a surplus pop is logged but has no effect on the stack.
    if (stack.size() > 1) {
        stack.pop_back();
    }
}
void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    Record("glOrtho", {l, r, b, t, n, f});
    // Written column by column. For glOrtho(0, 640, 480, 0, -1, 1), m[0] is 2/640, m[5] is -2/480,
    // m[12] is -1 and m[13] is 1, so the point (0, 0) lands at (-1, 1), the top left corner.
    // Opposite planes must differ, or the divisions have a zero divisor.
    const double m[16] = {2 / (r - l),
                          0,
                          0,
                          0,
                          0,
                          2 / (t - b),
                          0,
                          0,
                          0,
                          0,
                          -2 / (f - n),
                          0,
                          -(r + l) / (r - l),
                          -(t + b) / (t - b),
                          -(f + n) / (f - n),
                          1};
    MultiplyTop(m);
}
void glFrustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    Record("glFrustum", {l, r, b, t, n, f});
    // The -1 in m[11] makes the resulting w equal to -z, which gives the perspective divide; m[15]
    // is 0 for the same reason.
    const double m[16] = {2 * n / (r - l),
                          0,
                          0,
                          0,
                          0,
                          2 * n / (t - b),
                          0,
                          0,
                          (r + l) / (r - l),
                          (t + b) / (t - b),
                          -(f + n) / (f - n),
                          -1,
                          0,
                          0,
                          -2 * f * n / (f - n),
                          0};
    MultiplyTop(m);
}
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    Record("glTranslatef", {x, y, z});
    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    MultiplyTop(m);
}
void glScalef(GLfloat x, GLfloat y, GLfloat z) {
    Record("glScalef", {x, y, z});
    const double m[16] = {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1};
    MultiplyTop(m);
}
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    Record("glRotatef", {angle, x, y, z});
    double len = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    // A zero axis has no direction to normalise, so the call stays in the log but the matrix is
    // left alone.
    if (len == 0.0) {
        return;
    }
    const double ax = x / len, ay = y / len, az = z / len;
    const double a = angle * M_PI / 180.0, c = std::cos(a), s = std::sin(a), C = 1 - c;
    // The standard axis-angle matrix for a unit axis. For 90 degrees about z, c is 0 and s is 1,
    // so m[1] is 1 and m[4] is -1: the x axis turns onto the y axis.
    const double m[16] = {ax * ax * C + c,
                          ay * ax * C + az * s,
                          ax * az * C - ay * s,
                          0,
                          ax * ay * C - az * s,
                          ay * ay * C + c,
                          ay * az * C + ax * s,
                          0,
                          ax * az * C + ay * s,
                          ay * az * C - ax * s,
                          az * az * C + c,
                          0,
                          0,
                          0,
                          0,
                          1};
    MultiplyTop(m);
}
void glMultMatrixf(const GLfloat* f) {
    double m[16];
    for (int i = 0; i < 16; ++i) {
        m[i] = f[i];
    }
    // The sixteen elements are not logged; their effect can be read from glrec::Matrix or from the
    // next draw.
    Record("glMultMatrixf", {});
    MultiplyTop(m);
}
void glPushAttrib(GLbitfield mask) {
    Record("glPushAttrib", {double(mask)});
    ++State().attribDepth;
    // Saves all settings whatever the mask says; RestoreAttribs picks the covered ones later.
    State().attribStack.emplace_back(mask, State().current);
}
void glPopAttrib() {
    Record("glPopAttrib", {});
    // Lowered even when nothing was pushed, while the restore below is skipped on an empty stack.
    --State().attribDepth;
    std::vector<std::pair<GLbitfield, SGLDraw>>& stack = State().attribStack;
    if (!stack.empty()) {
        RestoreAttribs(stack.back().first, stack.back().second);
        stack.pop_back();
    }
}
void glEnable(GLenum cap) {
    Record("glEnable", {double(cap)});
    State().current.enabled.insert(cap);
}
void glDisable(GLenum cap) {
    Record("glDisable", {double(cap)});
    State().current.enabled.erase(cap);
}
void glBlendFunc(GLenum s, GLenum d) {
    Record("glBlendFunc", {double(s), double(d)});
    State().current.blend[0] = s;
    State().current.blend[1] = d;
}
void glBindTexture(GLenum target, GLuint texture) {
    Record("glBindTexture", {double(target), double(texture)});
    // Bindings to other targets are logged only, since a draw reports just the 2D texture.
    if (target == GL_TEXTURE_2D) {
        State().current.texture = texture;
    }
}
void glColorMaterial(GLenum face, GLenum mode) {
    Record("glColorMaterial", {double(face), double(mode)});
    State().current.colorMaterial[0] = face;
    State().current.colorMaterial[1] = mode;
}
void glPolygonMode(GLenum face, GLenum mode) {
    Record("glPolygonMode", {double(face), double(mode)});
}
void glTexGeni(GLenum coord, GLenum pname, GLint param) {
    Record("glTexGeni", {double(coord), double(pname), double(param)});
    // Only the generation mode of S and T is tracked, S in slot 0 and T in slot 1; other
    // coordinates and parameters are logged only.
    if (pname == GL_TEXTURE_GEN_MODE && (coord == GL_S || coord == GL_T)) {
        State().current.texGen[coord == GL_S ? 0 : 1] = static_cast<unsigned int>(param);
    }
}
void glGetFloatv(GLenum pname, GLfloat* params) {
    Record("glGetFloatv", {double(pname)});
    // Any name other than the projection or texture matrix is answered with the modelview top, so
    // params must have room for sixteen floats.
    int mode = pname == GL_PROJECTION_MATRIX ? 1 : pname == GL_TEXTURE_MATRIX ? 2 : 0;
    const SMatrix& m = State().stacks[mode].back();
    for (int i = 0; i < 16; ++i) {
        params[i] = m.m[i];
    }
}
void glEnableClientState(GLenum array) {
    Record("glEnableClientState", {double(array)});
}
void glDisableClientState(GLenum array) {
    Record("glDisableClientState", {double(array)});
}
void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    Record("glVertexPointer", {double(size), double(type), double(stride)});
    // The data is taken as floats whatever type says; type and stride can be checked in the log.
    State().arrays.vertices = static_cast<const float*>(pointer);
    State().arrays.vertexSize = size;
}
void glNormalPointer(GLenum type, GLsizei stride, const GLvoid* pointer) {
    Record("glNormalPointer", {double(type), double(stride)});
    State().arrays.normals = static_cast<const float*>(pointer);
}
void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    Record("glTexCoordPointer", {double(size), double(type), double(stride)});
    State().arrays.texCoords = static_cast<const float*>(pointer);
    State().arrays.texCoordSize = size;
}
void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    Record("glDrawArrays", {double(mode), double(first), double(count)});
    RecordDraw();
}
GLuint glGenLists(GLsizei range) {
    GLuint first = State().nextList;
    // Reserves a run of consecutive names: after glGenLists(3) returns 1, the next call returns 4.
    State().nextList += range;
    Record("glGenLists", {double(range), double(first)});
    return first;
}
void glNewList(GLuint list, GLenum mode) {
    Record("glNewList", {double(list), double(mode)});
}
void glEndList() {
    Record("glEndList", {});
}
void glCallList(GLuint list) {
    Record("glCallList", {double(list)});
    RecordDraw();
}
void glDeleteLists(GLuint list, GLsizei range) {
    Record("glDeleteLists", {double(list), double(range)});
}
GLenum glGetError() {
    // Always reports no error and is not logged, so a loop that drains errors ends at once.
    return GL_NO_ERROR;
}

void gluLookAt(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy, GLdouble cz,
               GLdouble ux, GLdouble uy, GLdouble uz) {
    Record("gluLookAt", {ex, ey, ez, cx, cy, cz, ux, uy, uz});
    // f is the unit view direction, s = f x up points right, and u = s x f is the true up. Up need
    // not have unit length, as s is normalised, but it must not be parallel to f, and eye and
    // centre must differ, or a length of zero is divided by.
    double f[3] = {cx - ex, cy - ey, cz - ez};
    double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double& v : f) {
        v /= fl;
    }
    double s[3] = {f[1] * uz - f[2] * uy, f[2] * ux - f[0] * uz, f[0] * uy - f[1] * ux};
    double sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    for (double& v : s) {
        v /= sl;
    }
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2],
                         s[0] * f[1] - s[1] * f[0]};
    const double m[16] = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0,
                          s[2], u[2], -f[2], 0, 0,    0,    0,     1};
    // The rotation is multiplied in before the translation by minus the eye, so a vertex is moved
    // first and turned second. With the eye at (0, 0, 5) looking at the origin and y up, the
    // rotation is the identity and the origin ends at z = -5.
    MultiplyTop(m);
    const double t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -ex, -ey, -ez, 1};
    MultiplyTop(t);
}

GLUtesselator* gluNewTess() {
    Record("gluNewTess", {});
    // The caller owns the object and must hand it to gluDeleteTess.
    return new GLUtesselator{0};
}
void gluDeleteTess(GLUtesselator* tess) {
    Record("gluDeleteTess", {});
    delete tess;
}
void gluTessCallback(GLUtesselator*, GLenum which, _GLUfuncptr) {
    // The callback is not kept, so tessellating a polygon never calls back into the code under
    // test.
    Record("gluTessCallback", {double(which)});
}
void gluTessBeginPolygon(GLUtesselator*, GLvoid*) {
    Record("gluTessBeginPolygon", {});
}
void gluTessBeginContour(GLUtesselator*) {
    Record("gluTessBeginContour", {});
}
void gluTessVertex(GLUtesselator*, GLdouble* location, GLvoid* data) {
    // The fourth number is 1 when the caller passes the coordinates themselves as the vertex data,
    // and 0 otherwise.
    Record("gluTessVertex", {location[0], location[1], location[2], data == location ? 1.0 : 0.0});
}
void gluNextContour(GLUtesselator*, GLenum type) {
    Record("gluNextContour", {double(type)});
}
void gluTessEndContour(GLUtesselator*) {
    Record("gluTessEndContour", {});
}
void gluTessEndPolygon(GLUtesselator*) {
    Record("gluTessEndPolygon", {});
}

} // extern "C"
