// The GLU calls the program makes, written over the layer's own GL calls.
#include "Tessellator.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Vertices gather in `contours`, in the order given, until glcuTessEndPolygon turns them into
// triangles. A callback left null is skipped there.
struct GLUtesselator {
    void (*begin)(GLenum) = nullptr;
    void (*vertex)(void*) = nullptr;
    void (*end)() = nullptr;
    struct SPoint {
        double location[3];
        // The caller's own pointer, never read here and only handed back to the vertex callback,
        // so it must stay valid until the polygon ends.
        void* data;
    };
    std::vector<std::vector<SPoint>> contours;
};

namespace {

// Bytes per pixel. Formats not listed count as one byte, which suits GL_ALPHA and GL_LUMINANCE.
int Components(GLenum format) {
    switch (format) {
    case GL_RGBA:
        return 4;
    case GL_RGB:
        return 3;
    case GL_LUMINANCE_ALPHA:
        return 2;
    default:
        return 1;
    }
}

// Rows of `width` pixels of `components` bytes, tightly packed, from memory laid out as the
// unpack alignment says.
std::vector<unsigned char> Tight(const void* data, int width, int height, int components) {
    GLint alignment = 4;
    glcGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    const size_t row = static_cast<size_t>(width) * components;
    // Each row starts at a multiple of the alignment. Three RGB pixels make a row of 9 bytes, and
    // with alignment 4 the stride is (9 + 3) / 4 * 4 = 12, so 3 padding bytes are left out of the
    // copy.
    const size_t stride = (row + alignment - 1) / alignment * alignment;
    std::vector<unsigned char> out(row * height);
    for (int y = 0; y < height; ++y) {
        std::memcpy(&out[y * row], static_cast<const unsigned char*>(data) + y * stride, row);
    }
    return out;
}

// Box filter: each output pixel is the mean of the input area it covers.
std::vector<unsigned char> Scale(const std::vector<unsigned char>& in, int w, int h, int wOut,
                                 int hOut, int components) {
    std::vector<unsigned char> out(static_cast<size_t>(wOut) * hOut * components);
    // Input pixels per output pixel. Going from 5 wide to 4, sx is 1.25: output 0 covers 0 to
    // 1.25, so it takes input 0 with weight 1 and input 1 with weight 0.25, divided by 1.25.
    const double sx = double(w) / wOut, sy = double(h) / hOut;
    for (int y = 0; y < hOut; ++y) {
        const double y0 = y * sy, y1 = (y + 1) * sy;
        for (int x = 0; x < wOut; ++x) {
            const double x0 = x * sx, x1 = (x + 1) * sx;
            for (int c = 0; c < components; ++c) {
                double sum = 0.0, weight = 0.0;
                // The `iy < h` test stops a read past the last row when rounding makes y1 slightly
                // larger than h; the column loop does the same with w.
                for (int iy = static_cast<int>(y0); iy < h && iy < y1; ++iy) {
                    const double wy = std::min<double>(iy + 1, y1) - std::max<double>(iy, y0);
                    for (int ix = static_cast<int>(x0); ix < w && ix < x1; ++ix) {
                        const double wx = std::min<double>(ix + 1, x1) - std::max<double>(ix, x0);
                        sum += wx * wy * in[(static_cast<size_t>(iy) * w + ix) * components + c];
                        weight += wx * wy;
                    }
                }
                // A weighted mean of bytes cannot leave 0 to 255, so the cast after rounding loses
                // nothing.
                out[(static_cast<size_t>(y) * wOut + x) * components + c] =
                    static_cast<unsigned char>(std::lround(weight > 0 ? sum / weight : 0.0));
            }
        }
    }
    return out;
}

// The next level down: the rounded mean of each 2x2 block (of 2x1 or 1x2 once a side is 1).
std::vector<unsigned char> Halve(const std::vector<unsigned char>& in, int w, int h,
                                 int components) {
    // A side that has reached 1 stays there while the other goes on shrinking: 4x1, 2x1, 1x1. An
    // odd side above 1 would lose its last row or column, but glcuBuild2DMipmaps passes powers of
    // two.
    const int w2 = std::max(1, w / 2), h2 = std::max(1, h / 2);
    std::vector<unsigned char> out(static_cast<size_t>(w2) * h2 * components);
    // dx and dy say whether a second column or row exists to read, so n is 4, 2 or 1 samples.
    const int dx = w > 1 ? 1 : 0, dy = h > 1 ? 1 : 0;
    const int n = (1 + dx) * (1 + dy);
    for (int y = 0; y < h2; ++y) {
        for (int x = 0; x < w2; ++x) {
            const int ix = x * (1 + dx), iy = y * (1 + dy);
            for (int c = 0; c < components; ++c) {
                auto at = [&](int px, int py) {
                    return int(in[(static_cast<size_t>(py) * w + px) * components + c]);
                };
                int sum = at(ix, iy);
                if (dx) {
                    sum += at(ix + 1, iy);
                }
                if (dy) {
                    sum += at(ix, iy + 1);
                }
                if (dx && dy) {
                    sum += at(ix + 1, iy + 1);
                }
                // Adding n / 2 before the division rounds to nearest, halves upward: four samples
                // summing to 10 give (10 + 2) / 4 = 3, and a sum of 9 gives 2.
                out[(static_cast<size_t>(y) * w2 + x) * components + c] =
                    static_cast<unsigned char>((sum + n / 2) / n);
            }
        }
    }
    return out;
}

// 100 gives 64 and 64 gives 64. The result is at least 1, so a side never becomes zero.
int FloorPowerOfTwo(int n) {
    int p = 1;
    while (p * 2 <= n) {
        p *= 2;
    }
    return p;
}

} // namespace

extern "C" {

void glcuLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
                GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ) {
    float f[3] = {float(centerX - eyeX), float(centerY - eyeY), float(centerZ - eyeZ)};
    float up[3] = {float(upX), float(upY), float(upZ)};
    auto normalize = [](float* v) {
        const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A zero vector is left alone instead of being divided by zero. If up runs along the view
        // direction, side and u come out zero and the matrix flattens x and y.
        if (l != 0.0f) {
            v[0] /= l;
            v[1] /= l;
            v[2] /= l;
        }
    };
    auto cross = [](const float* a, const float* b, float* out) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    normalize(f);
    float side[3], u[3];
    cross(f, up, side);
    normalize(side);
    // side and f are perpendicular unit vectors, so their cross product already has length 1. It
    // replaces the caller's up, which need not be perpendicular to the view.
    cross(side, f, u);
    // Column-major, so side, u and -f form the rows. f is negated because the eye looks down -z.
    const GLfloat m[16] = {side[0], u[0], -f[0], 0, side[1], u[1], -f[1], 0,
                           side[2], u[2], -f[2], 0, 0,       0,    0,     1};
    glcMultMatrixf(m);
    // Multiplied in last, so it acts on points first: the eye moves to the origin, then the axes
    // turn. With the eye at (0, 0, 5) looking at the origin and up along y, the rotation is the
    // identity and the origin lands at z = -5.
    glcTranslatef(float(-eyeX), float(-eyeY), float(-eyeZ));
}

void glcuPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    const double radians = fovy / 2 * M_PI / 180;
    const double dz = zFar - zNear;
    const double s = std::sin(radians);
    // Each of these would be a divisor of zero below; the current matrix is then left as it was.
    if (dz == 0 || s == 0 || aspect == 0) {
        return;
    }
    // The cotangent of half the vertical angle: 90 degrees gives 1, and an aspect of 2 then scales
    // x by 0.5.
    const double cot = std::cos(radians) / s;
    // The -1 puts -z into w for the perspective divide. With zNear 1 and zFar 3 the depth terms
    // are -2 and -3, so z = -1 maps to -1 and z = -3 maps to 3 / 3 = 1.
    const GLfloat m[16] = {float(cot / aspect),
                           0,
                           0,
                           0,
                           0,
                           float(cot),
                           0,
                           0,
                           0,
                           0,
                           float(-(zFar + zNear) / dz),
                           -1,
                           0,
                           0,
                           float(-2 * zNear * zFar / dz),
                           0};
    glcMultMatrixf(m);
}

void glcuOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top) {
    glcOrtho(left, right, bottom, top, -1.0, 1.0);
}

GLint glcuScaleImage(GLenum format, GLsizei wIn, GLsizei hIn, GLenum typeIn, const void* dataIn,
                     GLsizei wOut, GLsizei hOut, GLenum typeOut, GLvoid* dataOut) {
    // One error code covers every refusal, and dataOut is not touched.
    if (typeIn != GL_UNSIGNED_BYTE || typeOut != GL_UNSIGNED_BYTE || wIn <= 0 || hIn <= 0 ||
        wOut <= 0 || hOut <= 0) {
        return GL_INVALID_ENUM;
    }
    const int c = Components(format);
    const std::vector<unsigned char> out =
        Scale(Tight(dataIn, wIn, hIn, c), wIn, hIn, wOut, hOut, c);
    // Written with the pack alignment, as glReadPixels would.
    GLint alignment = 4;
    glcGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    const size_t row = static_cast<size_t>(wOut) * c;
    const size_t stride = (row + alignment - 1) / alignment * alignment;
    for (int y = 0; y < hOut; ++y) {
        // Only pixel bytes are written; the padding between the caller's rows keeps its contents.
        std::memcpy(static_cast<unsigned char*>(dataOut) + y * stride, &out[y * row], row);
    }
    return 0;
}

GLint glcuBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height,
                         GLenum format, GLenum type, const void* data) {
    if (type != GL_UNSIGNED_BYTE || width <= 0 || height <= 0) {
        return GL_INVALID_ENUM;
    }
    const int c = Components(format);
    // Must run before the unpack alignment is changed below, since it reads the caller's rows by
    // the caller's setting.
    std::vector<unsigned char> level = Tight(data, width, height, c);
    // Sides round down to powers of two, so 100x60 is first scaled to 64x32.
    int w = FloorPowerOfTwo(width), h = FloorPowerOfTwo(height);
    if (w != width || h != height) {
        level = Scale(level, width, height, w, h, c);
    }
    GLint saved = 4;
    glcGetIntegerv(GL_UNPACK_ALIGNMENT, &saved);
    // The levels are tightly packed, so any wider alignment would make GL expect padding after
    // narrow rows.
    glcPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The size test comes after the upload, so the 1x1 level is sent too. A 64x32 base gives
    // levels 0 to 6.
    for (int n = 0;; ++n) {
        glcTexImage2D(target, n, internalFormat, w, h, 0, format, type, level.data());
        if (w == 1 && h == 1) {
            break;
        }
        level = Halve(level, w, h, c);
        // Changed only after Halve has used the old size, and by the same rule, so w and h keep
        // matching the data.
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    glcPixelStorei(GL_UNPACK_ALIGNMENT, saved);
    return 0;
}

// The caller owns the result and frees it with glcuDeleteTess.
GLUtesselator* glcuNewTess(void) {
    return new GLUtesselator();
}

void glcuDeleteTess(GLUtesselator* tess) {
    delete tess;
}

// Each callback is cast back to the signature its kind is called with; other kinds are ignored.
void glcuTessCallback(GLUtesselator* tess, GLenum which, _GLUfuncptr callback) {
    switch (which) {
    case GLU_TESS_BEGIN:
        tess->begin = reinterpret_cast<void (*)(GLenum)>(callback);
        break;
    case GLU_TESS_VERTEX:
        tess->vertex = reinterpret_cast<void (*)(void*)>(callback);
        break;
    case GLU_TESS_END:
        tess->end = reinterpret_cast<void (*)()>(callback);
        break;
    default:
        break;
    }
}

// Points left from an unfinished polygon are dropped.
void glcuTessBeginPolygon(GLUtesselator* tess, GLvoid*) {
    tess->contours.clear();
}

void glcuTessBeginContour(GLUtesselator* tess) {
    tess->contours.emplace_back();
}

void glcuTessVertex(GLUtesselator* tess, GLdouble* location, GLvoid* data) {
    // A vertex given before a contour was begun opens the first one itself.
    if (tess->contours.empty()) {
        tess->contours.emplace_back();
    }
    tess->contours.back().push_back({{location[0], location[1], location[2]}, data});
}

// Nothing to close: the next contour starts a new list, and each ring is taken to run from its
// last point back to its first.
void glcuTessEndContour(GLUtesselator*) {}

// The contour type is ignored, because Triangulate tells outlines from holes by nesting.
void glcuNextContour(GLUtesselator* tess, GLenum) {
    tess->contours.emplace_back();
}

void glcuTessEndPolygon(GLUtesselator* tess) {
    // The polygon's plane from Newell's normal; it is drawn in the two axes the normal is least
    // along, turned so that counter-clockwise there is counter-clockwise about the normal.
    double n[3] = {0, 0, 0};
    // All contours add to one normal. A counter-clockwise unit square in the xy plane gives (0, 0,
    // 2), twice its area.
    for (const auto& c : tess->contours) {
        for (size_t i = 0; i < c.size(); ++i) {
            const double* a = c[i].location;
            const double* b = c[(i + 1) % c.size()].location;
            n[0] += (a[1] - b[1]) * (a[2] + b[2]);
            n[1] += (a[2] - b[2]) * (a[0] + b[0]);
            n[2] += (a[0] - b[0]) * (a[1] + b[1]);
        }
    }
    // Ties keep the earlier choice, and a zero normal leaves z, so an axis is always picked.
    int axis = 2;
    if (std::fabs(n[0]) > std::fabs(n[axis])) {
        axis = 0;
    }
    if (std::fabs(n[1]) > std::fabs(n[axis])) {
        axis = 1;
    }
    // Cyclic order (z gives x, y; x gives y, z) keeps the projection from mirroring the polygon.
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    // Triangulate returns counter-clockwise triangles, so v is mirrored when the normal points
    // down the axis, to make them wind about the normal in space.
    const double flip = n[axis] < 0 ? -1.0 : 1.0;
    std::vector<std::vector<glcompat::STessPoint>> contours;
    std::vector<void*> data;
    for (const auto& c : tess->contours) {
        contours.emplace_back();
        for (const auto& p : c) {
            // The id is the point's index in `data`, counted across contours: after a first
            // contour of 4 points, the second starts at 4.
            contours.back().push_back({p.location[u], flip * p.location[v], data.size()});
            data.push_back(p.data);
        }
    }
    const std::vector<size_t> triangles = glcompat::Triangulate(contours);
    // The points are already copied, so the stored ones can go before any callback runs.
    tess->contours.clear();
    if (triangles.empty()) {
        return;
    }
    if (tess->begin) {
        tess->begin(GL_TRIANGLES);
    }
    // Every three ids are one triangle, so a shared corner is sent again for each triangle that
    // uses it.
    for (size_t id : triangles) {
        if (tess->vertex) {
            tess->vertex(data[id]);
        }
    }
    if (tess->end) {
        tess->end();
    }
}

} // extern "C"
