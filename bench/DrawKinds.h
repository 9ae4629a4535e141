// Sorts the pixel work of what is drawn by the kind of fragment it makes: textured or not,
// blended or not, depth-tested or not. The playback benchmark is linked with the GL drawing
// calls wrapped (-Wl,--wrap=glBegin and the others in DrawKinds.cpp); while counting, every
// draw is bracketed by a fragment-shader query and filed under the state it was drawn with.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

enum EDrawKindBit { kDrawTextured = 1, kDrawBlended = 2, kDrawDepthTested = 4 };
const int kDrawKinds = 8;

// Fragment-shader invocations per kind (index: a sum of EDrawKindBit values).
using SKindFragments = std::array<double, kDrawKinds>;

class CDrawKinds {
public:
    // Starts filing draws. Context current.
    void Start();
    // Stops, waits for the draws and returns what they drew, per kind.
    SKindFragments Stop();
    // Gives back the queries; context current.
    void Release();

    // Called by the wrapped GL calls around each draw.
    void BeforeDraw();
    void AfterDraw();

private:
    struct SPending {
        unsigned int query;
        int kind;
    };
    bool m_counting = false;
    bool m_open = false;
    std::vector<unsigned int> m_queries; // reused from frame to frame
    size_t m_used = 0;
    std::vector<SPending> m_pending;
};

// The one filing the wrapped GL calls report to: GL entry points take no context of ours.
CDrawKinds& DrawKinds();
