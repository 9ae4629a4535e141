// The survey's reports as the unseen-frame plan reads them: each frame's line as the surveying
// program writes it reads back as the same frame, and the program's other lines are passed over.
#include "UnseenPlan.h"

#include <gtest/gtest.h>

#include <string>

TEST(UnseenPlan, SurveyLinesReadBackAsTheFramesTheyTell) {
    for (const SSurveyedFrame frame :
         {SSurveyedFrame{0, true}, SSurveyedFrame{16, false}, SSurveyedFrame{193999, true}}) {
        SSurveyedFrame read;
        read.time = -1;
        ASSERT_TRUE(ReadSurveyLine(SurveyLine(frame), read)) << SurveyLine(frame);
        EXPECT_EQ(read.time, frame.time);
        EXPECT_EQ(read.cleared, frame.cleared);
    }
    EXPECT_EQ(SurveyLine(SSurveyedFrame{1000, true}), "1000 1");
    EXPECT_EQ(SurveyLine(SSurveyedFrame{1017, false}), "1017 0");

    const struct {
        const char* line;
        bool frame;
    } cases[] = {
        {"250 1", true},
        {"250 0", true},
        {"loaded brimsel.zaplex: 40 events, the show lasts 3:14.000", false},
        {"played brimsel.zaplex 0:00.000-0:01.000: 60 frames", false},
        {"250 1 more", false},
        {"250 1x", false},
        {"250", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SSurveyedFrame read;
        EXPECT_EQ(ReadSurveyLine(c.line, read), c.frame) << c.line;
    }
}
