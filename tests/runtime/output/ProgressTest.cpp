// The progress line of a video export: what one state of it reads, and how it is redrawn in
// place on a terminal and kept off anything else.
#include "Progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Everything written to a temporary file so far.
std::string Written(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[1024];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
    }
    return text;
}

size_t Count(const std::string& text, char c) {
    size_t n = 0;
    for (char t : text) {
        n += t == c ? 1 : 0;
    }
    return n;
}

} // namespace

TEST(Progress, LineReadsBarPercentFrameRateAndTimeLeft) {
    const struct {
        int done;
        int total;
        double seconds;
        const char* line;
    } cases[] = {
        {0, 300, 0.0, "[....................]   0%  frame 0/300  -- fps  -- left"},
        {1, 300, 0.0, "[....................]   0%  frame 1/300  -- fps  -- left"},
        // 150 frames in 5 s: 30 fps, so 150 more take 5 s.
        {150, 300, 5.0, "[##########..........]  50%  frame 150/300  30.0 fps  0:05 left"},
        // The percentage and the bar round down: 299 of 300 is not done yet.
        {299, 300, 10.0, "[###################.]  99%  frame 299/300  29.9 fps  0:00 left"},
        {300, 300, 10.0, "[####################] 100%  frame 300/300  30.0 fps  0:00 left"},
        // 10 of 7210 frames at 2 fps: 3600 s left, shown in minutes.
        {10, 7210, 5.0, "[....................]   0%  frame 10/7210  2.0 fps  60:00 left"},
        // Time left rounds to the nearest second.
        {20, 50, 10.0, "[########............]  40%  frame 20/50  2.0 fps  0:15 left"},
        {1, 4, 1.5, "[#####...............]  25%  frame 1/4  0.7 fps  0:05 left"},
        // An empty export is complete at once.
        {0, 0, 0.0, "[####################] 100%  frame 0/0  -- fps  -- left"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatProgress(c.done, c.total, c.seconds), c.line)
            << c.done << "/" << c.total << " after " << c.seconds << " s";
    }
}

TEST(Progress, RedrawsInPlaceAtMostTenTimesASecondAndEndsTheLine) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        CProgressLine progress(out, true, 100);
        progress.Update(1, 0.01);
        progress.Update(2, 0.05); // too soon after the first: not drawn
        progress.Update(30, 0.12);
        progress.Update(31, 0.15);  // too soon again
        progress.Update(100, 0.16); // the last frame is always drawn
        progress.Finish();
        progress.Finish(); // a second newline would leave an empty line
    }
    const std::string text = Written(out);
    std::fclose(out);
    EXPECT_EQ(Count(text, '\r'), 3u) << text;
    EXPECT_EQ(Count(text, '\n'), 1u) << text;
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text.find("\r" + FormatProgress(1, 100, 0.01)), std::string::npos) << text;
    EXPECT_NE(text.find("\r" + FormatProgress(30, 100, 0.12)), std::string::npos) << text;
    EXPECT_NE(text.find("\r" + FormatProgress(100, 100, 0.16) + "\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("frame 2/100"), std::string::npos) << text;
    EXPECT_EQ(text.find("frame 31/100"), std::string::npos) << text;
}

TEST(Progress, ShorterLineBlanksTheRestOfTheLongerOne) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    CProgressLine progress(out, true, 9);
    progress.Update(1, 0.001); // 1000.0 fps
    progress.Update(9, 90.0);  // 0.1 fps: three characters shorter
    progress.Finish();
    const std::string text = Written(out);
    std::fclose(out);
    const std::string first = FormatProgress(1, 9, 0.001);
    const std::string second = FormatProgress(9, 9, 90.0);
    ASSERT_EQ(first.size(), second.size() + 3) << first << " | " << second;
    EXPECT_EQ(text, "\r" + first + "\r" + second + "   \n");
}

TEST(Progress, NothingOnOutputThatIsNoTerminal) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        CProgressLine progress(out, false, 20);
        for (int frame = 1; frame <= 20; ++frame) {
            progress.Update(frame, frame * 0.5);
        }
        progress.Finish();
    }
    EXPECT_EQ(Written(out), "");
    std::fclose(out);
}
