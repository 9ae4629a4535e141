// The stored-object generator: builds the sponge, the six window panels and the closing scene's
// object from their definitions as solids made of axis-aligned boxes, cuts each surface into
// flat regions, triangulates every region on its own corners and writes the C++ tables.
#pragma once

#include <array>
#include <string>
#include <vector>

using SVec2 = std::array<double, 2>;
using SVec3 = std::array<double, 3>;

// Stops the generator with a message on standard error (exit status 1).
[[noreturn]] void Fail(const std::string& message);

// A closed box [lo, hi] on each axis; a solid is the union of its boxes.
struct SBox {
    SVec3 lo;
    SVec3 hi;
};

// One flat piece of a solid's surface: the connected part of one plane whose outward normal is
// sign * (unit vector of axis). Connected means sharing an edge; pieces that touch only at a
// corner are separate regions.
struct SRegion {
    int axis = 0;
    int sign = 1;
    double plane = 0.0;
    // In-plane coordinates (u, v) are the two other axes in x, y, z order. frameSign is +1 when
    // (u, v) is counter-clockwise seen from outside, -1 when it is mirrored.
    int frameSign = 1;
    // Boundary corners (turning points only), each loop walked counter-clockwise seen from
    // outside, so the region lies to the left; loop 0 is the outer boundary, the rest holes.
    std::vector<std::vector<SVec2>> loops;
    SVec2 least = {0.0, 0.0}; // smallest corner, u first, then v
};

// The surface of the union of the boxes as flat regions, in no particular order.
std::vector<SRegion> ExtractRegions(const std::vector<SBox>& boxes);

// How a region's corners are numbered: Sorted numbers the outer corners by (u, v), then each
// hole's corners by (u, v); Walk and WalkBack number every loop from its smallest corner in
// the order of the walk or against it. Holes always follow in the order of their smallest
// corner.
enum class ECornerOrder { Sorted, Walk, WalkBack };

// A triangulated region: its corners in number order and triangles over those numbers,
// counter-clockwise seen from outside.
struct SPatch {
    std::vector<SVec3> corners;
    std::vector<std::array<int, 3>> triangles;
};

// Where ear clipping starts: at the hole's end of the first join where the walk comes back from
// the hole, or at the outer corner just after it.
enum class EFirstEar { HoleEnd, OuterEnd };

// Joins each hole in turn to the polygon by the shortest free segment from one of its corners
// (the first hole therefore to the nearest outer corner), then clips ears, starting where
// `first` says (at corner 0 when there is no hole) and going on along the walk. Triangles are
// written tip, next corner, previous corner.
SPatch TriangulateRegion(const SRegion& region, ECornerOrder order, EFirstEar first);

// A finished object in the stored layout: per face three vertex indices (also the texture
// indices) and one normal index.
struct SObjectTables {
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<float, 3>> normals;
    std::vector<std::array<float, 3>> texCoords;
    std::vector<std::array<int, 3>> faceVertices;
    std::vector<int> faceNormals;
};

// MENGER's sponge; WINCUBE's six panels (-z, -x, +y, -y, +x, +z); ENDEFFECT's object, placed
// so that its extents, vertex 0 and first face are those of the table it stands for.
SObjectTables BuildSponge();
std::vector<SObjectTables> BuildPanels();
SObjectTables BuildEndObject();

// Checks what every stored object promises: indices in range, winding that agrees with the
// face normal, no degenerate face. Fails the generator otherwise.
void CheckObject(const std::string& name, const SObjectTables& object);

// The source text of one data file defining g_<name>Object, or g_<name>Objects[n] when
// isArray, opened by the comment (wrapped into lines).
std::string WriteObjectSource(const std::string& comment, const std::string& name,
                              const std::vector<SObjectTables>& objects, bool isArray);
