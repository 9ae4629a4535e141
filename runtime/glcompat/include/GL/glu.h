// The GLU calls the program makes, the layer's own (runtime/glcompat/Glu.cpp), mapped by macro
// as gl.h maps the GL calls.
#pragma once

#include <GL/gl.h>

#define GLU_TESS_BEGIN 100100
#define GLU_TESS_VERTEX 100101
#define GLU_TESS_END 100102
#define GLU_TESS_ERROR 100103
#define GLU_TESS_EDGE_FLAG 100104
#define GLU_TESS_COMBINE 100105
#define GLU_CW 100120
#define GLU_CCW 100121
#define GLU_INTERIOR 100122
#define GLU_EXTERIOR 100123
#define GLU_UNKNOWN 100124
#define GLU_TESS_WINDING_RULE 100140
#define GLU_TESS_WINDING_ODD 100130

#ifdef __cplusplus
extern "C" {
#endif

// Left incomplete here, so callers can hold a tessellator only by pointer, from glcuNewTess to
// glcuDeleteTess.
typedef struct GLUtesselator GLUtesselator;
// Callbacks of different signatures are passed under this one type by a cast. The compiler cannot
// check them, so the function's real parameters must match what GLU passes for that callback.
typedef void (*_GLUfuncptr)(void);

void glcuLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
                GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ);
// fovy is the full vertical angle in degrees and aspect is width over height.
void glcuPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar);
// The same as glcOrtho with a depth range of -1 to 1.
void glcuOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top);
GLint glcuScaleImage(GLenum format, GLsizei wIn, GLsizei hIn, GLenum typeIn, const void* dataIn,
                     GLsizei wOut, GLsizei hOut, GLenum typeOut, GLvoid* dataOut);
GLint glcuBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height,
                         GLenum format, GLenum type, const void* data);

// The tessellator: contours of one polygon under the odd winding rule, given to GLU_TESS_BEGIN,
// GLU_TESS_VERTEX and GLU_TESS_END as separate triangles.
GLUtesselator* glcuNewTess(void);
void glcuDeleteTess(GLUtesselator* tess);
void glcuTessCallback(GLUtesselator* tess, GLenum which, _GLUfuncptr callback);
void glcuTessBeginPolygon(GLUtesselator* tess, GLvoid* data);
void glcuTessBeginContour(GLUtesselator* tess);
// location points to three doubles. data is the caller's own pointer, and in GLU it is what the
// GLU_TESS_VERTEX callback receives instead of the coordinates.
void glcuTessVertex(GLUtesselator* tess, GLdouble* location, GLvoid* data);
// The calls nest: begin polygon, then begin contour, vertices and end contour for each outline,
// then end polygon.
void glcuTessEndContour(GLUtesselator* tess);
void glcuNextContour(GLUtesselator* tess, GLenum type);
void glcuTessEndPolygon(GLUtesselator* tess);

#ifdef __cplusplus
}
#endif

#ifndef GLCOMPAT_NO_MACROS
// As in gl.h, a source that defines GLCOMPAT_NO_MACROS sees the prefixed names alone.
#define gluLookAt glcuLookAt
#define gluPerspective glcuPerspective
#define gluOrtho2D glcuOrtho2D
#define gluScaleImage glcuScaleImage
#define gluBuild2DMipmaps glcuBuild2DMipmaps
#define gluNewTess glcuNewTess
#define gluDeleteTess glcuDeleteTess
#define gluTessCallback glcuTessCallback
#define gluTessBeginPolygon glcuTessBeginPolygon
#define gluTessBeginContour glcuTessBeginContour
#define gluTessVertex glcuTessVertex
#define gluTessEndContour glcuTessEndContour
#define gluNextContour glcuNextContour
#define gluTessEndPolygon glcuTessEndPolygon
#endif
