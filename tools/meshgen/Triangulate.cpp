/*
 * Turns one flat region, an outer loop with optional holes, into triangles that use only the
 * region's own corners. The corners are numbered first, each hole is then tied to the outer loop
 * by a segment walked both ways, and ears are clipped from the resulting single walk until three
 * nodes remain. All geometry tests run on coordinates mirrored by the region's frameSign, while
 * the returned corners come from the unmirrored ones. Turning sense, overlap, triangle count and
 * area are checked at the end, and a failed step goes to Fail.
 */
#include "MeshGen.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

namespace {

// Twice the signed area of (o, a, b): positive when b lies left of o -> a. Exact for the
// coordinates used here (small whole numbers, or sums of a few exact doubles).
double Cross(const SVec2& o, const SVec2& a, const SVec2& b) {
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Strict: a point on the line is not left of it. An ear needs this form, since three corners in
// line would give a triangle of no area.
bool Left(const SVec2& a, const SVec2& b, const SVec2& c) {
    return Cross(a, b, c) > 0.0;
}
// Counts points on the line, for tests where touching a border already matters.
bool LeftOn(const SVec2& a, const SVec2& b, const SVec2& c) {
    return Cross(a, b, c) >= 0.0;
}

// c on the closed segment a-b.
bool OnSegment(const SVec2& a, const SVec2& b, const SVec2& c) {
    // Once c is known to be on the line, lying within the bounding box of a and b is enough to
    // place it between them. Comparing with exactly zero relies on the exactness promised at
    // Cross.
    return Cross(a, b, c) == 0.0 && std::min(a[0], b[0]) <= c[0] && c[0] <= std::max(a[0], b[0]) &&
           std::min(a[1], b[1]) <= c[1] && c[1] <= std::max(a[1], b[1]);
}

// Whether segment e1-e2 meets segment p-h anywhere but at an end point the two share.
bool MeetsBesidesEnds(const SVec2& p, const SVec2& h, const SVec2& e1, const SVec2& e2) {
    // The same segment in either direction shares both ends, so the end point tests below would
    // skip all four points and miss it.
    if ((e1 == p && e2 == h) || (e1 == h && e2 == p)) {
        return true;
    }
    const double d1 = Cross(p, h, e1);
    const double d2 = Cross(p, h, e2);
    const double d3 = Cross(e1, e2, p);
    const double d4 = Cross(e1, e2, h);
    // A proper crossing: each segment has its ends strictly on opposite sides of the other.
    // Touching and collinear cases give a zero here and fall through to the end point tests.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
        return true;
    }
    // Shared ends are skipped, yet two segments that leave a shared end in the same direction are
    // still caught, because the far end of the shorter one lies on the longer.
    return (e1 != p && e1 != h && OnSegment(p, h, e1)) ||
           (e2 != p && e2 != h && OnSegment(p, h, e2)) ||
           (p != e1 && p != e2 && OnSegment(e1, e2, p)) ||
           (h != e1 && h != e2 && OnSegment(e1, e2, h));
}

// Whether the direction from `at` towards `target` points into the polygon, strictly between
// the edges prev -> at and at -> next (polygon counter-clockwise).
bool InCone(const SVec2& prev, const SVec2& at, const SVec2& next, const SVec2& target) {
    // Convex or straight corner. With at (0, 0), next (1, 0) and prev (0, 1), a target of (1, 1)
    // passes both strict tests, while (2, 0) runs along an edge and fails the second.
    if (LeftOn(at, next, prev)) {
        return Left(at, target, prev) && Left(target, at, next);
    }
    // Reflex corner: it is simpler to reject the closed wedge outside the polygon, borders
    // included, and accept all other directions.
    return !(LeftOn(at, target, next) && LeftOn(target, at, prev));
}

struct SNumbering {
    std::vector<std::vector<int>> loops; // corner numbers in walk order; loop 0 outer
    std::vector<SVec2> positions;        // (u, v) by corner number
};

// Gives every corner of the region a number that depends on the geometry and the chosen order, not
// on how the region happens to list its holes or where a loop's list starts. Needs at least one
// loop, and no loop may be empty.
SNumbering Number(const SRegion& region, ECornerOrder order) {
    std::vector<size_t> loopOrder(region.loops.size());
    std::iota(loopOrder.begin(), loopOrder.end(), 0);
    auto leastOf = [&](size_t k) {
        return *std::min_element(region.loops[k].begin(), region.loops[k].end());
    };
    // The outer loop keeps place 0, and only the holes are sorted, by their least corner.
    std::sort(loopOrder.begin() + 1, loopOrder.end(),
              [&](size_t x, size_t y) { return leastOf(x) < leastOf(y); });
    SNumbering numbering;
    for (size_t k : loopOrder) {
        const std::vector<SVec2>& loop = region.loops[k];
        const size_t n = loop.size();
        const size_t start =
            static_cast<size_t>(std::min_element(loop.begin(), loop.end()) - loop.begin());
        std::vector<size_t> rank(n); // walk position -> place in numbering
        if (order == ECornerOrder::Sorted) {
            std::vector<size_t> byPos(n);
            std::iota(byPos.begin(), byPos.end(), 0);
            std::sort(byPos.begin(), byPos.end(),
                      [&](size_t x, size_t y) { return loop[x] < loop[y]; });
            for (size_t r = 0; r < n; ++r) {
                rank[byPos[r]] = r;
            }
        } else {
            for (size_t r = 0; r < n; ++r) {
                // With n = 4 and start = 1, Walk numbers positions 1, 2, 3, 0 and the other order
                // 1, 0, 3, 2. Adding n before subtracting r keeps the unsigned value from
                // wrapping.
                const size_t at =
                    order == ECornerOrder::Walk ? (start + r) % n : (start + n - r) % n;
                rank[at] = r;
            }
        }
        // Each loop takes a contiguous block of numbers: after an outer loop of 4 corners, the
        // first hole starts at 4.
        const int base = static_cast<int>(numbering.positions.size());
        numbering.positions.resize(numbering.positions.size() + n);
        std::vector<int> ids(n);
        for (size_t w = 0; w < n; ++w) {
            // The ids stay in walk order even when their numbers jump about, so neighbours in ids
            // are still joined by an edge.
            ids[w] = base + static_cast<int>(rank[w]);
            numbering.positions[static_cast<size_t>(ids[w])] = loop[w];
        }
        numbering.loops.push_back(ids);
    }
    return numbering;
}

} // namespace

// The order decides the corner numbers, which also break ties between equally short joins. The
// first ear setting matters only when there is a hole, because without one clipping starts at node
// 0.
SPatch TriangulateRegion(const SRegion& region, ECornerOrder order, EFirstEar first) {
    const SNumbering numbering = Number(region, order);
    // Work in a frame where counter-clockwise seen from outside is counter-clockwise.
    std::vector<SVec2> pt;
    for (const SVec2& p : numbering.positions) {
        pt.push_back({region.frameSign * p[0], p[1]});
    }

    std::vector<int> poly = numbering.loops[0];
    std::vector<char> firstReturn(poly.size(), 0); // marks where the first join comes back
    const size_t holeCount = numbering.loops.size() - 1;
    // Holes are joined one at a time, so a later hole may attach to a corner of an earlier one
    // that is already part of the walk.
    for (size_t hole = 1; hole <= holeCount; ++hole) {
        const std::vector<int>& ring = numbering.loops[hole];
        const size_t pn = poly.size();
        const size_t hn = ring.size();
        bool found = false;
        std::tuple<double, int, int, size_t, size_t> best;
        for (size_t k = 0; k < pn; ++k) {
            const SVec2& p = pt[static_cast<size_t>(poly[k])];
            const SVec2& pPrev = pt[static_cast<size_t>(poly[(k + pn - 1) % pn])];
            const SVec2& pNext = pt[static_cast<size_t>(poly[(k + 1) % pn])];
            for (size_t m = 0; m < hn; ++m) {
                const SVec2& h = pt[static_cast<size_t>(ring[m])];
                const SVec2& hPrev = pt[static_cast<size_t>(ring[(m + hn - 1) % hn])];
                const SVec2& hNext = pt[static_cast<size_t>(ring[(m + 1) % hn])];
                // The segment must leave both ends into the region. This also settles the edges
                // next to the two ends, which the crossing loops below leave out.
                if (!InCone(pPrev, p, pNext, h) || !InCone(hPrev, h, hNext, p)) {
                    continue;
                }
                bool blocked = false;
                for (size_t e = 0; e < pn && !blocked; ++e) {
                    if (e == k || (e + 1) % pn == k) {
                        continue;
                    }
                    blocked = MeetsBesidesEnds(p, h, pt[static_cast<size_t>(poly[e])],
                                               pt[static_cast<size_t>(poly[(e + 1) % pn])]);
                }
                // Earlier holes are already edges of poly, so only this hole and those still to be
                // joined need testing.
                for (size_t other = hole; other <= holeCount && !blocked; ++other) {
                    const std::vector<int>& o = numbering.loops[other];
                    for (size_t e = 0; e < o.size() && !blocked; ++e) {
                        if (other == hole && (e == m || (e + 1) % hn == m)) {
                            continue;
                        }
                        blocked = MeetsBesidesEnds(p, h, pt[static_cast<size_t>(o[e])],
                                                   pt[static_cast<size_t>(o[(e + 1) % o.size()])]);
                    }
                }
                if (blocked) {
                    continue;
                }
                const double dx = h[0] - p[0];
                const double dy = h[1] - p[1];
                // The shortest join wins, compared by squared length, then by the lower corner
                // numbers. The walk positions come last and separate several visits of one corner,
                // so the choice is always the same for the same numbering.
                const auto key = std::make_tuple(dx * dx + dy * dy, poly[k], ring[m], k, m);
                if (!found || key < best) {
                    best = key;
                    found = true;
                }
            }
        }
        if (!found) {
            Fail("no free segment joins a hole");
        }
        const size_t k = std::get<3>(best);
        const size_t m = std::get<4>(best);
        std::vector<int> merged(poly.begin(), poly.begin() + static_cast<long>(k) + 1);
        std::vector<char> marks(firstReturn.begin(),
                                firstReturn.begin() + static_cast<long>(k) + 1);
        // Walks the hole from m right round to m again, then repeats poly[k]. Joining 0 1 2 3 at k
        // = 0 to the ring 4 5 6 7 at m = 1 gives 0 5 6 7 4 5 0 1 2 3, two entries more than there
        // are corners.
        for (size_t r = 0; r <= hn; ++r) {
            merged.push_back(ring[(m + r) % hn]);
            // The marks are spliced exactly like the walk, so the mark stays with its node when
            // later joins insert entries before it.
            marks.push_back(hole == 1 && r == hn);
        }
        merged.push_back(poly[k]);
        marks.push_back(0);
        merged.insert(merged.end(), poly.begin() + static_cast<long>(k) + 1, poly.end());
        marks.insert(marks.end(), firstReturn.begin() + static_cast<long>(k) + 1,
                     firstReturn.end());
        poly = merged;
        firstReturn = marks;
    }

    const size_t n = poly.size();
    // From here on a node is a place in the walk, not a corner: a corner at the end of a join has
    // several nodes, each with its own neighbours.
    std::vector<size_t> next(n);
    std::vector<size_t> prev(n);
    for (size_t k = 0; k < n; ++k) {
        next[k] = (k + 1) % n;
        prev[k] = (k + n - 1) % n;
    }
    auto at = [&](size_t node) -> const SVec2& { return pt[static_cast<size_t>(poly[node])]; };
    // A tip is an ear when it turns left and nothing else in the remaining walk reaches into its
    // triangle. The loop runs over the nodes other than the tip and its two neighbours.
    auto isEar = [&](size_t tip) {
        const size_t ia = prev[tip];
        const size_t ic = next[tip];
        const SVec2& a = at(ia);
        const SVec2& b = at(tip);
        const SVec2& c = at(ic);
        if (!Left(a, b, c)) {
            return false;
        }
        for (size_t j = next[ic]; j != ia; j = next[j]) {
            const SVec2& q = at(j);
            const SVec2* ends[2] = {&at(prev[j]), &at(next[j])};
            // Compared by position, because joins revisit corners. Treating such a visit as an
            // ordinary point on the border would block the ear even when its edges stay outside.
            if (q == b) {
                // Another visit of the tip's corner: its edges must stay out of the triangle.
                for (const SVec2* r : ends) {
                    if (Left(a, b, *r) && Left(b, c, *r)) {
                        return false;
                    }
                }
            } else if (q == a || q == c) {
                // Another visit of a diagonal end: its edges must not enter the triangle or run
                // along the diagonal.
                const SVec2& o = q == a ? c : a;
                for (const SVec2* r : ends) {
                    const bool insideSide = q == a ? Left(a, b, *r) : Left(b, c, *r);
                    const double toDiagonal = Cross(c, a, *r);
                    // The dot product tells whether a neighbour lying on the diagonal's line heads
                    // towards the other end, which blocks the ear, or away from it, which does
                    // not.
                    const double along =
                        ((*r)[0] - q[0]) * (o[0] - q[0]) + ((*r)[1] - q[1]) * (o[1] - q[1]);
                    if (insideSide && (toDiagonal > 0.0 || (toDiagonal == 0.0 && along > 0.0))) {
                        return false;
                    }
                }
            } else if (LeftOn(a, b, q) && LeftOn(b, c, q) && LeftOn(c, a, q)) {
                // Points on the border block as well, since clipping would leave them lying on the
                // new diagonal.
                return false;
            }
        }
        return true;
    };

    SPatch patch;
    for (const SVec2& p : numbering.positions) {
        SVec3 q = {0.0, 0.0, 0.0};
        // The two free axes in ascending order: 1 and 2 for axis 0, 0 and 2 for axis 1, 0 and 1
        // for axis 2.
        const int b = region.axis == 0 ? 1 : 0;
        const int c = region.axis == 2 ? 1 : 2;
        q[static_cast<size_t>(region.axis)] = region.plane;
        q[static_cast<size_t>(b)] = p[0];
        q[static_cast<size_t>(c)] = p[1];
        patch.corners.push_back(q);
    }
    size_t tip = 0;
    for (size_t k = 0; k < n; ++k) {
        if (firstReturn[k]) {
            // HoleEnd starts at the second visit of the first hole's joined corner; otherwise
            // clipping starts one node later, back on the outer end of that join.
            tip = first == EFirstEar::HoleEnd ? k : next[k];
        }
    }
    size_t left = n;
    size_t tried = 0;
    while (left > 3) {
        if (isEar(tip)) {
            // Tip, next, prev is counter-clockwise in the mirrored frame. A convex quad 0 1 2 3
            // clipped from 0 gives (0, 1, 3), then (1, 2, 3) as the last triangle.
            patch.triangles.push_back({poly[tip], poly[next[tip]], poly[prev[tip]]});
            next[prev[tip]] = next[tip];
            prev[next[tip]] = prev[tip];
            // The clipped node keeps its own links, so its successor can still be read here.
            // Moving on spreads the cuts around the walk.
            tip = next[tip];
            --left;
            tried = 0;
        } else {
            tip = next[tip];
            // A full round without an ear would otherwise repeat forever; the count restarts after
            // each cut.
            if (++tried > left) {
                Fail("a region has no ear left to clip");
            }
        }
    }
    // The last three nodes never pass through isEar, so their turn is tested here.
    if (!Left(at(prev[tip]), at(tip), at(next[tip]))) {
        Fail("the last triangle of a region is degenerate");
    }
    patch.triangles.push_back({poly[tip], poly[next[tip]], poly[prev[tip]]});

    // The triangles must cover the region exactly: n + 2 * holes - 2 of them, all turning the
    // right way, their areas adding up to the region's.
    double regionArea = 0.0;
    // Holes run clockwise in this frame, so their signed area subtracts: a 4 x 4 square with a 2 x
    // 2 hole gives 16 - 4 = 12. Using the original loops keeps the sum independent of the joins.
    for (const auto& loop : numbering.loops) {
        for (size_t k = 0; k < loop.size(); ++k) {
            const SVec2& p = pt[static_cast<size_t>(loop[k])];
            const SVec2& q = pt[static_cast<size_t>(loop[(k + 1) % loop.size()])];
            regionArea += 0.5 * (p[0] * q[1] - q[0] * p[1]);
        }
    }
    double triangleArea = 0.0;
    for (const auto& t : patch.triangles) {
        const double area2 = Cross(pt[static_cast<size_t>(t[0])], pt[static_cast<size_t>(t[1])],
                                   pt[static_cast<size_t>(t[2])]);
        // Written as a negation so that a NaN area fails too.
        if (!(area2 > 0.0)) {
            Fail("a triangle turns the wrong way");
        }
        triangleArea += 0.5 * area2;
    }
    // No two triangles may overlap: some edge of one must have the other wholly outside it.
    auto separated = [&](const std::array<int, 3>& s, const std::array<int, 3>& t) {
        for (int e = 0; e < 3; ++e) {
            const SVec2& p = pt[static_cast<size_t>(s[e])];
            const SVec2& q = pt[static_cast<size_t>(s[(e + 1) % 3])];
            bool outside = true;
            for (int v : t) {
                // Points on the edge's line count as outside, which lets neighbours share an edge
                // or a corner.
                outside = outside && Cross(p, q, pt[static_cast<size_t>(v)]) <= 0.0;
            }
            if (outside) {
                return true;
            }
        }
        return false;
    };
    for (size_t i = 0; i < patch.triangles.size(); ++i) {
        for (size_t j = i + 1; j < patch.triangles.size(); ++j) {
            // The separating edge may belong to either triangle, so both orders are tried before
            // calling it an overlap.
            if (!separated(patch.triangles[i], patch.triangles[j]) &&
                !separated(patch.triangles[j], patch.triangles[i])) {
                Fail("two triangles of a region overlap");
            }
        }
    }
    // A square with one square hole has 8 corners and needs 8 + 2 - 2 = 8 triangles. The area
    // tolerance is relative, but never tighter than 1e-9.
    if (patch.triangles.size() != numbering.positions.size() + 2 * holeCount - 2 ||
        std::abs(triangleArea - regionArea) > 1e-9 * std::max(1.0, regionArea)) {
        Fail("a region's triangles do not cover it");
    }
    return patch;
}
