// 4x4 single-precision matrices in GL's column-major order (element [c * 4 + r]), built as the
// fixed-function pipeline builds them: every product and every factor in float.
#pragma once

#include <array>
#include <cmath>

namespace glcompat {

struct SMatrix {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& At(int row, int column) { return m[column * 4 + row]; }
    float At(int row, int column) const { return m[column * 4 + row]; }
};

// a * b: b applied first.
inline SMatrix Multiply(const SMatrix& a, const SMatrix& b) {
    SMatrix p;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            p.At(r, c) = a.At(r, 0) * b.At(0, c) + a.At(r, 1) * b.At(1, c) +
                         a.At(r, 2) * b.At(2, c) + a.At(r, 3) * b.At(3, c);
        }
    }
    return p;
}

inline SMatrix Translation(float x, float y, float z) {
    SMatrix t;
    t.At(0, 3) = x;
    t.At(1, 3) = y;
    t.At(2, 3) = z;
    return t;
}

inline SMatrix Scaling(float x, float y, float z) {
    SMatrix s;
    s.At(0, 0) = x;
    s.At(1, 1) = y;
    s.At(2, 2) = z;
    return s;
}

// `degrees` about the axis (x, y, z), counter-clockwise looking down the axis; a zero axis
// leaves the identity.
inline SMatrix Rotation(float degrees, float x, float y, float z) {
    SMatrix r;
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0f) {
        return r;
    }
    x /= length;
    y /= length;
    z /= length;
    const float radians = degrees * static_cast<float>(M_PI / 180.0);
    const float s = std::sin(radians);
    const float c = std::cos(radians);
    const float t = 1.0f - c;
    r.At(0, 0) = x * x * t + c;
    r.At(0, 1) = x * y * t - z * s;
    r.At(0, 2) = x * z * t + y * s;
    r.At(1, 0) = y * x * t + z * s;
    r.At(1, 1) = y * y * t + c;
    r.At(1, 2) = y * z * t - x * s;
    r.At(2, 0) = z * x * t - y * s;
    r.At(2, 1) = z * y * t + x * s;
    r.At(2, 2) = z * z * t + c;
    return r;
}

inline SMatrix Frustum(float l, float r, float b, float t, float n, float f) {
    SMatrix p;
    p.At(0, 0) = 2.0f * n / (r - l);
    p.At(0, 2) = (r + l) / (r - l);
    p.At(1, 1) = 2.0f * n / (t - b);
    p.At(1, 2) = (t + b) / (t - b);
    p.At(2, 2) = -(f + n) / (f - n);
    p.At(2, 3) = -(2.0f * f * n) / (f - n);
    p.At(3, 2) = -1.0f;
    p.At(3, 3) = 0.0f;
    return p;
}

inline SMatrix Ortho(float l, float r, float b, float t, float n, float f) {
    SMatrix p;
    p.At(0, 0) = 2.0f / (r - l);
    p.At(0, 3) = -(r + l) / (r - l);
    p.At(1, 1) = 2.0f / (t - b);
    p.At(1, 3) = -(t + b) / (t - b);
    p.At(2, 2) = -2.0f / (f - n);
    p.At(2, 3) = -(f + n) / (f - n);
    return p;
}

// The transpose of the inverse of the upper-left 3x3, column-major: what turns object normals
// into eye normals. A singular matrix gives zeros.
inline std::array<float, 9> NormalMatrix(const SMatrix& a) {
    const float m00 = a.At(0, 0), m01 = a.At(0, 1), m02 = a.At(0, 2);
    const float m10 = a.At(1, 0), m11 = a.At(1, 1), m12 = a.At(1, 2);
    const float m20 = a.At(2, 0), m21 = a.At(2, 1), m22 = a.At(2, 2);
    const float c00 = m11 * m22 - m12 * m21;
    const float c01 = m12 * m20 - m10 * m22;
    const float c02 = m10 * m21 - m11 * m20;
    const float det = m00 * c00 + m01 * c01 + m02 * c02;
    std::array<float, 9> n{};
    if (det == 0.0f) {
        return n;
    }
    const float k = 1.0f / det;
    // Cofactor matrix / det is the inverse's transpose; stored column-major.
    const float cof[3][3] = {{c00, c01, c02},
                             {m02 * m21 - m01 * m22, m00 * m22 - m02 * m20, m01 * m20 - m00 * m21},
                             {m01 * m12 - m02 * m11, m02 * m10 - m00 * m12, m00 * m11 - m01 * m10}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            n[c * 3 + r] = cof[r][c] * k;
        }
    }
    return n;
}

} // namespace glcompat
