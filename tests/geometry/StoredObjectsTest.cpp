/*
 * Checks the mesh tables built into the program, without drawing anything: the sponge, the six
 * panels and the closing object. Three tests loop over kObjects and hold each object to the same
 * rules on index ranges, winding and closedness. The others pin sample rows and shapes of single
 * objects, so that a table which is consistent but wrong still fails. The helpers turn table rows
 * into points that compare exactly, and derive areas and edge counts from them. The tests only
 * read the global tables, so their order does not matter, but several take for granted the counts
 * and index rules that LayoutAndIndices checks.
 */
#include "MeshObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using SPoint = std::array<float, 3>;

// Copies a table row into an array type that has == and <, which the edge map, the sort and the
// binary search below need. Points are equal only if all three floats are, with no tolerance.
SPoint Vertex(const SMeshObject& o, int i) {
    return {o.vertices[i][0], o.vertices[i][1], o.vertices[i][2]};
}

// Cross product of the edges p0 to p1 and p0 to p2. It points to the side from which the corners
// run counter-clockwise, and its length is twice the triangle's area: (0, 0, 0), (1, 0, 0), (0, 1,
// 0) gives (0, 0, 1), for an area of 0.5. The coordinates are widened to double before
// subtracting, to keep float rounding out of the tight tolerances.
std::array<double, 3> Cross(const SPoint& p0, const SPoint& p1, const SPoint& p2) {
    const double a[3] = {double(p1[0]) - p0[0], double(p1[1]) - p0[1], double(p1[2]) - p0[2]};
    const double b[3] = {double(p2[0]) - p0[0], double(p2[1]) - p0[1], double(p2[2]) - p0[2]};
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Length(const std::array<double, 3>& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Sums the faces only, so vertices that no face uses add nothing. Both sides of a thin wall count,
// as each has faces of its own.
double Area(const SMeshObject& o) {
    double sum = 0.0;
    for (int f = 0; f < o.faceCount; ++f) {
        const SMeshFace& face = o.faces[f];
        sum += 0.5 * Length(Cross(Vertex(o, face.vertex[0]), Vertex(o, face.vertex[1]),
                                  Vertex(o, face.vertex[2])));
    }
    return sum;
}

// How often each edge, taken by the positions of its ends, is walked from its first end to its
// second by some face.
std::map<std::pair<SPoint, SPoint>, int> DirectedEdges(const SMeshObject& o) {
    // Keyed by position and not by index, because the same point is stored several times: the
    // sponge, for one, keeps separate vertices for each direction, and by index its faces would
    // never meet at a corner between two directions.
    std::map<std::pair<SPoint, SPoint>, int> edges;
    for (int f = 0; f < o.faceCount; ++f) {
        for (int k = 0; k < 3; ++k) {
            const SPoint a = Vertex(o, o.faces[f].vertex[k]);
            // The remainder closes the triangle: corner 2 is followed by corner 0.
            const SPoint b = Vertex(o, o.faces[f].vertex[(k + 1) % 3]);
            ++edges[{a, b}];
        }
    }
    return edges;
}

// What LayoutAndIndices expects of one object. The vertex count is also the number of texture
// coordinates, and the two tex bounds are inclusive and hold for both s and t.
struct SObjectCase {
    const char* name;
    const SMeshObject* object;
    int faces;
    int vertices;
    int normals;
    float texLeast;
    float texGreatest;
};

// The panels must stay in the order of g_panelObjects, since the names here are all that tells a
// failing panel's side.
const SObjectCase kObjects[] = {
    {"sponge", &g_spongeObject, 1296, 1968, 6, 0.0f, 1.0f},
    {"panel -z", &g_panelObjects[0], 220, 312, 6, 0.0005f, 0.9995f},
    {"panel -x", &g_panelObjects[1], 220, 312, 6, 0.0005f, 0.9995f},
    {"panel +y", &g_panelObjects[2], 220, 312, 6, 0.0005f, 0.9995f},
    {"panel -y", &g_panelObjects[3], 220, 312, 6, 0.0005f, 0.9995f},
    {"panel +x", &g_panelObjects[4], 220, 312, 6, 0.0005f, 0.9995f},
    {"panel +z", &g_panelObjects[5], 220, 312, 6, 0.0005f, 0.9995f},
    {"closing object", &g_endObject, 864, 1895, 36, 0.0005f, 0.9995f},
};

// Edges where a panel's relief meets itself: with u the larger cross coordinate and d the
// distance along the panel's outward normal, the zones u 11..12 and 9..11 touch only along the
// square u = 11, d = 16; likewise 9..11 and 8..9 at u = 9, d = 21, and 8..9 and the window at
// u = 8, d = 22. Those edges carry four triangles, two each way.
bool OnPanelSeam(const SMeshObject& panel, const SPoint& a, const SPoint& b) {
    // Normal 0 is the panel's outward one and lies along a single axis;
    // PanelsAreTheSameReliefTurned checks this. The one nonzero component therefore picks the axis
    // that gives d, and the other two give u.
    const float* out = panel.normals[0];
    auto seam = [&](const SPoint& p) {
        double d = 0.0;
        double u = 0.0;
        for (int i = 0; i < 3; ++i) {
            if (out[i] != 0.0f) {
                d = out[i] * p[i];
            } else {
                // Taking the larger absolute value makes u constant along all four sides of a
                // square around the axis. On the -z panel, (11, -3, -16) gives u = 11 and d = 16,
                // which is on the first seam.
                u = std::max(u, double(std::fabs(p[i])));
            }
        }
        return std::make_pair(u, d);
    };
    // Both ends must lie on the same seam. An edge running from one square to another, or out from
    // a seam along a wall, has ends with different pairs and is refused. The exact comparison
    // works because the seam values are whole numbers.
    const auto sa = seam(a);
    const std::pair<double, double> seams[3] = {{11, 16}, {9, 21}, {8, 22}};
    return sa == seam(b) && std::find(std::begin(seams), std::end(seams), sa) != std::end(seams);
}

// The other tests index the tables without checking ranges, so a failure here should be looked at
// first. The ASSERT lines end the whole test, leaving later objects unchecked, while the EXPECT
// lines go on.
TEST(StoredObjectsTest, LayoutAndIndices) {
    for (const SObjectCase& c : kObjects) {
        SCOPED_TRACE(c.name);
        const SMeshObject& o = *c.object;
        EXPECT_EQ(o.faceCount, c.faces);
        EXPECT_EQ(o.vertexCount, c.vertices);
        EXPECT_EQ(o.texCoordCount, c.vertices);
        EXPECT_EQ(o.normalCount, c.normals);
        EXPECT_EQ(o.flags, 1);
        for (int f = 0; f < o.faceCount; ++f) {
            const SMeshFace& face = o.faces[f];
            for (int k = 0; k < 3; ++k) {
                ASSERT_TRUE(face.vertex[k] >= 0 && face.vertex[k] < o.vertexCount) << "face " << f;
                // Position and texture coordinate share one index, which lets SpongeShape look up
                // texCoords with a vertex index.
                ASSERT_EQ(face.texCoord[k], face.vertex[k]) << "face " << f;
                // One normal for all three corners means flat faces. It also lets the range check
                // below, and the other tests, look at normal[0] alone.
                ASSERT_EQ(face.normal[k], face.normal[0]) << "face " << f;
            }
            ASSERT_TRUE(face.normal[0] >= 0 && face.normal[0] < o.normalCount) << "face " << f;
        }
        for (int n = 0; n < o.normalCount; ++n) {
            const float* v = o.normals[n];
            EXPECT_NEAR(std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]),
                        1.0, 1e-6)
                << "normal " << n;
        }
        for (int t = 0; t < o.texCoordCount; ++t) {
            const float* st = o.texCoords[t];
            ASSERT_EQ(st[2], 0.0f) << "texture coordinate " << t;
            ASSERT_TRUE(st[0] >= c.texLeast && st[0] <= c.texGreatest) << "s of " << t;
            ASSERT_TRUE(st[1] >= c.texLeast && st[1] <= c.texGreatest) << "t of " << t;
        }
    }
}

// The winding decides which side of a face counts as its front, and the stored normal decides its
// lighting, so the two must agree.
TEST(StoredObjectsTest, FacesTurnWithTheirNormals) {
    for (const SObjectCase& c : kObjects) {
        SCOPED_TRACE(c.name);
        const SMeshObject& o = *c.object;
        for (int f = 0; f < o.faceCount; ++f) {
            const SMeshFace& face = o.faces[f];
            const std::array<double, 3> n = Cross(
                Vertex(o, face.vertex[0]), Vertex(o, face.vertex[1]), Vertex(o, face.vertex[2]));
            const float* normal = o.normals[face.normal[0]];
            // With a normal of length 1 this is the length of n times the cosine of the angle
            // between them. The bound of 0.99999 allows about a quarter of a degree; a face wound
            // the other way gives a negative value.
            const double along = n[0] * normal[0] + n[1] * normal[1] + n[2] * normal[2];
            // Counter-clockwise seen from where the normal points, and flat on its plane.
            ASSERT_GT(along, 0.99999 * Length(n)) << "face " << f;
            ASSERT_GT(Length(n), 0.0) << "face " << f;
        }
    }
}

// On a closed surface with consistent winding, two neighbouring triangles walk their common edge
// in opposite directions. A hole leaves an edge without its reverse, and a flipped face walks an
// edge the same way as its neighbour.
TEST(StoredObjectsTest, SurfacesAreClosed) {
    for (const SObjectCase& c : kObjects) {
        SCOPED_TRACE(c.name);
        const SMeshObject& o = *c.object;
        const bool panel = c.object != &g_spongeObject && c.object != &g_endObject;
        int seamEdges = 0;
        const auto edges = DirectedEdges(o);
        for (const auto& e : edges) {
            // The reverse edge has the same ends swapped. If it is absent the count is 0, which
            // fails below, since an edge in the map was walked at least once.
            const auto back = edges.find({e.first.second, e.first.first});
            const int backCount = back == edges.end() ? 0 : back->second;
            ASSERT_EQ(e.second, backCount) << "an edge walked more often one way than the other";
            // Only a doubled edge on a seam is excused. A seam edge walked once each way would
            // pass the next check, but is then missing from the total of 24.
            if (panel && e.second == 2 && OnPanelSeam(o, e.first.first, e.first.second)) {
                ++seamEdges;
                continue;
            }
            ASSERT_EQ(e.second, 1) << "an edge not met by exactly two triangles";
        }
        // Three seam squares of four sides, each counted once per direction.
        EXPECT_EQ(seamEdges, panel ? 24 : 0);
    }
}

// Pins the start of each table, so that reordered rows show up even where the shape stays the
// same. The first texture coordinate is 24/33 = 0.727273 and 16/33 = 0.484848.
TEST(StoredObjectsTest, SpongeRows) {
    const SMeshObject& o = g_spongeObject;
    const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0},
                                 {1, 0, 0},  {0, 1, 0}, {-1, 0, 0}};
    for (int n = 0; n < 6; ++n) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(o.normals[n][i], normals[n][i]) << "normal " << n;
        }
    }
    // The corners of the whole 90-unit square on the -z side; whole numbers, so they compare
    // exactly.
    const SPoint corners[4] = {{-45, -45, -45}, {-45, 45, -45}, {45, -45, -45}, {45, 45, -45}};
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(Vertex(o, v), corners[v]) << "vertex " << v;
    }
    EXPECT_NEAR(o.texCoords[0][0], 0.727273, 1e-6);
    EXPECT_NEAR(o.texCoords[0][1], 0.484848, 1e-6);
    const SMeshFace& first = o.faces[0];
    EXPECT_EQ(std::vector<int>(first.vertex, first.vertex + 3), (std::vector<int>{4, 0, 5}));
    EXPECT_EQ(std::vector<int>(first.normal, first.normal + 3), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(std::vector<int>(first.texCoord, first.texCoord + 3), (std::vector<int>{4, 0, 5}));
}

TEST(StoredObjectsTest, SpongeShape) {
    const SMeshObject& o = g_spongeObject;
    // 1056 exposed cell faces of 10 x 10.
    EXPECT_NEAR(Area(o), 105600.0, 1e-6);
    for (int v = 0; v < o.vertexCount; ++v) {
        for (int i = 0; i < 3; ++i) {
            const float c = o.vertices[v][i];
            // Allowed values are -45, -35 and so on up to 45. Adding 45 moves them to multiples of
            // 10 from 0 to 90: -35 becomes 10, remainder 0, while -40 becomes 5 and fails.
            ASSERT_TRUE(std::fabs(c) <= 45.0f && std::fmod(c + 45.0f, 10.0f) == 0.0f)
                << "vertex " << v << " lies off the cell grid";
        }
    }
    // Grouped by direction in normal order: 216 faces and 328 vertices each; each direction's
    // texture coordinates keep to its own rectangle of the atlas.
    float box[6][4];
    // Each box holds least s, least t, greatest s, greatest t. The starting values lie outside 0
    // to 1 on the wrong side, so the first coordinate replaces them all.
    for (int n = 0; n < 6; ++n) {
        box[n][0] = box[n][1] = 2.0f;
        box[n][2] = box[n][3] = -1.0f;
    }
    for (int f = 0; f < o.faceCount; ++f) {
        const int n = o.faces[f].normal[0];
        // Integer division gives the group: face 215 belongs to normal 0, face 216 to normal 1.
        // This has to come before n is used as an index into box, as it also keeps n within 0 to
        // 5.
        ASSERT_EQ(n, f / 216) << "face " << f;
        for (int v : o.faces[f].vertex) {
            ASSERT_EQ(v / 328, n) << "face " << f;
            box[n][0] = std::min(box[n][0], o.texCoords[v][0]);
            box[n][1] = std::min(box[n][1], o.texCoords[v][1]);
            box[n][2] = std::max(box[n][2], o.texCoords[v][0]);
            box[n][3] = std::max(box[n][3], o.texCoords[v][1]);
        }
    }
    for (int a = 0; a < 6; ++a) {
        for (int b = a + 1; b < 6; ++b) {
            // Two rectangles are apart if a gap separates them in s or in t. The comparison is
            // strict, so rectangles that merely share a border fail too.
            const bool apart = box[a][2] < box[b][0] || box[b][2] < box[a][0] ||
                               box[a][3] < box[b][1] || box[b][3] < box[a][1];
            EXPECT_TRUE(apart) << "directions " << a << " and " << b << " share texture";
        }
    }
}

// Panel 0 is the pattern that the other five are compared with in the next test, so its absolute
// values are pinned here. Its normals come in another order than the sponge's: -x, +y, +x, -y
// after the two along z.
TEST(StoredObjectsTest, PanelRows) {
    const SMeshObject& o = g_panelObjects[0];
    const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0},
                                 {0, 1, 0},  {1, 0, 0}, {0, -1, 0}};
    for (int n = 0; n < 6; ++n) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(o.normals[n][i], normals[n][i]) << "normal " << n;
        }
    }
    const SMeshFace& first = o.faces[0];
    EXPECT_EQ(std::vector<int>(first.vertex, first.vertex + 3), (std::vector<int>{4, 0, 5}));
    EXPECT_EQ(std::vector<int>(first.normal, first.normal + 3), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(std::vector<int>(first.texCoord, first.texCoord + 3), (std::vector<int>{4, 0, 5}));
    EXPECT_EQ(Vertex(o, 0), (SPoint{-15, -15, -17}));
    EXPECT_NEAR(o.texCoords[0][0], 0.812188, 1e-6);
    EXPECT_NEAR(o.texCoords[0][1], 0.187812, 1e-6);
}

TEST(StoredObjectsTest, PanelsAreTheSameReliefTurned) {
    const SMeshObject& base = g_panelObjects[0];
    // Outward side: 800 (rings at 17, 16, 21, 22 and the window with its four 5 x 5 panes);
    // inward side the same; walls: rim 240, u = 12: 96 + 96, u = 11: 440 + 176,
    // u = 9: 72 + 360, u = 8: 128 + 64, panes 160.
    const double area = 3432.0;
    // Outward normal of each panel, in array order.
    const float sides[6][3] = {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE("panel " + std::to_string(k));
        const SMeshObject& panel = g_panelObjects[k];
        EXPECT_NEAR(Area(panel), area, 1e-6);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(panel.normals[0][i], sides[k][i]);
        }
        // The turn takes panel 0's +x, +y and +z (its normals 4, 3 and 1) to this panel's.
        const float* column[3] = {panel.normals[4], panel.normals[3], panel.normals[1]};
        // The three columns are where the x, y and z axes go. A mirrored panel would give -1, and
        // its faces would then wind the wrong way even though each vertex matched.
        const double det =
            column[0][0] * (column[1][1] * column[2][2] - column[1][2] * column[2][1]) -
            column[1][0] * (column[0][1] * column[2][2] - column[0][2] * column[2][1]) +
            column[2][0] * (column[0][1] * column[1][2] - column[0][2] * column[1][1]);
        EXPECT_EQ(det, 1.0) << "not a proper rotation";
        // Adds up the columns weighted by the point's coordinates. Panel 1 faces -x, so its z
        // column must be (1, 0, 0), and panel 0's vertex (-15, -15, -17) has to land at x = -17,
        // still 17 out.
        auto turn = [&](const float* p) {
            SPoint q = {0, 0, 0};
            for (int i = 0; i < 3; ++i) {
                for (int a = 0; a < 3; ++a) {
                    q[i] += column[a][i] * p[a];
                }
            }
            return q;
        };
        for (int n = 0; n < 6; ++n) {
            EXPECT_EQ(turn(base.normals[n]),
                      (SPoint{panel.normals[n][0], panel.normals[n][1], panel.normals[n][2]}))
                << "normal " << n;
        }
        for (int v = 0; v < panel.vertexCount; ++v) {
            ASSERT_EQ(turn(base.vertices[v]), Vertex(panel, v)) << "vertex " << v;
            // 15 across, 14 to 24 out along the panel's own side.
            const SPoint p = Vertex(panel, v);
            for (int i = 0; i < 3; ++i) {
                const float out = sides[k][i] * p[i];
                if (sides[k][i] != 0.0f) {
                    ASSERT_TRUE(out >= 14.0f && out <= 24.0f) << "vertex " << v;
                } else {
                    ASSERT_LE(std::fabs(p[i]), 15.0f) << "vertex " << v;
                }
            }
        }
        // With the vertices matched row by row, equal indices make the triangles the same as well.
        // Texture coordinates are not compared between panels.
        for (int f = 0; f < panel.faceCount; ++f) {
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(panel.faces[f].vertex[c], base.faces[f].vertex[c]) << "face " << f;
                ASSERT_EQ(panel.faces[f].normal[c], base.faces[f].normal[c]) << "face " << f;
            }
        }
    }
}

// These normals and positions are not round numbers, hence the tolerances. The wider one for
// positions is needed because neighbouring floats near 136 are already about 0.000015 apart.
TEST(StoredObjectsTest, ClosingObjectRows) {
    const SMeshObject& o = g_endObject;
    struct SNormalRow {
        int index;
        float x, y, z;
    };
    const SNormalRow rows[] = {{0, -0.182833f, 0.079498f, -0.979925f},
                               {2, -0.398749f, -0.91706f, 0.0f},
                               {6, 0.89865f, -0.390744f, -0.199368f}};
    for (const SNormalRow& r : rows) {
        EXPECT_NEAR(o.normals[r.index][0], r.x, 1e-6) << "normal " << r.index;
        EXPECT_NEAR(o.normals[r.index][1], r.y, 1e-6) << "normal " << r.index;
        EXPECT_NEAR(o.normals[r.index][2], r.z, 1e-6) << "normal " << r.index;
    }
    EXPECT_NEAR(o.vertices[0][0], -31.495888, 2e-5);
    EXPECT_NEAR(o.vertices[0][1], -97.8442, 2e-5);
    EXPECT_NEAR(o.vertices[0][2], 136.19633, 2e-5);
    EXPECT_NEAR(o.texCoords[0][0], 0.870522, 1e-6);
    EXPECT_NEAR(o.texCoords[0][1], 0.423791, 1e-6);
    const SMeshFace& first = o.faces[0];
    EXPECT_EQ(std::vector<int>(first.vertex, first.vertex + 3), (std::vector<int>{0, 5, 6}));
    EXPECT_EQ(std::vector<int>(first.normal, first.normal + 3), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(std::vector<int>(first.texCoord, first.texCoord + 3), (std::vector<int>{0, 5, 6}));
}

TEST(StoredObjectsTest, ClosingObjectExtentsAndNormalGroups) {
    const SMeshObject& o = g_endObject;
    // The extents as the closing scene's Init finds them, over every vertex of the table.
    float least[3] = {1000000.0f, 1000000.0f, 1000000.0f};
    // Both starting values lie far beyond the object, so the first vertex replaces them.
    float greatest[3] = {-1000000.0f, -1000000.0f, -1000000.0f};
    for (int v = 0; v < o.vertexCount; ++v) {
        for (int i = 0; i < 3; ++i) {
            least[i] = std::min(least[i], o.vertices[v][i]);
            greatest[i] = std::max(greatest[i], o.vertices[v][i]);
        }
    }
    EXPECT_EQ(least[0], -64.817513f);
    EXPECT_EQ(greatest[0], 193.27419f);
    EXPECT_EQ(least[1], -190.65579f);
    EXPECT_EQ(greatest[1], 28.387026f);
    EXPECT_EQ(least[2], 56.214924f);
    EXPECT_EQ(greatest[2], 295.12601f);
    // The middle of the extents in x and y, added in double so that the sum is not rounded to
    // float first.
    EXPECT_NEAR((double(least[0]) + greatest[0]) * 0.5, 64.228333, 1e-5);
    EXPECT_NEAR((double(least[1]) + greatest[1]) * 0.5, -81.134384, 1e-5);

    // Vertices that no face uses only repeat used ones.
    std::vector<char> used(o.vertexCount, 0);
    for (int f = 0; f < o.faceCount; ++f) {
        for (int v : o.faces[f].vertex) {
            used[v] = 1;
        }
    }
    // Collects the drawn positions to look up each table row among them. If an unused vertex lay
    // elsewhere, it could stretch the extents above beyond what is drawn.
    std::vector<SPoint> usedPoints;
    for (int v = 0; v < o.vertexCount; ++v) {
        if (used[v]) {
            usedPoints.push_back(Vertex(o, v));
        }
    }
    // binary_search needs a sorted range, and both use the same element-by-element order of the
    // arrays.
    std::sort(usedPoints.begin(), usedPoints.end());
    for (int v = 0; v < o.vertexCount; ++v) {
        ASSERT_TRUE(std::binary_search(usedPoints.begin(), usedPoints.end(), Vertex(o, v)))
            << "vertex " << v;
    }

    // Six groups of six normals, each the two senses of the same three perpendicular axes.
    auto dot = [&](int a, int b) {
        const float* n = o.normals[a];
        const float* m = o.normals[b];
        return double(n[0]) * m[0] + double(n[1]) * m[1] + double(n[2]) * m[2];
    };
    // Group g covers normals 6g to 6g + 5, so g = 2 takes 12 to 17. Each normal must have exactly
    // one opposite in its group and be perpendicular to the other four; its product with itself is
    // skipped.
    for (int g = 0; g < 6; ++g) {
        for (int a = 6 * g; a < 6 * g + 6; ++a) {
            int opposite = 0;
            for (int b = 6 * g; b < 6 * g + 6; ++b) {
                if (dot(a, b) < -0.999999) {
                    ++opposite;
                } else if (a != b) {
                    EXPECT_NEAR(dot(a, b), 0.0, 1e-6) << "normals " << a << " and " << b;
                }
            }
            EXPECT_EQ(opposite, 1) << "normal " << a;
            // Each group must also repeat the directions of the first, in whatever order, so the
            // 36 normals come down to six directions in all.
            bool inFirstGroup = false;
            for (int c = 0; c < 6; ++c) {
                inFirstGroup = inFirstGroup || dot(a, c) > 0.999999;
            }
            EXPECT_TRUE(inFirstGroup) << "normal " << a;
        }
    }
}

} // namespace
