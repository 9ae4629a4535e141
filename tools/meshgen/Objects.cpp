#include "MeshGen.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// An outward direction: the axis (0 x, 1 y, 2 z) and its sense.
struct SDirection {
    int axis;
    int sign;
};

SVec3 Unit(const SDirection& d) {
    SVec3 v = {0.0, 0.0, 0.0};
    v[static_cast<size_t>(d.axis)] = d.sign;
    return v;
}

// The regions facing one direction, ordered by their smallest corner and, where two share it,
// the outermost first.
std::vector<SRegion> Facing(const std::vector<SRegion>& all, const SDirection& d) {
    std::vector<SRegion> out;
    for (const SRegion& r : all) {
        if (r.axis == d.axis && r.sign == d.sign) {
            out.push_back(r);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const SRegion& a, const SRegion& b) {
        if (a.least != b.least) {
            return a.least < b.least;
        }
        return a.sign * a.plane > b.sign * b.plane;
    });
    return out;
}

// Appends a triangulated region: its corners become new vertices (texture coordinates from
// `texCoord`), its triangles new faces with the given normal index.
void Append(SObjectTables& object, const SPatch& patch, int normal,
            const std::function<std::array<double, 2>(const SVec3&)>& texCoord) {
    const int base = static_cast<int>(object.vertices.size());
    for (const SVec3& p : patch.corners) {
        object.vertices.push_back(
            {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
        const std::array<double, 2> st = texCoord(p);
        object.texCoords.push_back({static_cast<float>(st[0]), static_cast<float>(st[1]), 0.0f});
    }
    for (const auto& t : patch.triangles) {
        object.faceVertices.push_back({base + t[0], base + t[1], base + t[2]});
        object.faceNormals.push_back(normal);
    }
}

// Level-2 Menger sponge of edge 90 about the origin, cells of edge 10: a cell is cut away when,
// at either level of its ternary position, two or more of its three digits are 1.
std::vector<SBox> SpongeCells() {
    std::vector<SBox> cells;
    for (int i = 0; i < 9; ++i) {
        for (int j = 0; j < 9; ++j) {
            for (int k = 0; k < 9; ++k) {
                const bool fine = (i % 3 == 1) + (j % 3 == 1) + (k % 3 == 1) >= 2;
                const bool coarse = (i / 3 == 1) + (j / 3 == 1) + (k / 3 == 1) >= 2;
                if (fine || coarse) {
                    continue;
                }
                cells.push_back({{-45.0 + 10 * i, -45.0 + 10 * j, -45.0 + 10 * k},
                                 {-35.0 + 10 * i, -35.0 + 10 * j, -35.0 + 10 * k}});
            }
        }
    }
    return cells;
}

// Boxes making a square ring about the z axis: |x| and |y| up to `outer`, the larger of them at
// least `inner`, z from zLo to zHi.
void AddRing(std::vector<SBox>& boxes, double inner, double outer, double zLo, double zHi) {
    boxes.push_back({{-outer, -outer, zLo}, {outer, -inner, zHi}});
    boxes.push_back({{-outer, inner, zLo}, {outer, outer, zHi}});
    boxes.push_back({{-outer, -inner, zLo}, {-inner, inner, zHi}});
    boxes.push_back({{inner, -inner, zLo}, {outer, inner, zHi}});
}

// The panel on the -z side of the cube. With u the larger of |x| and |y|, each zone of u spans
// the distances (from the cube's centre) between its inward and its outward side.
std::vector<SBox> PanelBoxes() {
    struct SZone {
        double uLo, uHi, inward, outward;
    };
    const SZone zones[4] = {{12, 15, 15, 17}, {11, 12, 14, 16}, {9, 11, 16, 21}, {8, 9, 21, 22}};
    std::vector<SBox> boxes;
    for (const SZone& z : zones) {
        AddRing(boxes, z.uLo, z.uHi, -z.outward, -z.inward);
    }
    // The window, 22 to 24 out: a 2-unit frame and two 2-unit cross bars leave four 5 x 5 panes.
    AddRing(boxes, 6, 8, -24, -22);
    boxes.push_back({{-1, -6, -24}, {1, 6, -22}});
    boxes.push_back({{-6, -1, -24}, {-1, 1, -22}});
    boxes.push_back({{1, -1, -24}, {6, 1, -22}});
    return boxes;
}

// A proper rotation of the panel: where x, y and z of the -z panel go.
struct SRotation {
    SVec3 column[3];
};

SVec3 Rotate(const SRotation& r, const SVec3& p) {
    SVec3 q = {0.0, 0.0, 0.0};
    for (size_t i = 0; i < 3; ++i) {
        for (size_t k = 0; k < 3; ++k) {
            q[i] += r.column[k][i] * p[k];
        }
    }
    return q;
}

double Dot(const SVec3& a, const SVec3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

std::array<float, 3> ToFloat(const SVec3& v) {
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

// The closing scene's object is built about its own centre and then turned and moved into the
// frame of the stored table. Its six faces in table order, each with its group of six normals.
const SDirection kEndFaces[6] = {{2, -1}, {0, 1}, {2, 1}, {0, -1}, {1, 1}, {1, -1}};

// Half the edge of the central cube; the 3 x 3 grid of boxes on each face starts at these
// in-plane coordinates, each box 24 wide and 10 high; the corner slabs are 32 x 32 and 10 high.
const double kEndHalf = 60.0;
const double kEndGridStart[3] = {-52.0, -12.0, 28.0};
const double kEndGridWidth = 24.0;
const double kEndBoxHeight = 10.0;
const double kEndSlabStart = 28.0;

// A corner slab: the face it sits on and the corner of that face (sign along the face's first
// and second in-plane axis, x, y, z order). It replaces the grid box in that corner and reaches
// the face's edges, so its two outer sides run on in the neighbouring faces' planes.
struct SSlab {
    int face;
    int signU;
    int signV;
};

// Three slabs on three corners that share no edge: -z at (+x, +y), +x at (-y, +z), +y at
// (-x, +z). The fourth such corner, (-, -, -), is vertex 0.
const SSlab kEndSlabs[3] = {{0, 1, 1}, {1, -1, 1}, {4, -1, 1}};

// The turn from the object's frame into the table's: Rz(-23.5 degrees) * Ry(11.5 degrees).
// Its columns are the table's normals 6 (+x), -2 (+y) and -0 (+z).
struct SMatrix3 {
    double m[3][3];
};

SMatrix3 EndTurn() {
    const double pi = 3.14159265358979323846;
    const double z = -23.5 * pi / 180.0;
    const double y = 11.5 * pi / 180.0;
    const double rz[3][3] = {
        {std::cos(z), -std::sin(z), 0}, {std::sin(z), std::cos(z), 0}, {0, 0, 1}};
    const double ry[3][3] = {
        {std::cos(y), 0, std::sin(y)}, {0, 1, 0}, {-std::sin(y), 0, std::cos(y)}};
    SMatrix3 turn = {};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) {
            for (int j = 0; j < 3; ++j) {
                turn.m[i][k] += rz[i][j] * ry[j][k];
            }
        }
    }
    return turn;
}

SVec3 Apply(const SMatrix3& t, const SVec3& p) {
    return {t.m[0][0] * p[0] + t.m[0][1] * p[1] + t.m[0][2] * p[2],
            t.m[1][0] * p[0] + t.m[1][1] * p[1] + t.m[1][2] * p[2],
            t.m[2][0] * p[0] + t.m[2][1] * p[1] + t.m[2][2] * p[2]};
}

// The extents of the stored table (least and greatest x, y, z) and its vertex 0; the object is
// placed so that its corner (-60, -60, -60) becomes vertex 0, and each face's raised centre box
// is made just long enough to reach the extent that face points to most.
const double kEndLeast[3] = {-64.817513, -190.65579, 56.214924};
const double kEndGreatest[3] = {193.27419, 28.387026, 295.12601};
const SVec3 kEndVertex0 = {-31.495888, -97.8442, 136.19633};
const SVec3 kEndCorner0 = {-60.0, -60.0, -60.0};
const size_t kEndVertexCount = 1895;

std::vector<SBox> EndBoxes(const double raised[6]) {
    std::vector<SBox> boxes = {{{-kEndHalf, -kEndHalf, -kEndHalf}, {kEndHalf, kEndHalf, kEndHalf}}};
    for (int f = 0; f < 6; ++f) {
        const SDirection& face = kEndFaces[f];
        const size_t a = static_cast<size_t>(face.axis);
        const size_t u = a == 0 ? 1 : 0;
        const size_t v = a == 2 ? 1 : 2;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                const SSlab* slab = nullptr;
                for (const SSlab& s : kEndSlabs) {
                    if (s.face == f && i == s.signU + 1 && j == s.signV + 1) {
                        slab = &s;
                    }
                }
                const double height = (i == 1 && j == 1) ? raised[f] : kEndBoxHeight;
                SBox box;
                box.lo[a] = face.sign > 0 ? kEndHalf : -kEndHalf - height;
                box.hi[a] = face.sign > 0 ? kEndHalf + height : -kEndHalf;
                if (slab != nullptr) {
                    box.lo[u] = slab->signU > 0 ? kEndSlabStart : -kEndHalf;
                    box.hi[u] = slab->signU > 0 ? kEndHalf : -kEndSlabStart;
                    box.lo[v] = slab->signV > 0 ? kEndSlabStart : -kEndHalf;
                    box.hi[v] = slab->signV > 0 ? kEndHalf : -kEndSlabStart;
                } else {
                    box.lo[u] = kEndGridStart[i];
                    box.hi[u] = kEndGridStart[i] + kEndGridWidth;
                    box.lo[v] = kEndGridStart[j];
                    box.hi[v] = kEndGridStart[j] + kEndGridWidth;
                }
                boxes.push_back(box);
            }
        }
    }
    return boxes;
}

// The face whose group a region belongs to: the face in whose plane or beyond it lies, else the
// face beyond which the box it bounds stands.
int EndGroup(const SRegion& r) {
    for (int f = 0; f < 6; ++f) {
        if (kEndFaces[f].axis == r.axis && kEndFaces[f].sign == r.sign &&
            r.sign * r.plane >= kEndHalf) {
            return f;
        }
    }
    const int axes[2] = {r.axis == 0 ? 1 : 0, r.axis == 2 ? 1 : 2};
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 2; ++k) {
            if (kEndFaces[f].axis != axes[k]) {
                continue;
            }
            bool beyond = true;
            for (const SVec2& p : r.loops[0]) {
                beyond = beyond && kEndFaces[f].sign * p[static_cast<size_t>(k)] >= kEndHalf;
            }
            if (beyond) {
                return f;
            }
        }
    }
    Fail("a region of the closing object belongs to no face");
}

// Normal k of group g: the sponge's order (-z, +z, -y, +x, +y, -x) turned so that -z becomes
// the group's face (about y for the four side faces, about x for +y and -y).
SVec3 EndGroupNormal(int g, int k) {
    const SVec3 base[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    SVec3 n = base[k];
    if (g < 4) {
        for (int turn = 0; turn < g; ++turn) {
            n = {-n[2], n[1], n[0]};
        }
    } else if (g == 4) {
        n = {n[0], -n[2], n[1]};
    } else {
        n = {n[0], n[2], -n[1]};
    }
    return n;
}
} // namespace

SObjectTables BuildSponge() {
    const std::vector<SRegion> regions = ExtractRegions(SpongeCells());
    const SDirection directions[6] = {{2, -1}, {2, 1}, {1, -1}, {0, 1}, {1, 1}, {0, -1}};
    SObjectTables sponge;
    for (int n = 0; n < 6; ++n) {
        const SDirection& d = directions[n];
        sponge.normals.push_back(ToFloat(Unit(d)));
        // Atlas: each direction a 9/33-wide tile, column c and row r of a 3 x 2 grid whose
        // tiles start 2/33 (s) and 5/33 (t) in and repeat every 11/33; s follows the first
        // in-plane axis (x, y, z order) and t the second, both from -45 to 45.
        const int column = 2 - n % 3;
        const int row = 1 - n / 3;
        const size_t a = d.axis == 0 ? 1 : 0;
        const size_t b = d.axis == 2 ? 1 : 2;
        auto atlas = [&](const SVec3& p) -> std::array<double, 2> {
            return {(2.0 + 11.0 * column + 9.0 * (p[a] + 45.0) / 90.0) / 33.0,
                    (5.0 + 11.0 * row + 9.0 * (p[b] + 45.0) / 90.0) / 33.0};
        };
        for (const SRegion& r : Facing(regions, d)) {
            Append(sponge, TriangulateRegion(r, ECornerOrder::Sorted, EFirstEar::HoleEnd), n,
                   atlas);
        }
    }
    return sponge;
}

std::vector<SObjectTables> BuildPanels() {
    const std::vector<SRegion> regions = ExtractRegions(PanelBoxes());
    // The -z panel's normals: out, in, then the walls going round.
    const SDirection directions[6] = {{2, -1}, {2, 1}, {0, -1}, {1, 1}, {0, 1}, {1, -1}};
    // Panels in the order -z, -x, +y, -y, +x, +z, each the -z panel turned.
    const SRotation rotations[6] = {
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},  {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}},
        {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}}, {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
        {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}, {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
    };
    SObjectTables local;
    for (int n = 0; n < 6; ++n) {
        for (const SRegion& r : Facing(regions, directions[n])) {
            Append(local, TriangulateRegion(r, ECornerOrder::Sorted, EFirstEar::HoleEnd), n,
                   [](const SVec3&) {
                       return std::array<double, 2>{0.0, 0.0};
                   });
        }
    }
    std::vector<SObjectTables> panels;
    for (const SRotation& rotation : rotations) {
        SObjectTables panel;
        panel.faceVertices = local.faceVertices;
        panel.faceNormals = local.faceNormals;
        for (const SDirection& d : directions) {
            panel.normals.push_back(ToFloat(Rotate(rotation, Unit(d))));
        }
        for (size_t v = 0; v < local.vertices.size(); ++v) {
            const SVec3 p = Rotate(
                rotation, {local.vertices[v][0], local.vertices[v][1], local.vertices[v][2]});
            panel.vertices.push_back(ToFloat(p));
        }
        // Texture coordinates by face direction over the cube [-24, 24]^3, each side seen from
        // outside the right way round: s along the side's right, t along its up, both mapped
        // to 0.0005 ... 0.9995.
        panel.texCoords.assign(panel.vertices.size(), {0.0f, 0.0f, 0.0f});
        for (size_t f = 0; f < panel.faceVertices.size(); ++f) {
            const auto& nf = panel.normals[static_cast<size_t>(panel.faceNormals[f])];
            const SVec3 n = {nf[0], nf[1], nf[2]};
            const SVec3 up = std::abs(n[1]) > 0.5 ? SVec3{0.0, 0.0, -n[1]} : SVec3{0.0, 1.0, 0.0};
            const SVec3 right = {up[1] * n[2] - up[2] * n[1], up[2] * n[0] - up[0] * n[2],
                                 up[0] * n[1] - up[1] * n[0]};
            for (int v : panel.faceVertices[f]) {
                const auto& pf = panel.vertices[static_cast<size_t>(v)];
                const SVec3 p = {pf[0], pf[1], pf[2]};
                const double s = 0.0005 + 0.999 * (0.5 + Dot(p, right) / 48.0);
                const double t = 0.0005 + 0.999 * (0.5 + Dot(p, up) / 48.0);
                panel.texCoords[static_cast<size_t>(v)] = {static_cast<float>(s),
                                                           static_cast<float>(t), 0.0f};
            }
        }
        panels.push_back(panel);
    }
    return panels;
}

SObjectTables BuildEndObject() {
    const SMatrix3 turn = EndTurn();
    SVec3 move = Apply(turn, kEndCorner0);
    for (size_t i = 0; i < 3; ++i) {
        move[i] = kEndVertex0[i] - move[i];
    }
    // Each face's centre box reaches the table extent its face points to most: with the face's
    // axis a and the table axis i where the turned face normal is largest, the box's outer
    // corner farthest along i lies on that extent.
    double raised[6];
    for (int f = 0; f < 6; ++f) {
        const size_t a = static_cast<size_t>(kEndFaces[f].axis);
        size_t i = 0;
        for (size_t k = 1; k < 3; ++k) {
            if (std::abs(turn.m[k][a]) > std::abs(turn.m[i][a])) {
                i = k;
            }
        }
        const double s = turn.m[i][a] * kEndFaces[f].sign > 0 ? 1.0 : -1.0;
        const double target = s > 0 ? kEndGreatest[i] : kEndLeast[i];
        double across = 0.0;
        for (size_t k = 0; k < 3; ++k) {
            if (k != a) {
                across += std::abs(turn.m[i][k]) * (kEndGridStart[1] + kEndGridWidth);
            }
        }
        raised[f] = (s * (target - move[i]) - across) / std::abs(turn.m[i][a]) - kEndHalf;
    }

    const std::vector<SRegion> regions = ExtractRegions(EndBoxes(raised));
    SObjectTables object;
    for (int g = 0; g < 6; ++g) {
        for (int k = 0; k < 6; ++k) {
            const SVec3 local = EndGroupNormal(g, k);
            object.normals.push_back(ToFloat(Apply(turn, local)));
            SDirection d = {0, 1};
            for (int a = 0; a < 3; ++a) {
                if (local[static_cast<size_t>(a)] != 0.0) {
                    d = {a, local[static_cast<size_t>(a)] > 0 ? 1 : -1};
                }
            }
            for (const SRegion& r : Facing(regions, d)) {
                if (EndGroup(r) != g) {
                    continue;
                }
                SPatch patch = TriangulateRegion(r, ECornerOrder::WalkBack, EFirstEar::OuterEnd);
                for (SVec3& p : patch.corners) {
                    p = Apply(turn, p);
                    for (size_t i = 0; i < 3; ++i) {
                        p[i] += move[i];
                    }
                }
                Append(object, patch, 6 * g + k, [](const SVec3&) {
                    return std::array<double, 2>{0.0, 0.0};
                });
            }
        }
    }

    // The solid must reach exactly the table's extents: nothing but the raised boxes may stick
    // out further.
    double least[3] = {1e9, 1e9, 1e9};
    double greatest[3] = {-1e9, -1e9, -1e9};
    for (const auto& v : object.vertices) {
        for (size_t i = 0; i < 3; ++i) {
            least[i] = std::min(least[i], static_cast<double>(v[i]));
            greatest[i] = std::max(greatest[i], static_cast<double>(v[i]));
        }
    }
    for (size_t i = 0; i < 3; ++i) {
        if (static_cast<float>(least[i]) != static_cast<float>(kEndLeast[i]) ||
            static_cast<float>(greatest[i]) != static_cast<float>(kEndGreatest[i])) {
            Fail("the closing object misses the table's extents");
        }
    }
    // Texture: the picture laid over the table seen along z, s from the greatest x (0.0005) to
    // the least (0.9995), t from the least y (0.0005) to the greatest (0.9995).
    for (size_t v = 0; v < object.vertices.size(); ++v) {
        const double x = object.vertices[v][0];
        const double y = object.vertices[v][1];
        const double s = 0.0005 + 0.999 * (greatest[0] - x) / (greatest[0] - least[0]);
        const double t = 0.0005 + 0.999 * (y - least[1]) / (greatest[1] - least[1]);
        object.texCoords[v] = {static_cast<float>(s), static_cast<float>(t), 0.0f};
    }
    // The table holds 1895 vertices, more than this solid uses: the rest repeat the used ones
    // from vertex 0 on, so no face refers to them and the extents stay as they are.
    const size_t used = object.vertices.size();
    if (used > kEndVertexCount) {
        Fail("the closing object has more vertices than its table");
    }
    for (size_t v = 0; object.vertices.size() < kEndVertexCount; ++v) {
        object.vertices.push_back(object.vertices[v % used]);
        object.texCoords.push_back(object.texCoords[v % used]);
    }
    return object;
}

void CheckObject(const std::string& name, const SObjectTables& object) {
    const int vertexCount = static_cast<int>(object.vertices.size());
    const int normalCount = static_cast<int>(object.normals.size());
    if (object.texCoords.size() != object.vertices.size()) {
        Fail(name + ": texture coordinates and vertices differ in number");
    }
    for (size_t f = 0; f < object.faceVertices.size(); ++f) {
        const int n = object.faceNormals[f];
        if (n < 0 || n >= normalCount) {
            Fail(name + ": normal index out of range");
        }
        SVec3 p[3];
        for (int k = 0; k < 3; ++k) {
            const int v = object.faceVertices[f][static_cast<size_t>(k)];
            if (v < 0 || v >= vertexCount) {
                Fail(name + ": vertex index out of range");
            }
            const auto& q = object.vertices[static_cast<size_t>(v)];
            p[k] = {q[0], q[1], q[2]};
        }
        const SVec3 e1 = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const SVec3 e2 = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const SVec3 c = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                         e1[0] * e2[1] - e1[1] * e2[0]};
        const auto& nf = object.normals[static_cast<size_t>(n)];
        const double along = Dot(c, {nf[0], nf[1], nf[2]});
        const double length = std::sqrt(Dot(c, c));
        if (!(along > 0.999 * length) || !(length > 0.0)) {
            Fail(name + ": a face does not turn with its normal");
        }
    }
}
