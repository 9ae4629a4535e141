// The layer drawing on a real OpenGL ES 3.0 context (Mesa, no display): what the fixed-function
// calls must show, read back from a 64x64 drawing area.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const int kSize = 64;

// One context for the whole binary: the layer's programs and buffers belong to the context
// they were made in, as a program's do. Each test starts from GL's initial state and a cleared
// area, and leaves the attribute groups as it found them.
struct SEsContext {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    GLuint framebuffer = 0;
    bool ok = false;

    SEsContext() {
        auto platformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (platformDisplay == nullptr) {
            return;
        }
        display = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (!eglInitialize(display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_ES_API)) {
            return;
        }
        const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                  EGL_NONE};
        context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attribs);
        if (context == EGL_NO_CONTEXT ||
            !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
            return;
        }
        GLuint colour = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
};

class LayerGL : public ::testing::Test {
protected:
    void SetUp() override {
        static SEsContext es;
        ASSERT_TRUE(es.ok) << "no OpenGL ES 3.0 context on Mesa's surfaceless platform";
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glViewport(0, 0, kSize, kSize);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // One unit a pixel, (0, 0) at the bottom left.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kSize, 0, kSize, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor4f(1, 1, 1, 1);
    }

    void TearDown() override {
        glPopAttrib();
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    std::vector<int> Pixel(int x, int y) {
        unsigned char p[4] = {0, 0, 0, 0};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }

    static void Square(float x0, float y0, float x1, float y1) {
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(x0, y0);
        glTexCoord2f(1, 0);
        glVertex2f(x1, y0);
        glTexCoord2f(1, 1);
        glVertex2f(x1, y1);
        glTexCoord2f(0, 1);
        glVertex2f(x0, y1);
        glEnd();
    }
};

void ExpectNear(const std::vector<int>& got, const std::vector<int>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i], want[i], 1) << what << ", channel " << i;
    }
}

} // namespace

// A list's vertices without a colour of their own take the colour current at each call; a
// colour set in the list stays current after it.
TEST_F(LayerGL, ListVerticesTakeTheCurrentColourOfTheCall) {
    const GLuint list = glGenLists(2);
    glNewList(list, GL_COMPILE);
    Square(0, 0, 32, 64);
    glEndList();
    glNewList(list + 1, GL_COMPILE);
    glColor3f(0, 0, 1);
    glEndList();
    glColor3f(1, 0, 0);
    glCallList(list);
    ExpectNear(Pixel(16, 32), {255, 0, 0, 255}, "first call");
    glColor3f(0, 1, 0);
    glCallList(list);
    ExpectNear(Pixel(16, 32), {0, 255, 0, 255}, "second call");
    glCallList(list + 1);
    Square(32, 0, 64, 64);
    ExpectNear(Pixel(48, 32), {0, 0, 255, 255}, "colour the list left current");
    EXPECT_EQ(glIsList(list), GL_TRUE);
    glDeleteLists(list, 2);
    EXPECT_EQ(glIsList(list), GL_FALSE);
}

// Light 0 shines down -z; the scene's ambient adds 0.2 of the material's ambient colour. The
// normal is turned by the modelview's inverse transpose and GL_NORMALIZE makes it unit again.
TEST_F(LayerGL, OneLightLitsAsTheFixedFunctionDefaults) {
    struct SCase {
        const char* name;
        bool colorMaterial;
        float scale;
        bool normalize;
        std::vector<int> want;
    };
    const SCase cases[] = {
        // 0.2 * c + c for c = (0.5, 0.25, 1)
        {"colour material", true, 1.0f, false, {153, 77, 255, 255}},
        // the default material: ambient 0.2, diffuse 0.8 of opaque white; 0.2 * 0.2 + 0.8
        {"default material", false, 1.0f, false, {214, 214, 214, 255}},
        // scaled by a half, the normal doubles: 0.2 * c + 2 * c
        {"scaled, not normalised", true, 0.5f, false, {255, 140, 255, 255}},
        {"scaled, normalised", true, 0.5f, true, {153, 77, 255, 255}},
    };
    for (const SCase& c : cases) {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushMatrix();
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        if (c.colorMaterial) {
            glEnable(GL_COLOR_MATERIAL);
            glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        }
        if (c.normalize) {
            glEnable(GL_NORMALIZE);
        }
        glScalef(c.scale, c.scale, c.scale);
        glColor3f(0.5f, 0.25f, 1.0f);
        glNormal3f(0, 0, 1);
        Square(0, 0, kSize / c.scale, kSize / c.scale);
        glPopMatrix();
        glPopAttrib();
        ExpectNear(Pixel(32, 32), c.want, c.name);
    }
}

// GLES has no polygon mode: GL_LINE draws the outline alone, and a culled polygon nothing.
TEST_F(LayerGL, PolygonLinesDrawOutlinesOfTheFacesNotCulled) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glColor3f(1, 1, 1);
    Square(8.5f, 8.5f, 40.5f, 40.5f);
    ExpectNear(Pixel(24, 8), {255, 255, 255, 255}, "bottom edge");
    ExpectNear(Pixel(8, 24), {255, 255, 255, 255}, "left edge");
    ExpectNear(Pixel(24, 24), {0, 0, 0, 0}, "inside");
    ExpectNear(Pixel(30, 30), {0, 0, 0, 0}, "on the diagonal");
    glEnable(GL_CULL_FACE);
    // Clockwise on the screen: a back face.
    glBegin(GL_QUADS);
    glVertex2f(48.5f, 48.5f);
    glVertex2f(48.5f, 60.5f);
    glVertex2f(60.5f, 60.5f);
    glVertex2f(60.5f, 48.5f);
    glEnd();
    ExpectNear(Pixel(54, 48), {0, 0, 0, 0}, "culled edge");
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    Square(48, 48, 64, 64);
    ExpectNear(Pixel(54, 54), {255, 255, 255, 255}, "filled again");
}

TEST_F(LayerGL, PopAttribRestoresWhatEachGroupSaved) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_BLEND);
    glColor4f(1, 0, 0, 1);
    glBlendFunc(GL_ZERO, GL_ZERO);
    glPopAttrib();
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 0.5f);
    // The blend function was not in the groups pushed: it stays (0, 0) and blanks the square.
    glClearColor(0.25f, 0.25f, 0.25f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Square(0, 0, 32, 64);
    ExpectNear(Pixel(16, 32), {0, 0, 0, 0}, "blended with (0, 0)");
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_BLEND);
    glClearColor(1, 1, 1, 1);
    glPopAttrib();
    GLboolean blend = GL_FALSE;
    glGetBooleanv(GL_BLEND, &blend);
    EXPECT_EQ(blend, GL_TRUE) << "ES's own switch follows";
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.25f);
    glPopAttrib();
    glPopAttrib();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_STACK_UNDERFLOW));
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// GL_CLAMP filters the transparent black border in half a texel from the edge; an alpha texture
// takes its colour from the fragment.
TEST_F(LayerGL, TexturesClampToTheBorderAndModulate) {
    const unsigned char white[4 * 4] = {255, 255, 255, 255, 255, 255, 255, 255,
                                        255, 255, 255, 255, 255, 255, 255, 255};
    GLuint names[2];
    glGenTextures(2, names);
    glBindTexture(GL_TEXTURE_2D, names[0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    Square(0, 0, kSize, kSize);
    // Pixel 0's centre is at s = 1/128: 1/64 of a texel in from the edge, 1/2 + 1/64 of it white.
    ExpectNear(Pixel(0, 32), {132, 132, 132, 132}, "edge");
    ExpectNear(Pixel(32, 32), {255, 255, 255, 255}, "middle");
    ExpectNear(Pixel(32, 0), {255, 255, 255, 255}, "repeating edge");

    const unsigned char alpha[4] = {128, 128, 128, 128};
    glBindTexture(GL_TEXTURE_2D, names[1]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, 2, 2, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha);
    glColor3f(1, 0.5f, 0);
    Square(0, 0, kSize, kSize);
    ExpectNear(Pixel(32, 32), {255, 128, 0, 128}, "alpha texture");

    // A texture without an image leaves the fragment untextured, as in GL.
    glBindTexture(GL_TEXTURE_2D, 99);
    glColor3f(0, 1, 0);
    Square(0, 0, kSize, kSize);
    ExpectNear(Pixel(32, 32), {0, 255, 0, 255}, "no image");
    glDeleteTextures(2, names);
}

// The cogwheel's ring through GLU's tessellator into a list: filled between the circles only.
TEST_F(LayerGL, TessellatedRingFillsBetweenItsCircles) {
    GLUtesselator* tess = gluNewTess();
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(glBegin));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(glEnd));
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(glVertex3dv));
    GLdouble outer[40][3], inner[40][3];
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    gluTessBeginPolygon(tess, nullptr);
    gluTessBeginContour(tess);
    for (int n = 0; n < 40; ++n) {
        const double a = 2 * M_PI * n / 40;
        outer[n][0] = 32 + 30 * std::sin(a);
        outer[n][1] = 32 + 30 * std::cos(a);
        outer[n][2] = 0;
        gluTessVertex(tess, outer[n], outer[n]);
    }
    gluNextContour(tess, GLU_INTERIOR);
    for (int n = 0; n < 40; ++n) {
        const double a = 2 * M_PI * n / 40;
        inner[n][0] = 32 + 15 * std::sin(a);
        inner[n][1] = 32 + 15 * std::cos(a);
        inner[n][2] = 0;
        gluTessVertex(tess, inner[n], inner[n]);
    }
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);
    glEndList();
    gluDeleteTess(tess);
    glColor3f(1, 1, 1);
    glCallList(list);
    ExpectNear(Pixel(32, 32), {0, 0, 0, 0}, "the hole");
    ExpectNear(Pixel(32, 54), {255, 255, 255, 255}, "the ring above");
    ExpectNear(Pixel(10, 32), {255, 255, 255, 255}, "the ring left");
    ExpectNear(Pixel(1, 1), {0, 0, 0, 0}, "outside");
}

// After the platform releases a context, the layer holds nothing of it: lists and textures are
// gone and the state is GL's initial one.
TEST_F(LayerGL, ReleasingTheContextForgetsItsObjectsAndState) {
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    Square(0, 0, kSize, kSize);
    glEndList();
    glEnable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glcReleaseContext();
    EXPECT_EQ(glIsList(list), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_LIGHTING), GL_FALSE);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    // Drawing still works: the programs and buffers are made again.
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glOrtho(0, kSize, 0, kSize, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glColor3f(1, 0, 0);
    Square(0, 0, kSize, kSize);
    ExpectNear(Pixel(32, 32), {255, 0, 0, 255}, "drawn after the release");
    glPushAttrib(GL_ALL_ATTRIB_BITS);
}
