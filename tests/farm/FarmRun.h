// Running tools/render-farm from the farm tests: its command line built from words, each quoted
// for the shell that runs it, the project's short stretches, and what the videos hold.
#pragma once

#include "ProgramRun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace farmrun {

using namespace progrun;

inline std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

inline std::string Tool(const std::string& name) {
    return std::string(BRIMSEL_TEST_DATA_DIR) + "/tools/" + name;
}

inline std::string Words(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) {
        line += " " + Quote(word);
    }
    return line;
}

inline std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// tools/render-farm with `words` in `dir`, standard error with the output; `env` (assignments
// ending in a blank) before it.
inline SRun Farm(const std::string& dir, const std::vector<std::string>& words,
                 const std::string& env = "") {
    return Shell("cd " + Quote(dir) + " && " + env + Quote(Tool("render-farm")) + Words(words) +
                 " 2>&1");
}

// Waits (up to two minutes) until `path` exists.
inline bool WaitFor(const std::string& path) {
    for (int i = 0; i < 1200; ++i) {
        if (Exists(path)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// tools/render-farm started in the background in `dir`, as Farm runs it: its output goes to
// `dir`/NAME.log, its process id to NAME.pid and, once it ended, its exit code to NAME.rc
// (each file appears whole). Returns the process id, or -1.
inline pid_t StartFarm(const std::string& dir, const std::string& name,
                       const std::vector<std::string>& words, const std::string& env = "") {
    const std::string pid = Quote(name + ".pid"), rc = Quote(name + ".rc");
    // Nothing started keeps the pipe that Shell reads to its end.
    Shell("exec > /dev/null 2>&1 < /dev/null; cd " + Quote(dir) + " || exit; { " + env +
          Quote(Tool("render-farm")) + Words(words) + " > " + Quote(name + ".log") +
          " 2>&1 & echo $! > " + pid + ".new; mv " + pid + ".new " + pid + "; wait $!; echo $? > " +
          rc + ".new; mv " + rc + ".new " + rc + "; } &");
    const std::string pidFile = dir + "/" + name + ".pid";
    return WaitFor(pidFile) ? std::stoi(ReadFile(pidFile)) : -1;
}

// The exit code of the render StartFarm started as NAME, once it ended; -1 after two minutes.
inline int WaitForFarm(const std::string& dir, const std::string& name) {
    const std::string rcFile = dir + "/" + name + ".rc";
    return WaitFor(rcFile) ? std::stoi(ReadFile(rcFile)) : -1;
}

// The single export of the same settings: its --hash-frames file's text.
inline std::string SingleExportHashes(const CTempDir& dir, const std::vector<std::string>& settings,
                                      const std::string& video = "single.mp4") {
    const SRun run =
        Shell(Quote(Brimsel()) + " --video " + Quote(dir.Path(video)) + Words(settings) +
              " --hash-frames " + Quote(dir.Path(video + ".hashes")) + " 2>&1");
    return run.exitCode == 0 ? ReadFile(dir.Path(video + ".hashes"))
                             : "export failed: " + run.output;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// ffprobe's fields of one stream of `file` ("v:0", "a:0") as ProbeStream gives them, for any
// name.
inline std::map<std::string, std::string> Probe(const std::string& file, const std::string& stream,
                                                const std::string& entries,
                                                const std::string& options = "") {
    const SRun run = Shell("ffprobe -v error " + options + " -select_streams " + stream +
                           " -show_entries stream=" + entries + " -of default=noprint_wrappers=1 " +
                           Quote(file));
    std::map<std::string, std::string> fields;
    for (const std::string& line : Lines(run.output)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) {
            fields[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return fields;
}

// Frames in a video, counted from its packets.
inline int FrameCount(const std::string& file) {
    const std::string count =
        Probe(file, "v:0", "nb_read_packets", "-count_packets")["nb_read_packets"];
    return count.empty() ? -1 : std::stoi(count);
}

inline size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A private Slurm cluster of three nodes for the whole suite, or the reason there is none.
class CCluster {
public:
    static CCluster& Get() {
        static CCluster cluster;
        return cluster;
    }
    const std::string& Why() const { return m_why; }
    std::string Env() const {
        return "SLURM_CONF=" + Quote(m_dir.Path("slurm/slurm.conf")) + " PATH=$PATH:/usr/sbin ";
    }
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
                                   Quote(m_dir.Path("slurm")) + " 3 2>&1");
        if (started.exitCode != 0) {
            m_why = "Slurm did not start: " + started.output;
        }
    }
    CTempDir m_dir;
    std::string m_why;
};

} // namespace farmrun
