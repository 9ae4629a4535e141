#include "Vector3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const float kHalfPi = 1.5707964f;

void ExpectNear(const CVector3& actual, const CVector3& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Vector3Test, ArraysStartZeroAndArePlainRunsOfFloats) {
    CVector3 points[3];
    points[1] = CVector3(1.0f, 2.0f);
    const float* run = &points[0].x;
    const float expected[9] = {0, 0, 0, 1, 2, 0, 0, 0, 0};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(run[i], expected[i]) << "float " << i;
    }
}

struct SRotationCase {
    const char* name;
    CVector3 v;
    CVector3 axis;
    float angle;
    CVector3 expected;
};

// Rotation by -angle about the axis; for an oblique axis the middle term is the
// component-wise (1 - c) * (a.x^2 v.x, a.y^2 v.y, a.z^2 v.z), not (1 - c) (a . v) a.
const SRotationCase kRotations[] = {
    {"x about y by pi/2", {1, 0, 0}, {0, 1, 0}, kHalfPi, {0, 0, 1}},
    {"x about z by pi/2", {1, 0, 0}, {0, 0, 1}, kHalfPi, {0, -1, 0}},
    {"zero angle, y axis", {1.5f, -2, 3}, {0, 1, 0}, 0.0f, {1.5f, -2, 3}},
    {"zero angle, oblique axis", {1.5f, -2, 3}, {2, -1, 0.5f}, 0.0f, {1.5f, -2, 3}},
    {"zero angle, zero axis", {1.5f, -2, 3}, {0, 0, 0}, 0.0f, {1.5f, -2, 3}},
    // s (v x a) + (1 - c)(v.x, v.y, 0) + c v with c = 0, s = 1: (-3, 3, -1) + (1, 2, 0).
    {"axis (1, 1, 0) by pi/2", {1, 2, 3}, {1, 1, 0}, kHalfPi, {-2, 5, -1}},
};

TEST(Vector3Test, RotateAboutAxis) {
    for (const SRotationCase& c : kRotations) {
        SCOPED_TRACE(c.name);
        ExpectNear(c.v.RotateAboutAxis(c.angle, c.axis), c.expected, 1e-6);
    }
}

TEST(Vector3Test, RotationAboutYTurnsXTowardsZ) {
    // About (0, 1, 0) the result is (x c - z s, y, z c + x s).
    const CVector3 v(3.0f, -7.0f, 5.0f);
    const float angle = 0.7f;
    const double c = static_cast<float>(std::cos(0.7f));
    const double s = static_cast<float>(std::sin(0.7f));
    ExpectNear(v.RotateAboutAxis(angle, CVector3(0, 1, 0)),
               CVector3(float(3 * c - 5 * s), -7.0f, float(5 * c + 3 * s)), 2e-6);
}

struct STransformCase {
    const char* name;
    float m[16];
    CVector3 v;
    CVector3 expected;
};

const STransformCase kTransforms[] = {
    {"identity", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1.5f, -2, 3}, {1.5f, -2, 3}},
    {"translation", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, -6, 1}, {1, 2, 3}, {5, 7, -3}},
    // A quarter turn about z: every output needs the original x and y, so overwriting x
    // before y is formed shows.
    {"quarter turn about z",
     {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
     {2, 3, 4},
     {-3, 2, 4}},
    // w is taken as 1 and never divided by: the bottom row does not matter.
    {"no division by w", {1, 0, 0, 9, 0, 1, 0, 9, 0, 0, 1, 9, 0, 0, 0, 9}, {1, 2, 3}, {1, 2, 3}},
    // 2^24 + 1 + 1 summed in single precision stays 2^24; summed at double precision and rounded
    // once it is 2^24 + 2.
    {"sum rounded once",
     {0, 0, 0, 0, 1, 0, 0, 0, 16777216, 0, 0, 0, 1, 0, 0, 1},
     {0, 1, 1},
     {16777218, 0, 0}},
};

TEST(Vector3Test, TransformByMatrix) {
    for (const STransformCase& c : kTransforms) {
        SCOPED_TRACE(c.name);
        CVector3 v = c.v;
        CVector3& result = TransformByMatrix(v, c.m);
        EXPECT_EQ(&result, &v);
        EXPECT_EQ(v.x, c.expected.x);
        EXPECT_EQ(v.y, c.expected.y);
        EXPECT_EQ(v.z, c.expected.z);
    }
}

} // namespace
