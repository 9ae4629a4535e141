/*
 * Checks the recorder itself, chiefly the settings it attaches to each draw. The first test runs a
 * table of short GL scripts and compares the last draw with the expected switches, colour,
 * blending, material and texture; most rows push attributes, change everything and pop, to show
 * which group restores what. The second test makes two draws in one script and checks that each
 * keeps its own settings and matrices. Both call glrec::Reset first, because the recorder's state
 * is shared by the whole program.
 */
#include "GLRecorder.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

// What the last draw of a script saw.
struct SExpected {
    std::set<unsigned int> enabled;
    std::vector<float> color;
    unsigned int blend[2];
    unsigned int colorMaterial[2];
    unsigned int texture;
    // Only the S mode is compared in the table; the T mode is covered by the second test.
    unsigned int texGenS;
};

// The state a script sets up before it pushes: every tracked setting away from its start.
void SetEverything() {
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    // A light is included because its attribute group comes from a range test, not from a case of
    // its own.
    glEnable(GL_LIGHT0);
    glColor4f(0.25f, 0.5f, 0.75f, 0.125f);
    glBlendFunc(GL_ONE, GL_ONE);
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glBindTexture(GL_TEXTURE_2D, 7);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
}

// Changes every tracked setting again.
void ChangeEverything() {
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHT0);
    // These two are off at the push, so a pop that covers them must switch them off, not just
    // bring back lost ones.
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    // Also moves alpha from 0.125 to 1, so all four components differ from the saved colour.
    glColor3f(1.0f, 0.0f, 0.5f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glBindTexture(GL_TEXTURE_2D, 9);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
}

TEST(GLRecorderTest, StateAtADraw) {
    const float nan = NAN;
    const std::vector<float> first = {0.25f, 0.5f, 0.75f, 0.125f};
    const std::vector<float> second = {1.0f, 0.0f, 0.5f, 1.0f};
    const struct {
        const char* what;
        // The scripts are lambdas without captures, so they convert to plain function pointers.
        void (*script)();
        SExpected last;
    } cases[] = {
        {"nothing set: no switches, no colour, nothing bound",
         [] { glBegin(GL_QUADS); },
         {{}, {nan, nan, nan, nan}, {0, 0}, {0, 0}, 0, 0}},
        {"settings as last set",
         [] {
             SetEverything();
             glDrawArrays(GL_QUADS, 0, 4);
         },
         {{GL_BLEND, GL_DEPTH_TEST, GL_LIGHT0},
          first,
          {GL_ONE, GL_ONE},
          {GL_FRONT, GL_DIFFUSE},
          7,
          GL_SPHERE_MAP}},
        {"glColor3f and glColor3ub set an opaque colour",
         [] {
             // The half-transparent colour comes first, so the expected alpha of 1 can only come
             // from glColor3ub. Its 51 becomes 51/255 = 0.2.
             glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
             glColor3ub(255, 0, 51);
             glCallList(3);
         },
         {{}, {1.0f, 0.0f, 0.2f, 1.0f}, {0, 0}, {0, 0}, 0, 0}},
        {"all groups pushed: everything comes back",
         [] {
             SetEverything();
             glPushAttrib(GL_ALL_ATTRIB_BITS);
             ChangeEverything();
             glPopAttrib();
             glRectf(0, 0, 1, 1);
         },
         {{GL_BLEND, GL_DEPTH_TEST, GL_LIGHT0},
          first,
          {GL_ONE, GL_ONE},
          {GL_FRONT, GL_DIFFUSE},
          7,
          GL_SPHERE_MAP}},
        {"colour-buffer group: blending comes back, nothing else",
         [] {
             SetEverything();
             // Blending regains both its switch and its function. Depth test and light stay off,
             // and culling and texturing stay on, because their groups are not in the mask.
             glPushAttrib(GL_COLOR_BUFFER_BIT);
             ChangeEverything();
             glPopAttrib();
             glBegin(GL_TRIANGLES);
         },
         {{GL_BLEND, GL_CULL_FACE, GL_TEXTURE_2D},
          second,
          {GL_ONE, GL_ONE},
          {GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE},
          9,
          GL_OBJECT_LINEAR}},
        {"enable group: every switch comes back, no other setting",
         [] {
             SetEverything();
             // Culling and texturing are switched off again and the three original switches
             // return, while colour, blend function, material and texture keep their changed
             // values.
             glPushAttrib(GL_ENABLE_BIT);
             ChangeEverything();
             glPopAttrib();
             glBegin(GL_TRIANGLES);
         },
         {{GL_BLEND, GL_DEPTH_TEST, GL_LIGHT0},
          second,
          {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
          {GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE},
          9,
          GL_OBJECT_LINEAR}},
        {"depth, polygon, lighting, texture and current groups each bring back their own",
         [] {
             SetEverything();
             // The colour-buffer and enable groups are left out on purpose, so GL_BLEND stays off
             // and the blend function stays changed; every other setting returns.
             glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT | GL_LIGHTING_BIT | GL_TEXTURE_BIT |
                          GL_CURRENT_BIT);
             ChangeEverything();
             glPopAttrib();
             glBegin(GL_TRIANGLES);
         },
         {{GL_DEPTH_TEST, GL_LIGHT0},
          first,
          {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
          {GL_FRONT, GL_DIFFUSE},
          7,
          GL_SPHERE_MAP}},
        {"pops undo pushes innermost first",
         [] {
             glEnable(GL_BLEND);
             glPushAttrib(GL_ALL_ATTRIB_BITS);
             glEnable(GL_LIGHTING);
             // The inner push saves blending and lighting both on. Its pop must bring back that
             // pair; restoring the outer entry instead would lose GL_LIGHTING, which was enabled
             // after the outer push.
             glPushAttrib(GL_ALL_ATTRIB_BITS);
             glDisable(GL_BLEND);
             glPopAttrib();
             glBegin(GL_QUADS);
         },
         {{GL_BLEND, GL_LIGHTING}, {nan, nan, nan, nan}, {0, 0}, {0, 0}, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, settings and draws from the previous row would leak into this one.
        glrec::Reset();
        c.script();
        const std::vector<SGLDraw>& draws = glrec::Draws();
        // Stops here if nothing was drawn, because back() on an empty vector is undefined.
        ASSERT_FALSE(draws.empty());
        const SGLDraw& last = draws.back();
        // Holds because each script ends with its drawing call, so that call is the last one in
        // the log.
        EXPECT_EQ(last.call, int(glrec::Calls().size()) - 1);
        EXPECT_EQ(last.enabled, c.last.enabled);
        for (int i = 0; i < 4; ++i) {
            // NaN compares unequal even to itself, so an unset component needs its own check.
            if (std::isnan(c.last.color[i])) {
                EXPECT_TRUE(std::isnan(last.color[i])) << i;
            } else {
                EXPECT_EQ(last.color[i], c.last.color[i]) << i;
            }
        }
        EXPECT_EQ(last.blend[0], c.last.blend[0]);
        EXPECT_EQ(last.blend[1], c.last.blend[1]);
        EXPECT_EQ(last.colorMaterial[0], c.last.colorMaterial[0]);
        EXPECT_EQ(last.colorMaterial[1], c.last.colorMaterial[1]);
        EXPECT_EQ(last.texture, c.last.texture);
        EXPECT_EQ(last.texGen[0], c.last.texGenS);
    }
}

TEST(GLRecorderTest, EachDrawKeepsItsOwnStateAndMatrices) {
    glrec::Reset();
    glMatrixMode(GL_PROJECTION);
    glFrustum(-1, 1, -1, 1, 1, 10);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1.0f, 2.0f, 3.0f);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glEnd();
    // Everything from here to glCallList changes the live state after the first draw; the checks
    // below show that the first snapshot did not follow.
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glBindTexture(GL_TEXTURE_1D, 4);
    glCallList(2);

    const std::vector<SGLDraw>& draws = glrec::Draws();
    // glEnd adds no draw, so the count is two: glBegin and glCallList.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(glrec::Calls()[draws[0].call].name, "glBegin");
    EXPECT_EQ(glrec::Calls()[draws[1].call].name, "glCallList");
    EXPECT_TRUE(draws[0].Enabled(GL_TEXTURE_2D));
    EXPECT_FALSE(draws[1].Enabled(GL_TEXTURE_2D));
    EXPECT_EQ(draws[1].texGen[1], unsigned(GL_SPHERE_MAP));
    EXPECT_EQ(draws[1].texture, 0u) << "only the 2D binding is the drawing texture";
    // Column-major, so the translation 1, 2, 3 sits at indices 12 to 14.
    const std::vector<float> translated = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(draws[0].modelview, translated);
    EXPECT_EQ(draws[1].modelview, identity);
    // glFrustum(-1, 1, -1, 1, 1, 10): x and y scaled by 1, depth row (-11/9, -20/9).
    EXPECT_EQ(draws[1].projection[0], 1.0f);
    // Index 11 is the bottom row of the third column, the term that turns -z into w.
    EXPECT_EQ(draws[1].projection[11], -1.0f);
    // These ratios are not exact in binary, so a few units of rounding are allowed; the 1 and -1
    // above are exact.
    EXPECT_FLOAT_EQ(draws[1].projection[10], -11.0f / 9.0f);
    EXPECT_FLOAT_EQ(draws[1].projection[14], -20.0f / 9.0f);
    // The projection was not touched between the draws, so both copies must match exactly.
    EXPECT_EQ(draws[0].projection, draws[1].projection);

    glrec::Reset();
    // The draws reference still names the same vector, but its contents are gone after Reset, so
    // the list is fetched again.
    EXPECT_TRUE(glrec::Draws().empty());
    // A new draw is needed to see the switches, as they are only visible through a snapshot.
    glBegin(GL_POINTS);
    EXPECT_TRUE(glrec::Draws().back().enabled.empty()) << "Reset forgets the switches";
}

} // namespace
