// Where finished frames go besides the screen: shots, a video file, the frame check, a file of
// frame hashes. The show hands every frame it draws to each output in its list, in order, and
// tells each one once how the show ended. A new kind of output is one class and one line where
// the show builds its list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CFrameBuffer;

// One drawn frame as the outputs see it. The pixels are read back from the drawing area the
// first time an output asks for them and shared by every output after it.
class CFrame {
public:
    // `index` counts the frames handed to the outputs, from 0.
    CFrame(const CFrameBuffer& area, int time, long long index)
        : m_area(area), m_time(time), m_index(index) {}
    const CFrameBuffer& Area() const { return m_area; }
    int Time() const { return m_time; } // show time, ms
    long long Index() const { return m_index; }
    // RGBA8, row 0 at the bottom, Area().Width() x Area().Height(). Context current.
    const std::vector<uint8_t>& Pixels();
    // Times the pixels were read back for this frame: 0 or 1.
    int Readbacks() const { return m_readbacks; }

private:
    const CFrameBuffer& m_area;
    int m_time;
    long long m_index;
    std::vector<uint8_t> m_pixels;
    int m_readbacks = 0;
};

// How a show ended, told to every output at the end.
struct SShowEnd {
    enum EHow {
        Played,      // reached its end, or the viewer quit, or an output had all it wanted
        Failed,      // something failed: an output, a GL error, a run that held on to memory
        Interrupted, // Ctrl-C or SIGTERM
    } how = Played;
    int endTime = 0; // show time at which the show stops, ms
    int glErrors = 0;
};

class CFrameOutput {
public:
    virtual ~CFrameOutput() = default;
    // Takes one frame. False when the output cannot go on, with one line saying why.
    virtual bool Take(CFrame& frame, std::string& error) = 0;
    // The show is over. False when the output failed to finish or the end is a failure for it;
    // `error` then says why, or stays empty when the show has said it already.
    virtual bool Finish(const SShowEnd& end, std::string& error) = 0;
    // Whether this output takes the frame at show time `time` (ms). A headless run draws a
    // frame that no output takes small, since no one sees its pixels.
    virtual bool Wants(int /*time*/) const { return true; }
    // False when this output takes only some frames (Wants says which).
    virtual bool TakesEveryFrame() const { return true; }
    // Show times (ms) of the frames this output keeps while taking only some: each the first
    // frame at or after its time, whose picture shows what the frames before it drew.
    virtual std::vector<int> KeptTimes() const { return {}; }
    // True when this output wants no more frames and the show may stop early for it.
    virtual bool Ended() const { return false; }
    // True when this output needs every frame to the show's end: no other output may stop
    // the show before it.
    virtual bool NeedsWholeShow() const { return false; }
};
