/*
 * Measures how many pixels each draw call produces and sorts them by GL state. The wrapped GL
 * functions at the end call BeforeDraw and AfterDraw on one shared counter, which puts a query
 * around the real call and notes the state in m_pending. A count runs from Start to Stop, and Stop
 * fills in the results; CombineCounts then merges a plain and a forced count of the same frame. A
 * GL context must be current throughout.
 */
#include "DrawKinds.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

std::string KindName(int kind) {
    // Kind 9 is 1 + 2 x 1 + 6 x 1, which gives "t+p". The kind must lie in 0 to 17, or the tables
    // are read out of bounds.
    static const char kBlend[3] = {'-', '+', 'a'};
    static const char kDepth[3] = {'-', 'p', 'f'};
    return std::string(1, KindTextured(kind) ? 't' : '-') + kBlend[KindBlend(kind)] +
           kDepth[KindDepth(kind)];
}

void CDrawKinds::Release() {
    if (!m_queries.empty()) {
        glDeleteQueries(static_cast<GLsizei>(m_queries.size()), m_queries.data());
    }
    m_queries.clear();
}

// Rewinds m_used but keeps the query objects, so later frames reuse them. Must not be called while
// a draw is open, because m_open is cleared without ending its query.
void CDrawKinds::Start(bool forcePass) {
    m_counting = true;
    m_forcePass = forcePass;
    m_open = false;
    m_used = 0;
    m_pending.clear();
}

std::vector<SCountedDraw> CDrawKinds::Stop() {
    m_counting = false;
    glFinish();
    std::vector<SCountedDraw> draws;
    draws.reserve(m_pending.size());
    // Results are fetched after the whole frame; asking for one between draws would make the CPU
    // wait for the GPU each time.
    for (SPending& pending : m_pending) {
        GLuint64 count = 0;
        glGetQueryObjectui64v(pending.query, GL_QUERY_RESULT, &count);
        pending.draw.pixels = static_cast<double>(count);
        draws.push_back(pending.draw);
    }
    m_pending.clear();
    return draws;
}

void CDrawKinds::BeforeDraw() {
    // GL allows one active GL_SAMPLES_PASSED query at a time, so a second is not begun while one
    // is open.
    if (!m_counting || m_open) {
        return;
    }
    if (m_used == m_queries.size()) {
        GLuint query = 0;
        glGenQueries(1, &query);
        m_queries.push_back(query);
    }
    const GLuint query = m_queries[m_used++];
    SCountedDraw draw{glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, kBlendNone,
                      glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, 0.0};
    if (glIsEnabled(GL_BLEND)) {
        GLint destination = 0;
        glGetIntegerv(GL_BLEND_DST_RGB, &destination);
        draw.blend = destination == GL_ONE ? kBlendAdditive : kBlendAlpha;
    }
    // The effect's own depth function is saved for each draw, as it may change between draws.
    // AfterDraw tests the same condition before putting it back.
    if (m_forcePass && draw.depthTested) {
        glGetIntegerv(GL_DEPTH_FUNC, &m_savedDepthFunc);
        glDepthFunc(GL_ALWAYS);
    }
    glBeginQuery(GL_SAMPLES_PASSED, query);
    m_pending.push_back(SPending{query, draw});
    m_open = true;
}

void CDrawKinds::AfterDraw() {
    if (!m_open) {
        return;
    }
    glEndQuery(GL_SAMPLES_PASSED);
    if (m_forcePass && m_pending.back().draw.depthTested) {
        glDepthFunc(static_cast<GLenum>(m_savedDepthFunc));
    }
    m_open = false;
}

SKindPixels CombineCounts(const std::vector<SCountedDraw>& drawn,
                          const std::vector<SCountedDraw>& covered) {
    SKindPixels pixels{};
    const bool paired = drawn.size() == covered.size();
    for (size_t i = 0; i < drawn.size(); ++i) {
        const SCountedDraw& d = drawn[i];
        if (!d.depthTested) {
            pixels[DrawKind(d.textured, d.blend, kDepthNone)] += d.pixels;
            continue;
        }
        pixels[DrawKind(d.textured, d.blend, kDepthPassed)] += d.pixels;
        // With 300 pixels drawn and 1000 covered, 300 count as passed and 700 as failed. The
        // comparison keeps a smaller covered count from giving a negative share.
        if (paired && covered[i].pixels > d.pixels) {
            pixels[DrawKind(d.textured, d.blend, kDepthFailed)] += covered[i].pixels - d.pixels;
        }
    }
    return pixels;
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
    // Must precede the real glBegin: GL rejects query and state calls between glBegin and glEnd.
    // For the same reason glEnd runs before AfterDraw.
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
    // The state is read before the list runs, so everything in the list counts as one draw of that
    // kind, even if the list changes state itself.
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
