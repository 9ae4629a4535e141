/*
 * Turns a set of boxes, which may overlap or touch, into the flat polygons that bound their union.
 * The boxes are first sampled onto a grid whose lines are the box coordinates. For each axis,
 * sense and grid plane, the cell faces with solid behind and empty space in front are marked and
 * split into edge-connected patches. Each patch is then walked into loops of grid points, stripped
 * to its corners and mapped back to coordinates, with the outer loop first and holes after it.
 * Input that breaks an assumption ends in Fail.
 */
#include "MeshGen.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

// The solid sampled on the grid formed by every box coordinate: a cell is solid when its centre
// lies in some box.
class CCellGrid {
public:
    // Expects at least one box, since the cell count per axis is one less than the number of
    // distinct coordinates. Boxes spanning 0 to 10 and 5 to 20 give the coordinates 0, 5, 10, 20
    // and so three cells of unequal size.
    explicit CCellGrid(const std::vector<SBox>& boxes) {
        for (int a = 0; a < 3; ++a) {
            for (const SBox& box : boxes) {
                // Written as a negated less-than so that a NaN coordinate fails here too, before
                // it can upset the sort below.
                if (!(box.lo[a] < box.hi[a])) {
                    Fail("a box with no extent");
                }
                m_coords[a].push_back(box.lo[a]);
                m_coords[a].push_back(box.hi[a]);
            }
            std::sort(m_coords[a].begin(), m_coords[a].end());
            // Only exactly equal coordinates merge; two that differ by rounding would leave a
            // sliver cell between them.
            m_coords[a].erase(std::unique(m_coords[a].begin(), m_coords[a].end()),
                              m_coords[a].end());
            m_cells[a] = static_cast<int>(m_coords[a].size()) - 1;
        }
        m_solid.assign(static_cast<size_t>(m_cells[0]) * m_cells[1] * m_cells[2], 0);
        for (int i = 0; i < m_cells[0]; ++i) {
            for (int j = 0; j < m_cells[1]; ++j) {
                for (int k = 0; k < m_cells[2]; ++k) {
                    // Every box side lies on a grid line, so no box covers part of a cell and
                    // testing the centre settles the whole cell. The centre never falls on a box
                    // side, so the strict comparisons are unambiguous.
                    const SVec3 c = {Mid(0, i), Mid(1, j), Mid(2, k)};
                    for (const SBox& box : boxes) {
                        if (box.lo[0] < c[0] && c[0] < box.hi[0] && box.lo[1] < c[1] &&
                            c[1] < box.hi[1] && box.lo[2] < c[2] && c[2] < box.hi[2]) {
                            m_solid[Index(i, j, k)] = 1;
                            break;
                        }
                    }
                }
            }
        }
    }

    int Cells(int axis) const { return m_cells[axis]; }
    // Grid lines outnumber cells by one, so index may run up to and including Cells(axis).
    double Coord(int axis, int index) const { return m_coords[axis][static_cast<size_t>(index)]; }

    // Cells outside the grid are empty.
    bool Solid(int i, int j, int k) const {
        // The region search relies on this: at the first and last plane of an axis it asks for
        // cells -1 and Cells(axis).
        if (i < 0 || j < 0 || k < 0 || i >= m_cells[0] || j >= m_cells[1] || k >= m_cells[2]) {
            return false;
        }
        return m_solid[Index(i, j, k)] != 0;
    }

private:
    double Mid(int axis, int index) const {
        return 0.5 * (m_coords[axis][static_cast<size_t>(index)] +
                      m_coords[axis][static_cast<size_t>(index) + 1]);
    }
    // The last axis varies fastest. The cast on i makes the whole product size_t rather than int.
    size_t Index(int i, int j, int k) const {
        return (static_cast<size_t>(i) * m_cells[1] + j) * m_cells[2] + k;
    }

    // Sorted, distinct grid lines per axis; cell n lies between entries n and n + 1.
    std::vector<double> m_coords[3];
    int m_cells[3] = {0, 0, 0};
    std::vector<char> m_solid;
};

using SGridPoint = std::pair<int, int>;

// Walks the boundary of one connected set of cells (marked in `member`, nb x nc) into loops of
// grid points with the cells on the left. Where two cells of the set meet only at a corner the
// walk turns left, so the loops there stay apart.
std::vector<std::vector<SGridPoint>> WalkLoops(const std::vector<char>& member, int nb, int nc) {
    auto in = [&](int i, int j) {
        return i >= 0 && j >= 0 && i < nb && j < nc && member[static_cast<size_t>(i) * nc + j] != 0;
    };
    // End points of the edges leaving each grid point: one normally, two where cells meet only at
    // a corner.
    std::map<SGridPoint, std::vector<SGridPoint>> out;
    std::vector<std::pair<SGridPoint, SGridPoint>> edges;
    auto add = [&](SGridPoint from, SGridPoint to) {
        out[from].push_back(to);
        edges.emplace_back(from, to);
    };
    for (int i = 0; i < nb; ++i) {
        for (int j = 0; j < nc; ++j) {
            if (!in(i, j)) {
                continue;
            }
            // Each side without a neighbour in the set becomes a unit edge, directed
            // counter-clockwise round its cell. A lone cell (0, 0) gives (0,0) to (1,0) to (1,1)
            // to (0,1) and back. Outer boundaries therefore run counter-clockwise and holes
            // clockwise, which the area test in ExtractRegions depends on.
            if (!in(i, j - 1)) {
                add({i, j}, {i + 1, j});
            }
            if (!in(i + 1, j)) {
                add({i + 1, j}, {i + 1, j + 1});
            }
            if (!in(i, j + 1)) {
                add({i + 1, j + 1}, {i, j + 1});
            }
            if (!in(i - 1, j)) {
                add({i, j + 1}, {i, j});
            }
        }
    }
    std::map<std::pair<SGridPoint, SGridPoint>, bool> used;
    std::vector<std::vector<SGridPoint>> loops;
    for (const auto& start : edges) {
        if (used[start]) {
            continue;
        }
        std::vector<SGridPoint> loop;
        std::pair<SGridPoint, SGridPoint> edge = start;
        // Stops at the first edge already walked, which must be the starting one; the check after
        // the loop enforces that.
        while (!used[edge]) {
            used[edge] = true;
            loop.push_back(edge.first);
            const SGridPoint at = edge.second;
            const int di = at.first - edge.first.first;
            const int dj = at.second - edge.first.second;
            SGridPoint next = {0, 0};
            bool found = false;
            for (const SGridPoint& cand : out[at]) {
                const int ei = cand.first - at.first;
                const int ej = cand.second - at.second;
                const int turn = di * ej - dj * ei; // > 0: left turn
                // The first candidate is taken whatever its turn, and a left turn replaces it, so
                // the order in the list does not matter. Heading (1, 0), a candidate step of (0,
                // 1) gives turn 1 and wins over (0, -1), which gives -1.
                if (!found || turn > 0) {
                    next = cand;
                    found = true;
                }
            }
            if (!found) {
                Fail("a boundary walk came to a dead end");
            }
            edge = {at, next};
        }
        if (edge != start) {
            Fail("a boundary walk did not close");
        }
        loops.push_back(loop);
    }
    return loops;
}

// Drops the points where the walk goes straight on, keeping the corners.
std::vector<SGridPoint> Corners(const std::vector<SGridPoint>& loop) {
    std::vector<SGridPoint> corners;
    const size_t n = loop.size();
    for (size_t k = 0; k < n; ++k) {
        // Adding n before subtracting keeps the unsigned index from wrapping at k = 0.
        const SGridPoint& p = loop[(k + n - 1) % n];
        const SGridPoint& q = loop[k];
        const SGridPoint& r = loop[(k + 1) % n];
        const long cross = static_cast<long>(q.first - p.first) * (r.second - q.second) -
                           static_cast<long>(q.second - p.second) * (r.first - q.first);
        // Grid lines that come from other boxes cut straight sides into several steps; these have
        // a zero cross product and vanish here.
        if (cross != 0) {
            corners.push_back(q);
        }
    }
    return corners;
}

// Shoelace formula, positive for counter-clockwise loops. The corners (0,0), (2,0), (2,1), (0,1)
// sum to 4 and give 2; in reverse order they give -2.
double SignedArea(const std::vector<SVec2>& loop) {
    double sum = 0.0;
    for (size_t k = 0; k < loop.size(); ++k) {
        const SVec2& p = loop[k];
        const SVec2& q = loop[(k + 1) % loop.size()];
        sum += p[0] * q[1] - q[0] * p[1];
    }
    return 0.5 * sum;
}

} // namespace

// Regions come out by axis, then negative before positive sense, then ascending plane.
std::vector<SRegion> ExtractRegions(const std::vector<SBox>& boxes) {
    const CCellGrid grid(boxes);
    std::vector<SRegion> regions;
    for (int a = 0; a < 3; ++a) {
        const int b = a == 0 ? 1 : 0;
        const int c = a == 2 ? 1 : 2;
        const int nb = grid.Cells(b);
        const int nc = grid.Cells(c);
        for (int sign = -1; sign <= 1; sign += 2) {
            // e_b x e_c is +e_a except for the y axis, where (x, z) is mirrored.
            const int frameSign = sign * (a == 1 ? -1 : 1);
            for (int p = 0; p <= grid.Cells(a); ++p) {
                // Plane p separates cells p - 1 and p. Facing +, plane 3 needs cell 2 solid and
                // cell 3 empty; facing -, the reverse. Sides where two boxes touch have solid on
                // both and yield nothing.
                const int inner = sign > 0 ? p - 1 : p;
                const int outer = sign > 0 ? p : p - 1;
                std::vector<char> face(static_cast<size_t>(nb) * nc, 0);
                for (int i = 0; i < nb; ++i) {
                    for (int j = 0; j < nc; ++j) {
                        int in[3];
                        int ou[3];
                        in[a] = inner;
                        ou[a] = outer;
                        in[b] = ou[b] = i;
                        in[c] = ou[c] = j;
                        face[static_cast<size_t>(i) * nc + j] =
                            grid.Solid(in[0], in[1], in[2]) && !grid.Solid(ou[0], ou[1], ou[2]);
                    }
                }
                // Flood fill over the four edge neighbours, so cells touching only at a corner do
                // not join through it. A cell is labelled when pushed, which keeps it from
                // entering the stack twice.
                std::vector<int> label(face.size(), -1);
                int labels = 0;
                for (size_t s = 0; s < face.size(); ++s) {
                    if (!face[s] || label[s] >= 0) {
                        continue;
                    }
                    std::vector<size_t> stack = {s};
                    label[s] = labels;
                    while (!stack.empty()) {
                        const size_t cell = stack.back();
                        stack.pop_back();
                        const int i = static_cast<int>(cell) / nc;
                        const int j = static_cast<int>(cell) % nc;
                        const int ni[4] = {i - 1, i + 1, i, i};
                        const int nj[4] = {j, j, j - 1, j + 1};
                        for (int d = 0; d < 4; ++d) {
                            if (ni[d] < 0 || nj[d] < 0 || ni[d] >= nb || nj[d] >= nc) {
                                continue;
                            }
                            const size_t n = static_cast<size_t>(ni[d]) * nc + nj[d];
                            if (face[n] && label[n] < 0) {
                                label[n] = labels;
                                stack.push_back(n);
                            }
                        }
                    }
                    ++labels;
                }
                for (int l = 0; l < labels; ++l) {
                    // Masking a single patch keeps the walk from straying into another one that
                    // touches it at a corner.
                    std::vector<char> member(face.size(), 0);
                    for (size_t s = 0; s < face.size(); ++s) {
                        member[s] = label[s] == l;
                    }
                    SRegion region;
                    region.axis = a;
                    region.sign = sign;
                    region.plane = grid.Coord(a, p);
                    region.frameSign = frameSign;
                    for (const auto& walk : WalkLoops(member, nb, nc)) {
                        std::vector<SVec2> loop;
                        for (const SGridPoint& g : Corners(walk)) {
                            loop.push_back({grid.Coord(b, g.first), grid.Coord(c, g.second)});
                        }
                        region.loops.push_back(loop);
                    }
                    // The walk runs counter-clockwise in (u, v); the outer loop is the one of
                    // positive area.
                    int outerCount = 0;
                    for (size_t k = 0; k < region.loops.size(); ++k) {
                        // This must precede the reversal below, which flips the sign of the areas.
                        if (SignedArea(region.loops[k]) > 0.0) {
                            ++outerCount;
                            std::swap(region.loops[0], region.loops[k]);
                        }
                    }
                    std::vector<SVec2> all;
                    for (const auto& loop : region.loops) {
                        all.insert(all.end(), loop.begin(), loop.end());
                    }
                    // Sorting brings equal corners together. A point where the patch pinches is a
                    // corner twice over, and as both copies come from the same grid lines they
                    // compare exactly equal.
                    std::sort(all.begin(), all.end());
                    if (outerCount != 1 ||
                        std::adjacent_find(all.begin(), all.end()) != all.end()) {
                        Fail("a region whose boundary touches itself");
                    }
                    // Where the (u, v) frame is mirrored as seen from outside, as for +y,
                    // reversing makes outer loops counter-clockwise to an outside viewer, as they
                    // already are for the other regions.
                    if (frameSign < 0) {
                        for (auto& loop : region.loops) {
                            std::reverse(loop.begin(), loop.end());
                        }
                    }
                    // The result is an actual corner of the outer loop, not the corner of its
                    // bounding box; holes play no part.
                    region.least = region.loops[0][0];
                    for (const SVec2& q : region.loops[0]) {
                        region.least = std::min(region.least, q);
                    }
                    regions.push_back(region);
                }
            }
        }
    }
    return regions;
}
