// The outputs a frame goes to, on real headless GL: the pixels read back once for all of them,
// which frame each shot keeps and when the shots have all they want, the hash file's lines and
// the verify report, and what each does when the show did not play to its end.
#include "Console.h"
#include "FrameBuffer.h"
#include "FrameOutput.h"
#include "HashFileOutput.h"
#include "HeadlessGL.h"
#include "ImageFile.h"
#include "ShotsOutput.h"
#include "VerifyOutput.h"
#include "tests/runtime/ProgramRun.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace progrun;

namespace {

// The height is even, so Draw splits a frame into two halves of 18 rows.
const int kWidth = 64;
const int kHeight = 36;

struct SColour {
    float r, g, b;
};

// Draws a frame of one colour, or of two when `lower` differs: `upper` above, `lower` below.
void Draw(const CHeadlessGL& gl, SColour upper, SColour lower) {
    gl.Area().BeginFrame();
    // The first clear fills the whole area with the upper colour; the second is cut by the scissor
    // to GL rows 0 to 17. GL counts rows from the bottom, so those are the lower half. The scissor
    // is switched off again because it would also limit the next frame's first clear.
    glClearColor(upper.r, upper.g, upper.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kWidth, kHeight / 2);
    glClearColor(lower.r, lower.g, lower.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

void Draw(const CHeadlessGL& gl, SColour colour) {
    Draw(gl, colour, colour);
}

const SColour kBlack = {0.0f, 0.0f, 0.0f};
const SColour kRed = {1.0f, 0.0f, 0.0f};
const SColour kBlue = {0.0f, 0.0f, 1.0f};

// Builds what Finish is told about the show. The end time is in milliseconds, and glErrors is
// simply the number to report, with no real GL error behind it.
SShowEnd End(SShowEnd::EHow how, int endTime, int glErrors = 0) {
    SShowEnd end;
    end.how = how;
    end.endTime = endTime;
    end.glErrors = glErrors;
    return end;
}

} // namespace

// Three kinds of output take the same CFrame. Making the frame reads nothing back, and after all
// three have taken it the count is 1, so they share one copy. The shot is asked for at 0 ms, the
// frame's own time, so that output has a picture to write too.
TEST(FrameOutputs, PixelsAreReadOnceAndSharedByEveryOutput) {
    CHeadlessGL gl(kWidth, kHeight);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    CTempDir dir;
    std::string error;
    std::vector<std::unique_ptr<CFrameOutput>> outputs;
    outputs.push_back(std::make_unique<CVerifyOutput>());
    outputs.push_back(CHashFileOutput::Open(dir.Path("hashes.txt"), error));
    ASSERT_NE(outputs.back(), nullptr) << error;
    CConsole console;
    console.SetEcho(false);
    outputs.push_back(CShotsOutput::Open({0}, dir.Dir(), 60, 0, console, error));
    ASSERT_NE(outputs.back(), nullptr) << error;

    Draw(gl, kRed);
    CFrame frame(gl.Area(), 0, 0);
    EXPECT_EQ(frame.Readbacks(), 0);
    for (const auto& output : outputs) {
        EXPECT_TRUE(output->Take(frame, error)) << error;
    }
    EXPECT_EQ(frame.Readbacks(), 1);
    // Asking for the pixels once more gives the same bytes as a direct read and leaves the count
    // at 1.
    EXPECT_EQ(frame.Pixels(), gl.Read());
    EXPECT_EQ(frame.Readbacks(), 1);
}

// Each row: the shots asked for, the frames drawn (time and colour), then how the show ended.
TEST(FrameOutputs, ShotsKeepTheFirstFrameAtOrAfterTheirTime) {
    CHeadlessGL gl(kWidth, kHeight);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    struct SDrawn {
        int time;
        SColour colour;
    };
    // Each pair in kept joins a shot's time to an index into frames. With a shot at 500 and frames
    // at 0, 400 and 600, the first frame not before 500 is index 2, the red one. One frame can
    // serve several shots: the frame at 300 is the first for both 0 and 250.
    const struct {
        const char* name;
        std::vector<int> shots;
        std::vector<SDrawn> frames;
        std::vector<std::pair<int, int>> kept; // shot time, index of the frame it holds
        bool ended;                            // no shot left to write
        SShowEnd::EHow how;
        const char* error; // of Finish; "" when it succeeds
    } cases[] = {
        {"a shot between two frames",
         {500},
         {{0, kBlack}, {400, kBlue}, {600, kRed}},
         {{500, 2}},
         true,
         SShowEnd::Played,
         ""},
        {"a shot exactly at a frame",
         {400},
         {{0, kBlack}, {400, kBlue}},
         {{400, 1}},
         true,
         SShowEnd::Played,
         ""},
        {"two shots from one frame",
         {0, 250},
         {{300, kBlue}},
         {{0, 0}, {250, 0}},
         true,
         SShowEnd::Played,
         ""},
        {"a shot after the end",
         {100, 700},
         {{0, kBlack}, {100, kRed}},
         {{100, 1}},
         false,
         SShowEnd::Played,
         "shot at 700 ms lies after the end of the show (0:00.200)"},
        {"a shot left when the show failed", {700}, {{0, kBlack}}, {}, false, SShowEnd::Failed, ""},
        {"a shot left when the show was interrupted",
         {700},
         {{0, kBlack}},
         {},
         false,
         SShowEnd::Interrupted,
         ""},
    };
    for (const auto& c : cases) {
        CTempDir dir;
        // The wanted frame goes into this second folder through WritePngBottomUp, and the two PNG
        // files are then compared byte for byte.
        CTempDir expected;
        std::string error;
        CConsole console;
        console.SetEcho(false);
        std::unique_ptr<CShotsOutput> shots =
            CShotsOutput::Open(c.shots, dir.Path("out"), 60, 0, console, error);
        ASSERT_NE(shots, nullptr) << c.name << ": " << error;
        std::vector<std::vector<uint8_t>> drawn;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            Draw(gl, c.frames[i].colour);
            // The pixels are copied out now, because the next Draw paints over the same area.
            drawn.push_back(gl.Read());
            CFrame frame(gl.Area(), c.frames[i].time, static_cast<long long>(i));
            EXPECT_TRUE(shots->Take(frame, error)) << c.name << ": " << error;
        }
        // Checked before Finish, while the show could still go on: with a shot at 700 and frames
        // only up to 100, one shot is still open and Ended is false.
        EXPECT_EQ(shots->Ended(), c.ended) << c.name;
        std::vector<std::string> names;
        for (const auto& kept : c.kept) {
            const std::string name = "shot_" + std::to_string(kept.first) + ".png";
            names.push_back(name);
            ASSERT_TRUE(
                WritePngBottomUp(expected.Path(name), kWidth, kHeight, drawn[kept.second], error))
                << error;
            EXPECT_EQ(ReadFile(dir.Path("out/" + name)), ReadFile(expected.Path(name)))
                << c.name << ": " << name;
        }
        // Names are sorted as text to compare with List. Comparing the whole folder also catches a
        // file that should not be there, as in the rows that keep no shot.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(List(dir.Path("out")), names) << c.name;
        std::string finished;
        // The show is said to end at 200 ms in each row. A shot still open is an error only if the
        // show played to its end; after a failure or an interruption Finish succeeds and the
        // message stays empty.
        EXPECT_EQ(shots->Finish(End(c.how, 200), finished), c.error[0] == '\0') << c.name;
        EXPECT_EQ(finished, c.error) << c.name;
    }
}

TEST(FrameOutputs, ShotsSayWhenTheirFolderCannotBeMade) {
    CTempDir dir;
    // A plain file in the parent's place makes creating the folder fail whatever rights the user
    // has.
    WriteFile(dir.Path("file"), "a file, not a folder");
    std::string error;
    CConsole console;
    console.SetEcho(false);
    EXPECT_EQ(CShotsOutput::Open({0}, dir.Path("file/shots"), 60, 0, console, error), nullptr);
    EXPECT_EQ(error.rfind("cannot create the shots folder: ", 0), 0u) << error;
}

TEST(FrameOutputs, HashFileHasALinePerFrameWhenTheShowPlayedToItsEnd) {
    CHeadlessGL gl(kWidth, kHeight);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    const struct {
        const char* name;
        SShowEnd::EHow how;
        bool written;
    } cases[] = {
        {"played", SShowEnd::Played, true},
        {"failed", SShowEnd::Failed, false},
        {"interrupted", SShowEnd::Interrupted, false},
    };
    for (const auto& c : cases) {
        CTempDir dir;
        std::string error;
        std::unique_ptr<CHashFileOutput> hashes =
            CHashFileOutput::Open(dir.Path("hashes.txt"), error);
        ASSERT_NE(hashes, nullptr) << error;
        const SColour colours[] = {kRed, kBlue, kRed};
        for (int i = 0; i < 3; ++i) {
            Draw(gl, colours[i]);
            CFrame frame(gl.Area(), i * 100, i);
            EXPECT_TRUE(hashes->Take(frame, error)) << error;
        }
        // Finish succeeds in all three rows. A show that failed or was interrupted is no error for
        // this output, but its folder has to be empty afterwards, with neither a hash file nor a
        // temporary one.
        EXPECT_TRUE(hashes->Finish(End(c.how, 300), error)) << c.name << ": " << error;
        if (!c.written) {
            EXPECT_EQ(List(dir.Dir()), std::vector<std::string>{}) << c.name;
            continue;
        }
        const std::vector<std::string> lines =
            LinesStartingWith(ReadFile(dir.Path("hashes.txt")), "");
        ASSERT_EQ(lines.size(), 3u) << c.name;
        const int times[] = {0, 100, 200};
        std::string hash[3];
        for (int i = 0; i < 3; ++i) {
            // A line is the frame's time in milliseconds, a space and 16 lowercase hex digits, so
            // the second line starts with "100 ".
            const std::string prefix = std::to_string(times[i]) + " ";
            ASSERT_EQ(lines[i].rfind(prefix, 0), 0u) << lines[i];
            hash[i] = lines[i].substr(prefix.size());
            EXPECT_EQ(hash[i].size(), 16u) << lines[i];
            EXPECT_EQ(hash[i].find_first_not_of("0123456789abcdef"), std::string::npos) << lines[i];
        }
        // The frames at 0 and 200 are both red, so equal hashes also show that the time plays no
        // part in the hash.
        EXPECT_EQ(hash[0], hash[2]) << "the same picture";
        EXPECT_NE(hash[0], hash[1]) << "different pictures";
    }
}

TEST(FrameOutputs, HashFileSaysAtOnceWhenItCannotBeWritten) {
    CTempDir dir;
    // Nothing creates the folder "missing", so Open itself has to fail, before a frame is drawn.
    const std::string path = dir.Path("missing/hashes.txt");
    std::string error;
    EXPECT_EQ(CHashFileOutput::Open(path, error), nullptr);
    EXPECT_EQ(error.rfind("cannot write " + path + ": ", 0), 0u) << error;
}

// Frames that are one colour all over make stretches; a frame of two colours ends one.
TEST(FrameOutputs, VerifyReportsOneColourStretches) {
    CHeadlessGL gl(kWidth, kHeight);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    struct SDrawn {
        SColour upper;
        SColour lower;
    };
    // A stretch runs from its first frame to the next frame of two colours, or to the end of the
    // show. In the first row black starts at 0 and the frame at 200 ends it; red starts at 300 and
    // lasts to the end at 500. Blue followed by black stays one stretch, reported with its first
    // and last colour.
    const struct {
        const char* name;
        std::vector<SDrawn> frames; // 100 ms apart from 0
        SShowEnd::EHow how;
        const char* report;
    } cases[] = {
        {"a fade to black, a picture, then red to the end",
         {{kBlack, kBlack}, {kBlack, kBlack}, {kRed, kBlue}, {kRed, kRed}},
         SShowEnd::Played,
         "one colour: 0:00.000-0:00.200 black\n"
         "one colour: 0:00.300-0:00.500 (255,0,0)\n"
         "verify: 4 frames, 2 GL errors, 2 one-colour stretches\n"},
        {"one stretch changing colour",
         {{kRed, kBlue}, {kBlue, kBlue}, {kBlack, kBlack}},
         SShowEnd::Played,
         "one colour: 0:00.100-0:00.500 (0,0,255) to black\n"
         "verify: 3 frames, 2 GL errors, 1 one-colour stretches\n"},
        {"no report when interrupted", {{kBlack, kBlack}}, SShowEnd::Interrupted, ""},
        {"no report when failed", {{kBlack, kBlack}}, SShowEnd::Failed, ""},
    };
    for (const auto& c : cases) {
        CVerifyOutput verify;
        std::string error;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            Draw(gl, c.frames[i].upper, c.frames[i].lower);
            CFrame frame(gl.Area(), static_cast<int>(i) * 100, static_cast<long long>(i));
            EXPECT_TRUE(verify.Take(frame, error)) << error;
        }
        // The report goes to standard output, so only Finish is captured, and the flush brings any
        // buffered text into the capture before it is read.
        testing::internal::CaptureStdout();
        // The 2 passed here is the GL error count in the expected reports. A show that failed or
        // was interrupted still finishes with success, but prints nothing.
        const bool finished = verify.Finish(End(c.how, 500, 2), error);
        std::fflush(stdout);
        const std::string report = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(finished) << c.name;
        EXPECT_EQ(report, c.report) << c.name;
    }
}
