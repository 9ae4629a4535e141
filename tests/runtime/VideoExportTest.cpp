// Video export as a user runs it: the frames a file holds and their size, pictures the right
// way up, one clear line and no file when ffmpeg is missing or fails, and the progress line on
// a terminal only.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace progrun;

namespace {

// Red all over, for three seconds.
const char* const kRedShow = "0 start CLEAR layer 0\n"
                             "0 int CLEAR CLEARCOLOR 255\n"
                             "3000 end\n";

// Red above, blue below: a picture that shows which way up it is.
const char* const kUpperRedLowerBlue = "0 start CLEAR layer 0\n"
                                       "0 int CLEAR CLEARCOLOR 255\n"
                                       "0 start VIEWPORT layer 1\n"
                                       "0 float VIEWPORT X0 0\n"
                                       "0 float VIEWPORT X1 1\n"
                                       "0 float VIEWPORT Y0 0\n"
                                       "0 float VIEWPORT Y1 0.5\n"
                                       "0 start FADE layer 2\n"
                                       "0 float FADE SRED 0\n"
                                       "0 float FADE SGREEN 0\n"
                                       "0 float FADE SBLUE 1\n"
                                       "0 float FADE SALPHA 1\n"
                                       "0 float FADE DRED 0\n"
                                       "0 float FADE DGREEN 0\n"
                                       "0 float FADE DBLUE 1\n"
                                       "0 float FADE DALPHA 1\n"
                                       "2000 end\n";

// What ffprobe finds in the first video stream, counting the frames by decoding them.
std::map<std::string, std::string> Probe(const std::string& file) {
    const SRun run = Shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                           "stream=codec_name,width,height,pix_fmt,nb_read_frames -of "
                           "default=noprint_wrappers=1 '" +
                           file + "'");
    std::map<std::string, std::string> fields;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) {
            fields[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return fields;
}

// A picture file, or frame `frame` of a video, decoded to RGB rows, top row first.
std::string DecodeRgb(const std::string& file, int frame = 0) {
    return Shell("ffmpeg -v error -i '" + file + "' -vf 'select=eq(n\\," + std::to_string(frame) +
                 ")' -vsync 0 -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null")
        .output;
}

// Mean difference per colour value of two RGB pictures of `width` x `height`; `flipB` reads
// `b` upside down.
double MeanDifference(const std::string& a, const std::string& b, int width, int height,
                      bool flipB) {
    const size_t row = static_cast<size_t>(width) * 3;
    double sum = 0.0;
    for (int y = 0; y < height; ++y) {
        const int yb = flipB ? height - 1 - y : y;
        for (size_t i = 0; i < row; ++i) {
            sum += std::abs(static_cast<unsigned char>(a[y * row + i]) -
                            static_cast<unsigned char>(b[yb * row + i]));
        }
    }
    return sum / (row * height);
}

} // namespace

TEST(VideoExport, FramesAtTheFixedRateAndTheGivenSize) {
    if (!OnPath("ffmpeg") || !OnPath("ffprobe")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    CDataFolder data(kRedShow);
    const struct {
        const char* range;
        int fps;
        const char* size;
        const char* width;
        const char* height;
        const char* frames;
    } cases[] = {
        // Frames at 0, 100, ..., 1900 ms.
        {"--to 2000", 10, "320x180", "320", "180", "20"},
        // Frames at 1000, 1250, ..., 2250 ms, the range written as the script writes times.
        {"--from 0:01.000 --to 0:02.500", 4, "160x90", "160", "90", "6"},
    };
    for (const auto& c : cases) {
        const std::string file = data.Path("export.mp4");
        const SRun run = Shell("env -u DISPLAY " + Brimsel() + " --data " + data.Dir() +
                               " --video " + file + " --fps " + std::to_string(c.fps) + " --size " +
                               c.size + " " + c.range + " 2>&1");
        ASSERT_EQ(run.exitCode, 0) << c.range << "\n" << run.output;
        EXPECT_NE(run.output.find("video written to " + file), std::string::npos) << run.output;
        // Standard error is no terminal here: no progress line.
        EXPECT_EQ(run.output.find('\r'), std::string::npos) << run.output;
        std::map<std::string, std::string> probe = Probe(file);
        EXPECT_EQ(probe["codec_name"], "h264") << c.range;
        EXPECT_EQ(probe["pix_fmt"], "yuv420p") << c.range;
        EXPECT_EQ(probe["width"], c.width) << c.range;
        EXPECT_EQ(probe["height"], c.height) << c.range;
        EXPECT_EQ(probe["nb_read_frames"], c.frames) << c.range;
        EXPECT_EQ(List(data.Dir()),
                  (std::vector<std::string>{"brimsel.zaplex", "export.mp4", "textures"}));
        std::remove(file.c_str());
    }
}

TEST(VideoExport, FramesStandTheWayUpTheShowDrawsThem) {
    if (!OnPath("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    CDataFolder data(kUpperRedLowerBlue);
    const std::string common =
        "env -u DISPLAY " + Brimsel() + " --data " + data.Dir() + " --fps 10 --size 64x36 ";
    ASSERT_EQ(
        Shell(common + "--headless --shots 500 --out " + data.Dir() + " >/dev/null 2>&1").exitCode,
        0);
    ASSERT_EQ(
        Shell(common + "--video " + data.Path("v.mp4") + " --to 1000 >/dev/null 2>&1").exitCode, 0);
    const std::string shot = DecodeRgb(data.Path("shot_500.png"));
    const std::string frame = DecodeRgb(data.Path("v.mp4"), 5);
    ASSERT_EQ(shot.size(), 64u * 36u * 3u);
    ASSERT_EQ(frame.size(), shot.size());
    // The top row is red and the bottom row blue in the screenshot.
    EXPECT_GT(static_cast<unsigned char>(shot[0]), 200);
    EXPECT_GT(static_cast<unsigned char>(shot[(35 * 64) * 3 + 2]), 200);
    // The video frame matches the screenshot but for compression, and not upside down.
    EXPECT_LT(MeanDifference(shot, frame, 64, 36, false), 8.0);
    EXPECT_GT(MeanDifference(shot, frame, 64, 36, true), 100.0);
}

TEST(VideoExport, MissingOrFailingFfmpegGivesOneLineAndNoFile) {
    CDataFolder data(kRedShow);
    CTempDir bin;
    // The output ffmpeg is given: its last argument, after the "file:" prefix.
    const std::string output = "for last; do :; done\nout=${last#file:}\n";
    const struct {
        const char* name;
        std::string script; // the ffmpeg found on the PATH; none when empty
        const char* line;
        const char* file;
    } cases[] = {
        {"missing", "",
         "brimsel: cannot export video: ffmpeg is not on the PATH (apt-get "
         "install ffmpeg)",
         "show.mp4"},
        {"refuses at once", "#!/bin/sh\necho \"Unknown encoder 'libx264'\" >&2\nexit 1\n",
         "brimsel: cannot export video to OUT: ffmpeg failed with exit status 1: Unknown "
         "encoder 'libx264'",
         "show.mp4"},
        // Takes every frame and writes its output, then fails: that output must not stay.
        {"fails at the end",
         "#!/bin/sh\n" + output +
             "/bin/cat > \"$out\"\necho 'first line' >&2\n"
             "echo 'No space left on device' >&2\nexit 2\n",
         "brimsel: cannot export video to OUT: ffmpeg failed with exit status 2: No space left "
         "on device",
         "show.mp4"},
        {"is killed", "#!/bin/sh\n/bin/kill -9 $$\n",
         "brimsel: cannot export video to OUT: ffmpeg was stopped by signal 9", "show.mp4"},
        // Takes every frame and says it succeeded, but leaves the file empty.
        {"writes nothing", "#!/bin/sh\n/bin/cat > /dev/null\nexit 0\n",
         "brimsel: cannot export video to OUT: ffmpeg wrote nothing", "show.mp4"},
        {"unknown container", "#!/bin/sh\nexit 0\n",
         "brimsel: cannot export video to OUT: no container for its name (use .mp4, .mkv, .mov, "
         ".webm, .avi, .ts, .flv or .nut)",
         "show.xyz"},
    };
    for (const auto& c : cases) {
        CTempDir out;
        const std::string file = out.Path(c.file);
        // An earlier export stays as it was when this one fails.
        WriteFile(file, "earlier export");
        std::remove(bin.Path("ffmpeg").c_str());
        if (!c.script.empty()) {
            WriteFile(bin.Path("ffmpeg"), c.script, true);
        }
        const SRun run =
            Shell("env -u DISPLAY PATH=" + bin.Dir() + " " + Brimsel() + " --data " + data.Dir() +
                  " --video " + file + " --fps 10 --size 64x36 2>&1 >/dev/null");
        std::string line = c.line;
        const size_t at = line.find("OUT");
        if (at != std::string::npos) {
            line.replace(at, 3, file);
        }
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_EQ(run.output, line + "\n") << c.name;
        EXPECT_EQ(List(out.Dir()), std::vector<std::string>{c.file}) << c.name;
        EXPECT_EQ(ReadFile(file), "earlier export") << c.name;
    }
}

TEST(VideoExport, ProgressLineOnATerminal) {
    if (!OnPath("ffmpeg") || !OnPath("script")) {
        GTEST_SKIP() << "needs ffmpeg and script(1)";
    }
    CDataFolder data(kRedShow);
    // script(1) gives the program a terminal and copies what it shows.
    const SRun run =
        Shell("env -u DISPLAY script -qefc \"" + Brimsel() + " --data " + data.Dir() + " --video " +
              data.Path("v.mp4") + " --fps 10 --size 64x36 --to 1000\" /dev/null");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string last = "\r[####################] 100%  frame 10/10  ";
    const size_t done = run.output.find(last);
    ASSERT_NE(done, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(last, done + 1), std::string::npos) << "drawn twice";
    // The line ends before the next one starts.
    const size_t end = run.output.find_first_of("\r\n", done + 1);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(run.output.compare(end, 2, "\r\n"), 0) << run.output;
    EXPECT_EQ(run.output.find("video written to", done), end + 2) << run.output;
}

// Ctrl-C reaches the whole process group, ffmpeg included: the export stops with one line and
// leaves nothing behind.
TEST(VideoExport, InterruptedExportLeavesNoFile) {
    if (!OnPath("ffmpeg") || !OnPath("setsid")) {
        GTEST_SKIP() << "needs ffmpeg and setsid";
    }
    CDataFolder data("0 start CLEAR layer 0\n"
                     "600000 end\n");
    CTempDir out;
    const SRun run = Shell("cd '" + out.Dir() + "' && env -u DISPLAY setsid " + Brimsel() +
                           " --data " + data.Dir() +
                           " --video long.mp4 --fps 30 --size 320x180 2>err.txt >/dev/null &\n"
                           "pid=$!\n"
                           "n=0\n"
                           "while ! ls -A '" +
                           out.Dir() +
                           "' | grep -q '^\\.long\\.mp4\\..*\\.partial$' && "
                           "[ $n -lt 200 ]; do\n"
                           "    sleep 0.1; n=$((n + 1))\n"
                           "done\n"
                           "sleep 0.5\n"
                           "kill -INT -$pid\n"
                           "wait $pid\n"
                           "echo $?");
    EXPECT_EQ(run.output, "1\n");
    EXPECT_EQ(ReadFile(out.Path("err.txt")),
              "brimsel: video export interrupted; no file written\n");
    EXPECT_EQ(List(out.Dir()), std::vector<std::string>{"err.txt"});
}

// What may stand under the file's name, or under the fixed hidden name exports once used,
// before an export: a planted link is never followed, an earlier file is replaced with a line
// that says so, and nothing is left beside the file.
TEST(VideoExport, WhatStandsUnderTheNamesBeforehand) {
    if (!OnPath("ffmpeg") || !OnPath("ffprobe")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    CDataFolder data(kRedShow);
    const struct {
        const char* name;
        const char* setup; // shell lines run in the output folder first
        bool replacing;
        std::vector<std::string> after; // the output folder's names afterwards
        const char* link; // where .partial-show.mp4 points afterwards; "" when it is gone
    } cases[] = {
        {"nothing", "", false, {"show.mp4", "victim"}, ""},
        {"an earlier export", "echo earlier > show.mp4\n", true, {"show.mp4", "victim"}, ""},
        {"a link at the old hidden name",
         "ln -s victim .partial-show.mp4\n",
         false,
         {".partial-show.mp4", "show.mp4", "victim"},
         "victim"},
        {"a dangling link at the old hidden name",
         "ln -s gone .partial-show.mp4\n",
         false,
         {".partial-show.mp4", "show.mp4", "victim"},
         "gone"},
        // The link itself is replaced; what it pointed at stays as it was.
        {"a link under the name", "ln -s victim show.mp4\n", true, {"show.mp4", "victim"}, ""},
    };
    for (const auto& c : cases) {
        CTempDir out;
        WriteFile(out.Path("victim"), "the victim's own words");
        ASSERT_EQ(Shell("cd '" + out.Dir() + "' || exit 1\n" + c.setup).exitCode, 0) << c.name;
        const std::string file = out.Path("show.mp4");
        const SRun run = Shell("env -u DISPLAY " + Brimsel() + " --data " + data.Dir() +
                               " --video " + file + " --fps 10 --size 64x36 --to 1000 2>&1");
        EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << run.output;
        EXPECT_EQ(LinesStartingWith(run.output, "replacing existing " + file).size(),
                  c.replacing ? 1u : 0u)
            << c.name << "\n"
            << run.output;
        EXPECT_EQ(ReadFile(out.Path("victim")), "the victim's own words") << c.name;
        EXPECT_EQ(List(out.Dir()), c.after) << c.name;
        EXPECT_EQ(Probe(file)["nb_read_frames"], "10") << c.name;
        const std::string link = Shell("readlink '" + out.Path(".partial-show.mp4") + "'").output;
        EXPECT_EQ(link, c.link[0] != '\0' ? std::string(c.link) + "\n" : "") << c.name;
    }
}

// Two exports to one name at once: ffmpeg stand-ins that each wait until both are running, so
// that both exports are under way together. Only one may say it wrote the file.
TEST(VideoExport, TwoExportsToOneNameAtOnceKeepOneFile) {
    CDataFolder data(kRedShow);
    CTempDir bin;
    CTempDir started;
    CTempDir out;
    WriteFile(bin.Path("ffmpeg"),
              "#!/bin/sh\n"
              "for last; do :; done\n"
              "out=${last#file:}\n"
              "/bin/touch \"$STARTED/$$\"\n"
              "n=0\n"
              "while [ \"$(/bin/ls \"$STARTED\" | /usr/bin/wc -l)\" -lt 2 ] && [ $n -lt 600 ]; do\n"
              "    /bin/sleep 0.05; n=$((n + 1))\n"
              "done\n"
              "/bin/cat > \"$out\"\n",
              true);
    const std::string file = out.Path("same.mp4");
    const std::string export_ = "env -u DISPLAY STARTED=" + started.Dir() + " PATH=" + bin.Dir() +
                                " " + Brimsel() + " --data " + data.Dir() + " --video " + file +
                                " --fps 10 --size 64x36 --to 1000";
    const SRun run = Shell("(" + export_ + " >'" + out.Path("a.txt") + "' 2>&1; echo $? >'" +
                           out.Path("a.rc") + "') &\n(" + export_ + " >'" + out.Path("b.txt") +
                           "' 2>&1; echo $? >'" + out.Path("b.rc") + "') &\nwait");
    ASSERT_EQ(List(started.Dir()).size(), 2u) << "both stand-ins ran";
    const std::string codes = ReadFile(out.Path("a.rc")) + ReadFile(out.Path("b.rc"));
    EXPECT_TRUE(codes == "0\n1\n" || codes == "1\n0\n") << codes;
    const std::string said = ReadFile(out.Path("a.txt")) + ReadFile(out.Path("b.txt"));
    EXPECT_EQ(LinesStartingWith(said, "video written to " + file).size(), 1u) << said;
    EXPECT_EQ(LinesStartingWith(said, "brimsel: cannot export video to " + file +
                                          ": another export wrote it while this one ran; this "
                                          "one is not kept")
                  .size(),
              1u)
        << said;
    EXPECT_EQ(List(out.Dir()),
              (std::vector<std::string>{"a.rc", "a.txt", "b.rc", "b.txt", "same.mp4"}));
}
