// A stretch rendered as segments and joined, as the render farm runs the program: the joined
// file holds the frames of one export of the stretch, a segment rendered from other inputs
// (a picture, a setting) or replaced by another file is refused and rendered again, missing
// and misplaced segments are named, and bad segment numbers are a bad command line.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace progrun;

namespace {

// 0:30 to 0:34 crosses 0:32, from where plasma and the scared face build on earlier frames and
// no frame clears the picture.
const char* const kStretch = " --start 0:30 --to 0:34 --size 64x36 --fps 10";

// The project's data in a folder of its own, whose pictures can be changed: the script, the
// music and the pictures linked, textures/strom.jpg (plasma's) copied.
class CDataCopy {
public:
    // Textures is a real folder holding one link per picture, so a single entry can be swapped.
    // The link to strom.jpg has to go before the copy: cp would otherwise follow it and write to
    // the project's own picture. The * stands outside the quotes so that the shell expands it.
    CDataCopy() {
        const std::string data = BRIMSEL_TEST_DATA_DIR;
        Shell("mkdir '" + m_dir.Path("textures") + "' && ln -s '" + data + "/brimsel.zaplex' '" +
              data + "/music' '" + m_dir.Dir() + "/' && ln -s '" + data + "'/textures/* '" +
              m_dir.Path("textures") + "/' && rm '" + Strom() + "' && cp '" + data +
              "/textures/strom.jpg' '" + Strom() + "'");
    }
    // The one picture here that is a file of its own, so a test may overwrite it without changing
    // the project's data.
    std::string Strom() const { return m_dir.Path("textures/strom.jpg"); }
    const std::string& Dir() const { return m_dir.Dir(); }

private:
    CTempDir m_dir;
};

// Gives every test a fresh work folder, with an empty segs in it, and a fresh data copy, so that a
// picture or manifest changed by one test is not seen by the next.
class Segments : public ::testing::Test {
protected:
    // brimsel with the stretch, the data copy and the segments' folder, then `more`.
    SRun Run(const std::string& more) {
        // The program runs inside the work folder, so out.mp4, segs and the hash files are
        // relative names, and the messages the tests compare show them that way. `more` comes
        // last: a second --out in it takes the place of segs, which the bad command lines below
        // rely on.
        return Shell("cd '" + m_work.Dir() + "' && " + Brimsel() + " --data '" + m_data.Dir() +
                     "' --video out.mp4 --out segs" + kStretch + " " + more + " 2>&1");
    }
    // Renders the stretch as three segments, one process each. Called a second time it renders
    // only what has gone stale, as a segment whose inputs still match is left as it is. It must
    // return void for ASSERT_EQ to compile.
    void RenderAll(const std::string& more = "") {
        for (int k = 1; k <= 3; ++k) {
            const SRun run = Run("--segment " + std::to_string(k) + "/3 " + more);
            ASSERT_EQ(run.exitCode, 0) << run.output;
        }
    }
    std::string Path(const std::string& name) const { return m_work.Path(name); }
    // The folder has to be there before the first run: the program refuses to write segments into
    // one that does not exist.
    void SetUp() override { ASSERT_EQ(Shell("mkdir '" + Path("segs") + "'").exitCode, 0); }

    CTempDir m_work;
    CDataCopy m_data;
};

// Puts the matching lines back together, each with its newline, so that one comparison checks
// their text, their order and that there are no others. Without a match the result is empty.
std::string Lines(const std::string& output, const std::string& prefix) {
    std::string lines;
    for (const std::string& line : LinesStartingWith(output, prefix)) {
        lines += line + "\n";
    }
    return lines;
}

} // namespace

TEST_F(Segments, JoinedSegmentsHoldTheFramesOfOneExport) {
    RenderAll();
    EXPECT_FALSE(Exists(Path("out.mp4"))) << "a segment leaves the output alone";
    // Nothing has changed since RenderAll, so this run must stop at the check of the inputs;
    // "played" in its output would mean that it rendered after all.
    const SRun again = Run("--segment 2/3");
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.output.find("segment 2/3 is already rendered"), std::string::npos)
        << again.output;
    EXPECT_EQ(again.output.find("played"), std::string::npos) << again.output;

    const SRun join = Run("--join 3 --hash-frames joined.txt");
    ASSERT_EQ(join.exitCode, 0) << join.output;
    EXPECT_NE(join.output.find("video written to out.mp4 (40 frames, 3 segments)"),
              std::string::npos)
        << join.output;
    // Not through Run, which would name out.mp4 as the output and overwrite the joined file that
    // is probed below.
    const SRun single =
        Shell("cd '" + m_work.Dir() + "' && " + Brimsel() + " --data '" + m_data.Dir() +
              "' --video single.mp4" + kStretch + " --hash-frames single.txt 2>&1");
    ASSERT_EQ(single.exitCode, 0) << single.output;
    const std::string hashes = ReadFile(Path("single.txt"));
    // One line per frame, 4 s at 10 fps. Without the count, two empty hash files would pass as
    // equal.
    EXPECT_EQ(std::count(hashes.begin(), hashes.end(), '\n'), 40);
    EXPECT_EQ(ReadFile(Path("joined.txt")), hashes);
    // The hashes tell what was drawn; -count_frames has the frames in the files themselves decoded
    // and counted.
    for (const char* file : {"out.mp4", "single.mp4"}) {
        EXPECT_EQ(
            ProbeStream(Path(file), "v:0", "nb_read_frames", "-count_frames")["nb_read_frames"],
            "40")
            << file;
        EXPECT_EQ(ProbeStream(Path(file), "a:0", "codec_name")["codec_name"], "aac") << file;
    }
}

TEST_F(Segments, AChangedPictureOrSettingMakesSegmentsStale) {
    RenderAll();
    // Plasma's picture, its colours turned round.
    ASSERT_EQ(Shell("ffmpeg -v error -y -i '" + m_data.Strom() + "' -vf negate '" +
                    Path("negated.jpg") + "' && mv '" + Path("negated.jpg") + "' '" +
                    m_data.Strom() + "'")
                  .exitCode,
              0);
    // Exit code 3 says that segments have to be rendered before they can be joined; a command line
    // that is refused gives 2.
    SRun join = Run("--join 3");
    EXPECT_EQ(join.exitCode, 3) << join.output;
    for (int k = 1; k <= 3; ++k) {
        EXPECT_NE(join.output.find("segment " + std::to_string(k) +
                                   "/3: rendered from other inputs (the pictures changed: "
                                   "textures/strom.jpg)"),
                  std::string::npos)
            << join.output;
    }
    EXPECT_EQ(Lines(join.output, "segments to render:"), "segments to render: 1,2,3\n");
    EXPECT_FALSE(Exists(Path("out.mp4")));
    const SRun second = Run("--segment 2/3");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(second.output.find("already rendered"), std::string::npos) << second.output;
    // The colon matters: a skipped segment prints "segment 2/3 is already rendered", without one.
    EXPECT_NE(second.output.find("segment 2/3: "), std::string::npos) << second.output;
    join = Run("--join 3");
    EXPECT_EQ(join.exitCode, 3) << join.output;
    EXPECT_EQ(Lines(join.output, "segments to render:"), "segments to render: 1,3\n");

    // Brings segments 1 and 3 up to the new picture as well, so that the crf is the only
    // difference left for the next join to report.
    RenderAll();
    join = Run("--join 3 --crf 20");
    EXPECT_EQ(join.exitCode, 3) << join.output;
    EXPECT_NE(join.output.find("segment 1/3: rendered from other inputs (the settings changed: "
                               "crf=20 (was crf=18))"),
              std::string::npos)
        << join.output;
    EXPECT_EQ(Lines(join.output, "segments to render:"), "segments to render: 1,2,3\n");
    // The file name does not carry the crf, so this render replaces the segment made at 18, and
    // the join at 20 then lacks only 1 and 2.
    const SRun crf = Run("--segment 3/3 --crf 20");
    EXPECT_EQ(crf.exitCode, 0) << crf.output;
    EXPECT_EQ(crf.output.find("already rendered"), std::string::npos) << crf.output;
    join = Run("--join 3 --crf 20");
    EXPECT_EQ(Lines(join.output, "segments to render:"), "segments to render: 1,2\n");
}

TEST_F(Segments, ForeignMissingAndMisplacedSegmentsAreNamed) {
    RenderAll();
    // A clip of the right kind, but not the one the manifest lists: segment 1's.
    ASSERT_EQ(Shell("cd '" + Path("segs") +
                    "' && cp segment-1-of-3.mp4 segment-2-of-3.mp4 && "
                    "rm segment-3-of-3.json")
                  .exitCode,
              0);
    // Segment 2 still has its manifest but holds segment 1's clip; segment 3 still has its clip
    // but no manifest, which is enough to count as missing.
    SRun join = Run("--join 3");
    EXPECT_EQ(join.exitCode, 3) << join.output;
    // The space in the prefix keeps the "segments to render:" line out of this comparison.
    EXPECT_EQ(Lines(join.output, "segment "),
              "segment 2/3: its file is not the one its manifest lists\n"
              "segment 3/3: missing\n")
        << join.output;
    EXPECT_EQ(Lines(join.output, "segments to render:"), "segments to render: 2,3\n");
    EXPECT_FALSE(Exists(Path("out.mp4")));

    // Segment 2's manifest without its first frame: its file and inputs are as listed, but it
    // no longer follows segment 1 on the grid.
    RenderAll();
    const std::string two = ReadFile(Path("segs/segment-2-of-3.json"));
    // Each frame's entry starts on a line of its own, so the text from the first "\n  [" up to the
    // second is exactly one entry.
    const size_t first = two.find("\n  [");
    const size_t second = two.find("\n  [", first + 1);
    const size_t count = two.find("\"frames\": 19}");
    ASSERT_TRUE(first != std::string::npos && second != std::string::npos &&
                count != std::string::npos)
        << two;
    std::string shifted = two;
    // The count goes from 19 to 18 with the entry, so the manifest still agrees with itself and
    // only the gap after segment 1 is left to find. Old and new text are both 13 characters long,
    // which keeps `first` and `second` valid for the erase.
    shifted.replace(count, 13, "\"frames\": 18}");
    shifted.erase(first, second - first);
    WriteFile(Path("segs/segment-2-of-3.json"), shifted);
    join = Run("--join 3");
    EXPECT_EQ(join.exitCode, 3) << join.output;
    EXPECT_EQ(Lines(join.output, "segment "),
              "segment 2/3: its frames do not follow segment 1's, frame after frame\n")
        << join.output;
}

TEST_F(Segments, LinksPlantedInTheFolderAreRefused) {
    RenderAll();
    ASSERT_EQ(Shell("cd '" + Path("segs") +
                    "' && mv segment-1-of-3.json ../one.json && ln -s ../one.json "
                    "segment-1-of-3.json && ln -s ../elsewhere.mp4 segment-4-of-4.mp4")
                  .exitCode,
              0);
    // The link leads to segment 1's own, unchanged manifest, so being a link is the only reason to
    // refuse it. The planted segment-4-of-4.mp4 belongs to a split in four and does not concern a
    // join of three.
    const SRun join = Run("--join 3");
    EXPECT_EQ(join.exitCode, 3) << join.output;
    EXPECT_NE(
        join.output.find("segment 1/3: its manifest cannot be read (segs/segment-1-of-3.json: "
                         "it is a link)"),
        std::string::npos)
        << join.output;
    EXPECT_EQ(Lines(join.output, "segments to render:"), "segments to render: 1\n");
    const SRun segment = Run("--segment 4/4");
    EXPECT_EQ(segment.exitCode, 2) << segment.output;
    EXPECT_NE(segment.output.find("option --segment: cannot write 'segs/segment-4-of-4.mp4'"),
              std::string::npos)
        << segment.output;
    // The planted link points to a file that does not exist; had the program written through it,
    // the file would be here now.
    EXPECT_FALSE(Exists(Path("elsewhere.mp4")));
}

// The segments take their container from the name given to --video. Run is of no use here, as it
// fixes out.mp4 and the longer stretch; this one is 2 s at 10 fps, 20 frames in two segments.
TEST_F(Segments, WebmSegmentsJoinIntoAWebm) {
    const std::string stretch = " --start 0:31 --to 0:33 --size 64x36 --fps 10 --out segs";
    for (const char* k : {"1/2", "2/2"}) {
        const SRun run = Shell("cd '" + m_work.Dir() + "' && " + Brimsel() +
                               " --video out.webm --segment " + k + stretch + " 2>&1");
        ASSERT_EQ(run.exitCode, 0) << run.output;
    }
    EXPECT_TRUE(Exists(Path("segs/segment-1-of-2.webm")));
    const SRun join = Shell("cd '" + m_work.Dir() + "' && " + Brimsel() +
                            " --video out.webm --join 2" + stretch + " 2>&1");
    ASSERT_EQ(join.exitCode, 0) << join.output;
    EXPECT_EQ(
        ProbeStream(Path("out.webm"), "v:0", "codec_name,nb_read_frames", "-count_frames"),
        (std::map<std::string, std::string>{{"codec_name", "vp9"}, {"nb_read_frames", "20"}}));
    EXPECT_EQ(ProbeStream(Path("out.webm"), "a:0", "codec_name")["codec_name"], "opus");
}

TEST_F(Segments, BadSegmentNumbersAreABadCommandLine) {
    // `says` is looked for anywhere in the output, so a case may give just the part that matters.
    // The long numbers are 2^63 and 2^63 + 1, one and two past the largest signed 64-bit value: K
    // is below N there, so only their size is wrong. 1/41 is well formed but asks for more
    // segments than the 40 frames of the stretch.
    const struct {
        const char* options;
        const char* says;
    } cases[] = {
        {"--segment 0/3", "option --segment: '0/3' is not a segment K/N"},
        {"--segment 4/3", "option --segment: '4/3' is not a segment K/N"},
        {"--segment 3/0", "option --segment: '3/0' is not a segment K/N"},
        {"--segment 9223372036854775808/9223372036854775809",
         "option --segment: '9223372036854775808/9223372036854775809' is not a segment K/N"},
        {"--segment 1/", "option --segment: '1/' is not a segment K/N"},
        {"--segment a/b", "option --segment: 'a/b' is not a segment K/N"},
        {"--segment 1/10001", "is not a segment K/N with N from 1 to 10000"},
        {"--segment 1/41", "option --segment: 41 segments, but the stretch 0:30.000-0:34.000 "
                           "holds 40 frames at 10 fps"},
        {"--join 41", "option --join: 41 segments, but the stretch"},
        {"--join 0", "option --join: '0' is not a count of segments"},
        {"--segment 1/2 --hash-frames h.txt", "option --segment cannot go with --hash-frames"},
        {"--segment 1/2 --join 2", "option --segment cannot go with --join"},
        {"--segment 1/2 --out nothere",
         "option --segment: cannot write into 'nothere': no such folder"},
        {"--join 2 --out nothere", "option --join: cannot write into 'nothere': no such folder"},
    };
    for (const auto& c : cases) {
        const SRun run = Run(c.options);
        EXPECT_EQ(run.exitCode, 2) << c.options << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.options << "\n" << run.output;
        EXPECT_EQ(run.output.find("played"), std::string::npos) << c.options;
    }
    // A refused command line leaves nothing behind, not even an empty or partial segment.
    EXPECT_EQ(List(Path("segs")), std::vector<std::string>{});
}
