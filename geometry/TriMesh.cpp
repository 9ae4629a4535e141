/*
 * Owns a mesh's four heap arrays, derives flat and smooth normals from its positions and sends the
 * triangles to GL in immediate mode. Create comes first, then SetVertex and SetFace. Once
 * positions change, the face normals must be recomputed before the vertex normals are summed from
 * them. The drawing methods compute nothing and send whatever normals and colours are stored. The
 * counts bound every loop, so an empty mesh passes through without touching an array.
 */
#include "TriMesh.h"

#include <GL/gl.h>

#include <cmath>
#include <new>

CTriMesh::~CTriMesh() {
    Reset();
}

void CTriMesh::Reset() {
    delete[] m_positions;
    delete[] m_normals;
    delete[] m_colors;
    delete[] m_faces;
    // Cleared pointers make a repeated Reset harmless: the destructor or the next Create then
    // deletes null instead of freed memory.
    m_positions = nullptr;
    m_normals = nullptr;
    m_colors = nullptr;
    m_faces = nullptr;
    m_numVertices = 0;
    m_numFaces = 0;
}

void CTriMesh::Create(int numVertices, int numFaces) {
    Reset();
    if (numVertices < 0 || numFaces < 0) {
        return;
    }
    // Without exceptions nothing could report a failed allocation, so a mesh that cannot get
    // all four arrays stays empty: every later operation then sees 0 vertices and 0 faces.
    m_positions = new (std::nothrow) CVector3[numVertices];
    m_normals = new (std::nothrow) CVector3[numVertices];
    m_colors = new (std::nothrow) STriColor[numVertices];
    m_faces = new (std::nothrow) STriFace[numFaces];
    if (m_positions == nullptr || m_normals == nullptr || m_colors == nullptr ||
        m_faces == nullptr) {
        // Frees whichever of the four arrays did get allocated.
        Reset();
        return;
    }
    // Set only once all four arrays exist, since the other methods trust these counts and do not
    // test the pointers.
    m_numVertices = numVertices;
    m_numFaces = numFaces;
    for (int i = 0; i < numFaces; ++i) {
        m_faces[i].normal = CVector3();
    }
}

void CTriMesh::SetVertex(int index, float x, float y, float z) {
    if (index < 0 || index >= m_numVertices) {
        return;
    }
    m_positions[index] = CVector3(x, y, z);
}

void CTriMesh::SetFace(int index, int a, int b, int c, float e0, float e1, float e2, float e3,
                       float e4, float e5) {
    if (index < 0 || index >= m_numFaces) {
        return;
    }
    // The corner indices are stored unchecked; each must lie in 0 to m_numVertices - 1, because
    // the normal and drawing loops index the vertex arrays with them directly.
    STriFace& f = m_faces[index];
    f.pos[0] = f.nrm[0] = a;
    f.pos[1] = f.nrm[1] = b;
    f.pos[2] = f.nrm[2] = c;
    const float extra[6] = {e0, e1, e2, e3, e4, e5};
    for (int i = 0; i < 6; ++i) {
        f.extra[i] = extra[i];
    }
}

void CTriMesh::CalcFaceNormals() {
    for (int i = 0; i < m_numFaces; ++i) {
        STriFace& f = m_faces[i];
        const CVector3& p0 = m_positions[f.pos[0]];
        const CVector3& p1 = m_positions[f.pos[1]];
        const CVector3& p2 = m_positions[f.pos[2]];
        // Both edges start at corner 1, and e1 x e2 faces the side from which the corners run
        // counter-clockwise. Corners (0,1,0), (0,0,0), (1,0,0) give e1 = (1,0,0), e2 = (0,1,0) and
        // the normal (0,0,1).
        const CVector3 e1(p2.x - p1.x, p2.y - p1.y, p2.z - p1.z);
        const CVector3 e2(p0.x - p1.x, p0.y - p1.y, p0.z - p1.z);
        const CVector3 n(static_cast<float>(double(e1.y) * e2.z - double(e1.z) * e2.y),
                         static_cast<float>(double(e1.z) * e2.x - double(e1.x) * e2.z),
                         static_cast<float>(double(e1.x) * e2.y - double(e1.y) * e2.x));
        const double lengthSquared = double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z;
        const float s = static_cast<float>(1.0 / std::sqrt(lengthSquared));
        // A zero cross product, or one so short that its inverse length overflows the float
        // scale (below about 2.9e-39), has no direction to give: such a face counts as zero
        // area and adds nothing to its corners' normals.
        if (!std::isfinite(s)) {
            f.normal = CVector3();
            continue;
        }
        f.normal = n * s;
    }
}

void CTriMesh::CalcVertexNormals(int withFaceNormals) {
    // Zero reuses the stored face normals, which suits a caller that has just run CalcFaceNormals.
    if (withFaceNormals != 0) {
        CalcFaceNormals();
    }
    for (int i = 0; i < m_numVertices; ++i) {
        m_normals[i] = CVector3();
    }
    for (int i = 0; i < m_numFaces; ++i) {
        const STriFace& f = m_faces[i];
        for (int k = 0; k < 3; ++k) {
            // Unit normals count equally whatever the face's area: (1,0,0) and (0,1,0) sum to
            // (1,1,0), which the last loop scales to about (0.707, 0.707, 0).
            CVector3& n = m_normals[f.nrm[k]];
            n = n + f.normal;
        }
    }
    for (int i = 0; i < m_numVertices; ++i) {
        CVector3& n = m_normals[i];
        const double lengthSquared = double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z;
        // Reached by a vertex no face uses or whose face normals cancel out; dividing here would
        // produce NaN.
        if (lengthSquared == 0.0) {
            continue;
        }
        const double s = 1.0 / std::sqrt(lengthSquared);
        n = CVector3(static_cast<float>(n.x * s), static_cast<float>(n.y * s),
                     static_cast<float>(n.z * s));
    }
}

void CTriMesh::DrawWireframe() const {
    // Line mode is global GL state, so it is saved here and restored after glEnd; otherwise later
    // drawing would also come out as outlines.
    glPushAttrib(GL_POLYGON_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < m_numFaces; ++i) {
        const STriFace& f = m_faces[i];
        glVertex3fv(&m_positions[f.pos[0]].x);
        glVertex3fv(&m_positions[f.pos[1]].x);
        glVertex3fv(&m_positions[f.pos[2]].x);
    }
    glEnd();
    glPopAttrib();
}

void CTriMesh::DrawSmooth() const {
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < m_numFaces; ++i) {
        const STriFace& f = m_faces[i];
        for (int k = 0; k < 3; ++k) {
            glNormal3fv(&m_normals[f.nrm[k]].x);
            glVertex3fv(&m_positions[f.pos[k]].x);
        }
    }
    glEnd();
}

void CTriMesh::DrawColored() const {
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < m_numFaces; ++i) {
        const STriFace& f = m_faces[i];
        // One normal serves all three corners, as it stays current until changed. The colours must
        // have been filled in beforehand, and the last one remains GL's current colour afterwards.
        glNormal3fv(&f.normal.x);
        for (int k = 0; k < 3; ++k) {
            glColor4fv(&m_colors[f.pos[k]].r);
            glVertex3fv(&m_positions[f.pos[k]].x);
        }
    }
    glEnd();
}
