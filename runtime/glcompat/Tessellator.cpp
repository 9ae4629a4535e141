/*
 * Cuts nested contours into triangles by ear clipping and returns point ids, three per triangle.
 * Triangulate sorts contours into outlines and holes by nesting depth and gives them opposite
 * directions. Bridge then splices each hole into its outline, leaving a single ring that EarClip
 * can consume. The later steps rely on that winding: counter-clockwise outlines, clockwise holes.
 */
#include "Tessellator.h"

#include <algorithm>
#include <cmath>

namespace glcompat {

namespace {

using Ring = std::vector<STessPoint>;

// Shoelace sum, with j trailing i by one so the closing edge is included. Counter-clockwise is
// positive: a square of side 2 gives 4 or -4.
double SignedArea(const Ring& r) {
    double a = 0.0;
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
        a += r[j].x * r[i].y - r[i].x * r[j].y;
    }
    return a / 2.0;
}

bool Contains(const Ring& r, double x, double y) {
    bool inside = false;
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
        // Casts a ray towards +x and flips on each edge it meets. The uneven comparison counts a
        // vertex at height y once and skips level edges, so the division is never by zero.
        if ((r[i].y > y) != (r[j].y > y) &&
            x < (r[j].x - r[i].x) * (y - r[i].y) / (r[j].y - r[i].y) + r[i].x) {
            inside = !inside;
        }
    }
    return inside;
}

// Twice the signed area of triangle o, a, b; positive when b lies left of the line from o to a.
double Cross(const STessPoint& o, const STessPoint& a, const STessPoint& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool Same(const STessPoint& a, const STessPoint& b) {
    return a.x == b.x && a.y == b.y;
}

// Whether segments ab and cd cross at a point inside both (touching ends do not count).
bool Cross(const STessPoint& a, const STessPoint& b, const STessPoint& c, const STessPoint& d) {
    // The bridge being tested shares ends with edges of its own rings, and those must not block
    // it.
    if (Same(a, c) || Same(a, d) || Same(b, c) || Same(b, d)) {
        return false;
    }
    const double d1 = Cross(a, b, c);
    const double d2 = Cross(a, b, d);
    const double d3 = Cross(c, d, a);
    const double d4 = Cross(c, d, b);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 &&
           d4 != 0;
}

bool SegmentClear(const STessPoint& a, const STessPoint& b, const std::vector<const Ring*>& rings) {
    for (const Ring* r : rings) {
        for (size_t i = 0, j = r->size() - 1; i < r->size(); j = i++) {
            if (Cross(a, b, (*r)[j], (*r)[i])) {
                return false;
            }
        }
    }
    return true;
}

// Joins `hole` (clockwise) into `outer` (counter-clockwise) by a bridge from the hole's
// rightmost vertex to the nearest outer vertex it sees; `others` are the holes still to join.
void Bridge(Ring& outer, const Ring& hole, const std::vector<const Ring*>& others) {
    // Starting from the rightmost vertex means no part of this hole lies further right.
    size_t m = 0;
    for (size_t i = 1; i < hole.size(); ++i) {
        if (hole[i].x > hole[m].x) {
            m = i;
        }
    }
    std::vector<size_t> order(outer.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    const STessPoint& hm = hole[m];
    auto distance = [&](size_t i) {
        const double dx = outer[i].x - hm.x, dy = outer[i].y - hm.y;
        return dx * dx + dy * dy;
    };
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return distance(a) < distance(b); });
    std::vector<const Ring*> rings = others;
    rings.push_back(&outer);
    rings.push_back(&hole);
    // Used if no vertex passes the tests, so a hole is still joined, to its nearest vertex.
    size_t chosen = order.front();
    for (size_t i : order) {
        // The bridge must leave the outer vertex into the polygon's inside: within its angle.
        const STessPoint& prev = outer[(i + outer.size() - 1) % outer.size()];
        const STessPoint& next = outer[(i + 1) % outer.size()];
        const STessPoint& p = outer[i];
        // In a counter-clockwise ring a left turn is convex, and the inside is left of both edges.
        // At a reflex corner, left of either is enough.
        const bool convex = Cross(prev, p, next) > 0;
        const bool left = Cross(prev, p, hm) > 0;
        const bool right = Cross(p, next, hm) > 0;
        const bool within = convex ? (left && right) : (left || right);
        if (within && SegmentClear(p, hm, rings)) {
            chosen = i;
            break;
        }
    }
    // Walks the outline to the chosen vertex, goes round the hole back to its start, then resumes
    // from the chosen vertex. Both bridge ends appear twice: a 4-point outline and a 4-point hole
    // give 10 points. Copies keep their ids.
    Ring joined;
    joined.reserve(outer.size() + hole.size() + 2);
    joined.insert(joined.end(), outer.begin(), outer.begin() + chosen + 1);
    for (size_t k = 0; k <= hole.size(); ++k) {
        joined.push_back(hole[(m + k) % hole.size()]);
    }
    joined.insert(joined.end(), outer.begin() + chosen, outer.end());
    outer.swap(joined);
}

bool InTriangle(const STessPoint& p, const STessPoint& a, const STessPoint& b,
                const STessPoint& c) {
    // Needs a counter-clockwise triangle. A point on an edge counts as inside and blocks the ear.
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Takes its own copy, as the ring is eaten away. Each cut removes one point, so a ring of n points
// gives at most n - 2 triangles.
void EarClip(Ring ring, std::vector<size_t>& out) {
    while (ring.size() > 3) {
        bool cut = false;
        for (size_t i = 0; i < ring.size() && !cut; ++i) {
            const size_t ip = (i + ring.size() - 1) % ring.size();
            const size_t in = (i + 1) % ring.size();
            const STessPoint &a = ring[ip], &b = ring[i], &c = ring[in];
            // A reflex or straight corner is no ear.
            if (Cross(a, b, c) <= 0) {
                continue;
            }
            bool empty = true;
            for (size_t k = 0; k < ring.size() && empty; ++k) {
                if (k == ip || k == i || k == in) {
                    continue;
                }
                const STessPoint& p = ring[k];
                // A bridge's copies of the triangle's own corners do not block it.
                if (Same(p, a) || Same(p, b) || Same(p, c)) {
                    continue;
                }
                empty = !InTriangle(p, a, b, c);
            }
            if (empty) {
                out.push_back(a.id);
                out.push_back(b.id);
                out.push_back(c.id);
                // a, b and c refer into the ring, so their ids are stored first; setting `cut`
                // then ends the scan before they are used again.
                ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
                cut = true;
            }
        }
        if (!cut) {
            // Degenerate leftovers (collinear runs): nothing more to fill.
            break;
        }
    }
    if (ring.size() == 3 && Cross(ring[0], ring[1], ring[2]) > 0) {
        out.push_back(ring[0].id);
        out.push_back(ring[1].id);
        out.push_back(ring[2].id);
    }
}

} // namespace

std::vector<size_t> Triangulate(const std::vector<std::vector<STessPoint>>& contours) {
    std::vector<Ring> rings;
    for (const Ring& c : contours) {
        // Contours without area are dropped before depths are counted, so they cannot turn an
        // outline into a hole.
        if (c.size() >= 3 && SignedArea(c) != 0.0) {
            rings.push_back(c);
        }
    }
    // Depth: how many other contours hold a contour. Even depths are outlines, odd are holes.
    std::vector<int> depth(rings.size(), 0);
    for (size_t i = 0; i < rings.size(); ++i) {
        for (size_t j = 0; j < rings.size(); ++j) {
            // Only the first point is tested, which settles nesting as long as contours do not
            // cross.
            if (i != j && Contains(rings[j], rings[i][0].x, rings[i][0].y)) {
                ++depth[i];
            }
        }
        const bool hole = depth[i] % 2 == 1;
        // Reverses a hole with positive area or an outline with negative area, giving the
        // directions Bridge and EarClip expect.
        if ((SignedArea(rings[i]) > 0) == hole) {
            std::reverse(rings[i].begin(), rings[i].end());
        }
    }
    std::vector<size_t> out;
    for (size_t i = 0; i < rings.size(); ++i) {
        // Of three nested squares, with depths 0, 1 and 2, the middle one is a hole and the
        // innermost is filled as an outline of its own.
        if (depth[i] % 2 == 1) {
            continue;
        }
        // This outline's holes: one level deeper and inside it.
        std::vector<const Ring*> holes;
        for (size_t j = 0; j < rings.size(); ++j) {
            if (depth[j] == depth[i] + 1 && Contains(rings[i], rings[j][0].x, rings[j][0].y)) {
                holes.push_back(&rings[j]);
            }
        }
        // Holes reaching furthest right are joined first, so later ones can bridge to points of
        // those already in the outline.
        std::sort(holes.begin(), holes.end(), [](const Ring* a, const Ring* b) {
            auto right = [](const Ring* r) {
                double x = r->front().x;
                for (const STessPoint& p : *r) {
                    x = std::max(x, p.x);
                }
                return x;
            };
            return right(a) > right(b);
        });
        Ring outline = rings[i];
        for (size_t h = 0; h < holes.size(); ++h) {
            // Holes not yet joined are not part of the outline, so they are passed along to keep
            // the bridge from crossing them.
            const std::vector<const Ring*> rest(holes.begin() + static_cast<std::ptrdiff_t>(h) + 1,
                                                holes.end());
            Bridge(outline, *holes[h], rest);
        }
        EarClip(std::move(outline), out);
    }
    return out;
}

} // namespace glcompat
