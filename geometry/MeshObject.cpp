/*
 * Walks an object's index triples and sends each corner straight to GL, position last, because
 * glVertex3fv emits the corner with the normal and texture coordinate current at that moment.
 */
#include "MeshObject.h"

#include <GL/gl.h>

void EmitMeshObject(const SMeshObject& object) {
    for (int i = 0; i < object.faceCount; ++i) {
        const SMeshFace& face = object.faces[i];
        for (int k = 0; k < 3; ++k) {
            glNormal3fv(object.normals[face.normal[k]]);
            glTexCoord2fv(object.texCoords[face.texCoord[k]]);
            glVertex3fv(object.vertices[face.vertex[k]]);
        }
    }
}
