// Running the built program (and the tools around it) from a test: shell commands with their
// exit code and output, throwaway folders, data folders with a script of the test's own.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace progrun {

struct SRun {
    int exitCode; // -1 when the command did not end normally
    std::string output;
};

// Runs `command` with /bin/sh and collects its standard output.
inline SRun Shell(const std::string& command) {
    SRun run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.output.append(buffer, n);
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline std::string Brimsel() {
    return BRIMSEL_TEST_BINARY;
}

inline bool OnPath(const std::string& program) {
    return Shell("command -v " + program + " >/dev/null 2>&1").exitCode == 0;
}

inline bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text, bool executable = false) {
    std::ofstream(path, std::ios::binary) << text;
    if (executable) {
        chmod(path.c_str(), 0755);
    }
}

// Names in a folder, hidden ones included, sorted.
inline std::vector<std::string> List(const std::string& dir) {
    std::vector<std::string> names;
    std::istringstream lines(Shell("ls -A1 '" + dir + "' 2>/dev/null").output);
    for (std::string line; std::getline(lines, line);) {
        names.push_back(line);
    }
    return names;
}

// Lines of `text` that start with `prefix`.
inline std::vector<std::string> LinesStartingWith(const std::string& text,
                                                  const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

// A folder under /tmp, removed with everything in it at the end of the test.
class CTempDir {
public:
    CTempDir() {
        char pattern[] = "/tmp/brimsel-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        m_dir = made != nullptr ? made : "/tmp";
    }
    ~CTempDir() {
        if (m_dir != "/tmp") {
            Shell("rm -rf '" + m_dir + "'");
        }
    }
    const std::string& Dir() const { return m_dir; }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

private:
    std::string m_dir;
};

// A data folder holding `script` as brimsel.zaplex and links to the project's pictures.
class CDataFolder {
public:
    explicit CDataFolder(const std::string& script) {
        mkdir(m_dir.Path("textures").c_str(), 0755);
        WriteFile(m_dir.Path("brimsel.zaplex"), script);
        Shell("ln -s " + std::string(BRIMSEL_TEST_DATA_DIR) + "/textures/* '" +
              m_dir.Path("textures") + "/'");
    }
    const std::string& Dir() const { return m_dir.Dir(); }
    std::string Path(const std::string& name) const { return m_dir.Path(name); }

private:
    CTempDir m_dir;
};

} // namespace progrun
