// Running the built program (and the tools around it) from a test: shell commands with their
// exit code and output, throwaway folders, data folders with a script of the test's own.
#pragma once

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Set when the tests and the program are built with the address sanitizer, which reserves
// more address space than any limit on it (ulimit -v) allows.
#if defined(__SANITIZE_ADDRESS__)
#define BRIMSEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRIMSEL_ADDRESS_SANITIZER 1
#endif
#endif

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

// The fields ffprobe gives for one stream of `file` ("v:0", "a:0"), as name -> value: `entries`
// is the list after -show_entries stream= ("codec_name,width"), `options` more of ffprobe's
// options ("-count_frames"). Empty when the file has no such stream.
inline std::map<std::string, std::string> ProbeStream(const std::string& file,
                                                      const std::string& stream,
                                                      const std::string& entries,
                                                      const std::string& options = "") {
    const SRun run = Shell("ffprobe -v error " + options + " -select_streams " + stream +
                           " -show_entries stream=" + entries +
                           " -of default=noprint_wrappers=1 '" + file + "'");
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

// Shell functions that every driver script of a test starts with. The program's output goes
// to $LOG (log.txt unless the driver sets LOG first), and $pid is the program's process:
//   fail TEXT          writes TEXT to failed.txt, stops the program, ends the driver with 1
//   wait_for TEXT N    waits (up to a minute) until $LOG holds N lines with TEXT; a log
//                      that the shell starting the program has not made yet holds none
//   press KEY TEXT N   presses KEY, then waits for the program to say it handled it
//   find_window        sets WINDOW, X, Y, WIDTH and HEIGHT from the show's window
//   grab FILE          copies the window's pixels as RGB rows, top row first
//   wait_shown [N]     waits until the window has shown N (2 unless given) more frames than
//                      $LOG tells so far: what the program said before is then on screen (the
//                      program runs with BRIMSEL_MARK_SHOWN=1)
//   save FILE          replaces FILE with standard input the way editors save: a new file
//                      renamed over it
//   wait_for_wm        waits (up to 20 s) until a window manager has taken the screen: a
//                      window mapped while one is still starting may wait for ever (SDL
//                      waits for its window to be mapped, and the map request can be lost)
inline const char* DriverHelpers() {
    return R"sh(
LOG=${LOG:-log.txt}
fail() { echo "$1" > failed.txt; kill $pid 2>/dev/null; exit 1; }
# Lines of $LOG with TEXT; none until the program's shell has made $LOG.
count_in_log() { c=$(grep -c -- "$1" "$LOG" 2>/dev/null); echo "${c:-0}"; }
wait_for() {
    n=0
    while [ "$(count_in_log "$1")" -lt "$2" ]; do
        n=$((n + 1))
        [ $n -gt 600 ] && fail "waited in vain for $2 x '$1'"
        kill -0 $pid 2>/dev/null || fail "the program ended before $2 x '$1'"
        sleep 0.1
    done
}
press() { xdotool key "$1"; wait_for "$2" "$3"; }
wait_shown() { wait_for "^shown " $(($(count_in_log "^shown ") + ${1:-2})); }
grab() {
    ffmpeg -v error -y -f x11grab -video_size "${WIDTH}x${HEIGHT}" -i "$DISPLAY+$X,$Y" \
        -frames:v 1 -f rawvideo -pix_fmt rgb24 "$1"
}
find_window() {
    WINDOW=$(xdotool search --sync --name '^brimselzaplex$' | head -n 1)
    eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
}
save() { cat > "$1.new" && mv -f "$1.new" "$1"; }
wait_for_wm() {
    n=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
        n=$((n + 1))
        [ $n -gt 200 ] && { echo "no window manager took the screen" > failed.txt; exit 1; }
        sleep 0.1
    done
}
)sh";
}

// Writes `dir`/driver.sh (the helpers, then `driver`) and runs it in `dir` with `arguments`
// under a virtual X server whose screen is `screen` (WxH), stopped after `timeoutSeconds`.
inline SRun RunDriverUnderX(const std::string& dir, const std::string& driver,
                            const std::string& arguments, const std::string& screen = "640x360",
                            int timeoutSeconds = 90) {
    std::ofstream(dir + "/driver.sh") << DriverHelpers() << driver;
    // xvfb-run -a takes the first free server number from -n on; tests running side by side
    // are processes of their own and start their search at different numbers, so that two
    // never race for the same one.
    const std::string server = std::to_string(100 + getpid() % 800);
    // No desktop session gives the virtual screen a message bus: left unset, opening the
    // window would start one through dbus-launch, which now and then never answers and holds
    // the program before its window opens. A bus that cannot be reached fails at once instead.
    // -noreset: by default the server starts over whenever its last client leaves, as the
    // program's look at the screen's size does just before it opens its window; a connection
    // made while the server starts over can fail, and SDL then passes on to a video driver
    // that shows nothing.
    // The user's cache is the test's own (the show's profile is kept there): a profile learnt
    // by another test, or another day, does not plan this run's sizes.
    return Shell("cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY XDG_CACHE_HOME='" + dir +
                 "/cache' " +
                 "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/brimsel-test-bus timeout " +
                 std::to_string(timeoutSeconds) + " xvfb-run -a -n " + server + " -s '-screen 0 " +
                 screen + "x24 -noreset' sh driver.sh " + arguments + " 2>&1");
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
// A 64 kB tmpfs mounted at `path` (made here) for as long as it lives: a disk that is full
// after a small file. Mounting needs root; without it Mounted() is false and Error() says why.
class CSmallDisk {
public:
    explicit CSmallDisk(std::string path) : m_path(std::move(path)) {
        mkdir(m_path.c_str(), 0755);
        if (mount("tmpfs", m_path.c_str(), "tmpfs", 0, "size=64k") == 0) {
            m_mounted = true;
        } else {
            m_error = std::string("cannot mount a small tmpfs here (") + std::strerror(errno) +
                      "); run as root to test a full disk";
        }
    }
    ~CSmallDisk() {
        if (m_mounted) {
            umount2(m_path.c_str(), MNT_DETACH);
        }
    }
    CSmallDisk(const CSmallDisk&) = delete;
    CSmallDisk& operator=(const CSmallDisk&) = delete;
    bool Mounted() const { return m_mounted; }
    const std::string& Error() const { return m_error; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    bool m_mounted = false;
    std::string m_error;
};

// A folder at `path` (made here) that takes no new files, for as long as it lives: as root,
// whom permissions do not stop, a read-only tmpfs mounted there; otherwise a folder without
// write permission. Ready() is false, with Error(), when neither can be had.
class CReadOnlyFolder {
public:
    explicit CReadOnlyFolder(std::string path) : m_path(std::move(path)) {
        mkdir(m_path.c_str(), 0755);
        if (geteuid() != 0) {
            m_ready = chmod(m_path.c_str(), 0555) == 0;
        } else if (mount("tmpfs", m_path.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0) {
            m_ready = m_mounted = true;
        }
        if (!m_ready) {
            m_error =
                std::string("cannot make a read-only folder here (") + std::strerror(errno) + ")";
        }
    }
    ~CReadOnlyFolder() {
        if (m_mounted) {
            umount2(m_path.c_str(), MNT_DETACH);
        }
        chmod(m_path.c_str(), 0755);
    }
    CReadOnlyFolder(const CReadOnlyFolder&) = delete;
    CReadOnlyFolder& operator=(const CReadOnlyFolder&) = delete;
    bool Ready() const { return m_ready; }
    const std::string& Error() const { return m_error; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    bool m_ready = false;
    bool m_mounted = false;
    std::string m_error;
};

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
