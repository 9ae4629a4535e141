// The soundtrack's memory: the peak resident memory of whole runs of the show with the project's
// module and with a tiny module whose song lasts 44 hours (one instrument, a 256-row pattern at
// speed 31 and 32 BPM, 2.4 s a row, played 256 times). The show plays 3:14 of either, so the
// long song must not cost more: its peak is held to at most 10 % above the project's module.
// Two runs of each: an export of the whole show with sound (small and at 10 fps, so that it
// takes seconds), and a window under a virtual X server (SDL's dummy audio driver plays the
// sound) from 3:08 to the end, whose music is rendered from 0:00 as in any window run. The
// figure is the program's own peak (VmHWM), which BRIMSEL_RUN_REPORT=1 makes it print.
//
//   brimsel_music_memory_bench --program PATH [--budget-percent 10]
#include "BenchSupport.h"
#include "XmWriter.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// 256 rows of 31 ticks of 2.5 / 32 s, 256 times: 158720 s.
SXmSong HoursLongSong() {
    SXmSong song = ToneSong(256, {0, 64, 128, 192}, {32, 96, 160, 224});
    song.speed = 31;
    song.bpm = 32;
    song.order.assign(256, 0);
    return song;
}

// A data folder that is the project's but for music/brimsel.xm: every other entry of the
// project's folder is linked into it. Removed with Remove().
class CLongSongData {
public:
    bool Make(const std::string& source) {
        char pattern[] = "/tmp/brimsel-memory-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) {
            return false;
        }
        m_dir = made;
        DIR* dir = opendir(source.c_str());
        if (dir == nullptr) {
            return false;
        }
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == ".." || name == "music") {
                continue;
            }
            const std::string link = m_dir + "/" + name;
            if (symlink((source + "/" + name).c_str(), link.c_str()) == 0) {
                m_made.push_back(link);
            }
        }
        closedir(dir);
        if (mkdir((m_dir + "/music").c_str(), 0700) != 0) {
            return false;
        }
        return WriteXmFile(HoursLongSong(), m_dir + "/music/brimsel.xm");
    }
    void Remove() {
        for (const std::string& link : m_made) {
            unlink(link.c_str());
        }
        unlink((m_dir + "/music/brimsel.xm").c_str());
        rmdir((m_dir + "/music").c_str());
        rmdir(m_dir.c_str());
    }
    const std::string& Dir() const { return m_dir; }

private:
    std::string m_dir;
    std::vector<std::string> m_made;
};

// The largest "(peak N kB)" the run report printed; -1 when it printed none.
long PeakKb(const std::string& output) {
    long peak = -1;
    for (size_t at = output.find("(peak "); at != std::string::npos;
         at = output.find("(peak ", at + 1)) {
        long kb = 0;
        if (std::sscanf(output.c_str() + at, "(peak %ld kB)", &kb) == 1 && kb > peak) {
            peak = kb;
        }
    }
    return peak;
}

bool OnPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string program = OptionValue(argc, argv, "program", "");
    const double budget = std::atof(OptionValue(argc, argv, "budget-percent", "10").c_str());
    if (program.empty()) {
        std::fprintf(stderr, "usage: brimsel_music_memory_bench --program PATH\n");
        return 2;
    }
    CLongSongData longSong;
    if (!longSong.Make(BRIMSEL_SOURCE_DATA_DIR)) {
        std::fprintf(stderr, "brimsel_music_memory_bench: cannot make the data folder\n");
        longSong.Remove();
        return 1;
    }
    const std::string video = longSong.Dir() + "/show.mkv";
    struct SMode {
        const char* name;
        std::vector<std::string> args;
    };
    std::vector<SMode> modes = {
        {"export", {"--headless", "--size", "160x90", "--fps", "10", "--video", video}},
    };
    if (OnPath("xvfb-run")) {
        modes.push_back({"window",
                         {"xvfb-run", "-a", "-s", "-screen 0 640x480x24", program, "--windowed",
                          "--size", "320x180", "--start", "3:08"}});
    } else {
        std::printf("xvfb-run is not installed: no window run\n");
    }
    const struct {
        const char* name;
        std::string data;
    } modules[] = {
        {"the project's module (3:14)", BRIMSEL_SOURCE_DATA_DIR},
        {"a module of 44 hours", longSong.Dir()},
    };
    int failed = 0;
    for (const SMode& mode : modes) {
        long peaks[2] = {0, 0};
        for (int m = 0; m < 2; ++m) {
            std::vector<std::string> args = mode.args;
            if (args[0] != "xvfb-run") {
                args.insert(args.begin(), program);
            }
            args.push_back("--data");
            args.push_back(modules[m].data);
            SProcessRun run;
            if (!RunProcess(args,
                            {"BRIMSEL_RUN_REPORT=1", "SDL_AUDIODRIVER=dummy",
                             "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus"},
                            run) ||
                run.exitCode != 0 || PeakKb(run.output) < 0) {
                std::fprintf(stderr, "%s with %s failed:\n%s\n", mode.name, modules[m].name,
                             run.output.c_str());
                ++failed;
                break;
            }
            peaks[m] = PeakKb(run.output);
            std::printf("  %s, %s: peak resident %.1f MB, %.1f s\n", mode.name, modules[m].name,
                        peaks[m] / 1024.0, run.wallMs / 1000.0);
        }
        unlink(video.c_str());
        if (peaks[0] > 0 && peaks[1] > 0) {
            const double above = (static_cast<double>(peaks[1]) / peaks[0] - 1.0) * 100.0;
            std::printf("%s: a song of 44 hours peaks at %.1f MB, the project's at %.1f MB "
                        "(%+.1f %%)\n",
                        mode.name, peaks[1] / 1024.0, peaks[0] / 1024.0, above);
            PrintBudget(std::string("Music memory: 44-hour song above the project's, ") +
                            mode.name + " (%)",
                        above, "%.1f", budget, true);
        }
    }
    longSong.Remove();
    return failed == 0 ? 0 : 1;
}
