// Three single-precision floats: points, directions and normals of the scene effects. Arrays
// of CVector3 are passed to GL vertex and normal arrays as they are, so the type is exactly
// three floats with no other member.
#pragma once

class CVector3 {
public:
    float x, y, z;

    CVector3(float x_ = 0.0f, float y_ = 0.0f, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}

    CVector3 operator+(const CVector3& b) const { return CVector3(x + b.x, y + b.y, z + b.z); }
    CVector3 operator*(float s) const { return CVector3(s * x, s * y, s * z); }

    // Rotation by -angle (radians) about an unnormalised axis: for a unit coordinate axis it
    // turns clockwise seen from the axis tip. The middle term uses the component-wise
    // product axis * axis * v, which only equals the textbook formula on coordinate axes.
    CVector3 RotateAboutAxis(float angle, const CVector3& axis) const;
};

static_assert(sizeof(CVector3) == 3 * sizeof(float), "CVector3 must stay three packed floats");

// Transforms v in place by a column-major GL matrix (element row r, column k = m[4k + r]),
// with w = 1 and no division by w. Returns v.
CVector3& TransformByMatrix(CVector3& v, const float* m);
