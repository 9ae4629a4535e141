// The render farm (tools/render-farm): a stretch of the show rendered as three segments, on this
// machine and through a private single-node Slurm cluster (tools/slurm-local), must join into
// the frames a single export draws, with one frame count, timestamps in constant steps across
// the joints and a file that decodes cleanly; a segment that fails or is cancelled fails the
// render with its name, and a rerun renders only that segment.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace progrun;

namespace {

// 0:04-0:07 at 20 fps: 60 frames, segments from 0:04, 0:05 and 0:06. The logo unfolds from its
// own first frame there, so a segment that started without the frames before it would differ.
const char* const kStretch = "--size 320x180 --fps 20 --from 4000 --to 7000";
const int kFirstTime = 4000;
const int kFrames = 60;
const int kSegmentFrames = 20;

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string Tool(const std::string& name) {
    return std::string(BRIMSEL_TEST_DATA_DIR) + "/tools/" + name;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// "time hash" lines of a --hash-frames file from `from` ms on.
std::vector<std::string> HashesFrom(const std::string& file, int from) {
    std::vector<std::string> kept;
    for (const std::string& line : Lines(ReadFile(file))) {
        if (std::stoi(line.substr(0, line.find(' '))) >= from) {
            kept.push_back(line);
        }
    }
    return kept;
}

std::string Probe(const std::string& file, const std::string& entries) {
    return Shell("ffprobe -v error -select_streams v:0 " + entries + " -of csv=p=0 " + Quote(file) +
                 " 2>&1")
        .output;
}

// A private Slurm cluster for the whole suite, or the reason there is none.
class CCluster {
public:
    static CCluster& Get() {
        static CCluster cluster;
        return cluster;
    }
    const std::string& Why() const { return m_why; }
    std::string Env() const { return "SLURM_CONF=" + Quote(m_dir.Path("slurm/slurm.conf")) + " "; }
    ~CCluster() {
        if (m_why.empty()) {
            Shell(Tool("slurm-local") + " stop " + Quote(m_dir.Path("slurm")) + " 2>&1");
        }
    }

private:
    CCluster() {
        if (geteuid() != 0) {
            m_why = "the Slurm daemons need root";
            return;
        }
        for (const char* tool : {"slurmctld", "slurmd", "munged", "sbatch"}) {
            if (!OnPath(tool) && !Exists(std::string("/usr/sbin/") + tool)) {
                m_why = std::string(tool) + " is not installed (tools/install-packages test)";
                return;
            }
        }
        // munged wants every folder above its socket open to all.
        chmod(m_dir.Dir().c_str(), 0755);
        const SRun started = Shell("PATH=$PATH:/usr/sbin " + Tool("slurm-local") + " start " +
                                   Quote(m_dir.Path("slurm")) + " 2>&1");
        if (started.exitCode != 0) {
            m_why = "Slurm did not start: " + started.output;
        }
    }
    CTempDir m_dir;
    std::string m_why;
};

struct SFarmCase {
    const char* name;
    bool slurm;
    // How segment 1 (from 0:05) goes wrong in the first run: "fail" exits with an error,
    // "cancel" waits until the test cancels its Slurm task with scancel.
    const char* fault;
    const char* said; // what the render says about that segment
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
        // The program wrapped: it notes each stretch it is asked for and whether muted, and
        // segment 1 goes wrong while the file FAULT exists. Its help goes on for far longer
        // than a pipe holds after naming --mute, so that a reader that stops at the first
        // match leaves it writing into a closed pipe, as the program's own help (two writes)
        // does on a busy machine.
        WriteFile(m_dir.Path("brimsel"),
                  "#!/bin/sh\n"
                  "if [ \"$1\" = --help ]; then\n"
                  "    " +
                      Quote(Brimsel()) +
                      " --help && seq -f '  --option-%g' 20000\n"
                      "    exit\n"
                      "fi\n"
                      "from=\n"
                      "muted=\n"
                      "prev=\n"
                      "for a in \"$@\"; do\n"
                      "    [ \"$prev\" = --from ] && from=$a\n"
                      "    [ \"$a\" = --mute ] && muted=' muted'\n"
                      "    prev=$a\n"
                      "done\n"
                      "[ -n \"$from\" ] && echo \"$from$muted\" >> " +
                      Quote(m_dir.Path("calls.txt")) +
                      "\n"
                      "if [ \"$from\" = 5000 ] && [ -e " +
                      Quote(m_dir.Path("FAULT")) +
                      " ]; then\n"
                      "    if [ \"$(cat " +
                      Quote(m_dir.Path("FAULT")) + ")\" = cancel ]; then echo waiting > " +
                      Quote(m_dir.Path("HELD")) +
                      "; sleep 120; fi\n"
                      "    echo 'segment made to fail' >&2; exit 3\n"
                      "fi\n"
                      "exec " +
                      Quote(Brimsel()) + " \"$@\"\n",
                  true);
    }

    // Runs tools/render-farm on the stretch into out.mp4, writing farm.txt's frame hashes.
    SRun Render() const {
        const SFarmCase& c = GetParam();
        return Shell((c.slurm ? CCluster::Get().Env() + "PATH=$PATH:/usr/sbin " : std::string()) +
                     Tool("render-farm") + (c.slurm ? "" : " --local --jobs 2") + " --segments 3 " +
                     kStretch + " --brimsel " + Quote(m_dir.Path("brimsel")) + " --hash-frames " +
                     Quote(m_dir.Path("farm.txt")) + " " + Quote(m_dir.Path("out.mp4")) + " 2>&1");
    }

    std::string WorkFile(const std::string& name) const {
        return m_dir.Path(".out.mp4.segments/" + name);
    }

    CTempDir m_dir;
};

class RenderFarmJoinTest : public CFarmFixture {};
class RenderFarmFaultTest : public CFarmFixture {};

TEST_P(RenderFarmJoinTest, SegmentsJoinIntoTheFramesOfASingleExport) {
    // The single export: the show from its start, so that the stretch's frames are those a
    // whole export draws.
    const SRun single = Shell(Quote(Brimsel()) + " --video " + Quote(m_dir.Path("single.mp4")) +
                              " --size 320x180 --fps 20 --to 7000 --hash-frames " +
                              Quote(m_dir.Path("single.txt")) + " 2>&1");
    ASSERT_EQ(single.exitCode, 0) << single.output;
    const std::vector<std::string> expected = HashesFrom(m_dir.Path("single.txt"), kFirstTime);
    ASSERT_EQ(expected.size(), static_cast<size_t>(kFrames));

    const SRun farm = Render();
    ASSERT_EQ(farm.exitCode, 0) << farm.output;
    EXPECT_NE(farm.output.find("60 frames in 3 segments, 3 to render"), std::string::npos)
        << farm.output;
    // The segments carry no sound of their own: the join adds the music.
    std::vector<std::string> calls = Lines(ReadFile(m_dir.Path("calls.txt")));
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"4000 muted", "5000 muted", "6000 muted"}));
    EXPECT_EQ(HashesFrom(m_dir.Path("farm.txt"), 0), expected);
    EXPECT_FALSE(Exists(m_dir.Path(".out.mp4.segments"))) << "work folder left behind";

    const std::string out = m_dir.Path("out.mp4");
    EXPECT_EQ(Probe(out, "-count_packets -show_entries stream=nb_read_packets"),
              std::to_string(kFrames) + "\n");
    // Every frame one frame's duration after the one before, across both joints, and each
    // segment starting on a key frame.
    const std::string base = Probe(out, "-show_entries stream=time_base");
    const int ticksPerSecond = std::stoi(base.substr(base.find('/') + 1));
    const std::vector<std::string> frames = Lines(Probe(out, "-show_entries frame=pts,key_frame"));
    std::vector<long long> pts;
    std::vector<int> keys;
    for (const std::string& line : frames) {
        // key_frame,pts; side data lines that ffprobe adds start otherwise.
        if (line.size() > 2 && (line[0] == '0' || line[0] == '1') && line[1] == ',') {
            const long long value = std::stoll(line.substr(2, line.find(',', 2) - 2));
            if (line[0] == '1') {
                keys.push_back(static_cast<int>(pts.size()));
            }
            pts.push_back(value);
        }
    }
    ASSERT_EQ(pts.size(), static_cast<size_t>(kFrames)) << base;
    EXPECT_EQ(pts[0], 0);
    for (size_t i = 1; i < pts.size(); ++i) {
        EXPECT_EQ(pts[i] - pts[i - 1], ticksPerSecond / 20) << "frame " << i;
    }
    EXPECT_EQ(keys.front(), 0);
    for (int segment = 1; segment < 3; ++segment) {
        EXPECT_NE(std::find(keys.begin(), keys.end(), segment * kSegmentFrames), keys.end())
            << "segment " << segment << " does not start on a key frame";
    }
    const SRun decoded = Shell("ffmpeg -v error -nostdin -i " + Quote(out) + " -f null - 2>&1");
    EXPECT_EQ(decoded.exitCode, 0);
    EXPECT_EQ(decoded.output, "");
    // With a soundtrack named in the project's script the video carries it, as long as the
    // picture.
    const std::string script = ReadFile(std::string(BRIMSEL_TEST_DATA_DIR) + "/brimsel.zaplex");
    if (script.compare(0, 6, "music ") == 0 || script.find("\nmusic ") != std::string::npos) {
        const std::string audio =
            Shell("ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,duration "
                  "-of csv=p=0 " +
                  Quote(out))
                .output;
        ASSERT_EQ(audio.compare(0, 4, "aac,"), 0) << audio;
        EXPECT_NEAR(std::stod(audio.substr(4)), kFrames / 20.0, 1.0 / 20.0) << audio;
    }
}

TEST_P(RenderFarmFaultTest, AFailedSegmentFailsTheRenderAndARerunRendersOnlyIt) {
    const SFarmCase& c = GetParam();
    WriteFile(m_dir.Path("FAULT"), c.fault);
    SRun first;
    if (std::string(c.fault) == "cancel") {
        // The render in the background; its segment 1 is cancelled once it runs.
        const std::string log = m_dir.Path("first.txt");
        const std::string env = CCluster::Get().Env() + "PATH=$PATH:/usr/sbin ";
        const SRun run =
            Shell(env + Tool("render-farm") + " --segments 3 " + kStretch + " --brimsel " +
                  Quote(m_dir.Path("brimsel")) + " --hash-frames " + Quote(m_dir.Path("farm.txt")) +
                  " " + Quote(m_dir.Path("out.mp4")) + " > " + Quote(log) + " 2>&1 & pid=$!; " +
                  "for i in $(seq 600); do [ -e " + Quote(m_dir.Path("HELD")) +
                  " ] && break; sleep 0.1; done; " +
                  "array=$(sed -n 's/.* as job array \\([0-9]*\\),.*/\\1/p' " + Quote(log) + "); " +
                  env + "scancel \"${array}_1\"; wait $pid; echo \"exit $?\"");
        first.output = ReadFile(log);
        first.exitCode = run.output.find("exit 1") != std::string::npos ? 1 : 0;
    } else {
        first = Render();
    }
    EXPECT_EQ(first.exitCode, 1) << first.output;
    EXPECT_NE(first.output.find("segment 1 (0:05.000-0:06.000, 20 frames) " + std::string(c.said)),
              std::string::npos)
        << first.output;
    EXPECT_NE(first.output.find("the same command again renders only what is missing"),
              std::string::npos)
        << first.output;
    EXPECT_FALSE(Exists(m_dir.Path("out.mp4")));
    EXPECT_TRUE(Exists(WorkFile("seg_000.mp4")));
    EXPECT_FALSE(Exists(WorkFile("seg_001.mp4")));
    EXPECT_TRUE(Exists(WorkFile("seg_002.mp4")));

    std::remove(m_dir.Path("FAULT").c_str());
    std::remove(m_dir.Path("calls.txt").c_str());
    const SRun rerun = Render();
    ASSERT_EQ(rerun.exitCode, 0) << rerun.output;
    EXPECT_NE(rerun.output.find("60 frames in 3 segments, 1 to render"), std::string::npos)
        << rerun.output;
    // The program's --check and --help calls name no stretch: only segment 1 was rendered.
    EXPECT_EQ(Lines(ReadFile(m_dir.Path("calls.txt"))), std::vector<std::string>{"5000 muted"});
    EXPECT_EQ(Probe(m_dir.Path("out.mp4"), "-count_packets -show_entries stream=nb_read_packets"),
              std::to_string(kFrames) + "\n");
    const std::vector<std::string> hashes = HashesFrom(m_dir.Path("farm.txt"), 0);
    ASSERT_EQ(hashes.size(), static_cast<size_t>(kFrames));
    EXPECT_EQ(hashes.front().substr(0, 5), "4000 ");
}

std::string CaseName(const ::testing::TestParamInfo<SFarmCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Farm, RenderFarmJoinTest,
                         ::testing::Values(SFarmCase{"Local", false, "", ""},
                                           SFarmCase{"Slurm", true, "", ""}),
                         CaseName);

INSTANTIATE_TEST_SUITE_P(Farm, RenderFarmFaultTest,
                         ::testing::Values(SFarmCase{"LocalFailed", false, "fail", "failed"},
                                           SFarmCase{"SlurmFailed", true, "fail", "failed"},
                                           SFarmCase{"SlurmCancelled", true, "cancel",
                                                     "cancelled"}),
                         CaseName);

} // namespace
