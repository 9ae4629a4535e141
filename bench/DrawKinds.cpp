#include "DrawKinds.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

void CDrawKinds::Release() {
    if (!m_queries.empty()) {
        glDeleteQueries(static_cast<GLsizei>(m_queries.size()), m_queries.data());
    }
    m_queries.clear();
}

void CDrawKinds::Start() {
    m_counting = true;
    m_open = false;
    m_used = 0;
    m_pending.clear();
}

SKindFragments CDrawKinds::Stop() {
    m_counting = false;
    SKindFragments fragments{};
    glFinish();
    for (const SPending& pending : m_pending) {
        GLuint64 count = 0;
        glGetQueryObjectui64v(pending.query, GL_QUERY_RESULT, &count);
        fragments[pending.kind] += static_cast<double>(count);
    }
    m_pending.clear();
    return fragments;
}

void CDrawKinds::BeforeDraw() {
    if (!m_counting || m_open) {
        return;
    }
    if (m_used == m_queries.size()) {
        GLuint query = 0;
        glGenQueries(1, &query);
        m_queries.push_back(query);
    }
    const GLuint query = m_queries[m_used++];
    const int kind = (glIsEnabled(GL_TEXTURE_2D) ? kDrawTextured : 0) |
                     (glIsEnabled(GL_BLEND) ? kDrawBlended : 0) |
                     (glIsEnabled(GL_DEPTH_TEST) ? kDrawDepthTested : 0);
    glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, query);
    m_pending.push_back(SPending{query, kind});
    m_open = true;
}

void CDrawKinds::AfterDraw() {
    if (!m_open) {
        return;
    }
    glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    m_open = false;
}

CDrawKinds& DrawKinds() {
    static CDrawKinds kinds;
    return kinds;
}

// The drawing calls the effects make, wrapped by the linker: each __wrap_ function is called in
// place of the GL function and calls the real one through its __real_ name.
extern "C" {

void __real_glBegin(GLenum mode);
void __real_glEnd();
void __real_glDrawArrays(GLenum mode, GLint first, GLsizei count);
void __real_glCallList(GLuint list);
void __real_glRectf(GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2);
void __real_glRecti(GLint x1, GLint y1, GLint x2, GLint y2);

void __wrap_glBegin(GLenum mode) {
    DrawKinds().BeforeDraw();
    __real_glBegin(mode);
}

void __wrap_glEnd() {
    __real_glEnd();
    DrawKinds().AfterDraw();
}

void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    DrawKinds().BeforeDraw();
    __real_glDrawArrays(mode, first, count);
    DrawKinds().AfterDraw();
}

void __wrap_glCallList(GLuint list) {
    DrawKinds().BeforeDraw();
    __real_glCallList(list);
    DrawKinds().AfterDraw();
}

void __wrap_glRectf(GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2) {
    DrawKinds().BeforeDraw();
    __real_glRectf(x1, y1, x2, y2);
    DrawKinds().AfterDraw();
}

void __wrap_glRecti(GLint x1, GLint y1, GLint x2, GLint y2) {
    DrawKinds().BeforeDraw();
    __real_glRecti(x1, y1, x2, y2);
    DrawKinds().AfterDraw();
}

} // extern "C"
