// tools/slurm-local: a private cluster of several nodes on this machine, each node a slurmd in
// a network and UTS namespace of its own with two CPUs of its own, beside a second cluster in
// another folder; and `stop`, after a start that went through, failed or was killed, leaves
// no namespace, link, cgroup, daemon or file of the cluster behind.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace progrun;

namespace {

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

const std::string kTool = std::string(BRIMSEL_TEST_DATA_DIR) + "/tools/slurm-local";

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// Why the cluster cannot be tried here, or "".
std::string WhyNoCluster() {
    if (geteuid() != 0) {
        return "the Slurm daemons and the namespaces need root";
    }
    for (const char* tool : {"slurmctld", "slurmd", "munged", "sbatch", "sinfo"}) {
        if (!OnPath(tool) && !Exists(std::string("/usr/sbin/") + tool)) {
            return std::string(tool) + " is not installed (tools/install-packages test)";
        }
    }
    return "";
}

// What start recorded in DIR/cluster, name -> value.
std::map<std::string, std::string> ReadRecord(const std::string& dir) {
    std::map<std::string, std::string> record;
    std::istringstream lines(ReadFile(dir + "/cluster"));
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) {
            record[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return record;
}

// The parts of a running cluster, from its record and its cgroup.
struct SParts {
    std::vector<std::string> links;      // the bridge and the nodes' ends of their links
    std::vector<std::string> namespaces; // the nodes' network namespaces
    std::string cgroup;
    std::vector<int> pids; // processes of the cluster seen while it ran
};

// The processes in the cgroups below `cgroup`.
std::vector<int> ProcessesIn(const std::string& cgroup) {
    std::vector<int> pids;
    for (const std::string& pid :
         Words(Shell("cat " + Quote(cgroup) + "/*/cgroup.procs 2>/dev/null").output)) {
        pids.push_back(std::stoi(pid));
    }
    return pids;
}

// "0-2,5" -> 0, 1, 2, 5.
std::vector<int> ExpandCpus(const std::string& list) {
    std::vector<int> cpus;
    std::istringstream in(list);
    for (std::string range; std::getline(in, range, ',');) {
        const size_t dash = range.find('-');
        const int first = std::stoi(range.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(range.substr(dash + 1));
        for (int cpu = first; cpu <= last; ++cpu) {
            cpus.push_back(cpu);
        }
    }
    return cpus;
}

SParts PartsOf(const std::map<std::string, std::string>& record) {
    SParts parts;
    parts.links.push_back(record.at("bridge"));
    parts.cgroup = record.at("cgroup");
    for (int i = 1; record.count("n" + std::to_string(i)) != 0; ++i) {
        // NAMESPACE LINK ADDRESS CPUS
        const std::vector<std::string> node = Words(record.at("n" + std::to_string(i)));
        parts.namespaces.push_back(node.at(0));
        parts.links.push_back(node.at(1));
    }
    return parts;
}

// What of `parts` still exists, one line each.
std::vector<std::string> Remaining(const SParts& parts) {
    std::vector<std::string> left;
    for (const std::string& link : parts.links) {
        if (Shell("ip link show " + Quote(link) + " >/dev/null 2>&1").exitCode == 0) {
            left.push_back("link " + link);
        }
    }
    const std::vector<std::string> listed = Words(Shell("ip netns list").output);
    for (const std::string& ns : parts.namespaces) {
        if (std::find(listed.begin(), listed.end(), ns) != listed.end()) {
            left.push_back("namespace " + ns);
        }
    }
    if (Exists(parts.cgroup)) {
        left.push_back("cgroup " + parts.cgroup);
    }
    // A process that has ended but that its parent (init, for a daemon) has not yet waited
    // for is a zombie: ended.
    for (int pid : parts.pids) {
        const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
        const size_t name = stat.rfind(')');
        if (name != std::string::npos && stat.compare(name, 3, ") Z") != 0) {
            left.push_back("process " + stat.substr(0, name + 3));
        }
    }
    return left;
}

std::string Env(const std::string& dir) {
    return "SLURM_CONF=" + Quote(dir + "/slurm.conf") + " PATH=$PATH:/usr/sbin ";
}

class SlurmLocalTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = WhyNoCluster();
        if (!why.empty()) {
            GTEST_SKIP() << "no Slurm cluster: " << why;
        }
        // munged wants every folder above its socket open to all.
        chmod(m_dir.Dir().c_str(), 0755);
    }
    // Stops whatever a failed case left running.
    void TearDown() override {
        for (const char* name : {"one", "two", "cut"}) {
            if (Exists(m_dir.Path(name))) {
                Shell(Env(m_dir.Path(name)) + kTool + " stop " + Quote(m_dir.Path(name)) + " 2>&1");
            }
        }
    }
    SRun Start(const std::string& name, const std::string& nodes) const {
        return Shell(Env(m_dir.Path(name)) + kTool + " start " + Quote(m_dir.Path(name)) + " " +
                     nodes + " 2>&1");
    }
    SRun Stop(const std::string& name) const {
        return Shell(Env(m_dir.Path(name)) + kTool + " stop " + Quote(m_dir.Path(name)) + " 2>&1");
    }

    CTempDir m_dir;
};

TEST_F(SlurmLocalTest, AJobArrayRunsTwoTasksOnEachOfThreeNodesOfTwoCpus) {
    // A file of the user's own in DIR, which stop must leave.
    mkdir(m_dir.Path("one").c_str(), 0755);
    WriteFile(m_dir.Path("one/mine.txt"), "kept\n");
    const SRun one = Start("one", "3");
    ASSERT_EQ(one.exitCode, 0) << one.output;
    EXPECT_EQ(one.output, "SLURM_CONF=" + m_dir.Path("one/slurm.conf") + "\n");
    // A second cluster beside it, in another folder: it must not meet the first.
    const SRun two = Start("two", "1");
    ASSERT_EQ(two.exitCode, 0) << two.output;

    const std::map<std::string, std::string> first = ReadRecord(m_dir.Path("one"));
    const std::map<std::string, std::string> second = ReadRecord(m_dir.Path("two"));
    for (const char* name : {"bridge", "subnet", "port", "cgroup"}) {
        EXPECT_NE(first.at(name), second.at(name)) << name;
    }
    SParts parts = PartsOf(first);
    parts.pids = ProcessesIn(parts.cgroup);
    SParts otherParts = PartsOf(second);
    otherParts.pids = ProcessesIn(otherParts.cgroup);
    ASSERT_EQ(parts.namespaces.size(), 3u);
    // munged, slurmctld and three slurmd at least.
    EXPECT_GE(parts.pids.size(), 5u);
    ASSERT_EQ(Remaining(parts).size(),
              parts.links.size() + parts.namespaces.size() + 1 + parts.pids.size());
    EXPECT_EQ(Words(Shell(Env(m_dir.Path("one")) + "sinfo -h -N -o %N").output),
              (std::vector<std::string>{"n1", "n2", "n3"}));
    EXPECT_EQ(Words(Shell(Env(m_dir.Path("two")) + "sinfo -h -N -o %N").output),
              std::vector<std::string>{"n1"});

    // Each task notes where it runs, then holds its CPU until all six have started, so that
    // the six run at once, two to a node. They write into the machine's files.
    const std::string tasks = m_dir.Path("tasks");
    mkdir(tasks.c_str(), 0755);
    WriteFile(
        m_dir.Path("task.sh"),
        "#!/bin/sh\n"
        "out=" +
            Quote(tasks) +
            "/$SLURM_ARRAY_TASK_ID\n"
            "echo \"$(hostname) $(nproc) $(taskset -pc $$ | sed 's/.*: //')\" > \"$out.new\"\n"
            "mv \"$out.new\" \"$out\"\n"
            "for i in $(seq 1200); do\n"
            "    [ \"$(ls " +
            Quote(tasks) +
            " | grep -cvx '.*\\.new')\" -ge 6 ] && "
            "{ echo met >> \"$out\"; exit 0; }\n"
            "    sleep 0.1\n"
            "done\n"
            "exit 1\n",
        true);
    const SRun job =
        Shell("cd " + Quote(m_dir.Dir()) + " && " + Env(m_dir.Path("one")) +
              "timeout 150 sbatch --wait --array=1-6 --output=" + Quote(m_dir.Path("task-%a.log")) +
              " " + Quote(m_dir.Path("task.sh")) + " 2>&1");
    ASSERT_EQ(job.exitCode, 0) << job.output;
    std::map<std::string, int> tasksOnHost;
    std::map<std::string, std::string> cpusOfHost;
    for (int task = 1; task <= 6; ++task) {
        // HOST NPROC CPUS met
        const std::vector<std::string> seen = Words(ReadFile(tasks + "/" + std::to_string(task)));
        ASSERT_EQ(seen.size(), 4u) << "task " << task;
        EXPECT_EQ(seen[1], "2") << "task " << task << " on " << seen[0];
        EXPECT_EQ(seen[3], "met") << "task " << task << " did not run beside the other five";
        ++tasksOnHost[seen[0]];
        if (cpusOfHost.count(seen[0]) != 0) {
            EXPECT_EQ(cpusOfHost[seen[0]], seen[2]) << seen[0];
        }
        cpusOfHost[seen[0]] = seen[2];
    }
    EXPECT_EQ(tasksOnHost, (std::map<std::string, int>{{"n1", 2}, {"n2", 2}, {"n3", 2}}));
    // Each node's two CPUs are its own.
    std::set<int> cpus;
    for (const auto& host : cpusOfHost) {
        for (int cpu : ExpandCpus(host.second)) {
            EXPECT_TRUE(cpus.insert(cpu).second) << "CPU " << cpu << " on two nodes";
        }
    }
    EXPECT_EQ(cpus.size(), 6u);

    const SRun stopped = Stop("one");
    EXPECT_EQ(stopped.exitCode, 0) << stopped.output;
    EXPECT_EQ(Remaining(parts), std::vector<std::string>{});
    EXPECT_EQ(List(m_dir.Path("one")), std::vector<std::string>{"mine.txt"});
    // The second cluster still runs, and stops as cleanly.
    EXPECT_EQ(Words(Shell(Env(m_dir.Path("two")) + "sinfo -h -N -o %t").output),
              std::vector<std::string>{"idle"});
    EXPECT_EQ(Stop("two").exitCode, 0);
    EXPECT_EQ(Remaining(otherParts), std::vector<std::string>{});
    EXPECT_FALSE(Exists(m_dir.Path("two")));
}

TEST_F(SlurmLocalTest, ANodeCountThatIsNoneOrMoreThanTheCpusHoldIsRefused) {
    // The CPUs this process may run on, as the tool counts them.
    const long cpus = std::stol(Shell("nproc").output);
    struct SCase {
        std::string nodes;
        int exitCode;
        std::string said;
    };
    const SCase cases[] = {
        {"0", 2, "NODES must be a whole number from 1 on, not '0'"},
        {"2x", 2, "NODES must be a whole number from 1 on, not '2x'"},
        {"-1", 2, "NODES must be a whole number from 1 on, not '-1'"},
        // Two CPUs a node and one for the controller.
        {std::to_string((cpus - 1) / 2 + 1), 1,
         std::to_string((cpus - 1) / 2 + 1) +
             " nodes need 2 CPUs each and one for the "
             "controller; this machine has " +
             std::to_string(cpus) + " CPUs, enough for " + std::to_string((cpus - 1) / 2) +
             " nodes"},
        {"99999999999999999999", 1, "99999999999999999999 nodes need 2 CPUs each"},
    };
    for (const SCase& c : cases) {
        const SRun run = Start("one", c.nodes);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.nodes << ": " << run.output;
        EXPECT_NE(run.output.find("slurm-local: " + c.said), std::string::npos)
            << c.nodes << ": " << run.output;
        EXPECT_FALSE(Exists(m_dir.Path("one"))) << c.nodes << ": DIR left behind";
    }
}

struct SCutCase {
    const char* name;
    // A stand-in for one of Slurm's programs, found first on the PATH: it copies DIR/cluster
    // to ../record and the processes in the cluster's cgroup to ../pids (start removes both
    // when it cleans up after itself), then does this.
    const char* program;
    const char* does;
    bool killed; // whether the test kills start once the stand-in runs
};

void PrintTo(const SCutCase& c, std::ostream* out) {
    *out << c.name;
}

class SlurmLocalCutTest : public SlurmLocalTest, public ::testing::WithParamInterface<SCutCase> {};

TEST_P(SlurmLocalCutTest, StopLeavesNothingOfAStartCutShort) {
    const SCutCase& c = GetParam();
    const std::string bin = m_dir.Path("bin");
    mkdir(bin.c_str(), 0755);
    const std::string record = Quote(m_dir.Path("cut/cluster"));
    WriteFile(bin + "/" + c.program,
              "#!/bin/sh\n"
              "cat \"$(sed -n 's/^cgroup=//p' " +
                  record + ")\"/*/cgroup.procs > " + Quote(m_dir.Path("pids")) + "\ncp " + record +
                  " " + Quote(m_dir.Path("record")) + "\n" + c.does + "\n",
              true);
    const std::string path = "PATH=" + Quote(bin) + ":$PATH:/usr/sbin ";
    const std::string start = kTool + " start " + Quote(m_dir.Path("cut")) + " 2";
    if (c.killed) {
        // start in a session of its own (its pid is the session's), killed with everything
        // in it; the daemons have left for sessions of their own.
        const std::string pidFile = m_dir.Path("start.pid");
        Shell(path + "setsid --fork sh -c 'echo $$ > \"$0\"; exec \"$@\"' " + Quote(pidFile) + " " +
              start + " > " + Quote(m_dir.Path("start.log")) + " 2>&1");
        const SRun held = Shell("for i in $(seq 600); do [ -e " + Quote(m_dir.Path("record")) +
                                " ] && exit 0; sleep 0.1; done; exit 1");
        ASSERT_EQ(held.exitCode, 0) << ReadFile(m_dir.Path("start.log"));
        const std::string pid = Words(ReadFile(pidFile)).at(0);
        ASSERT_NE(Shell("ps -o args= -p " + pid).output.find(kTool + " start"), std::string::npos);
        Shell("kill -9 -" + pid);
        const SRun ended = Shell("for i in $(seq 100); do case \"$(ps -o stat= -p " + pid +
                                 ")\" in '' | Z*) exit 0 ;; esac; sleep 0.1; done; exit 1");
        ASSERT_EQ(ended.exitCode, 0) << "start was not killed";
    } else {
        const SRun run = Shell(path + start + " 2>&1");
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find("slurmd: fatal: made to fail"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("slurm-local: slurmd of node n1 did not start"),
                  std::string::npos)
            << run.output;
    }
    ASSERT_TRUE(Exists(m_dir.Path("record")));
    const std::string copy = m_dir.Path("copy");
    mkdir(copy.c_str(), 0755);
    Shell("cp " + Quote(m_dir.Path("record")) + " " + Quote(copy + "/cluster"));
    SParts parts = PartsOf(ReadRecord(copy));
    for (const std::string& pid : Words(ReadFile(m_dir.Path("pids")))) {
        parts.pids.push_back(std::stoi(pid));
    }
    // munged and slurmctld at least were running when start was cut short.
    EXPECT_GE(parts.pids.size(), 2u);
    if (c.killed) {
        // Killed, start left everything running.
        EXPECT_EQ(Remaining(parts).size(),
                  parts.links.size() + parts.namespaces.size() + 1 + parts.pids.size());
    }
    const SRun stopped = Stop("cut");
    EXPECT_EQ(stopped.exitCode, 0) << stopped.output;
    EXPECT_EQ(Remaining(parts), std::vector<std::string>{});
    EXPECT_EQ(
        Shell("ps -eo args | grep -F " + Quote(m_dir.Path("cut/")) + " | grep -v grep").output, "");
    EXPECT_FALSE(Exists(m_dir.Path("cut")));
}

INSTANTIATE_TEST_SUITE_P(
    SlurmLocal, SlurmLocalCutTest,
    ::testing::Values(SCutCase{"NodeFailed", "slurmd",
                               "echo 'slurmd: fatal: made to fail' >&2\nexit 1", false},
                      SCutCase{"StartKilled", "sinfo", "exec sleep 300", true}),
    [](const ::testing::TestParamInfo<SCutCase>& info) { return std::string(info.param.name); });

} // namespace
