/*
 * Records the GL calls of a frame and derives the field of columns from them: opacity, heights,
 * colours, view and the shape of one column. A frame sends 16 by 16 columns, each with one
 * glColor4f and 18 glVertex3f calls, so column n owns colour n and the vertices from 18 * n on.
 * Opacity depends on the first frame after Prepare, which starts the fade, so the order of
 * parameters, Prepare and frames matters. The log is cleared before a frame to keep these indices
 * valid.
 */
#include "scene/CubewaveEffect.h"

#include "GLRecorder.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

// Makes DrawColumn callable from a test. It needs no object: the column follows from its x, z and
// height arguments alone.
class CCubewaveProbe : public CCubewaveEffect {
public:
    using CCubewaveEffect::DrawColumn;
};

using SPoint = std::array<double, 3>;

// The outward-facing side of a polygon: its Newell normal, which follows the right-hand rule
// of the corner order.
SPoint PolygonNormal(const std::vector<SPoint>& corners) {
    SPoint n = {0, 0, 0};
    for (size_t i = 0; i < corners.size(); ++i) {
        const SPoint& a = corners[i];
        // The modulo closes the polygon by pairing the last corner with the first; without it one
        // edge would be missing from the sum. The square (0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1,
        // 0) gives (0, 0, 2): twice the area, pointing towards +z.
        const SPoint& b = corners[(i + 1) % corners.size()];
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    return n;
}

// One action of an opacity case. The kind decides which fields count: name and value for a
// parameter, time and expected alpha for a frame, none for Prepare.
struct SStep {
    enum EKind { kParam, kPrepare, kFrame } kind;
    const char* name;
    float value;
    long time;
    float alpha;
};

SStep Param(const char* name, float value) {
    return {SStep::kParam, name, value, 0, 0};
}
SStep Prep() {
    return {SStep::kPrepare, "", 0, 0, 0};
}
SStep FrameAt(long time, float alpha) {
    return {SStep::kFrame, "", 0, time, alpha};
}

TEST(CubewaveEffectTest, ConstructorDefaults) {
    const CCubewaveEffect fresh;
    EXPECT_EQ(fresh.m_distance, -40.0f);
    EXPECT_EQ(fresh.m_tilt, 30.0f);
    EXPECT_EQ(fresh.m_fadeSpeed, 20000.0f);
}

// Opacity is the time since the first frame after Prepare divided by the fade speed, with 0.11 as
// upper limit: 1100 / 20000 = 0.055 and 2200 / 20000 = 0.11. The limit works upwards only, so 500
// / -1000 stays at -0.5. In the last case a wrongly accepted speed of 10 would show as 0.11 in
// place of 0.05.
TEST(CubewaveEffectTest, Opacity) {
    const struct {
        const char* title;
        std::vector<SStep> steps;
    } cases[] = {
        {"fades in from 0 and reaches its cap 2200 ms after the start",
         {FrameAt(5000, 0.0f), FrameAt(6100, 0.055f), FrameAt(7200, 0.11f), FrameAt(60000, 0.11f)}},
        {"a time before the start counts by its distance",
         {FrameAt(5000, 0.0f), FrameAt(4000, 0.05f)}},
        {"the cap holds whatever the fade speed",
         {Param("FADESPEED", 10.0f), FrameAt(5000, 0.0f), FrameAt(5001, 0.1f),
          FrameAt(5002, 0.11f)}},
        {"a negative fade speed gives a negative opacity",
         {Param("FADESPEED", -1000.0f), FrameAt(5000, 0.0f), FrameAt(5500, -0.5f)}},
        {"a fade speed of 0 is a fade already complete",
         {Param("FADESPEED", 0.0f), FrameAt(5000, 0.11f), FrameAt(5001, 0.11f)}},
        {"Prepare restarts the fade", {FrameAt(5000, 0.0f), Prep(), FrameAt(9000, 0.0f)}},
        {"names are exact", {Param("fadespeed", 10.0f), FrameAt(5000, 0), FrameAt(6000, 0.05f)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // A new effect for each case, so a fade speed set by one case cannot reach the next.
        CCubewaveEffect effect;
        effect.Prepare();
        for (const SStep& step : c.steps) {
            if (step.kind == SStep::kParam) {
                effect.ReceiveFloat(step.name, step.value, 0);
            } else if (step.kind == SStep::kPrepare) {
                effect.Prepare();
            } else {
                SCOPED_TRACE(step.time);
                glrec::Reset();
                effect.RenderFrame(step.time);
                const std::vector<SGLCall> colors = glrec::Find("glColor4f");
                // One colour per column; the whole field must share the same opacity.
                ASSERT_EQ(colors.size(), 256u);
                for (const SGLCall& color : colors) {
                    EXPECT_FLOAT_EQ(float(color[3]), step.alpha);
                }
            }
        }
    }
}

TEST(CubewaveEffectTest, HeightsAndColoursAtTimeZero) {
    CCubewaveEffect effect;
    effect.Prepare();
    glrec::Reset();
    effect.RenderFrame(0);
    const std::vector<SGLCall> colors = glrec::Find("glColor4f");
    const std::vector<SGLCall> vertices = glrec::Find("glVertex3f");
    ASSERT_EQ(colors.size(), 256u);
    ASSERT_EQ(vertices.size(), 256u * 18u);
    const double k = 0.19625;
    for (int i = 0; i < 16; ++i) {
        for (int j = 0; j < 16; ++j) {
            SCOPED_TRACE(testing::Message() << i << ", " << j);
            const int n = 16 * i + j;
            // Column (0, 0) gives 2 * |0 + 1| + 1 = 3, hence the colour 0.5875, 0.7875, 1.1875.
            // The added 1 keeps a column from shrinking to nothing where the two waves cancel.
            const double h = 2 * std::fabs(std::sin(2 * i * k) + std::cos((i + j) * k)) + 1;
            // The strip's second vertex is the top of the (x + 1, z + 1) edge.
            const SGLCall& top = vertices[18 * n + 1];
            EXPECT_FLOAT_EQ(float(top[0]), i - 7.5f + 1);
            EXPECT_FLOAT_EQ(float(top[1]), float(h));
            EXPECT_FLOAT_EQ(float(top[2]), j - 7.5f + 1);
            EXPECT_FLOAT_EQ(float(colors[n][0]), float(h * 0.0625 + 0.4f));
            EXPECT_FLOAT_EQ(float(colors[n][1]), float(h * 0.0625 + 0.6f));
            EXPECT_FLOAT_EQ(float(colors[n][2]), float(h * 0.0625 + 1));
        }
    }
    EXPECT_EQ(vertices[1][1], 3.0) << "column (0, 0) has height 3";
}

TEST(CubewaveEffectTest, ColoursStayInRangeAsTheWaveMoves) {
    CCubewaveEffect effect;
    effect.Prepare();
    for (long time : {0L, 1234L, 98765L}) {
        glrec::Reset();
        effect.RenderFrame(time);
        const std::vector<SGLCall> vertices = glrec::Find("glVertex3f");
        const std::vector<SGLCall> colors = glrec::Find("glColor4f");
        for (size_t n = 0; n < colors.size(); ++n) {
            // The height is read back from the top vertex of the column's first edge, so colour
            // and geometry are checked against each other.
            const double h = vertices[18 * n + 1][1];
            EXPECT_GE(h, 1.0);
            EXPECT_LE(h, 7.0);
            EXPECT_GE(colors[n][2], 1.0);
            // Green is h / 16 + 0.6 and reaches 1 exactly from h = 6.4 on. Blue starts from 1 and
            // is above it for any height.
            EXPECT_EQ(colors[n][1] >= 1.0, h >= 6.4) << h;
        }
    }
}

TEST(CubewaveEffectTest, ViewFollowsParameters) {
    CCubewaveEffect effect;
    effect.Prepare();
    effect.ReceiveFloat("DISTANCE", -25.0f, 0);
    effect.ReceiveFloat("RX", 45.0f, 0);
    // A longer name that merely begins with DISTANCE must be ignored; the translation below stays
    // at -25.
    effect.ReceiveFloat("DISTANCEX", -99.0f, 0);
    glrec::Reset();
    effect.RenderFrame(2000);
    // 0.4 to 0.225 is a 16:9 view. The expected values are written as floats so that their widened
    // form equals the recorded one exactly.
    EXPECT_EQ(glrec::Find("glFrustum")[0].args,
              (std::vector<double>{-0.4f, 0.4f, -0.225f, 0.225f, 1, 1000}));
    EXPECT_EQ(glrec::Find("glTranslatef")[0].args, (std::vector<double>{0, 0, -25}));
    const std::vector<SGLCall> turns = glrec::Find("glRotatef");
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_EQ(turns[0].args, (std::vector<double>{45, 1, 0, 0}));
    // 2000 ms give 200 degrees although this is the first frame after Prepare: the turn follows
    // the time passed in, not the time since the fade began.
    EXPECT_FLOAT_EQ(float(turns[1][0]), 200.0f);
    EXPECT_EQ(glrec::AttribDepth(), 0);
    EXPECT_EQ(glrec::Find("glBlendFunc")[0].args,
              (std::vector<double>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_TRUE(glrec::Find("glNormal3f").empty());
    EXPECT_TRUE(glrec::Find("glTexCoord2f").empty());
}

TEST(CubewaveEffectTest, ColumnFacesPointOutwards) {
    glrec::Reset();
    CCubewaveProbe::DrawColumn(3.5f, -2.5f, 4.0f);
    // The column stands on y = 0, so its middle is at half the height of 4.
    const SPoint centre = {3.5, 2.0, -2.5};
    std::vector<std::vector<SPoint>> faces;
    std::vector<SPoint> strip, quads;
    const std::vector<SGLCall>& calls = glrec::Calls();
    // Two glBegin and two glEnd calls around 10 strip vertices and 8 quad vertices make 22, which
    // fixes the index ranges used below.
    ASSERT_EQ(calls.size(), 22u);
    EXPECT_EQ(calls[0].args, std::vector<double>{GL_QUAD_STRIP});
    EXPECT_EQ(calls[12].args, std::vector<double>{GL_QUADS});
    for (int i = 1; i <= 10; ++i) {
        strip.push_back({calls[i][0], calls[i][1], calls[i][2]});
    }
    for (int i = 13; i <= 20; ++i) {
        quads.push_back({calls[i][0], calls[i][1], calls[i][2]});
    }
    // Quad n of a strip has the corners 2n, 2n + 1, 2n + 3, 2n + 2.
    for (int n = 0; n < 4; ++n) {
        // A strip sends its corners in zigzag order. Swapping the last two turns each quad into a
        // loop, which PolygonNormal needs.
        faces.push_back({strip[2 * n], strip[2 * n + 1], strip[2 * n + 3], strip[2 * n + 2]});
    }
    faces.push_back({quads.begin(), quads.begin() + 4});
    faces.push_back({quads.begin() + 4, quads.end()});
    for (const std::vector<SPoint>& face : faces) {
        const SPoint n = PolygonNormal(face);
        SPoint middle = {0, 0, 0};
        for (const SPoint& p : face) {
            for (int a = 0; a < 3; ++a) {
                middle[a] += p[a] / face.size();
                // Half the height in y and 1 in x and z: the column is 2 wide and 4 high.
                EXPECT_EQ(std::fabs(p[a] - centre[a]), a == 1 ? 2.0 : 1.0);
            }
        }
        double outward = 0;
        for (int a = 0; a < 3; ++a) {
            // A positive product means that the normal points away from the column's middle. For
            // the top face the normal (0, 8, 0) and the offset (0, 2, 0) give 16.
            outward += n[a] * (middle[a] - centre[a]);
        }
        EXPECT_GT(outward, 0.0);
    }
}

} // namespace
