/*
 * Turns vectors about an axis and applies GL matrices to points, multiplying in double precision
 * and rounding the results to float.
 */
#include "Vector3.h"

#include <cmath>

CVector3 CVector3::RotateAboutAxis(float angle, const CVector3& a) const {
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    // Products are formed at double precision and each vector rounded to single precision.
    const double vx = x, vy = y, vz = z;
    // This is v x axis, not axis x v, which makes the turn negative: (1,0,0) about (0,0,1) by a
    // quarter turn gives k = (0,-1,0), and the result is about (0,-1,0).
    const CVector3 k(static_cast<float>(vy * a.z - vz * a.y),
                     static_cast<float>(vz * a.x - vx * a.z),
                     static_cast<float>(vx * a.y - vy * a.x));
    const CVector3 term1 = k * s;
    const CVector3 d(a.x * x, a.y * y, a.z * z);
    const double oneMinusC = 1.0 - static_cast<double>(c);
    const CVector3 scaled(static_cast<float>(oneMinusC * d.x), static_cast<float>(oneMinusC * d.y),
                          static_cast<float>(oneMinusC * d.z));
    const CVector3 term2(scaled.x * a.x, scaled.y * a.y, scaled.z * a.z);
    const CVector3 term3 = (*this) * c;
    return term1 + (term2 + term3);
}

CVector3& TransformByMatrix(CVector3& v, const float* m) {
    const double x = v.x, y = v.y, z = v.z;
    // Elements 12 to 14 add the translation, so a direction is only turned correctly by a matrix
    // where they are zero.
    const float nx = static_cast<float>(m[8] * z + m[4] * y + m[0] * x + m[12]);
    const float ny = static_cast<float>(m[9] * z + m[5] * y + m[1] * x + m[13]);
    const float nz = static_cast<float>(m[10] * z + m[6] * y + m[2] * x + m[14]);
    v.x = nx;
    v.y = ny;
    v.z = nz;
    return v;
}
