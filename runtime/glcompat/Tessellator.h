// Triangulation of a planar polygon of several contours under the odd winding rule: a point is
// inside when a ray from it crosses the contours an odd number of times. Contours are simple
// (they do not cross themselves or each other); a contour inside an odd number of others is a
// hole. Holes are joined to the contour around them by a bridge, and the joined outline is cut
// into triangles ear by ear.
#pragma once

#include <cstddef>
#include <vector>

namespace glcompat {

struct STessPoint {
    double x;
    double y;
    size_t id; // the caller's index of the vertex
};

// Triangles as triples of ids, counter-clockwise in the plane of (x, y).
std::vector<size_t> Triangulate(const std::vector<std::vector<STessPoint>>& contours);

} // namespace glcompat
