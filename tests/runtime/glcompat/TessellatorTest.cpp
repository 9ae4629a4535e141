#include "Tessellator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using glcompat::STessPoint;
using glcompat::Triangulate;

namespace {

using Contour = std::vector<STessPoint>;

// Points on a circle of `radius` (clockwise when `clockwise`), ids from `firstId`.
Contour Circle(double radius, int count, size_t firstId, bool clockwise) {
    Contour c;
    for (int n = 0; n < count; ++n) {
        const double a = (clockwise ? -1 : 1) * 2 * M_PI * n / count;
        c.push_back({radius * std::cos(a), radius * std::sin(a), firstId + n});
    }
    return c;
}

struct SShape {
    double area = 0.0;
    bool allCounterClockwise = true;
};

SShape Measure(const std::vector<std::vector<STessPoint>>& contours,
               const std::vector<size_t>& triangles) {
    std::vector<const STessPoint*> byId;
    for (const Contour& c : contours) {
        for (const STessPoint& p : c) {
            if (byId.size() <= p.id) {
                byId.resize(p.id + 1);
            }
            byId[p.id] = &p;
        }
    }
    SShape s;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const STessPoint& a = *byId[triangles[i]];
        const STessPoint& b = *byId[triangles[i + 1]];
        const STessPoint& c = *byId[triangles[i + 2]];
        const double area = ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        s.allCounterClockwise = s.allCounterClockwise && area > 0;
        s.area += area;
    }
    return s;
}

// Polygon area of a regular n-gon of radius r.
double NGonArea(double r, int n) {
    return 0.5 * n * r * r * std::sin(2 * M_PI / n);
}

} // namespace

TEST(Tessellator, FillsEachShapeExactlyOnceUnderTheOddRule) {
    struct SCase {
        const char* name;
        std::vector<Contour> contours;
        double area;
        size_t triangles;
    };
    const Contour square = {{0, 0, 0}, {1, 0, 1}, {1, 1, 2}, {0, 1, 3}};
    const Contour squareClockwise = {{0, 0, 0}, {0, 1, 1}, {1, 1, 2}, {1, 0, 3}};
    // An L: concave at (1, 1), where an ear across the notch would fill outside the shape.
    const Contour ell = {{0, 0, 0}, {2, 0, 1}, {2, 1, 2}, {1, 1, 3}, {1, 2, 4}, {0, 2, 5}};
    const SCase cases[] = {
        {"square", {square}, 1.0, 2},
        {"clockwise square", {squareClockwise}, 1.0, 2},
        {"concave L", {ell}, 3.0, 4},
        // The cogwheel's ring: both circles the same way round, the inner one a hole.
        {"ring",
         {Circle(3.0, 40, 0, true), Circle(2.25, 40, 40, true)},
         NGonArea(3.0, 40) - NGonArea(2.25, 40),
         80},
        {"ring, hole the other way",
         {Circle(3.0, 40, 0, false), Circle(2.25, 40, 40, true)},
         NGonArea(3.0, 40) - NGonArea(2.25, 40),
         80},
        // An island in a hole in a square: three levels, the island filled again.
        {"island",
         {Circle(10.0, 4, 0, false), Circle(6.0, 16, 4, false), Circle(2.0, 8, 20, false)},
         NGonArea(10.0, 4) - NGonArea(6.0, 16) + NGonArea(2.0, 8),
         20 + 6},
    };
    for (const SCase& c : cases) {
        const std::vector<size_t> triangles = Triangulate(c.contours);
        ASSERT_EQ(triangles.size() % 3, 0u) << c.name;
        EXPECT_EQ(triangles.size() / 3, c.triangles) << c.name;
        const SShape s = Measure(c.contours, triangles);
        EXPECT_NEAR(s.area, c.area, 1e-9 * c.area) << c.name;
        EXPECT_TRUE(s.allCounterClockwise) << c.name;
    }
}

TEST(Tessellator, DropsContoursWithoutArea) {
    const Contour line = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    const Contour two = {{0, 0, 3}, {1, 0, 4}};
    EXPECT_TRUE(Triangulate({line, two}).empty());
}
