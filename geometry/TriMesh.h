// Indexed triangle mesh that the column, landscape and blob effects build once and deform
// every frame: shared vertices (position, normal, colour) and faces of three vertex indices.
#pragma once

#include "Vector3.h"

// One triangle. Corner k uses vertex pos[k] for its position, normal and colour (nrm[k] is the
// same index). Corners 0, 1, 2 counter-clockwise seen from the front give a normal that
// points to the front.
struct STriFace {
    int pos[3];
    int nrm[3];
    CVector3 normal;
    float extra[6]; // stored by SetFace, read by nothing
};

// Vertex colour in the form glColor4fv takes: red, green, blue, alpha.
struct STriColor {
    float r, g, b, a;
};

class CTriMesh {
public:
    int m_numVertices = 0;
    CVector3* m_positions = nullptr;
    CVector3* m_normals = nullptr;
    STriColor* m_colors = nullptr;
    int m_numFaces = 0;
    STriFace* m_faces = nullptr;

    CTriMesh() = default;
    virtual ~CTriMesh();
    CTriMesh(const CTriMesh&) = delete;
    CTriMesh& operator=(const CTriMesh&) = delete;

    void Reset();
    // Frees any earlier arrays, then allocates: positions, normals and face normals zero,
    // colours unset, faces without corners until SetFace. A negative count or a failed
    // allocation leaves the mesh empty (both counts 0, no arrays).
    void Create(int numVertices, int numFaces);
    // Out-of-range indices are ignored.
    void SetVertex(int index, float x, float y, float z);
    void SetFace(int index, int a, int b, int c, float e0, float e1, float e2, float e3, float e4,
                 float e5);

    // Flat unit normal per face. A face with no area (its edges parallel in single precision)
    // gets the zero normal rather than a division by zero, so it adds nothing to the vertex
    // normals and no NaN reaches GL.
    void CalcFaceNormals();
    // Unweighted sum of the face normals at each corner, normalised. A vertex whose sum is
    // zero keeps the zero normal.
    void CalcVertexNormals(int withFaceNormals);

    void DrawWireframe() const;
    void DrawSmooth() const;
    void DrawColored() const;
};
