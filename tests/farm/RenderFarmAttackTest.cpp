// tools/render-farm against what an attacker or a slip can put in its way: names that carry
// newlines, quotes or a leading dash, links and foreign folders planted where the work folder or
// its files go, segments swapped or left from other inputs, numbers out of range, times and
// containers the program reads, a Slurm client with no cluster behind it. Each case is a small
// fixture in a folder of its own; the render runs on this machine.
#include "FarmRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

using namespace farmrun;

namespace {

// 0:04-0:06 at 10 fps: 20 frames of the logo, whose picture shows in every one of them.
const std::vector<std::string> kStretch = {"--size", "64x36", "--fps", "10",
                                           "--from", "4000",  "--to",  "6000"};
const std::vector<std::string> kExport = {"--size",  "64x36", "--fps", "10",
                                          "--start", "4000",  "--to",  "6000"};
const char* const kLogo = "textures/brimsel_01_logo.jpg";

struct SAttack {
    const char* name;
    bool needsRoot;
    // Prepares the case's folder, `dir` (the render writes out.mp4 there unless `words` says
    // otherwise).
    std::function<void(const CTempDir& dir)> setUp;
    std::vector<std::string> words; // after --local --segments 2 and the stretch
    std::string env;
    int exitCode;
    std::vector<std::string> said; // lines or parts of lines the render prints
    // What must hold afterwards.
    std::function<void(const CTempDir& dir, const SRun& run)> check;
};

void PrintTo(const SAttack& c, std::ostream* out) {
    *out << c.name;
}

std::string Work(const CTempDir& dir) {
    return dir.Path(".out.mp4.segments");
}

// A work folder as an earlier render left it: the user's own, 0700, with a plan.
void MakeWorkFolder(const CTempDir& dir, mode_t mode = 0700) {
    mkdir(Work(dir).c_str(), 0700);
    chmod(Work(dir).c_str(), mode);
    WriteFile(Work(dir) + "/plan.json", "{}\n");
}

void Link(const std::string& target, const std::string& at) {
    ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0) << at;
}

void ExpectUntouchedVictim(const CTempDir& dir) {
    EXPECT_EQ(ReadFile(dir.Path("victim.txt")), "precious\n");
    EXPECT_EQ(List(dir.Path("victims")), std::vector<std::string>{"keep.txt"});
}

void ExpectNoVideoAndNoWorkFolder(const CTempDir& dir, const SRun&) {
    EXPECT_FALSE(Exists(dir.Path("out.mp4")));
    EXPECT_FALSE(Exists(Work(dir)));
}

// The render's hashes are those of a single export of the same stretch.
void ExpectTheSingleExportsFrames(const CTempDir& dir, const SRun&) {
    EXPECT_EQ(ReadFile(dir.Path("farm.txt")), SingleExportHashes(dir, kExport));
    EXPECT_EQ(FrameCount(dir.Path("out.mp4")), 20);
}

// A first render of the stretch that keeps its work folder.
void RenderFirst(const CTempDir& dir, const std::vector<std::string>& more = {}) {
    const SRun run = Farm(
        dir.Dir(),
        Join(
            {{"--local", "--segments", "2", "--keep"}, kStretch, more, {"--no-music", "out.mp4"}}));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(Exists(Work(dir) + "/segment-2-of-2.json"));
}

// A copy of the project's data whose pictures are links, so that one can be replaced.
void CopyData(const CTempDir& dir) {
    const std::string data = dir.Path("data");
    const std::string project = BRIMSEL_TEST_DATA_DIR;
    ASSERT_EQ(Shell("mkdir -p " + Quote(data + "/textures") + " " + Quote(data + "/music") +
                    " && cp " + Quote(project + "/brimsel.zaplex") + " " + Quote(data) +
                    " && ln -s " + Quote(project) + "/textures/* " + Quote(data + "/textures/") +
                    " && ln -s " + Quote(project) + "/music/* " + Quote(data + "/music/"))
                  .exitCode,
              0);
}

const std::vector<SAttack> kAttacks = {
    // A newline in a name cannot add a line to the plan that names another program.
    {"NewlineInAName",
     false,
     [](const CTempDir& dir) {
         WriteFile(dir.Path("evil.sh"), "#!/bin/sh\ntouch " + dir.Path("EVIL") + "\n", true);
         mkdir(dir.Path("h.txt\nbrimsel=.").c_str(), 0755);
     },
     {"--hash-frames", "h.txt\nbrimsel=./evil.sh"},
     "",
     0,
     {"video written to "},
     [](const CTempDir& dir, const SRun&) {
         EXPECT_FALSE(Exists(dir.Path("EVIL"))) << "evil.sh ran";
         EXPECT_EQ(Lines(ReadFile(dir.Path("h.txt\nbrimsel=./evil.sh"))).size(), 20u);
     }},
    // Quotes, blanks, a leading dash and shell syntax in the output's name are only a name.
    {"ShellSyntaxInTheOutputsName",
     false,
     nullptr,
     {"--", "-it's a \"show\" $(touch EVIL).mp4"},
     "",
     0,
     {"video written to "},
     [](const CTempDir& dir, const SRun&) {
         EXPECT_FALSE(Exists(dir.Path("EVIL")));
         EXPECT_EQ(FrameCount(dir.Path("-it's a \"show\" $(touch EVIL).mp4")), 20);
     }},
    {"LinkAtTheWorkFolder",
     false,
     [](const CTempDir& dir) { Link(dir.Path("victims"), Work(dir)); },
     {},
     "",
     1,
     {".out.mp4.segments is a link, not a work folder of render-farm: remove it"},
     [](const CTempDir& dir, const SRun&) {
         ExpectUntouchedVictim(dir);
         EXPECT_FALSE(Exists(dir.Path("out.mp4")));
     }},
    // Links at every name a render-farm has written in its folder, from the plan to the logs:
    // each is replaced, never written through.
    {"LinksAtTheFilesInTheWorkFolder",
     false,
     [](const CTempDir& dir) {
         MakeWorkFolder(dir);
         mkdir((Work(dir) + "/logs").c_str(), 0700);
         for (const char* name : {"plan.json.new", "plan.new", "logs/segment-1-of-2.log",
                                  "logs/segment-2-of-2.log", "logs/seg_0.log", "logs/seg_1.log"}) {
             Link(dir.Path("victim.txt"), Work(dir) + "/" + name);
         }
     },
     {},
     "",
     0,
     {"video written to "},
     [](const CTempDir& dir, const SRun& run) {
         ExpectUntouchedVictim(dir);
         ExpectTheSingleExportsFrames(dir, run);
     }},
    {"LinkAtTheLockFile",
     false,
     [](const CTempDir& dir) {
         MakeWorkFolder(dir);
         Link(dir.Path("victim.txt"), Work(dir) + "/lock");
     },
     {},
     "",
     1,
     {".out.mp4.segments/lock cannot be opened (Too many levels of symbolic links)"},
     [](const CTempDir& dir, const SRun&) {
         ExpectUntouchedVictim(dir);
         EXPECT_FALSE(Exists(dir.Path("out.mp4")));
     }},
    {"LinkAtTheLogsFolder",
     false,
     [](const CTempDir& dir) {
         MakeWorkFolder(dir);
         Link(dir.Path("victims"), Work(dir) + "/logs");
     },
     {},
     "",
     1,
     {".out.mp4.segments/logs is not a folder of render-farm"},
     [](const CTempDir& dir, const SRun&) {
         ExpectUntouchedVictim(dir);
         EXPECT_FALSE(Exists(dir.Path("out.mp4")));
     }},
    {"WorkFolderWritableByTheGroup",
     false,
     [](const CTempDir& dir) { MakeWorkFolder(dir, 0770); },
     {},
     "",
     1,
     {".out.mp4.segments can be written by others (mode 770): remove it"},
     [](const CTempDir& dir, const SRun&) { EXPECT_FALSE(Exists(dir.Path("out.mp4"))); }},
    {"WorkFolderOfAnotherUser",
     true,
     [](const CTempDir& dir) {
         MakeWorkFolder(dir);
         ASSERT_EQ(chown(Work(dir).c_str(), 65534, 65534), 0);
     },
     {},
     "",
     1,
     {".out.mp4.segments belongs to another user (uid 65534): remove it"},
     [](const CTempDir& dir, const SRun&) { EXPECT_FALSE(Exists(dir.Path("out.mp4"))); }},
    {"FolderWithoutAPlan",
     false,
     [](const CTempDir& dir) { mkdir(Work(dir).c_str(), 0700); },
     {},
     "",
     1,
     {".out.mp4.segments holds no plan of render-farm: remove it"},
     [](const CTempDir& dir, const SRun&) { EXPECT_FALSE(Exists(dir.Path("out.mp4"))); }},
    // A segment's file swapped for another clip that decodes well: rendered again.
    {"ForeignSegment",
     false,
     [](const CTempDir& dir) {
         RenderFirst(dir);
         ASSERT_EQ(Shell("cp " + Quote(Work(dir) + "/segment-2-of-2.mp4") + " " +
                         Quote(Work(dir) + "/segment-1-of-2.mp4"))
                       .exitCode,
                   0);
     },
     {},
     "",
     0,
     {"segment 1/2: its file is not the one its manifest lists", "2 segments, 1 to render"},
     ExpectTheSingleExportsFrames},
    // A picture changed and one segment deleted: the segment kept shows the old picture and
    // is rendered again too.
    {"ChangedPictureAndADeletedSegment",
     false,
     [](const CTempDir& dir) {
         CopyData(dir);
         const std::vector<std::string> data = {"--data", dir.Path("data")};
         RenderFirst(dir, data);
         const std::string before = SingleExportHashes(dir, Join({kExport, data}), "before.mp4");
         const std::string logo = dir.Path("data/") + kLogo;
         ASSERT_EQ(Shell("rm " + Quote(logo) + " && ffmpeg -v error -nostdin -i " +
                         Quote(std::string(BRIMSEL_TEST_DATA_DIR) + "/" + kLogo) + " -vf negate " +
                         Quote(logo))
                       .exitCode,
                   0);
         std::remove((Work(dir) + "/segment-2-of-2.json").c_str());
         std::remove((Work(dir) + "/segment-2-of-2.mp4").c_str());
         ASSERT_NE(SingleExportHashes(dir, Join({kExport, data}), "after.mp4"), before)
             << "the picture does not show in the stretch";
     },
     {"--data", "data"},
     "",
     0,
     {std::string("segment 1/2: rendered from other inputs (the pictures changed: ") + kLogo + ")",
      "2 segments, 2 to render"},
     [](const CTempDir& dir, const SRun&) {
         EXPECT_EQ(ReadFile(dir.Path("farm.txt")), ReadFile(dir.Path("after.mp4.hashes")));
     }},
    {"CrfAndPresetReachEverySegment",
     false,
     nullptr,
     {"--crf", "45", "--preset", "ultrafast"},
     "",
     0,
     {"video written to "},
     [](const CTempDir& dir, const SRun&) {
         // libx264 writes its settings into the first frame of each segment it encodes.
         const std::string video = ReadFile(dir.Path("out.mp4"));
         EXPECT_EQ(Occurrences(video, "x264 - core"), 2u);
         EXPECT_EQ(Occurrences(video, " crf=45.0 "), 2u);
         EXPECT_EQ(Occurrences(video, " subme=0 "), 2u) << "not ultrafast";
     }},
    {"WebmOutput",
     false,
     nullptr,
     {"out.webm"},
     "",
     0,
     {"video written to "},
     [](const CTempDir& dir, const SRun&) {
         EXPECT_EQ(Probe(dir.Path("out.webm"), "v:0", "codec_name")["codec_name"], "vp9");
         EXPECT_EQ(FrameCount(dir.Path("out.webm")), 20);
         EXPECT_EQ(ReadFile(dir.Path("farm.txt")), SingleExportHashes(dir, kExport, "single.webm"));
     }},
    // Times in every form the program reads: 0:59 to 1:00 is ten frames.
    {"MinutesAndSeconds",
     false,
     nullptr,
     {"--from", "0:59", "--to", "1:00"},
     "",
     0,
     {"video written to "},
     [](const CTempDir& dir, const SRun&) { EXPECT_EQ(FrameCount(dir.Path("out.mp4")), 10); }},
    {"TimeTheProgramRefuses",
     false,
     nullptr,
     {"--to", "1:00:00:00"},
     "",
     2,
     {"option --to: '1:00:00:00' is not a show time"},
     ExpectNoVideoAndNoWorkFolder},
    {"HugeSegmentCount",
     false,
     nullptr,
     {"--segments", "9223372036854775808"},
     "",
     2,
     {"render-farm: argument --segments: '9223372036854775808' is not a whole number from 1 to "
      "10000"},
     ExpectNoVideoAndNoWorkFolder},
    {"SegmentCountAboveTheLimit",
     false,
     nullptr,
     {"--segments", "10001"},
     "",
     2,
     {"render-farm: argument --segments: '10001' is not a whole number from 1 to 10000"},
     ExpectNoVideoAndNoWorkFolder},
    {"NoJobs",
     false,
     nullptr,
     {"--jobs", "0"},
     "",
     2,
     {"render-farm: argument --jobs: '0' is not a whole number from 1 to 1024"},
     ExpectNoVideoAndNoWorkFolder},
    {"SignedCpuCount",
     false,
     nullptr,
     {"--cpus-per-task", "+2"},
     "",
     2,
     {"render-farm: argument --cpus-per-task: '+2' is not a whole number from 1 to 1024"},
     ExpectNoVideoAndNoWorkFolder},
};

class RenderFarmAttackTest : public ::testing::TestWithParam<SAttack> {};

TEST_P(RenderFarmAttackTest, FailsWithAClearLineOrDoesNoHarm) {
    const SAttack& c = GetParam();
    if (!OnPath("ffmpeg") || !OnPath("ffprobe")) {
        GTEST_SKIP() << "ffmpeg is not installed (tools/install-packages play)";
    }
    if (c.needsRoot && geteuid() != 0) {
        GTEST_SKIP() << "only root can give a folder to another user";
    }
    CTempDir dir;
    mkdir(dir.Path("victims").c_str(), 0755);
    WriteFile(dir.Path("victims/keep.txt"), "kept\n");
    WriteFile(dir.Path("victim.txt"), "precious\n");
    if (c.setUp) {
        c.setUp(dir);
        if (HasFatalFailure()) {
            return;
        }
    }
    // The stretch and a hash file, then the case's own words; the last OUTPUT given wins.
    std::vector<std::string> words = Join(
        {{"--local", "--segments", "2"}, kStretch, {"--no-music", "--hash-frames", "farm.txt"}});
    words = Join({words, c.words});
    bool output = false;
    for (const std::string& word : c.words) {
        output = output || word == "--" || word.find(".webm") != std::string::npos;
    }
    if (!output) {
        words.push_back("out.mp4");
    }
    const SRun run = Farm(dir.Dir(), words, c.env);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    for (const std::string& line : c.said) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }
    c.check(dir, run);
}

std::string CaseName(const ::testing::TestParamInfo<SAttack>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Farm, RenderFarmAttackTest, ::testing::ValuesIn(kAttacks), CaseName);

// With sbatch on the path and no cluster it can reach, the render says so and how to go on: a
// configuration that is missing, and one whose controller nobody runs.
TEST(RenderFarmSlurm, NoClusterIsOneLineWithTheWaysOn) {
    if (!OnPath("sbatch")) {
        GTEST_SKIP() << "sbatch is not installed (tools/install-packages test)";
    }
    CTempDir dir;
    // Port 9 (discard) on this machine, where no controller listens.
    WriteFile(dir.Path("slurm.conf"), "ClusterName=none\n"
                                      "SlurmctldHost=nohost(127.0.0.1)\n"
                                      "SlurmctldPort=9\n"
                                      "AuthType=auth/munge\n"
                                      "AuthInfo=socket=" +
                                          dir.Path("munge.sock") +
                                          "\n"
                                          "NodeName=nohost CPUs=1\n"
                                          "PartitionName=p Nodes=ALL Default=YES\n");
    const struct {
        const char* name;
        std::string conf;
        std::string why;
    } cases[] = {
        {"missing", dir.Path("nowhere/slurm.conf"),
         "(SLURM_CONF names " + dir.Path("nowhere/slurm.conf") + ", which is not a file)"},
        {"no controller", dir.Path("slurm.conf"), "(sbatch: error: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SRun run = Farm(dir.Dir(), Join({{"--segments", "2"}, kStretch, {"out.mp4"}}),
                              "SLURM_CONF=" + Quote(c.conf) + " ");
        EXPECT_EQ(run.exitCode, 1) << run.output;
        const std::vector<std::string> lines = LinesStartingWith(run.output, "render-farm: ");
        ASSERT_EQ(lines.size(), 1u) << run.output;
        EXPECT_EQ(lines[0].rfind("render-farm: no Slurm cluster answers " + c.why, 0), 0u)
            << lines[0];
        EXPECT_NE(lines[0].find("; render on this machine with --local, or start one with "
                                "tools/slurm-local start DIR and export SLURM_CONF"),
                  std::string::npos)
            << lines[0];
        EXPECT_FALSE(Exists(dir.Path("out.mp4")));
    }
}

} // namespace
