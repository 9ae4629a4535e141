// Stored solid objects: the sponge, the six window panels and the closing scene's blocky
// object, carried as static tables (data/) and sent to GL by one routine.
#pragma once

// One triangle: vertex, normal and texture-coordinate indices of corners 0, 1, 2, within its
// own object. The texture indices equal the vertex indices and the three normal indices are
// equal (faces are flat); corners run counter-clockwise seen from the side the normal faces.
struct SMeshFace {
    int vertex[3];
    int normal[3];
    int texCoord[3];
};

// One object: its four arrays and their counts. Positions, normals and texture coordinates
// are three floats each (the third texture value is 0 and never sent). Only faceCount and the
// arrays are read; the other counts and the last field (always 1) are carried along.
struct SMeshObject {
    const SMeshFace* faces;
    int faceCount;
    float (*vertices)[3]; // writable: the closing scene normalises its table once
    int vertexCount;
    const float (*normals)[3];
    int normalCount;
    const float (*texCoords)[3];
    int texCoordCount;
    int flags;
};

// Sends the object's faces in order, each corner as glNormal3fv, glTexCoord2fv (s, t) and
// glVertex3fv. The caller brackets it with glBegin(GL_TRIANGLES) and glEnd.
void EmitMeshObject(const SMeshObject& object);

// The stored objects (data/).
extern const SMeshObject g_spongeObject;    // level-2 Menger sponge, edge 90
extern const SMeshObject g_panelObjects[6]; // window panels: -z, -x, +y, -y, +x, +z
extern const SMeshObject g_endObject;       // the closing scene's tumbling object
