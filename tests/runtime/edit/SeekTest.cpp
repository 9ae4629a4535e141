// Where the seek keys take the show: the frame grid, one- and five-second jumps, scene starts,
// Home and End, and what happens at either end of the show.
#include "Timeline.h"
#include "edit/Seek.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct SSeekCase {
    const char* what;
    ESeek seek;
    int now;
    bool paused;
    double rate;
    int expectedTime;
    bool expectedPaused;
    bool expectedAtEnd;
};

// A one-minute show started from 0:05.000, with effects starting at these times.
SSeekContext Context(const SSeekCase& c) {
    SSeekContext context;
    context.now = c.now;
    context.paused = c.paused;
    context.frameRate = c.rate;
    context.startTime = 5000;
    context.endTime = 60000;
    context.sceneStarts = {0, 500, 11000, 29000, 31000};
    return context;
}

const SSeekCase kCases[] = {
    // Frame steps land on round(k × 1000 / rate) and pause a playing show.
    {"forward from 0:00 at 60 Hz", ESeek::FrameForward, 0, true, 60.0, 17, true, false},
    {"forward from a grid frame", ESeek::FrameForward, 17, true, 60.0, 33, true, false},
    {"forward from between frames", ESeek::FrameForward, 20, true, 60.0, 33, true, false},
    {"forward pauses a playing show", ESeek::FrameForward, 1000, false, 60.0, 1017, true, false},
    {"forward at 50 Hz", ESeek::FrameForward, 40, true, 50.0, 60, true, false},
    {"back from a grid frame", ESeek::FrameBack, 33, true, 60.0, 17, true, false},
    {"back from between frames", ESeek::FrameBack, 34, true, 60.0, 33, true, false},
    {"back at 50 Hz", ESeek::FrameBack, 17, true, 50.0, 0, true, false},
    {"back at 0:00 stays", ESeek::FrameBack, 0, true, 60.0, 0, true, false},
    {"forward onto the end stops before it", ESeek::FrameForward, 59990, true, 60.0, 59999, true,
     true},
    // Jumps keep the clock's state, stop at 0:00, and stop paused at the last frame.
    {"one second on, playing", ESeek::Forward1s, 10000, false, 60.0, 11000, false, false},
    {"one second back, paused", ESeek::Back1s, 10000, true, 60.0, 9000, true, false},
    {"one second back from 0:00.500", ESeek::Back1s, 500, false, 60.0, 0, false, false},
    {"five seconds back", ESeek::Back5s, 30000, true, 60.0, 25000, true, false},
    {"five seconds on to just before the end", ESeek::Forward5s, 54999, false, 60.0, 59999, false,
     false},
    {"five seconds on to the end", ESeek::Forward5s, 55000, false, 60.0, 59999, true, true},
    {"five seconds on past the end", ESeek::Forward5s, 58000, false, 60.0, 59999, true, true},
    {"one second on past the end", ESeek::Forward1s, 59500, false, 60.0, 59999, true, true},
    // Scenes: the next start after now; the one before, unless now is just after a start.
    {"next scene from before one", ESeek::NextScene, 10999, false, 60.0, 11000, false, false},
    {"next scene from a start", ESeek::NextScene, 11000, false, 60.0, 29000, false, false},
    {"next scene after the last", ESeek::NextScene, 31000, false, 60.0, 59999, true, true},
    {"previous scene well inside one", ESeek::PreviousScene, 11600, true, 60.0, 11000, true, false},
    {"previous scene just after a start", ESeek::PreviousScene, 11200, false, 60.0, 500, false,
     false},
    {"previous scene from a start", ESeek::PreviousScene, 29000, false, 60.0, 11000, false, false},
    {"previous scene before the first", ESeek::PreviousScene, 300, false, 60.0, 0, false, false},
    // Home goes to where the show was started from, End to its last five seconds.
    {"home keeps a pause", ESeek::Home, 40000, true, 60.0, 5000, true, false},
    {"end", ESeek::End, 10000, false, 60.0, 55000, false, false},
    {"end from the last seconds", ESeek::End, 58000, true, 60.0, 55000, true, false},
};

TEST(Seek, KeysTakeTheShowWhereTheySay) {
    for (const SSeekCase& c : kCases) {
        const SSeekResult result = SeekTarget(c.seek, Context(c));
        EXPECT_EQ(result.time, c.expectedTime) << c.what;
        EXPECT_EQ(result.paused, c.expectedPaused) << c.what;
        EXPECT_EQ(result.atEnd, c.expectedAtEnd) << c.what;
    }
}

// Stepping frame by frame visits exactly the frames a headless run at that rate draws, both
// ways.
TEST(Seek, FrameStepsWalkTheHeadlessGrid) {
    for (const double rate : {60.0, 50.0, 30.0, 144.0}) {
        SSeekContext context;
        context.endTime = 60000;
        context.paused = true;
        context.frameRate = rate;
        std::vector<int> forward;
        for (int i = 0; i < 300; ++i) {
            context.now = SeekTarget(ESeek::FrameForward, context).time;
            forward.push_back(context.now);
        }
        for (int i = 0; i < 300; ++i) {
            EXPECT_EQ(forward[i], static_cast<int>(std::lround((i + 1) * 1000.0 / rate)))
                << rate << " Hz, step " << i;
        }
        for (int i = 298; i >= -1; --i) {
            context.now = SeekTarget(ESeek::FrameBack, context).time;
            EXPECT_EQ(context.now, i >= 0 ? forward[i] : 0) << rate << " Hz, back to " << i;
        }
    }
}

// A short show: End cannot go before 0:00, and a show shorter than a frame step still stops
// at its last millisecond.
TEST(Seek, ShortShows) {
    SSeekContext context;
    context.endTime = 3000;
    context.now = 1000;
    EXPECT_EQ(SeekTarget(ESeek::End, context).time, 0);
    context.endTime = 10;
    context.now = 0;
    const SSeekResult step = SeekTarget(ESeek::FrameForward, context);
    EXPECT_EQ(step.time, 9);
    EXPECT_TRUE(step.atEnd);
}

TEST(Seek, SceneStartsAreTheScriptsStartTimesBeforeItsEnd) {
    const char* const script = "0 start A layer 0\n"
                               "0 start B layer 1\n"
                               "500 stop A\n"
                               "1000 int B X 1\n"
                               "1500 start A layer 2\n"
                               "1500 start B layer 3\n"
                               "2000 start B layer 1\n"
                               "4000 end\n"
                               "4500 start A layer 0\n";
    STimeline timeline;
    std::vector<SDiagnostic> diagnostics;
    ASSERT_TRUE(ParseTimeline(script, "test", {"A", "B"}, timeline, diagnostics));
    EXPECT_EQ(SceneStarts(timeline), (std::vector<int>{0, 1500, 2000}));
}

} // namespace
