// Sorts the pixel work of what is drawn by its kind: textured or not; not blended, blended
// additively (the destination factor is ONE) or blended otherwise; not depth-tested, depth-tested
// and passed, or depth-tested and failed. The playback benchmark is linked with the GL drawing
// calls wrapped (-Wl,--wrap=glBegin and the others in DrawKinds.cpp); while counting, every draw
// is bracketed by a GL_SAMPLES_PASSED query, which counts the pixels a draw covers exactly (a
// fragment-shader query counts every pixel of each 4 x 4 block a triangle touches). Pixels that
// fail the depth test are not counted by that query: a second count of the same frame has the
// depth test of every depth-tested draw forced to pass, and the difference is what failed.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

enum EDrawBlend { kBlendNone = 0, kBlendAdditive = 1, kBlendAlpha = 2 };
enum EDrawDepth { kDepthNone = 0, kDepthPassed = 1, kDepthFailed = 2 };
const int kDrawKinds = 18;

// Kind index: textured (0 or 1) + 2 x blend + 6 x depth.
inline int DrawKind(bool textured, int blend, int depth) {
    return (textured ? 1 : 0) + 2 * blend + 6 * depth;
}
inline bool KindTextured(int kind) {
    return (kind % 2) != 0;
}
inline int KindBlend(int kind) {
    return (kind / 2) % 3;
}
inline int KindDepth(int kind) {
    return kind / 6;
}
// "t+p": textured, additive (+) or alpha (a) blending, depth passed (p) or failed (f); "-"
// stands for a part that is not there ("--p": untextured, unblended, depth passed).
std::string KindName(int kind);

// Pixels per kind (index: DrawKind).
using SKindPixels = std::array<double, kDrawKinds>;

// One draw as counted: its state and the pixels the query gave.
struct SCountedDraw {
    bool textured;
    int blend;
    bool depthTested;
    double pixels;
};

class CDrawKinds {
public:
    // Starts counting draws. With `forcePass` every depth-tested draw is counted with its test
    // made to pass (GL_ALWAYS), which gives the pixels it covers. Context current.
    void Start(bool forcePass);
    // Stops, waits for the draws and returns them in the order they were made.
    std::vector<SCountedDraw> Stop();
    // Gives back the queries; context current.
    void Release();

    // Called by the wrapped GL calls around each draw.
    void BeforeDraw();
    void AfterDraw();

private:
    struct SPending {
        unsigned int query;
        SCountedDraw draw;
    };
    bool m_counting = false;
    bool m_forcePass = false;
    bool m_open = false;
    int m_savedDepthFunc = 0;            // while a forced draw is open
    std::vector<unsigned int> m_queries; // reused from frame to frame
    size_t m_used = 0;
    std::vector<SPending> m_pending;
};

// The pixels per kind of a frame counted twice, once as drawn and once with the depth test
// forced to pass: a depth-tested draw's pixels passed as drawn, the rest of what it covers
// failed. When the two counts do not pair draw for draw (a frame that draws differently the
// second time), every depth-tested pixel counts as passed.
SKindPixels CombineCounts(const std::vector<SCountedDraw>& drawn,
                          const std::vector<SCountedDraw>& covered);

// The one counter the wrapped GL calls report to: GL entry points take no context of ours.
CDrawKinds& DrawKinds();
