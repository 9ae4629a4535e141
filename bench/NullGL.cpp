// A GL layer that does nothing: every GL 1.1 and GLU entry point the program calls returns at
// once, so that a benchmark linked against it times the effects' own code and nothing of a
// driver. The few calls that answer something give a harmless constant answer (identity
// matrices, list name 1, a tessellator that is never asked to tessellate).
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>

struct GLUtesselator {
    int unused;
};

namespace {

const GLfloat kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

extern "C" {

void glBegin(GLenum) {}
void glEnd() {}
void glVertex2f(GLfloat, GLfloat) {}
void glVertex2i(GLint, GLint) {}
void glVertex3f(GLfloat, GLfloat, GLfloat) {}
void glVertex3fv(const GLfloat*) {}
void glVertex3dv(const GLdouble*) {}
void glTexCoord2f(GLfloat, GLfloat) {}
void glTexCoord2fv(const GLfloat*) {}
void glNormal3f(GLfloat, GLfloat, GLfloat) {}
void glNormal3fv(const GLfloat*) {}
void glColor3f(GLfloat, GLfloat, GLfloat) {}
void glColor4f(GLfloat, GLfloat, GLfloat, GLfloat) {}
void glColor4fv(const GLfloat*) {}
void glColor3ub(GLubyte, GLubyte, GLubyte) {}
void glRectf(GLfloat, GLfloat, GLfloat, GLfloat) {}
void glRecti(GLint, GLint, GLint, GLint) {}
void glClear(GLbitfield) {}
void glClearColor(GLclampf, GLclampf, GLclampf, GLclampf) {}
void glViewport(GLint, GLint, GLsizei, GLsizei) {}
void glMatrixMode(GLenum) {}
void glLoadIdentity() {}
void glPushMatrix() {}
void glPopMatrix() {}
void glOrtho(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) {}
void glFrustum(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) {}
void glTranslatef(GLfloat, GLfloat, GLfloat) {}
void glScalef(GLfloat, GLfloat, GLfloat) {}
void glRotatef(GLfloat, GLfloat, GLfloat, GLfloat) {}
void glPushAttrib(GLbitfield) {}
void glPopAttrib() {}
void glEnable(GLenum) {}
void glDisable(GLenum) {}
void glBlendFunc(GLenum, GLenum) {}
void glBindTexture(GLenum, GLuint) {}
void glColorMaterial(GLenum, GLenum) {}
void glPolygonMode(GLenum, GLenum) {}
void glTexGeni(GLenum, GLenum, GLint) {}
void glGetFloatv(GLenum, GLfloat* params) {
    std::memcpy(params, kIdentity, sizeof kIdentity);
}
void glEnableClientState(GLenum) {}
void glDisableClientState(GLenum) {}
void glVertexPointer(GLint, GLenum, GLsizei, const GLvoid*) {}
void glNormalPointer(GLenum, GLsizei, const GLvoid*) {}
void glTexCoordPointer(GLint, GLenum, GLsizei, const GLvoid*) {}
void glDrawArrays(GLenum, GLint, GLsizei) {}
// Never 0, which the effects take for "no list".
GLuint glGenLists(GLsizei) {
    return 1;
}
void glNewList(GLuint, GLenum) {}
void glEndList() {}
void glCallList(GLuint) {}
void glDeleteLists(GLuint, GLsizei) {}
GLenum glGetError() {
    return GL_NO_ERROR;
}

void gluLookAt(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble,
               GLdouble) {}
GLUtesselator* gluNewTess() {
    return new GLUtesselator{0};
}
void gluDeleteTess(GLUtesselator* tess) {
    delete tess;
}
void gluTessCallback(GLUtesselator*, GLenum, _GLUfuncptr) {}
void gluTessBeginPolygon(GLUtesselator*, GLvoid*) {}
void gluTessBeginContour(GLUtesselator*) {}
void gluTessVertex(GLUtesselator*, GLdouble*, GLvoid*) {}
void gluNextContour(GLUtesselator*, GLenum) {}
void gluTessEndContour(GLUtesselator*) {}
void gluTessEndPolygon(GLUtesselator*) {}

} // extern "C"
