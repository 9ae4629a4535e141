/*
 * Exercises a triangle mesh from storage through normal calculation to the OpenGL calls its draws
 * make. Mesh results are read straight from the mesh's own arrays, while draws are judged by what
 * the glrec recorder captured. That recorder is shared between tests, so the fixture clears it
 * before each one, and a test that draws several times and compares the whole recording clears it
 * again in between. MakeHinge supplies the two-face mesh for the normal tests, and Inside turns
 * recorded calls into text that compares as an ordered list.
 */
#include "TriMesh.h"

#include "GLRecorder.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The float comparison tolerates a few units in the last place, and NaN never matches, so a NaN
// component fails here too.
void ExpectVector(const CVector3& actual, float x, float y, float z) {
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
    EXPECT_FLOAT_EQ(actual.z, z);
}

// Two triangles sharing the edge from vertex 1 to vertex 2: face 0 in the plane z = 0 facing
// +z, face 1 in the plane x = 1 facing +x. Vertex 4 belongs to no face.
void MakeHinge(CTriMesh& mesh) {
    mesh.Create(5, 2);
    mesh.SetVertex(0, 0, 0, 0);
    mesh.SetVertex(1, 1, 0, 0);
    mesh.SetVertex(2, 1, 1, 0);
    mesh.SetVertex(3, 1, 0, 1);
    mesh.SetVertex(4, 7, 7, 7);
    // The three corners come first, then six extra floats. The corner order sets the facing: edges
    // (1,0,0) and (1,1,0) cross to (0,0,1) here, and (0,1,0) and (0,0,1) cross to (1,0,0) for face
    // 1.
    mesh.SetFace(0, 0, 1, 2, 0, 0, 0, 0, 0, 0);
    mesh.SetFace(1, 1, 2, 3, 0, 0, 0, 0, 0, 0);
}

class TriMeshTest : public ::testing::Test {
protected:
    void SetUp() override { glrec::Reset(); }
};

TEST_F(TriMeshTest, EmptyAndCreated) {
    CTriMesh mesh;
    EXPECT_EQ(mesh.m_numVertices, 0);
    EXPECT_EQ(mesh.m_numFaces, 0);
    EXPECT_EQ(mesh.m_positions, nullptr);
    EXPECT_EQ(mesh.m_faces, nullptr);

    mesh.Create(3, 2);
    // Vertex 1 and normal 2 are made nonzero, and both indices are still valid after the next
    // Create, so a leftover value would show in the loop below.
    mesh.SetVertex(1, 4, 5, 6);
    mesh.m_normals[2] = CVector3(1, 1, 1);
    // A second Create starts again from zero positions and normals.
    mesh.Create(4, 1);
    EXPECT_EQ(mesh.m_numVertices, 4);
    EXPECT_EQ(mesh.m_numFaces, 1);
    for (int i = 0; i < 4; ++i) {
        ExpectVector(mesh.m_positions[i], 0, 0, 0);
        ExpectVector(mesh.m_normals[i], 0, 0, 0);
    }
    ExpectVector(mesh.m_faces[0].normal, 0, 0, 0);

    mesh.Reset();
    EXPECT_EQ(mesh.m_numVertices, 0);
    EXPECT_EQ(mesh.m_numFaces, 0);
    EXPECT_EQ(mesh.m_positions, nullptr);
    EXPECT_EQ(mesh.m_normals, nullptr);
    EXPECT_EQ(mesh.m_colors, nullptr);
    EXPECT_EQ(mesh.m_faces, nullptr);
}

TEST_F(TriMeshTest, NegativeCountsLeaveTheMeshEmpty) {
    CTriMesh mesh;
    mesh.Create(3, 1);
    // One negative count is enough to empty the mesh: the valid face count of 4 is dropped, and so
    // are the three vertices from the earlier Create.
    mesh.Create(-1, 4);
    EXPECT_EQ(mesh.m_numVertices, 0);
    EXPECT_EQ(mesh.m_numFaces, 0);
    EXPECT_EQ(mesh.m_positions, nullptr);
    // Both calls must cope with null arrays. The draw still issues its begin and end pair, with no
    // vertex between them.
    mesh.CalcVertexNormals(1);
    mesh.DrawSmooth();
    EXPECT_EQ(glrec::Names(), "glBegin glEnd");
}

TEST_F(TriMeshTest, OutOfRangeIndicesChangeNothing) {
    struct SCase {
        const char* name;
        int vertex;
        int face;
    };
    const SCase cases[] = {{"-1", -1, -1}, {"one past the end", 3, 1}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTriMesh mesh;
        mesh.Create(3, 1);
        mesh.SetFace(0, 0, 1, 2, 1, 2, 3, 4, 5, 6);
        mesh.SetVertex(c.vertex, 9, 9, 9);
        // The reversed corners and the nines differ from what face 0 holds, so a write landing
        // there would show. Corner 1 is the same in both orders, which is why corners 0 and 2 are
        // the ones compared.
        mesh.SetFace(c.face, 2, 1, 0, 9, 9, 9, 9, 9, 9);
        for (int i = 0; i < 3; ++i) {
            ExpectVector(mesh.m_positions[i], 0, 0, 0);
        }
        const STriFace& f = mesh.m_faces[0];
        EXPECT_EQ(f.pos[0], 0);
        EXPECT_EQ(f.pos[2], 2);
        // SetFace receives no separate normal indices; it fills them from the same corners as the
        // positions.
        EXPECT_EQ(f.nrm[0], 0);
        EXPECT_EQ(f.nrm[2], 2);
        EXPECT_EQ(f.extra[0], 1.0f);
        EXPECT_EQ(f.extra[5], 6.0f);
    }
}

TEST_F(TriMeshTest, FaceNormalFollowsTheWinding) {
    struct SCase {
        const char* name;
        int a, b, c;
        float z;
    };
    // Vertex 0 stays at the origin from Create. Corners 0, 1, 2 give (1,0,0) x (0,1,0) = (0,0,1);
    // swapping two corners flips the sign, while starting from another corner in the same cycle
    // does not.
    const SCase cases[] = {{"counter-clockwise", 0, 1, 2, 1.0f},
                           {"clockwise", 0, 2, 1, -1.0f},
                           {"counter-clockwise from corner 1", 1, 2, 0, 1.0f}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTriMesh mesh;
        mesh.Create(3, 1);
        mesh.SetVertex(1, 1, 0, 0);
        mesh.SetVertex(2, 0, 1, 0);
        mesh.SetFace(0, c.a, c.b, c.c, 0, 0, 0, 0, 0, 0);
        mesh.CalcFaceNormals();
        ExpectVector(mesh.m_faces[0].normal, 0, 0, c.z);
    }
}

TEST_F(TriMeshTest, VertexNormalsAreTheUnweightedMeanDirection) {
    CTriMesh mesh;
    MakeHinge(mesh);
    // The argument 1 has the face normals computed first; MakeHinge leaves them zero, so without
    // it there would be nothing to add up.
    mesh.CalcVertexNormals(1);
    ExpectVector(mesh.m_faces[0].normal, 0, 0, 1);
    ExpectVector(mesh.m_faces[1].normal, 1, 0, 0);
    // Vertices 1 and 2 lie on both faces: (0,0,1) + (1,0,0) = (1,0,1), of length sqrt(2), so x and
    // z become about 0.7071. Vertices 0 and 3 have one face each and take its normal unchanged.
    const float diagonal = static_cast<float>(1.0 / std::sqrt(2.0));
    ExpectVector(mesh.m_normals[0], 0, 0, 1);
    ExpectVector(mesh.m_normals[1], diagonal, 0, diagonal);
    ExpectVector(mesh.m_normals[2], diagonal, 0, diagonal);
    ExpectVector(mesh.m_normals[3], 1, 0, 0);
}

TEST_F(TriMeshTest, WithoutFaceNormalsTheLastOnesAreUsed) {
    CTriMesh mesh;
    MakeHinge(mesh);
    mesh.CalcFaceNormals();
    // Fold face 1 down into the plane z = 0, facing +z; its stored normal still says +x.
    mesh.SetVertex(3, 0, 1, 0);
    // With 0 the stored face normals are summed as they are, so a caller that has moved vertices
    // gets results for the old shape until it passes 1.
    mesh.CalcVertexNormals(0);
    ExpectVector(mesh.m_faces[1].normal, 1, 0, 0);
    ExpectVector(mesh.m_normals[3], 1, 0, 0);
    mesh.CalcVertexNormals(1);
    ExpectVector(mesh.m_normals[3], 0, 0, 1);
}

TEST_F(TriMeshTest, ZeroLengthNormalsBecomeZeroNotNaN) {
    // Face 0 of the hinge is given new corners; face 1 keeps a healthy area in every case and
    // vertex 4 belongs to no face.
    const struct {
        const char* what;
        float corners[3][3];
        // Expected for face 0 and also for vertex 0, which belongs to no other face.
        float normal[3];
    } cases[] = {
        {"collapsed onto a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 0, 0}},
        // The cross product is about 1e-40: not zero, but its inverse length overflows a float.
        {"too small for its scale", {{0, 0, 0}, {1e-20f, 0, 0}, {0, 1e-20f, 0}}, {0, 0, 0}},
        // About 4e-38: the scale 2.5e37 still fits, so the face keeps its direction.
        {"smallest that keeps its direction",
         {{0, 0, 0}, {2e-19f, 0, 0}, {0, 2e-19f, 0}},
         {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTriMesh mesh;
        MakeHinge(mesh);
        for (int i = 0; i < 3; ++i) {
            mesh.SetVertex(i, c.corners[i][0], c.corners[i][1], c.corners[i][2]);
        }
        mesh.CalcVertexNormals(1);
        ExpectVector(mesh.m_faces[0].normal, c.normal[0], c.normal[1], c.normal[2]);
        ExpectVector(mesh.m_normals[0], c.normal[0], c.normal[1], c.normal[2]);
        // No face adds to vertex 4, so its sum has length zero, and dividing by that would give
        // NaN.
        ExpectVector(mesh.m_normals[4], 0, 0, 0);
        // The other face still gives its corners a unit normal.
        for (int v : {1, 2, 3}) {
            SCOPED_TRACE(v);
            const CVector3& n = mesh.m_normals[v];
            EXPECT_FALSE(std::isnan(n.x) || std::isnan(n.y) || std::isnan(n.z));
            // Only the length is checked, because moving vertices 1 and 2 also tilts face 1 and
            // the direction differs from case to case.
            EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0, 1e-6);
        }
    }
}

TEST_F(TriMeshTest, EmptyMeshDrawsEmptyPairs) {
    struct SCase {
        const char* name;
        void (CTriMesh::*draw)() const;
        const char* calls;
    };
    const SCase cases[] = {
        {"wireframe", &CTriMesh::DrawWireframe,
         "glPushAttrib glPolygonMode glBegin glEnd glPopAttrib"},
        {"smooth", &CTriMesh::DrawSmooth, "glBegin glEnd"},
        {"colored", &CTriMesh::DrawColored, "glBegin glEnd"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture clears the recorder once per test, not per loop pass; without this the
        // second case would also see the wireframe calls.
        glrec::Reset();
        CTriMesh mesh;
        mesh.Create(3, 0);
        (mesh.*c.draw)();
        EXPECT_EQ(glrec::Names(), c.calls);
    }
}

// The calls between glBegin and glEnd as "name(a, b, ...)" strings.
std::vector<std::string> Inside() {
    std::vector<std::string> out;
    bool inside = false;
    for (const SGLCall& call : glrec::Calls()) {
        // Testing for glEnd before the append and for glBegin after it keeps both markers out of
        // the result.
        if (call.name == "glEnd") {
            inside = false;
        }
        if (inside) {
            std::string text = call.name + "(";
            for (size_t i = 0; i < call.args.size(); ++i) {
                char number[32];
                // %g drops trailing zeros, so 7.0 prints as "7" and 0.5 as "0.5", which is the
                // form the expected strings use.
                std::snprintf(number, sizeof number, "%s%g", i ? ", " : "", call.args[i]);
                text += number;
            }
            out.push_back(text + ")");
        }
        if (call.name == "glBegin") {
            EXPECT_EQ(call[0], GL_TRIANGLES);
            inside = true;
        }
    }
    return out;
}

TEST_F(TriMeshTest, DrawsSendCornersInOrder) {
    CTriMesh mesh;
    mesh.Create(3, 1);
    mesh.SetVertex(0, 1, 2, 3);
    mesh.SetVertex(1, 4, 5, 6);
    mesh.SetVertex(2, 7, 8, 10);
    // Corners 2, 0, 1: every draw must follow the face's corner order, not the vertex order.
    mesh.SetFace(0, 2, 0, 1, 0, 0, 0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        // The first component of each normal and color is the vertex index, so the expected
        // strings show which vertex a value came from.
        mesh.m_normals[i] = CVector3(float(i), 0, 0);
        mesh.m_colors[i] = STriColor{float(i), 0.5f, 0.25f, 1};
    }
    // Set by hand because no normal calculation runs in this test; DrawColored sends it.
    mesh.m_faces[0].normal = CVector3(0, 0, 1);

    mesh.DrawWireframe();
    // Saving the polygon state lets the matching pop undo the switch to line mode.
    EXPECT_EQ(glrec::Find("glPushAttrib").at(0)[0], GL_POLYGON_BIT);
    const SGLCall mode = glrec::Find("glPolygonMode").at(0);
    EXPECT_EQ(mode[0], GL_FRONT_AND_BACK);
    EXPECT_EQ(mode[1], GL_LINE);
    EXPECT_EQ(Inside(), (std::vector<std::string>{"glVertex3fv(7, 8, 10)", "glVertex3fv(1, 2, 3)",
                                                  "glVertex3fv(4, 5, 6)"}));

    // Inside reads the whole recording, so the wireframe's vertices would otherwise come first in
    // the list.
    glrec::Reset();
    mesh.DrawSmooth();
    // OpenGL attaches the current normal to a vertex when the vertex is sent, so each normal has
    // to precede its own corner.
    EXPECT_EQ(Inside(), (std::vector<std::string>{"glNormal3fv(2, 0, 0)", "glVertex3fv(7, 8, 10)",
                                                  "glNormal3fv(0, 0, 0)", "glVertex3fv(1, 2, 3)",
                                                  "glNormal3fv(1, 0, 0)", "glVertex3fv(4, 5, 6)"}));

    glrec::Reset();
    mesh.DrawColored();
    // The face normal is sent once and stays current for the three corners, while the color
    // changes before each vertex.
    EXPECT_EQ(Inside(),
              (std::vector<std::string>{"glNormal3fv(0, 0, 1)", "glColor4fv(2, 0.5, 0.25, 1)",
                                        "glVertex3fv(7, 8, 10)", "glColor4fv(0, 0.5, 0.25, 1)",
                                        "glVertex3fv(1, 2, 3)", "glColor4fv(1, 0.5, 0.25, 1)",
                                        "glVertex3fv(4, 5, 6)"}));
}

} // namespace
