// The render farm (tools/render-farm): a stretch of the show rendered as three segments, on this
// machine and on a private three-node Slurm cluster (tools/slurm-local), must join into the
// frames a single export draws, hash for hash, in one file that decodes cleanly with timestamps
// in constant steps across the joints; a segment that fails, is cancelled or is stopped fails
// the render with its name, and a rerun renders only that segment; two renders of one output
// never mix.
#include "FarmRun.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace farmrun;

namespace {

// 0:30-0:34 at 20 fps: 80 frames, across 0:32, after which no frame clears the whole picture
// until 1:02, so that a segment starting there draws the frames back to 0:32 at the full size.
const std::vector<std::string> kStretch = {"--size", "160x90", "--fps", "20",
                                           "--from", "30000",  "--to",  "34000"};
const std::vector<std::string> kExport = {"--size",  "160x90", "--fps", "20",
                                          "--start", "30000",  "--to",  "34000"};
const int kFrames = 80;

struct SFarmCase {
    const char* name;
    bool slurm;
    // How segment 2 goes wrong in the first run: "fail" exits with an error; "cancel" and
    // "stop" hold it until the test cancels its Slurm task or stops the render with SIGTERM.
    const char* fault;
    const char* said; // what the render says about segment 2, or about itself
};

void PrintTo(const SFarmCase& c, std::ostream* out) {
    *out << c.name;
}

class CFarmFixture : public ::testing::TestWithParam<SFarmCase> {
protected:
    void SetUp() override {
        if (!OnPath("ffmpeg") || !OnPath("ffprobe")) {
            GTEST_SKIP() << "ffmpeg is not installed (tools/install-packages play)";
        }
        if (GetParam().slurm && !CCluster::Get().Why().empty()) {
            GTEST_SKIP() << "no Slurm cluster: " << CCluster::Get().Why();
        }
        // The program wrapped: it notes each segment it is asked for with the software
        // renderer's thread count (LP_NUM_THREADS), and segment 2 goes
        // wrong while the file FAULT exists (held: it says so in HELD and waits to be ended).
        WriteFile(m_dir.Path("brimsel"),
                  "#!/bin/sh\n"
                  "segment=\n"
                  "prev=\n"
                  "for a in \"$@\"; do\n"
                  "    [ \"$prev\" = --segment ] && segment=$a\n"
                  "    prev=$a\n"
                  "done\n"
                  "[ -n \"$segment\" ] && echo \"$segment ${LP_NUM_THREADS:-unset}\" >> " +
                      Quote(m_dir.Path("calls.txt")) +
                      "\n"
                      "if [ \"$segment\" = 2/3 ] && [ -e " +
                      Quote(m_dir.Path("FAULT")) +
                      " ]; then\n"
                      "    if [ \"$(cat " +
                      Quote(m_dir.Path("FAULT")) + ")\" != fail ]; then echo $$ > " +
                      Quote(m_dir.Path("HELD.new")) + "; mv " + Quote(m_dir.Path("HELD.new")) +
                      " " + Quote(m_dir.Path("HELD")) +
                      "; exec sleep 120; fi\n"
                      "    echo 'segment made to fail' >&2; exit 1\n"
                      "fi\n"
                      "exec " +
                      Quote(Brimsel()) + " \"$@\"\n",
                  true);
    }

    std::string Env() const { return GetParam().slurm ? CCluster::Get().Env() : std::string(); }

    // On the cluster each segment takes the two CPUs of a node, so that the three run on
    // three nodes.
    std::vector<std::string> Words() const {
        return Join({GetParam().slurm ? std::vector<std::string>{}
                                      : std::vector<std::string>{"--local", "--jobs", "3",
                                                                 "--cpus-per-task", "1"},
                     {"--segments", "3"},
                     kStretch,
                     {"--brimsel", m_dir.Path("brimsel"), "--hash-frames", m_dir.Path("farm.txt"),
                      m_dir.Path("out.mp4")}});
    }

    SRun Render(const std::string& env = "") const {
        return Farm(m_dir.Dir(), Words(), Env() + env);
    }

    std::string WorkFile(const std::string& name) const {
        return m_dir.Path(".out.mp4.segments/" + name);
    }

    CTempDir m_dir;
};

class RenderFarmJoinTest : public CFarmFixture {};
class RenderFarmFaultTest : public CFarmFixture {};

TEST_P(RenderFarmJoinTest, SegmentsJoinIntoTheFramesOfASingleExport) {
    const std::string expected = SingleExportHashes(m_dir, kExport);
    ASSERT_EQ(Lines(expected).size(), static_cast<size_t>(kFrames)) << expected;

    const SRun farm = Farm(
        m_dir.Dir(),
        Join({GetParam().slurm ? std::vector<std::string>{"--keep"} : std::vector<std::string>{},
              Words()}),
        Env());
    ASSERT_EQ(farm.exitCode, 0) << farm.output;
    EXPECT_NE(farm.output.find("3 segments, 3 to render"), std::string::npos) << farm.output;
    EXPECT_NE(farm.output.find("segments 3/3 done"), std::string::npos) << farm.output;
    std::vector<std::string> calls = Lines(ReadFile(m_dir.Path("calls.txt")));
    std::sort(calls.begin(), calls.end());
    // Threads as the segment's CPUs: one each here, a node's two on the cluster.
    const std::string threads = GetParam().slurm ? " 2" : " 1";
    EXPECT_EQ(calls, (std::vector<std::string>{"1/3" + threads, "2/3" + threads, "3/3" + threads}));
    EXPECT_EQ(ReadFile(m_dir.Path("farm.txt")), expected);
    if (GetParam().slurm) {
        // Each task's first line names its host.
        std::vector<std::string> hosts;
        for (int k = 1; k <= 3; ++k) {
            const std::string log =
                ReadFile(WorkFile("logs/segment-" + std::to_string(k) + "-of-3.out"));
            const std::string start =
                "render-farm: segment " + std::to_string(k) + "/3 started on ";
            ASSERT_EQ(log.rfind(start, 0), 0u) << log;
            hosts.push_back(log.substr(start.size(), log.find(" at ") - start.size()));
        }
        std::sort(hosts.begin(), hosts.end());
        EXPECT_EQ(hosts, (std::vector<std::string>{"n1", "n2", "n3"}));
    } else {
        EXPECT_FALSE(Exists(m_dir.Path(".out.mp4.segments"))) << "work folder left behind";
    }

    const std::string out = m_dir.Path("out.mp4");
    EXPECT_EQ(FrameCount(out), kFrames);
    // Every frame one frame's duration after the one before, across both joints.
    const std::string base = Probe(out, "v:0", "time_base")["time_base"];
    ASSERT_NE(base.find('/'), std::string::npos) << base;
    const long long ticksPerFrame = std::stoll(base.substr(base.find('/') + 1)) / 20;
    std::vector<long long> pts;
    for (const std::string& line :
         Lines(Shell("ffprobe -v error -select_streams v:0 -show_entries frame=pts -of csv=p=0 " +
                     Quote(out))
                   .output)) {
        pts.push_back(std::stoll(line));
    }
    ASSERT_EQ(pts.size(), static_cast<size_t>(kFrames));
    for (size_t i = 1; i < pts.size(); ++i) {
        EXPECT_EQ(pts[i] - pts[i - 1], ticksPerFrame) << "frame " << i;
    }
    const SRun decoded = Shell("ffmpeg -v error -nostdin -i " + Quote(out) + " -f null - 2>&1");
    EXPECT_EQ(decoded.exitCode, 0);
    EXPECT_EQ(decoded.output, "");
    // The script names a soundtrack: the join puts the stretch's music under the picture.
    const auto audio = Probe(out, "a:0", "codec_name,duration");
    EXPECT_EQ(audio.count("codec_name") ? audio.at("codec_name") : "none", "aac");
    if (audio.count("duration")) {
        EXPECT_NEAR(std::stod(audio.at("duration")), kFrames / 20.0, 0.1);
    }
}

TEST_P(RenderFarmFaultTest, AFailedSegmentFailsTheRenderAndARerunRendersOnlyIt) {
    const SFarmCase& c = GetParam();
    WriteFile(m_dir.Path("FAULT"), c.fault);
    SRun first;
    if (std::string(c.fault) == "fail") {
        first = Render();
    } else {
        // The render in the background; once segments 1 and 3 are done and 2 is held, its
        // Slurm task is cancelled, or the render is sent SIGTERM.
        const pid_t farm = StartFarm(m_dir.Dir(), "first", Words(), Env());
        ASSERT_GT(farm, 0);
        ASSERT_TRUE(WaitFor(m_dir.Path("HELD")));
        ASSERT_TRUE(WaitFor(WorkFile("segment-1-of-3.json")));
        ASSERT_TRUE(WaitFor(WorkFile("segment-3-of-3.json")));
        if (std::string(c.fault) == "cancel") {
            const std::string array = Shell("sed -n 's/.* as job array \\([0-9]*\\),.*/\\1/p' " +
                                            Quote(m_dir.Path("first.log")))
                                          .output;
            ASSERT_FALSE(array.empty()) << ReadFile(m_dir.Path("first.log"));
            Shell(CCluster::Get().Env() + "scancel " + array.substr(0, array.size() - 1) + "_2");
        } else {
            kill(farm, SIGTERM);
        }
        first.exitCode = WaitForFarm(m_dir.Dir(), "first");
        first.output = ReadFile(m_dir.Path("first.log"));
        if (std::string(c.fault) == "stop") {
            // The render waited for its processes to end.
            EXPECT_NE(kill(std::stoi(ReadFile(m_dir.Path("HELD"))), 0), 0) << "segment 2 runs on";
        }
    }
    EXPECT_EQ(first.exitCode, 1) << first.output;
    EXPECT_NE(first.output.find(c.said), std::string::npos) << first.output;
    EXPECT_FALSE(Exists(m_dir.Path("out.mp4")));
    EXPECT_TRUE(Exists(WorkFile("segment-1-of-3.json")));
    EXPECT_FALSE(Exists(WorkFile("segment-2-of-3.json")));
    EXPECT_TRUE(Exists(WorkFile("segment-3-of-3.json")));

    std::remove(m_dir.Path("FAULT").c_str());
    std::remove(m_dir.Path("calls.txt").c_str());
    // A thread count of the user's own is kept.
    const SRun rerun = Render("LP_NUM_THREADS=3 ");
    ASSERT_EQ(rerun.exitCode, 0) << rerun.output;
    EXPECT_NE(rerun.output.find("3 segments, 1 to render"), std::string::npos) << rerun.output;
    EXPECT_EQ(Lines(ReadFile(m_dir.Path("calls.txt"))), std::vector<std::string>{"2/3 3"});
    EXPECT_EQ(FrameCount(m_dir.Path("out.mp4")), kFrames);
    EXPECT_EQ(ReadFile(m_dir.Path("farm.txt")), SingleExportHashes(m_dir, kExport));
}

std::string CaseName(const ::testing::TestParamInfo<SFarmCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Farm, RenderFarmJoinTest,
                         ::testing::Values(SFarmCase{"Local", false, "", ""},
                                           SFarmCase{"Slurm", true, "", ""}),
                         CaseName);

INSTANTIATE_TEST_SUITE_P(
    Farm, RenderFarmFaultTest,
    ::testing::Values(SFarmCase{"LocalFailed", false, "fail", "segment 2/3 failed (exit 1), see "},
                      SFarmCase{"LocalStopped", false, "stop",
                                "render-farm: stopped; the segments rendered so far are kept"},
                      SFarmCase{"SlurmFailed", true, "fail", "segment 2/3 failed, see "},
                      SFarmCase{"SlurmCancelled", true, "cancel", "segment 2/3 cancelled, see "}),
    CaseName);

// --partition, --time, --mem and --cpus-per-task reach sbatch: values the cluster cannot meet
// are refused with sbatch's own reason, and nothing is submitted.
TEST(RenderFarmSlurmOptions, ReachSbatch) {
    if (!CCluster::Get().Why().empty()) {
        GTEST_SKIP() << "no Slurm cluster: " << CCluster::Get().Why();
    }
    CTempDir dir;
    const struct {
        std::vector<std::string> words;
        const char* said;
    } cases[] = {
        {{"--partition", "nosuch"}, "Invalid partition name specified"},
        {{"--time", "soon"}, "Invalid --time"},
        {{"--mem", "64T"}, "Requested node configuration is not available"},
        // The nodes have two CPUs each.
        {{"--cpus-per-task", "3"}, "Requested node configuration is not available"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words[0]);
        const SRun run =
            Farm(dir.Dir(), Join({{"--segments", "2"}, kStretch, c.words, {"out.mp4"}}),
                 CCluster::Get().Env());
        EXPECT_EQ(run.exitCode, 1) << run.output;
        const std::vector<std::string> lines = LinesStartingWith(run.output, "render-farm: ");
        ASSERT_EQ(lines.size(), 1u) << run.output;
        EXPECT_EQ(lines[0].rfind("render-farm: sbatch refused the job (sbatch: error: ", 0), 0u)
            << lines[0];
        EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
        EXPECT_EQ(Shell(CCluster::Get().Env() + "squeue -h -o %i").output, "");
    }
}

// Two renders of one output started together: the second refuses at once while the first
// holds the work folder, and the first's video is whole and its own.
TEST(RenderFarmLock, ASecondRenderOfTheSameOutputRefuses) {
    if (!OnPath("ffmpeg") || !OnPath("ffprobe")) {
        GTEST_SKIP() << "ffmpeg is not installed (tools/install-packages play)";
    }
    CTempDir dir;
    // The first render's program says HELD and waits for GO before it renders anything (the
    // join, --help and --check answer at once).
    WriteFile(dir.Path("brimsel"),
              "#!/bin/sh\n"
              "case \" $* \" in *' --join '* | *' --help '* | *' --check '*) ;; *)\n"
              "    touch " +
                  Quote(dir.Path("HELD")) + "\n    while [ ! -e " + Quote(dir.Path("GO")) +
                  " ]; do sleep 0.05; done ;;\n"
                  "esac\n"
                  "exec " +
                  Quote(Brimsel()) + " \"$@\"\n",
              true);
    const std::vector<std::string> first = Join(
        {{"--local", "--segments", "2", "--no-music"},
         kStretch,
         {"--brimsel", dir.Path("brimsel"), "--hash-frames", dir.Path("first.txt"), "out.mp4"}});
    const pid_t pid = StartFarm(dir.Dir(), "first", first);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitFor(dir.Path("HELD")));

    const SRun second = Farm(dir.Dir(), {"--local", "--segments", "3", "--size", "320x180", "--fps",
                                         "10", "--no-music", "out.mp4"});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.output, "render-farm: " + dir.Path("out.mp4") +
                                 " is being rendered by another render-farm (process " +
                                 std::to_string(pid) + ")\n");
    WriteFile(dir.Path("GO"), "");
    EXPECT_EQ(WaitForFarm(dir.Dir(), "first"), 0);
    const std::string log = ReadFile(dir.Path("first.log"));
    EXPECT_NE(log.find("video written to " + dir.Path("out.mp4") + " (80 frames, 2 segments)"),
              std::string::npos)
        << log;
    EXPECT_EQ(FrameCount(dir.Path("out.mp4")), kFrames);
    EXPECT_EQ(Probe(dir.Path("out.mp4"), "v:0", "width")["width"], "160");
    EXPECT_EQ(ReadFile(dir.Path("first.txt")), SingleExportHashes(dir, kExport));
}

} // namespace
