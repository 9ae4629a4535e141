// brimsel_meshgen <folder>: writes SpongeMesh.cpp, PanelMeshes.cpp and EndMesh.cpp, the stored
// objects' tables, into the folder (the project keeps them in data/).
#include "MeshGen.h"

#include <cstdio>
#include <cstdlib>

// Ends the process with status 1 and never returns. Callers depend on that: TriangulateRegion goes
// on to use its best join right after the check that one was found.
void Fail(const std::string& message) {
    std::fprintf(stderr, "brimsel_meshgen: %s\n", message.c_str());
    std::exit(1);
}

namespace {

void Save(const std::string& path, const std::string& text) {
    // Binary mode keeps line ends as plain newlines on every platform, so the generated files have
    // the same bytes everywhere.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // The tests run left to right, so a null file is never written to. Closing is tested too,
    // because buffered data may fail to reach the disk only then.
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
        std::fclose(file) != 0) {
        Fail("cannot write " + path);
    }
}

// The number of vertices that some face uses.
size_t UsedVertices(const SObjectTables& object) {
    // Flags by vertex number count a vertex once however many faces share it. Face entries must be
    // valid indices into vertices.
    std::vector<char> used(object.vertices.size(), 0);
    for (const auto& face : object.faceVertices) {
        for (int v : face) {
            used[static_cast<size_t>(v)] = 1;
        }
    }
    size_t count = 0;
    for (char u : used) {
        count += u != 0;
    }
    return count;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: brimsel_meshgen <output folder>\n");
        return 2;
    }
    // The folder must already exist, since fopen creates files but no directories.
    const std::string folder = argv[1];

    const SObjectTables sponge = BuildSponge();
    CheckObject("sponge", sponge);
    Save(
        folder + "/SpongeMesh.cpp",
        WriteObjectSource(
            "MENGER's sponge: the whole surface, outer faces and tunnel walls, of a level-2 Menger "
            "sponge of edge 90 about the origin, built of cells of edge 10. Faces and vertices "
            "come in six groups, one per normal (-z, +z, -y, +x, +y, -x). Each connected flat "
            "region is triangulated on its own corners only, so regions share no vertex and "
            "every edge is met by exactly two triangles, matched by position. Texture "
            "coordinates: an atlas of six 9/33-wide tiles, one per direction.",
            "sponge", {sponge}, false));

    // Objects are built, checked and saved one file after another, so a Fail from here on leaves
    // the sponge's file already written.
    const std::vector<SObjectTables> panels = BuildPanels();
    for (const SObjectTables& panel : panels) {
        CheckObject("panel", panel);
    }
    // The array form numbers the tables from g_panel0Faces onwards and lists the records in
    // g_panelObjects, in the order of the vector.
    Save(folder + "/PanelMeshes.cpp",
         WriteObjectSource(
             "WINCUBE's six window panels, in the order -z, -x, +y, -y, +x, +z; each is the -z "
             "panel turned. Per panel: the outward side, the inward side, then the walls. "
             "Texture coordinates follow the face direction over the cube [-24, 24]^3. Where "
             "two zones' depths touch (u = 11, 9 and 8) the relief meets itself along an edge, "
             "so the edges there are met by four triangles instead of two.",
             "panel", panels, true));

    const SObjectTables end = BuildEndObject();
    CheckObject("closing object", end);
    // Counted before writing because the file's comment quotes both the used and the unused
    // number. The subtraction below cannot wrap, as at most every vertex is used.
    const size_t used = UsedVertices(end);
    Save(folder + "/EndMesh.cpp",
         WriteObjectSource(
             "ENDEFFECT's tumbling object: a cube of edge 120 with a 3 x 3 grid of 24 x 24 boxes "
             "on each face, the centre one of each face raised into a long post, and three "
             "32 x 32 x 10 corner slabs; turned by Rz(-23.5 degrees) * Ry(11.5 degrees) and "
             "moved into place. Six groups of six normals, one group per face of the cube. The "
             "texture is laid over the table seen along z. The solid uses " +
                 std::to_string(used) + " vertices; the other " +
                 std::to_string(end.vertices.size() - used) +
                 " of the table's 1895 are unused copies of used ones, which change none of its "
                 "extents.",
             "end", {end}, false));
    return 0;
}
