// What stands under an output's name decides how it is written, and nothing that is not the
// output's own is ever replaced: a new name or a regular file is replaced whole, a FIFO, a
// device or the program's own standard output is written through, a link to a file or to
// nothing, a folder, a missing or read-only folder is refused before the first frame with
// exit code 2 and the name. Every kind is tried under --hash-frames; the shots, the PNG frames
// and the video go through the same checks.
#include "../ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>

using namespace progrun;

namespace {

// Six frames at 60 fps: show times 0 to 83 ms.
const char* const kTenthOfASecond = "0 start CLEAR layer 0\n"
                                    "0 int CLEAR CLEARCOLOR 255\n"
                                    "100 end\n";

// Lines of the hash file's form ("TIME HASH": digits, a space, 16 hex digits) in `text`.
int HashLines(const std::string& text) {
    std::istringstream lines(text);
    int found = 0;
    for (std::string l; std::getline(lines, l);) {
        const size_t space = l.find(' ');
        const bool time =
            space != std::string::npos && space > 0 && l.find_first_not_of("0123456789") == space;
        const bool hash = time && l.size() == space + 17 &&
                          l.find_first_not_of("0123456789abcdef", space + 1) == std::string::npos;
        found += hash ? 1 : 0;
    }
    return found;
}

mode_t KindOf(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

std::string Headless(const CDataFolder& data) {
    return "env -u DISPLAY timeout 60 " + Brimsel() + " --headless --size 160x90 --data " +
           data.Dir() + " ";
}

} // namespace

TEST(OutputFiles, EachKindOfNameUnderTheHashFileIsWrittenOrRefused) {
    CDataFolder data(kTenthOfASecond);
    CTempDir dir;
    const std::string victim = dir.Path("victim.txt");
    WriteFile(victim, "not the program's\n");
    const bool devices = mknod(dir.Path("device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    mkfifo(dir.Path("fifo").c_str(), 0644);
    symlink("/proc/self/fd/1", dir.Path("to-stdout").c_str());
    symlink(victim.c_str(), dir.Path("to-file").c_str());
    symlink(dir.Path("nothing").c_str(), dir.Path("to-nothing").c_str());
    mkdir(dir.Path("folder").c_str(), 0755);
    WriteFile(dir.Path("earlier.txt"), "earlier\n");
    const CReadOnlyFolder readOnly(dir.Path("read-only"));

    struct SCase {
        const char* name;
        std::string command; // after the program and its common options
        int exitCode;
        std::string refusal; // the reason in the one line of standard error, or "" for none
        std::function<void()> check;
    };
    const std::string out = dir.Path("stdout.txt");
    const SCase cases[] = {
        {"a new name", "--hash-frames " + dir.Path("new.txt") + " >/dev/null", 0, "",
         [&] { EXPECT_EQ(HashLines(ReadFile(dir.Path("new.txt"))), 6); }},
        {"a regular file is replaced", "--hash-frames " + dir.Path("earlier.txt") + " >/dev/null",
         0, "", [&] { EXPECT_EQ(HashLines(ReadFile(dir.Path("earlier.txt"))), 6); }},
        {"a FIFO is written through",
         "--hash-frames " + dir.Path("fifo") + " >/dev/null & timeout 60 cat " + dir.Path("fifo") +
             " > " + out + "; wait $!",
         0, "",
         [&] {
             EXPECT_EQ(HashLines(ReadFile(out)), 6);
             EXPECT_EQ(KindOf(dir.Path("fifo")), S_IFIFO);
         }},
        {"a link to standard output on a file writes after the program's lines",
         "--hash-frames " + dir.Path("to-stdout") + " > " + out, 0, "",
         [&] {
             const std::string text = ReadFile(out);
             EXPECT_EQ(HashLines(text), 6);
             EXPECT_LT(text.find("loaded "), text.find("0 "));
             EXPECT_EQ(KindOf(dir.Path("to-stdout")), S_IFLNK);
         }},
        // Not /dev/stdout itself: should the program ever replace the name again, run as root
        // it would replace the system's own.
        {"standard output on a pipe", "--hash-frames /proc/self/fd/1 | cat > " + out, 0, "",
         [&] { EXPECT_EQ(HashLines(ReadFile(out)), 6); }},
        {"a link to a file is refused", "--hash-frames " + dir.Path("to-file"), 2,
         "it is a symbolic link to a file (name that file itself)",
         [&] {
             EXPECT_EQ(ReadFile(victim), "not the program's\n");
             EXPECT_EQ(KindOf(dir.Path("to-file")), S_IFLNK);
         }},
        {"a link to nothing is refused", "--hash-frames " + dir.Path("to-nothing"), 2,
         "it is a symbolic link to nothing", [&] { EXPECT_FALSE(Exists(dir.Path("nothing"))); }},
        {"a folder", "--hash-frames " + dir.Path("folder"), 2, "it is a folder",
         [&] { EXPECT_EQ(List(dir.Path("folder")), std::vector<std::string>{}); }},
        {"a missing folder", "--hash-frames " + dir.Path("missing/hashes.txt"), 2,
         "its folder " + dir.Path("missing") + " does not exist", [] {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SRun run = Shell("cd " + dir.Dir() + " && (" + Headless(data) + c.command + ") 2>&1");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        if (!c.refusal.empty()) {
            const std::string name = c.command.substr(c.command.find(' ') + 1);
            EXPECT_EQ(run.output, "brimsel: option --hash-frames: cannot write '" + name +
                                      "': " + c.refusal + "\n");
        }
        c.check();
    }
    if (devices) {
        const SRun run = Shell(Headless(data) + "--hash-frames " + dir.Path("device") + " 2>&1");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(KindOf(dir.Path("device")), S_IFCHR);
    }
    if (readOnly.Ready()) {
        const SRun run =
            Shell(Headless(data) + "--hash-frames " + readOnly.Path() + "/hashes.txt 2>&1");
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find("cannot write '" + readOnly.Path() + "/hashes.txt': its folder " +
                                  readOnly.Path() + " takes no new files"),
                  std::string::npos)
            << run.output;
    }
    // Nothing was left beside any of the names.
    for (const std::string& name : List(dir.Dir())) {
        EXPECT_NE(name[0], '.') << name;
    }
}

// Every output's name is checked before the first frame: the run stops at once, with exit
// code 2, the option and the reason, and draws nothing.
TEST(OutputFiles, NamesThatCanNeverBeWrittenAreRefusedBeforeTheFirstFrame) {
    CDataFolder data(kTenthOfASecond);
    CTempDir dir;
    mkdir(dir.Path("show.mp4").c_str(), 0755);
    WriteFile(dir.Path("a-file"), "");
    WriteFile(dir.Path("victim.mp4"), "not the program's");
    symlink(dir.Path("victim.mp4").c_str(), dir.Path("link.mp4").c_str());
    mkfifo(dir.Path("pipe.mkv").c_str(), 0644);
    const CReadOnlyFolder readOnly(dir.Path("read-only"));
    struct SCase {
        std::string args;
        std::string error; // standard error, whole
    };
    std::vector<SCase> cases = {
        {"--video " + dir.Path("show.mp4"),
         "option --video: cannot write '" + dir.Path("show.mp4") + "': it is a folder"},
        {"--video " + dir.Path("link.mp4"),
         "option --video: cannot write '" + dir.Path("link.mp4") +
             "': it is a symbolic link to a file (name that file itself)"},
        {"--video " + dir.Path("pipe.mkv"),
         "option --video: cannot write '" + dir.Path("pipe.mkv") + "': it is not a regular file"},
        {"--shots 0 --out " + dir.Path("a-file"),
         "option --out: cannot write shots into '" + dir.Path("a-file") + "': it is not a folder"},
        {"--frames " + dir.Path("a-file/frames"),
         "option --frames: cannot write frames into '" + dir.Path("a-file/frames") +
             "': " + dir.Path("a-file") + " is not a folder"},
    };
    if (readOnly.Ready()) {
        const std::string ro = readOnly.Path();
        cases.push_back({"--video " + ro + "/show.mp4", "option --video: cannot write '" + ro +
                                                            "/show.mp4': its folder " + ro +
                                                            " takes no new files: "});
        cases.push_back({"--shots 0 --out " + ro, "option --out: cannot write shots into '" + ro +
                                                      "': it takes no new files: "});
        cases.push_back(
            {"--frames " + ro + "/new/frames", "option --frames: cannot write frames into '" + ro +
                                                   "/new/frames': cannot make it in " + ro + ": "});
    }
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.args);
        const SRun run = Shell(Headless(data) + c.args + " 2>&1");
        EXPECT_EQ(run.exitCode, 2) << run.output;
        // The system's reason ends the line where the case leaves it open.
        EXPECT_EQ(run.output.compare(0, 9 + c.error.size(), "brimsel: " + c.error), 0)
            << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
    EXPECT_EQ(ReadFile(dir.Path("victim.mp4")), "not the program's");
    EXPECT_EQ(KindOf(dir.Path("pipe.mkv")), S_IFIFO);
    for (const std::string& name : List(dir.Dir())) {
        EXPECT_NE(name[0], '.') << name;
    }
}

// A shot's or a frame's name inside its folder is taken the same way: a link planted there is
// refused when the frame comes (the run fails, the file it points to stays as it was), a FIFO
// is written through.
TEST(OutputFiles, NamesInsideTheShotsFolderAreTakenTheSameWay) {
    CDataFolder data(kTenthOfASecond);
    CTempDir dir;
    const std::string victim = dir.Path("victim.png");
    WriteFile(victim, "not the program's");
    mkdir(dir.Path("shots").c_str(), 0755);
    symlink(victim.c_str(), dir.Path("shots/shot_0.png").c_str());
    const SRun planted = Shell(Headless(data) + "--shots 0 --out " + dir.Path("shots") + " 2>&1");
    EXPECT_EQ(planted.exitCode, 1) << planted.output;
    EXPECT_NE(planted.output.find("cannot write shot: " + dir.Path("shots/shot_0.png") +
                                  ": cannot create: it is a symbolic link to a file"),
              std::string::npos)
        << planted.output;
    EXPECT_EQ(ReadFile(victim), "not the program's");

    mkdir(dir.Path("frames").c_str(), 0755);
    mkfifo(dir.Path("frames/frame_000002.png").c_str(), 0644);
    const SRun fifo =
        Shell(Headless(data) + "--frames " + dir.Path("frames") + " & timeout 60 cat " +
              dir.Path("frames/frame_000002.png") + " > " + dir.Path("got.png") + "; wait $!");
    EXPECT_EQ(fifo.exitCode, 0) << fifo.output;
    EXPECT_EQ(ReadFile(dir.Path("got.png")).substr(0, 4), "\x89PNG");
    EXPECT_EQ(KindOf(dir.Path("frames/frame_000002.png")), S_IFIFO);
    EXPECT_EQ(List(dir.Path("frames")).size(), 6u);
}
