// The program's OpenGL 1.1 as the compat build sees it: ES 3.0's own types, enums and entry
// points, the fixed-function enums ES lacks, and every fixed-function call the program makes
// mapped by macro to the layer's function of the same name with a `glc` prefix. The layer draws
// with ES 3.0 (WebGL 2 in a browser) and keeps the state ES has no place for. Calls ES has as
// they are (framebuffers, renderbuffers, syncs, glClear, glFlush, glViewport) are not mapped.
// The entry points below are the layer's whole contract: a call the program makes that is not
// here fails to compile (or to link) in the compat build.
#pragma once

#include <GLES3/gl3.h>

// ES 3.0 takes no double-precision values and its header has no name for them; glcVertex3dv and
// the projection calls below need one.
typedef double GLdouble;
typedef double GLclampd;

// ES draw modes end at GL_TRIANGLE_FAN (6), so these three cannot go to its draw calls as they
// are. A quad strip pairs its vertices crosswise: its first quad has the corners 0, 1, 3, 2 in
// outline order.
#define GL_QUADS 0x0007
#define GL_QUAD_STRIP 0x0008
#define GL_POLYGON 0x0009

// Groups for glcPushAttrib, one bit each so that a mask can combine them. The gaps at 0x100, 0x400
// and 0x4000 are the depth, stencil and colour buffer bits, which the ES header already defines
// for glClear.
#define GL_CURRENT_BIT 0x00000001
#define GL_POINT_BIT 0x00000002
#define GL_LINE_BIT 0x00000004
#define GL_POLYGON_BIT 0x00000008
#define GL_POLYGON_STIPPLE_BIT 0x00000010
#define GL_PIXEL_MODE_BIT 0x00000020
#define GL_LIGHTING_BIT 0x00000040
#define GL_FOG_BIT 0x00000080
#define GL_ACCUM_BUFFER_BIT 0x00000200
#define GL_VIEWPORT_BIT 0x00000800
#define GL_TRANSFORM_BIT 0x00001000
#define GL_ENABLE_BIT 0x00002000
#define GL_HINT_BIT 0x00008000
#define GL_EVAL_BIT 0x00010000
#define GL_LIST_BIT 0x00020000
#define GL_TEXTURE_BIT 0x00040000
#define GL_SCISSOR_BIT 0x00080000
#define GL_ALL_ATTRIB_BITS 0xFFFFFFFF
// These go to glcPushClientAttrib and reuse values from the groups above: 1 means pixel storage
// here but GL_CURRENT_BIT there, so a mask must go to the call it was made for.
#define GL_CLIENT_PIXEL_STORE_BIT 0x00000001
#define GL_CLIENT_VERTEX_ARRAY_BIT 0x00000002
#define GL_CLIENT_ALL_ATTRIB_BITS 0xFFFFFFFF

// The ES error codes skip these two values: GL_INVALID_OPERATION is 0x0502 and GL_OUT_OF_MEMORY is
// 0x0505.
#define GL_STACK_OVERFLOW 0x0503
#define GL_STACK_UNDERFLOW 0x0504

// Queries and switches are mixed here. GL_MODELVIEW_MATRIX is read with glcGetFloatv and fills
// sixteen floats, while GL_FOG is turned on with glcEnable; the glEnable of ES itself would answer
// it with GL_INVALID_ENUM.
#define GL_CURRENT_COLOR 0x0B00
#define GL_CURRENT_NORMAL 0x0B02
#define GL_CURRENT_TEXTURE_COORDS 0x0B03
#define GL_POLYGON_MODE 0x0B40
#define GL_LIGHTING 0x0B50
#define GL_COLOR_MATERIAL 0x0B57
#define GL_FOG 0x0B60
#define GL_ALPHA_TEST 0x0BC0
#define GL_MATRIX_MODE 0x0BA0
#define GL_NORMALIZE 0x0BA1
#define GL_MODELVIEW_MATRIX 0x0BA6
#define GL_PROJECTION_MATRIX 0x0BA7
#define GL_TEXTURE_MATRIX 0x0BA8
#define GL_TEXTURE_GEN_S 0x0C60
#define GL_TEXTURE_GEN_T 0x0C61
#define GL_TEXTURE_GEN_R 0x0C62
#define GL_TEXTURE_GEN_Q 0x0C63
// In GL this reads as the list under construction between glNewList and glEndList, and as 0
// outside them, so code can tell whether it is being recorded.
#define GL_LIST_INDEX 0x0B33

#define GL_COMPILE 0x1300
#define GL_COMPILE_AND_EXECUTE 0x1301

#define GL_AMBIENT 0x1200
#define GL_DIFFUSE 0x1201
#define GL_SPECULAR 0x1202
#define GL_POSITION 0x1203
#define GL_EMISSION 0x1600
#define GL_SHININESS 0x1601
#define GL_AMBIENT_AND_DIFFUSE 0x1602
#define GL_LIGHT0 0x4000

// The third matrix mode, GL_TEXTURE, comes from the ES header.
#define GL_MODELVIEW 0x1700
#define GL_PROJECTION 0x1701

#define GL_POINT 0x1B00
#define GL_LINE 0x1B01
#define GL_FILL 0x1B02

#define GL_S 0x2000
#define GL_T 0x2001
// Object-linear generation works from the vertex as given and eye-linear from the vertex after the
// modelview matrix. Sphere mapping also uses the normal, so it needs one set for the vertices.
#define GL_EYE_LINEAR 0x2400
#define GL_OBJECT_LINEAR 0x2401
#define GL_SPHERE_MAP 0x2402
#define GL_TEXTURE_GEN_MODE 0x2500

#define GL_MODULATE 0x2100
#define GL_DECAL 0x2101
#define GL_TEXTURE_ENV_MODE 0x2200
#define GL_TEXTURE_ENV 0x2300
// ES 3.0 has no such wrap mode: it offers GL_CLAMP_TO_EDGE, GL_REPEAT and GL_MIRRORED_REPEAT.
#define GL_CLAMP 0x2900

// ES 3.0 knows luminance and alpha textures by their unsized formats, so these sized names cannot
// be passed to its glTexImage2D unchanged.
#define GL_ALPHA8 0x803C
#define GL_LUMINANCE8 0x8040
#define GL_LUMINANCE8_ALPHA8 0x8045
// The ES header defines this too. Repeating a macro is legal as long as the value stays identical.
#define GL_TEXTURE_BINDING_2D 0x8069

#define GL_VERTEX_ARRAY 0x8074
#define GL_NORMAL_ARRAY 0x8075
#define GL_COLOR_ARRAY 0x8076
#define GL_TEXTURE_COORD_ARRAY 0x8078

#ifdef __cplusplus
extern "C" {
#endif

// Immediate mode.
void glcBegin(GLenum mode);
// In GL, vertices left over from an unfinished primitive draw nothing: six vertices under GL_QUADS
// give one quad and the last two are dropped.
void glcEnd(void);
// A vertex takes the colour, normal and texture coordinates current at the time of the call, so
// those must be set before it. The two-coordinate forms mean z = 0.
void glcVertex2f(GLfloat x, GLfloat y);
void glcVertex2i(GLint x, GLint y);
void glcVertex3f(GLfloat x, GLfloat y, GLfloat z);
void glcVertex3fv(const GLfloat* v);
void glcVertex3dv(const GLdouble* v);
void glcTexCoord2f(GLfloat s, GLfloat t);
void glcTexCoord2fv(const GLfloat* v);
void glcNormal3f(GLfloat x, GLfloat y, GLfloat z);
void glcNormal3fv(const GLfloat* v);
void glcColor3f(GLfloat r, GLfloat g, GLfloat b);
void glcColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void glcColor4fv(const GLfloat* v);
// Bytes map to the range 0 to 1 by dividing by 255, so 51 means 0.2. The three-part colour calls
// set alpha to 1.
void glcColor3ub(GLubyte r, GLubyte g, GLubyte b);
// The corners run (x1, y1), (x2, y1), (x2, y2), (x1, y2), so swapping just one pair of coordinates
// reverses the winding and with it the side that culling sees.
void glcRectf(GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2);
void glcRecti(GLint x1, GLint y1, GLint x2, GLint y2);

// Display lists.
GLuint glcGenLists(GLsizei range);
// GL_COMPILE records the calls up to glcEndList without running them; GL_COMPILE_AND_EXECUTE does
// both. GL does not let one definition start inside another.
void glcNewList(GLuint list, GLenum mode);
void glcEndList(void);
// GL restores nothing after a list: matrix and colour changes recorded in it stay in force for the
// caller.
void glcCallList(GLuint list);
// Covers the names list to list + range - 1: (5, 3) means 5, 6 and 7.
void glcDeleteLists(GLuint list, GLsizei range);
GLboolean glcIsList(GLuint list);

// Client arrays.
void glcEnableClientState(GLenum array);
void glcDisableClientState(GLenum array);
// With client arrays GL reads the memory when drawing, not here, so it must stay valid until then.
// A stride of 0 means tightly packed: three GL_FLOAT parts step 12 bytes.
void glcVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void glcNormalPointer(GLenum type, GLsizei stride, const void* pointer);
void glcTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void glcColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void glcDrawArrays(GLenum mode, GLint first, GLsizei count);
void glcPushClientAttrib(GLbitfield mask);
void glcPopClientAttrib(void);

// Matrices.
void glcMatrixMode(GLenum mode);
void glcLoadIdentity(void);
void glcPushMatrix(void);
void glcPopMatrix(void);
// left and bottom map to -1, right and top to 1. Passing bottom = 480 and top = 0 therefore puts y
// = 0 at the upper edge.
void glcOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
              GLdouble zFar);
// Unlike glcOrtho, GL requires both zNear and zFar to be positive here.
void glcFrustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
                GLdouble zFar);
// Each of these multiplies the current matrix on the right, so the transform given last acts on
// the vertices first: translate then scale scales about the translated origin.
void glcTranslatef(GLfloat x, GLfloat y, GLfloat z);
void glcScalef(GLfloat x, GLfloat y, GLfloat z);
void glcRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
// Sixteen floats in column order, so a translation sits in elements 12, 13 and 14.
void glcMultMatrixf(const GLfloat* m);
void glcLoadMatrixf(const GLfloat* m);

// State.
void glcPushAttrib(GLbitfield mask);
// Brings back just the groups named in the matching push; a change to a group missing from that
// mask outlives the pop.
void glcPopAttrib(void);
void glcEnable(GLenum cap);
void glcDisable(GLenum cap);
GLboolean glcIsEnabled(GLenum cap);
void glcBlendFunc(GLenum sfactor, GLenum dfactor);
void glcDepthMask(GLboolean flag);
void glcColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a);
void glcClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a);
void glcColorMaterial(GLenum face, GLenum mode);
void glcPolygonMode(GLenum face, GLenum mode);
void glcTexGeni(GLenum coord, GLenum pname, GLint param);
void glcTexEnvi(GLenum target, GLenum pname, GLint param);
void glcGetFloatv(GLenum pname, GLfloat* params);
void glcGetIntegerv(GLenum pname, GLint* params);
void glcGetBooleanv(GLenum pname, GLboolean* params);
GLenum glcGetError(void);
// The alignment set here pads rows in memory. With GL's default of 4, a row of three RGB byte
// pixels takes 12 bytes, not 9, and a buffer for glcReadPixels must allow for that.
void glcPixelStorei(GLenum pname, GLint param);
void glcReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                   void* pixels);

// Textures: the program's names are the layer's; each stands for an ES texture of its own.
void glcGenTextures(GLsizei n, GLuint* textures);
void glcBindTexture(GLenum target, GLuint texture);
void glcDeleteTextures(GLsizei n, const GLuint* textures);
void glcTexParameteri(GLenum target, GLenum pname, GLint param);
void glcTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                   GLint border, GLenum format, GLenum type, const void* pixels);
void glcTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                      GLsizei height, GLenum format, GLenum type, const void* pixels);

// Not GL's: the platform calls it, with the context still current, before it destroys the
// context. The layer deletes its ES objects and starts afresh, as the next context's GL does.
void glcReleaseContext(void);

#ifdef __cplusplus
}
#endif

#ifndef GLCOMPAT_NO_MACROS
// These stand after the include of gl3.h, so that ES's own declarations of glEnable and the like
// keep their names. A source that has to call ES itself defines GLCOMPAT_NO_MACROS before
// including this header. The macros take no parameters, so they also replace a bare name whose
// address is taken.
#define glBegin glcBegin
#define glEnd glcEnd
#define glVertex2f glcVertex2f
#define glVertex2i glcVertex2i
#define glVertex3f glcVertex3f
#define glVertex3fv glcVertex3fv
#define glVertex3dv glcVertex3dv
#define glTexCoord2f glcTexCoord2f
#define glTexCoord2fv glcTexCoord2fv
#define glNormal3f glcNormal3f
#define glNormal3fv glcNormal3fv
#define glColor3f glcColor3f
#define glColor4f glcColor4f
#define glColor4fv glcColor4fv
#define glColor3ub glcColor3ub
#define glRectf glcRectf
#define glRecti glcRecti
#define glGenLists glcGenLists
#define glNewList glcNewList
#define glEndList glcEndList
#define glCallList glcCallList
#define glDeleteLists glcDeleteLists
#define glIsList glcIsList
#define glEnableClientState glcEnableClientState
#define glDisableClientState glcDisableClientState
#define glVertexPointer glcVertexPointer
#define glNormalPointer glcNormalPointer
#define glTexCoordPointer glcTexCoordPointer
#define glColorPointer glcColorPointer
#define glDrawArrays glcDrawArrays
#define glPushClientAttrib glcPushClientAttrib
#define glPopClientAttrib glcPopClientAttrib
#define glMatrixMode glcMatrixMode
#define glLoadIdentity glcLoadIdentity
#define glPushMatrix glcPushMatrix
#define glPopMatrix glcPopMatrix
#define glOrtho glcOrtho
#define glFrustum glcFrustum
#define glTranslatef glcTranslatef
#define glScalef glcScalef
#define glRotatef glcRotatef
#define glMultMatrixf glcMultMatrixf
#define glLoadMatrixf glcLoadMatrixf
#define glPushAttrib glcPushAttrib
#define glPopAttrib glcPopAttrib
#define glEnable glcEnable
#define glDisable glcDisable
#define glIsEnabled glcIsEnabled
#define glBlendFunc glcBlendFunc
#define glDepthMask glcDepthMask
#define glColorMask glcColorMask
#define glClearColor glcClearColor
#define glColorMaterial glcColorMaterial
#define glPolygonMode glcPolygonMode
#define glTexGeni glcTexGeni
#define glTexEnvi glcTexEnvi
#define glGetFloatv glcGetFloatv
#define glGetIntegerv glcGetIntegerv
#define glGetBooleanv glcGetBooleanv
#define glGetError glcGetError
#define glPixelStorei glcPixelStorei
#define glReadPixels glcReadPixels
#define glGenTextures glcGenTextures
#define glBindTexture glcBindTexture
#define glDeleteTextures glcDeleteTextures
#define glTexParameteri glcTexParameteri
#define glTexImage2D glcTexImage2D
#define glTexSubImage2D glcTexSubImage2D
#endif
