// Video export as a user runs it: the frames a file holds and their size, pictures the right
// way up, the container the name asks for with BT.709 colours players decode as drawn, the
// index before the frames, quality against a shot of the same time, PNG frame sequences, a
// refused name before anything renders, all ffmpeg said and no file when it is missing or
// fails, and the progress line on a terminal only.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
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
    return ProbeStream(file, "v:0", "codec_name,width,height,pix_fmt,nb_read_frames",
                       "-count_frames");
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

// The top-level boxes of an ISO media file (MP4, MOV) in file order: "ftyp", "moov", ...
std::vector<std::string> TopLevelBoxes(const std::string& bytes) {
    std::vector<std::string> boxes;
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
        uint64_t size = 0;
        for (size_t i = 0; i < 4; ++i) {
            size = (size << 8) | static_cast<unsigned char>(bytes[at + i]);
        }
        boxes.push_back(bytes.substr(at + 4, 4));
        if (size == 1 && at + 16 <= bytes.size()) {
            size = 0;
            for (size_t i = 8; i < 16; ++i) {
                size = (size << 8) | static_cast<unsigned char>(bytes[at + i]);
            }
        } else if (size == 0) {
            size = bytes.size() - at;
        }
        if (size < 8) {
            boxes.push_back("(broken)");
            break;
        }
        at += size;
    }
    return boxes;
}

// Frame `frame` of a video decoded to RGB rows as players decode BT.709 limited-range video.
std::string DecodeBt709(const std::string& file, int frame) {
    return Shell("ffmpeg -v error -i '" + file + "' -vf 'select=eq(n\\," + std::to_string(frame) +
                 "),scale=in_color_matrix=bt709:in_range=tv,format=rgb24' -vsync 0 -frames:v 1 "
                 "-f rawvideo - 2>/dev/null")
        .output;
}

// Largest difference of any colour value of an RGB picture from `rgb`.
int MaxDeviation(const std::string& picture, const int rgb[3]) {
    int worst = 0;
    for (size_t i = 0; i < picture.size(); ++i) {
        worst = std::max(worst, std::abs(static_cast<unsigned char>(picture[i]) - rgb[i % 3]));
    }
    return worst;
}

// The peak signal-to-noise ratio of frame `frame` of `video`, decoded as BT.709, against the
// picture `png`, in dB; 0 when ffmpeg gives none.
double Psnr(const std::string& video, int frame, const std::string& png) {
    const SRun run =
        Shell("ffmpeg -v info -nostats -i '" + video + "' -i '" + png +
              "' -filter_complex '[0:v]select=eq(n\\," + std::to_string(frame) +
              "),scale=in_color_matrix=bt709:in_range=tv,format=rgb24[v];[1:v]format=rgb24[s];"
              "[v][s]psnr' -frames:v 1 -f null - 2>&1");
    const size_t at = run.output.find("average:");
    return at == std::string::npos ? 0.0 : std::atof(run.output.c_str() + at + 8);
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
        // Everything ffmpeg said reaches the user, each of its lines below the reason.
        {"fails at the end",
         "#!/bin/sh\n" + output +
             "/bin/cat > \"$out\"\necho '[mp4 @ 0x1] first line' >&2\n"
             "echo 'Error writing trailer' >&2\necho 'No space left on device' >&2\nexit 2\n",
         "brimsel: cannot export video to OUT: ffmpeg failed with exit status 2:\n"
         "  [mp4 @ 0x1] first line\n  Error writing trailer\n  No space left on device",
         "show.mp4"},
        {"is killed", "#!/bin/sh\n/bin/kill -9 $$\n",
         "brimsel: cannot export video to OUT: ffmpeg was stopped by signal 9", "show.mp4"},
        // Takes every frame and says it succeeded, but leaves the file empty.
        {"writes nothing", "#!/bin/sh\n/bin/cat > /dev/null\nexit 0\n",
         "brimsel: cannot export video to OUT: ffmpeg wrote nothing", "show.mp4"},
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
// before an export: a planted link is never followed (one under the name is refused before the
// first frame), an earlier file is replaced with a line that says so, and nothing is left
// beside the file.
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
        bool refused = false;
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
        // Refused: the link and what it points at stay as they were.
        {"a link under the name",
         "ln -s victim show.mp4\n",
         false,
         {"show.mp4", "victim"},
         "",
         true},
    };
    for (const auto& c : cases) {
        CTempDir out;
        WriteFile(out.Path("victim"), "the victim's own words");
        ASSERT_EQ(Shell("cd '" + out.Dir() + "' || exit 1\n" + c.setup).exitCode, 0) << c.name;
        const std::string file = out.Path("show.mp4");
        const SRun run = Shell("env -u DISPLAY " + Brimsel() + " --data " + data.Dir() +
                               " --video " + file + " --fps 10 --size 64x36 --to 1000 2>&1");
        EXPECT_EQ(run.exitCode, c.refused ? 2 : 0) << c.name << "\n" << run.output;
        EXPECT_EQ(LinesStartingWith(run.output, "replacing existing " + file).size(),
                  c.replacing ? 1u : 0u)
            << c.name << "\n"
            << run.output;
        EXPECT_EQ(ReadFile(out.Path("victim")), "the victim's own words") << c.name;
        EXPECT_EQ(List(out.Dir()), c.after) << c.name;
        if (c.refused) {
            EXPECT_EQ(Shell("readlink '" + file + "'").output, "victim\n");
        } else {
            EXPECT_EQ(Probe(file)["nb_read_frames"], "10") << c.name;
        }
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

// Each accepted name gives its container and codecs, BT.709 limited range tagged as such, and
// in MP4 and MOV the index ahead of the frames, so that a player starts before the whole file
// has arrived.
TEST(VideoExport, ContainerFromTheNameWithColourTagsAndTheIndexFirst) {
    if (!OnPath("ffmpeg") || !OnPath("ffprobe")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    CDataFolder data(kRedShow);
    const struct {
        const char* name;
        const char* format; // ffprobe's format_name
        const char* codec;
        bool indexFirst; // "moov" before "mdat"
    } cases[] = {
        {"a.mp4", "mov,mp4,m4a,3gp,3g2,mj2", "h264", true},
        {"b.MOV", "mov,mp4,m4a,3gp,3g2,mj2", "h264", true},
        {"c.mkv", "matroska,webm", "h264", false},
        {"d.webm", "matroska,webm", "vp9", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = data.Path(c.name);
        const SRun run = Shell("env -u DISPLAY " + Brimsel() + " --data " + data.Dir() +
                               " --video " + file + " --fps 10 --size 64x36 --to 500 2>&1");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        std::map<std::string, std::string> video = ProbeStream(
            file, "v:0",
            "codec_name,pix_fmt,color_space,color_primaries,color_transfer,color_range");
        EXPECT_EQ(video["codec_name"], c.codec);
        EXPECT_EQ(video["pix_fmt"], "yuv420p");
        EXPECT_EQ(video["color_space"], "bt709");
        EXPECT_EQ(video["color_primaries"], "bt709");
        EXPECT_EQ(video["color_transfer"], "bt709");
        EXPECT_EQ(video["color_range"], "tv");
        EXPECT_EQ(Shell("ffprobe -v error -show_entries format=format_name -of "
                        "default=nk=1:nw=1 '" +
                        file + "'")
                      .output,
                  std::string(c.format) + "\n");
        if (c.indexFirst) {
            const std::vector<std::string> boxes = TopLevelBoxes(ReadFile(file));
            const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
            const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
            ASSERT_NE(moov, boxes.end());
            ASSERT_NE(mdat, boxes.end());
            EXPECT_LT(moov - boxes.begin(), mdat - boxes.begin());
        }
    }
}

// A frame of one saturated colour comes out of the player as it was drawn, within 2 of 255 in
// each channel: the conversion and the tags agree on BT.709 and the limited range.
TEST(VideoExport, FlatColoursDecodeAsDrawn) {
    if (!OnPath("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    const struct {
        const char* name;
        int rgb[3];
    } colours[] = {
        {"green", {0, 255, 0}},    {"red", {255, 0, 0}},       {"blue", {0, 0, 255}},
        {"yellow", {255, 255, 0}}, {"magenta", {255, 0, 255}}, {"white", {255, 255, 255}},
    };
    // One second of each colour, FADE drawing it over the whole area.
    std::string script = "0 start FADE layer 0\n";
    int at = 0;
    for (const auto& c : colours) {
        const char* channels[] = {"RED", "GREEN", "BLUE"};
        for (int i = 0; i < 3; ++i) {
            for (const char* end : {"S", "D"}) {
                script += std::to_string(at) + " float FADE " + end + channels[i] + " " +
                          std::to_string(c.rgb[i] / 255) + "\n";
            }
        }
        script += std::to_string(at) + " float FADE SALPHA 1\n" + std::to_string(at) +
                  " float FADE DALPHA 1\n";
        at += 1000;
    }
    script += std::to_string(at) + " end\n";
    CDataFolder data(script);
    for (const char* name : {"flat.mp4", "flat.webm"}) {
        const std::string file = data.Path(name);
        const SRun run = Shell("env -u DISPLAY " + Brimsel() + " --data " + data.Dir() +
                               " --video " + file + " --fps 4 --size 64x36 2>&1");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        for (size_t i = 0; i < sizeof colours / sizeof colours[0]; ++i) {
            // The third frame of the colour's second.
            const std::string frame = DecodeBt709(file, static_cast<int>(i) * 4 + 2);
            ASSERT_EQ(frame.size(), 64u * 36u * 3u) << name << " " << colours[i].name;
            EXPECT_LE(MaxDeviation(frame, colours[i].rgb), 2) << name << " " << colours[i].name;
        }
    }
}

// A frame of the show itself, textures and all, against the shot of the same show time from the
// same start (effects advance frame by frame): the H.264 encoding at the default quality keeps
// the swirling copies and the twisting wave above 35 dB PSNR at this small size (measured 39.6
// and 39.8), where the frame before or after, a 33 ms step of the show, measures 22 to 26 dB.
TEST(VideoExport, FrameMatchesTheShotOfTheSameTime) {
    if (!OnPath("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    CTempDir out;
    // Both runs begin at the time at once: the comparison needs the same start, not the frames
    // before it.
    const std::string common =
        "env -u DISPLAY " + Brimsel() + " --quick-start --fps 30 --size 320x180 ";
    for (const int time : {50000, 155000}) {
        SCOPED_TRACE(time);
        const std::string file = out.Path("at" + std::to_string(time) + ".mp4");
        // The export's third frame lies at time + round(2 × 1000 / 30).
        const int third = time + 67;
        ASSERT_EQ(Shell(common + "--video " + file + " --from " + std::to_string(time) + " --to " +
                        std::to_string(time + 150) + " >/dev/null 2>&1")
                      .exitCode,
                  0);
        ASSERT_EQ(Shell(common + "--headless --out " + out.Dir() + " --from " +
                        std::to_string(time) + " --shots " + std::to_string(third) +
                        " >/dev/null 2>&1")
                      .exitCode,
                  0);
        const std::string shot = out.Path("shot_" + std::to_string(third) + ".png");
        EXPECT_GT(Psnr(file, 2, shot), 35.0);
        // The same measure tells the neighbouring frames of the moving scene apart.
        EXPECT_LT(Psnr(file, 1, shot), Psnr(file, 2, shot) - 6.0);
        EXPECT_LT(Psnr(file, 3, shot), Psnr(file, 2, shot) - 6.0);
    }
}

// A name that asks for no container brimsel writes is refused before the script is read or
// anything drawn: the line lists what is accepted, the exit code is that of a bad command
// line, and nothing is written.
TEST(VideoExport, UnknownContainerRefusedBeforeAnythingRenders) {
    CTempDir work;
    // No script in the data folder: a refusal that came after loading would name that instead.
    CTempDir empty;
    for (const char* name : {"show.avi", "show", "show.mp4.part", "out.mp4/show", ".webm"}) {
        const SRun run = Shell("cd '" + work.Dir() + "' && env -u DISPLAY " + Brimsel() +
                               " --data '" + empty.Dir() + "' --video '" + name + "' 2>&1");
        EXPECT_EQ(run.exitCode, 2) << name;
        EXPECT_EQ(run.output, std::string("brimsel: option --video: '") + name +
                                  "' names no container brimsel writes; accepted: .mp4, .mov, "
                                  ".mkv (H.264 + AAC), .webm (VP9 + Opus)\n");
        EXPECT_EQ(List(work.Dir()), std::vector<std::string>{}) << name;
    }
}

// --crf and --preset reach the encoder: the best quality makes a far larger file than the
// worst, and the file's frames are all there either way; libx264 notes its settings in the
// stream, where its default preset (veryfast) codes with CABAC and ultrafast without.
TEST(VideoExport, QualityNumberReachesTheEncoder) {
    if (!OnPath("ffmpeg") || !OnPath("ffprobe")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    CTempDir out;
    const struct {
        const char* name;
        int best;
        int worst;
    } cases[] = {{"q.mp4", 0, 51}, {"q.webm", 4, 63}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t sizes[2] = {0, 0};
        int n = 0;
        for (const int crf : {c.best, c.worst}) {
            const std::string file = out.Path(std::to_string(crf) + c.name);
            const SRun run = Shell("env -u DISPLAY " + Brimsel() + " --video " + file + " --crf " +
                                   std::to_string(crf) +
                                   " --fps 10 --size 160x90 --from 130000 --to 131000 2>&1");
            ASSERT_EQ(run.exitCode, 0) << run.output;
            EXPECT_EQ(Probe(file)["nb_read_frames"], "10");
            sizes[n++] = ReadFile(file).size();
        }
        EXPECT_GT(sizes[0], 4 * sizes[1]);
    }
    const std::string veryfast = ReadFile(out.Path("0q.mp4"));
    EXPECT_NE(veryfast.find(" cabac=1 "), std::string::npos);
    const std::string file = out.Path("ultrafast.mp4");
    const SRun run = Shell("env -u DISPLAY " + Brimsel() + " --video " + file +
                           " --preset ultrafast --fps 10 --size 160x90 --from 130000 --to 131000 "
                           "2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(ReadFile(file).find(" cabac=0 "), std::string::npos);
}

// --frames writes each frame as a PNG numbered on the show's frame grid from show time 0, and
// each holds exactly the pixels of a shot of its time.
TEST(VideoExport, PngFramesNumberedOnTheShowGrid) {
    if (!OnPath("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    const struct {
        const char* range;
        int fps;
        std::vector<std::string> names;
        const char* from;
        int sampleTime; // a shot of this time from the same start equals the sample frame
        const char* sample;
    } cases[] = {
        {"--from 40000 --to 40500",
         10,
         {"frame_000400.png", "frame_000401.png", "frame_000402.png", "frame_000403.png",
          "frame_000404.png"},
         "40000",
         40300,
         "frame_000403.png"},
        {"--from 1:05.000 --to 65100",
         30,
         {"frame_001950.png", "frame_001951.png", "frame_001952.png"},
         "65000",
         65067,
         "frame_001952.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        CTempDir out;
        const std::string common =
            "env -u DISPLAY " + Brimsel() + " --size 160x90 --fps " + std::to_string(c.fps) + " ";
        const SRun run = Shell(common + "--frames " + out.Path("seq") + " " + c.range + " 2>&1");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find(std::to_string(c.names.size()) + " frames written to " +
                                  out.Path("seq") + "/"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(List(out.Path("seq")), c.names);
        ASSERT_EQ(Shell(common + "--headless --out " + out.Dir() + " --from " + c.from +
                        " --shots " + std::to_string(c.sampleTime) + " >/dev/null 2>&1")
                      .exitCode,
                  0);
        const std::string shot =
            DecodeRgb(out.Path("shot_" + std::to_string(c.sampleTime) + ".png"));
        ASSERT_EQ(shot.size(), 160u * 90u * 3u);
        EXPECT_TRUE(shot == DecodeRgb(out.Path("seq/") + c.sample));
        // A neighbour differs: the comparison can fail.
        EXPECT_FALSE(shot == DecodeRgb(out.Path("seq/") + c.names[0]));
    }
}

namespace {

// The frame hash of --hash-frames, over the red, green and blue of each RGBA pixel.
uint64_t FrameHash(const std::string& rgba) {
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) {
            hash = (hash ^ static_cast<unsigned char>(rgba[i + c])) * 1099511628211ull;
        }
    }
    return hash;
}

// The lines of a --hash-frames file for `frames`, each "TIME HASH", with the times of `times`.
std::string HashLines(const std::vector<std::string>& frames,
                      const std::vector<std::string>& times) {
    std::string lines;
    for (size_t i = 0; i < frames.size() && i < times.size(); ++i) {
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx",
                      static_cast<unsigned long long>(FrameHash(frames[i])));
        lines += times[i] + " " + hash + "\n";
    }
    return lines;
}

} // namespace

// The frames an export hands the encoder, caught by a stand-in ffmpeg that keeps its input as
// the file: the pictures of the headless run of the same stretch, byte for byte, in order,
// the last one too; an export stopped early by --to holds the first frames of the whole
// stretch and no others. Frames are read back one frame late, so a frame written in the place
// of its neighbour or lost at the end shows here.
TEST(VideoExport, EncoderGetsTheHeadlessFramesInOrderToTheLast) {
    CTempDir bin;
    WriteFile(bin.Path("ffmpeg"),
              "#!/bin/sh\nfor last; do :; done\nexec /bin/cat > \"${last#file:}\"\n", true);
    CTempDir out;
    const size_t frameBytes = 64u * 36u * 4u;
    // The show itself at 30 fps from 50 s: moving pictures, so that neighbours differ.
    const std::string common =
        "env -u DISPLAY " + Brimsel() + " --quick-start --mute --fps 30 --size 64x36 --from 50000 ";
    const SRun head =
        Shell(common + "--to 50500 --headless --hash-frames " + out.Path("head.txt") + " 2>&1");
    ASSERT_EQ(head.exitCode, 0) << head.output;
    const std::string headLines = ReadFile(out.Path("head.txt"));
    std::vector<std::string> times;
    for (size_t at = 0; at < headLines.size();) {
        const size_t end = headLines.find('\n', at);
        times.push_back(headLines.substr(at, headLines.find(' ', at) - at));
        at = end == std::string::npos ? headLines.size() : end + 1;
    }
    ASSERT_EQ(times.size(), 15u) << headLines;
    std::map<std::string, std::vector<std::string>> exported;
    for (const char* to : {"50500", "50250"}) {
        const std::string file = out.Path(std::string("to") + to + ".mkv");
        const SRun run = Shell("PATH=" + bin.Dir() + ":$PATH " + common + "--to " + to +
                               " --video " + file + " 2>&1");
        ASSERT_EQ(run.exitCode, 0) << to << "\n" << run.output;
        const std::string bytes = ReadFile(file);
        ASSERT_EQ(bytes.size() % frameBytes, 0u) << to;
        for (size_t at = 0; at < bytes.size(); at += frameBytes) {
            exported[to].push_back(bytes.substr(at, frameBytes));
        }
    }
    EXPECT_EQ(HashLines(exported["50500"], times), headLines);
    ASSERT_EQ(exported["50500"].size(), 15u);
    // Frames at 50000, 50033, ..., 50233: 8 of them.
    ASSERT_EQ(exported["50250"].size(), 8u);
    for (size_t i = 0; i < exported["50250"].size(); ++i) {
        EXPECT_TRUE(exported["50250"][i] == exported["50500"][i]) << "frame " << i;
    }
    // Neighbouring frames differ: a frame in its neighbour's place cannot pass.
    EXPECT_FALSE(exported["50500"][6] == exported["50500"][7]);
}
