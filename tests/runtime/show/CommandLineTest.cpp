// The real binary run as a user runs it: exit codes and the lines it prints for good runs and
// for every kind of bad input. No display is needed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An exitCode of -1 means that the shell could not be started or did not exit normally. A real
// exit status lies between 0 and 255, so the two cannot be confused.
struct SRun {
    int exitCode;
    std::string output; // standard output and error together
};

// `variables`: NAME=VALUE words set for the program.
SRun RunBrimsel(const std::string& args, const std::string& variables = "") {
    // Removing both display variables keeps the result the same on a desktop and on a build
    // machine. NAME=VALUE words must stand between env's options and the program, and 2>&1 is
    // needed because popen hands back standard output alone. The shell splits `args`, so a value
    // with spaces needs its own quotes.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + variables + " " +
                                std::string(BRIMSEL_TEST_BINARY) + " " + args + " 2>&1";
    SRun run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    size_t n;
    // Reading goes on to end of file before pclose waits, since a child that fills the pipe would
    // otherwise block. Appending by count keeps NUL bytes in the output.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.output.append(buffer, n);
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A throwaway data folder: a script and links to the project's pictures, minus `without`.
class CDataFolder {
public:
    CDataFolder(const std::string& script, const std::string& without = "") {
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/brimsel-data-XXXXXX";
        m_dir = mkdtemp(pattern);
        mkdir((m_dir + "/textures").c_str(), 0755);
        // The temporary stream closes at the end of this statement, so the script is on disk
        // before a test starts the program. A script holding NUL bytes is written whole, as the
        // string's length counts and not a terminator.
        std::ofstream(m_dir + "/brimsel.zaplex") << script;
        const std::string source = std::string(BRIMSEL_TEST_DATA_DIR) + "/textures/";
        const std::string list = "ls " + source + " 2>/dev/null";
        FILE* pipe = popen(list.c_str(), "r");
        char name[512];
        while (pipe != nullptr && std::fgets(name, sizeof name, pipe) != nullptr) {
            std::string file(name);
            // fgets keeps the line break. For "icrawl.jpg\n" the last other character is at 9, so
            // erasing starts at 10; for a bare line break npos + 1 wraps to 0 and the name becomes
            // empty.
            file.erase(file.find_last_not_of("\n") + 1);
            // The file left out gets no link at all, so a test may create its own under that name.
            // Writing through a link would overwrite the project's picture.
            if (file != without) {
                symlink((source + file).c_str(), (m_dir + "/textures/" + file).c_str());
            }
        }
        if (pipe != nullptr) {
            pclose(pipe);
        }
    }
    // rm removes the links themselves and does not follow them, so the project's pictures stay.
    ~CDataFolder() { std::system(("rm -rf " + m_dir).c_str()); }
    const std::string& Dir() const { return m_dir; }

private:
    std::string m_dir;
};

// Tests depend on these numbers: four lines are reported as 4 events, CLEAR and FADE as 2 effects
// used, and the end at 1500 ms as 0:01.500. Shots are asked for at 0 and 1000, inside the show,
// and at 5000, past its end.
const char* const kShortShow = "0 start CLEAR layer 0\n"
                               "0 int CLEAR CLEARCOLOR 255\n"
                               "0 start FADE layer 9\n"
                               "1500 end\n";

// An empty file counts as missing, so an output that was created but never filled fails the test.
bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

} // namespace

TEST(CommandLine, HelpAndBadOptions) {
    const SRun help = RunBrimsel("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("usage: brimsel"), std::string::npos);

    const SRun bogus = RunBrimsel("--bogus");
    EXPECT_EQ(bogus.exitCode, 2);
    EXPECT_EQ(bogus.output, "brimsel: unknown option '--bogus' (see --help)\n");

    // A variable the run reads is refused as an option is, before anything loads.
    const SRun interval =
        RunBrimsel("--edit --headless --data /nowhere", "BRIMSEL_EDIT_INTERVAL_MS=0");
    // The data folder does not exist either, which alone would end the run with 1. Status 2
    // therefore shows that the variable was checked first.
    EXPECT_EQ(interval.exitCode, 2);
    EXPECT_EQ(interval.output, "brimsel: BRIMSEL_EDIT_INTERVAL_MS: '0' is not a number of "
                               "milliseconds from 1 to 10000\n");
}

TEST(CommandLine, NoDisplayWithoutHeadlessSaysSo) {
    CDataFolder data(kShortShow);
    const SRun run = RunBrimsel("--data " + data.Dir());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("no display"), std::string::npos) << run.output;
    // The ways on without a display, each a command that runs this very program.
    const std::string program = BRIMSEL_TEST_BINARY;
    // The line break after the first command checks that it ends with the program's name, while
    // the other two go on with an option.
    for (const std::string& step :
         {"xvfb-run -a " + program + "\n", program + " --video ", program + " --shots "}) {
        EXPECT_NE(run.output.find(step), std::string::npos) << step << "\n" << run.output;
    }
}

TEST(CommandLine, MissingDataFolderAndScript) {
    const SRun noFolder = RunBrimsel("--headless --data /nonexistent/brimsel");
    EXPECT_EQ(noFolder.exitCode, 1);
    EXPECT_EQ(noFolder.output,
              "brimsel: data folder '/nonexistent/brimsel' not found (use --data DIR)\n");

    CDataFolder data(kShortShow);
    // Only the script goes; the folder stays, so the run gets past the folder check and fails on
    // the script itself.
    std::remove((data.Dir() + "/brimsel.zaplex").c_str());
    const SRun noScript = RunBrimsel("--headless --data " + data.Dir());
    EXPECT_EQ(noScript.exitCode, 1);
    EXPECT_NE(noScript.output.find(data.Dir() + "/brimsel.zaplex: cannot open"), std::string::npos)
        << noScript.output;
}

TEST(CommandLine, BadScriptListsEveryErrorAndPlaysNothing) {
    CDataFolder data("0 start CLEAR layer 0\n"
                     "100 start NOSUCH layer 1\n"
                     "200 float FADE SPEED fast\n"
                     "50 stop CLEAR\n"
                     "1000 end\n");
    for (const char* mode : {"--check", "--headless --shots 0 --out /tmp"}) {
        const SRun run = RunBrimsel(std::string(mode) + " --data " + data.Dir());
        EXPECT_EQ(run.exitCode, 1) << mode;
        int errors = 0;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("brimsel.zaplex:", 0) == 0) {
                ++errors;
            }
        }
        // The exact count catches both a reader that stops at its first error and one that reports
        // a mistake twice.
        EXPECT_EQ(errors, 3) << run.output;
        EXPECT_NE(run.output.find("brimsel.zaplex:2:"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("brimsel.zaplex:3:"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("brimsel.zaplex:4:"), std::string::npos) << run.output;
    }
}

// --check prints a script's errors and warnings together, in line order, and for a good script
// a last line that counts the effects it uses, not those registered.
TEST(CommandLine, CheckListsWarningsWithErrorsAndCountsTheEffectsUsed) {
    // In the second script CLEAR starts twice but counts once, and MENGER makes two. FADE does not
    // count: it is only sent a value, and its start at 4 comes after the end at 3. The third
    // script shows that one error withholds the "ok" line and turns the exit code to 1, while the
    // warning is still printed.
    struct SCase {
        const char* script;
        int exitCode;
        const char* output;
    } cases[] = {
        {kShortShow, 0, "brimsel.zaplex: ok, 2 effects used, show length 0:01.500\n"},
        {"0 start CLEAR layer 0\n0 float CLEAR CLEARCOLOR 1\n0 start CLEAR layer 0\n"
         "1 start MENGER layer 5\n2 float FADE SPEED 1\n3 end\n4 start FADE layer 9\n",
         0,
         "brimsel.zaplex:2: warning: CLEAR takes CLEARCOLOR as an int: sent as a float it is "
         "ignored\n"
         "brimsel.zaplex:7: warning: after the end of the show (line 6): never played\n"
         "brimsel.zaplex: ok, 2 effects used, show length 0:00.003\n"},
        {"0 start CLEAR layer 0\n0 int FADE SPEED 1\n1 stop NOSUCH\n2 end\n", 1,
         "brimsel.zaplex:2: warning: FADE takes SPEED as a float: sent as an int it is ignored\n"
         "brimsel.zaplex:3: unknown effect \"NOSUCH\"\n"},
    };
    for (const SCase& c : cases) {
        CDataFolder data(c.script);
        const SRun run = RunBrimsel("--check --data " + data.Dir());
        EXPECT_EQ(run.exitCode, c.exitCode) << c.script;
        // The lines about the script; the console's lines from the effects' Init come between.
        std::string about;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);) {
            // There is no colon after the name's prefix here, so the numbered lines and the
            // closing "ok" line both pass. Comparing the collected text whole also checks the
            // order of the lines.
            if (line.rfind("brimsel.zaplex", 0) == 0) {
                about += line + "\n";
            }
        }
        EXPECT_EQ(about, c.output) << run.output;
    }
}

// Bytes that are no text: every value from 0 to 255, NUL and line breaks among them, in an
// order fixed by a small generator so that every run feeds the same junk.
std::string BinaryJunk(size_t size) {
    std::string junk(size, '\0');
    uint32_t state = 12345;
    for (char& c : junk) {
        // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on every
        // machine. The top byte is taken because the low bits of such a generator repeat soon: the
        // lowest byte does so after 256 steps. The first state is 3554416254, which gives byte
        // 211.
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    return junk;
}

TEST(CommandLine, EmptyOrGarbledScriptPlaysNothing) {
    struct SCase {
        const char* name;
        std::string script;
        const char* says; // a line of the output starts with this
    };
    const SCase cases[] = {
        {"empty", "", "brimsel: brimsel.zaplex: the script plays nothing"},
        {"end at once", "0 end\n", "brimsel: brimsel.zaplex: the script plays nothing"},
        {"binary junk", BinaryJunk(4096), "brimsel.zaplex:1: "},
    };
    for (const SCase& c : cases) {
        CDataFolder data(c.script);
        for (const std::string& mode :
             {std::string("--check"), "--headless --shots 0 --out " + data.Dir()}) {
            SCOPED_TRACE(std::string(c.name) + ", " + mode);
            const SRun run = RunBrimsel(mode + " --data " + data.Dir());
            EXPECT_EQ(run.exitCode, 1) << run.output;
            // The text must begin a line, either the first of the output or one after a line
            // break, because other console lines may come before it.
            EXPECT_TRUE(run.output.rfind(c.says, 0) == 0 ||
                        run.output.find(std::string("\n") + c.says) != std::string::npos)
                << run.output;
            EXPECT_EQ(run.output.find("frames in"), std::string::npos) << run.output;
            EXPECT_FALSE(FileExists(data.Dir() + "/shot_0.png"));
        }
    }
}

// A picture that is there but does not decode stops the show before anything plays, with the
// effect, the file and the reason on one line.
TEST(CommandLine, DamagedPictureStopsBeforePlayingAndSaysWhy) {
    std::ifstream original(std::string(BRIMSEL_TEST_DATA_DIR) + "/textures/icrawl.jpg",
                           std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::string jpeg((std::istreambuf_iterator<char>(original)),
                           std::istreambuf_iterator<char>());
    // A picture that could not be read would give an empty string, and the "truncated" case would
    // silently become the "empty" one.
    ASSERT_GT(jpeg.size(), 1000u);
    struct SCase {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Half of the file still begins as a JPEG, so decoding starts and runs out of data. The second
    // case begins with the PNG signature and is refused for its type.
    const SCase cases[] = {
        {"truncated", jpeg.substr(0, jpeg.size() / 2), "truncated or corrupt data"},
        {"not a JPEG", "\x89PNG\r\n\x1a\n" + BinaryJunk(600), "not a JPEG file"},
        {"empty", "", "empty file"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The script never starts CRAWL, yet its picture must stop the run: an effect's pictures
        // are needed even when the script does not use it.
        CDataFolder data(kShortShow, "icrawl.jpg");
        std::ofstream(data.Dir() + "/textures/icrawl.jpg", std::ios::binary) << c.bytes;
        const SRun run =
            RunBrimsel("--headless --shots 0 --out " + data.Dir() + " --data " + data.Dir());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.output.find(std::string("brimsel: effect CRAWL failed to initialise: "
                                              "textures/icrawl.jpg: ") +
                                  c.reason),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("frames in"), std::string::npos) << run.output;
        EXPECT_FALSE(FileExists(data.Dir() + "/shot_0.png"));
    }
}

TEST(CommandLine, MissingPictureStopsBeforePlayingAndNamesIt) {
    CDataFolder data(kShortShow, "icrawl.jpg");
    const SRun run =
        RunBrimsel("--headless --shots 0 --out " + data.Dir() + " --data " + data.Dir());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("CRAWL"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("icrawl.jpg"), std::string::npos) << run.output;
    EXPECT_FALSE(FileExists(data.Dir() + "/shot_0.png"));
}

TEST(CommandLine, HeadlessShotsWriteOnePngPerTime) {
    CDataFolder data(kShortShow);
    // The shots folder does not exist yet, so the program has to create it. Files are named by the
    // time asked for in milliseconds.
    const SRun run = RunBrimsel("--headless --fps 30 --size 320x180 --shots 0,1000 --out " +
                                data.Dir() + "/shots --data " + data.Dir());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(FileExists(data.Dir() + "/shots/shot_0.png"));
    EXPECT_TRUE(FileExists(data.Dir() + "/shots/shot_1000.png"));
    // The script is named by its file; the entry routine's own name for it means nothing to a
    // viewer.
    EXPECT_NE(run.output.find("loaded brimsel.zaplex: 4 events, the show lasts 0:01.500\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("newscript"), std::string::npos) << run.output;

    const SRun late = RunBrimsel("--headless --fps 30 --size 320x180 --shots 5000 --out " +
                                 data.Dir() + " --data " + data.Dir());
    EXPECT_EQ(late.exitCode, 1);
    EXPECT_NE(late.output.find("after the end of the show"), std::string::npos) << late.output;
}

// What only writes files needs no display and no --headless: with no display at all, each
// renders offscreen, and shots are the very pictures a --headless run takes.
TEST(CommandLine, OutputsRenderOffscreenWithoutHeadless) {
    CDataFolder data(kShortShow);
    const std::string common = "--fps 30 --size 320x180 --data " + data.Dir() + " ";
    const SRun headless =
        RunBrimsel(common + "--headless --shots 0,1000 --out " + data.Dir() + "/headless");
    ASSERT_EQ(headless.exitCode, 0) << headless.output;
    const struct {
        const char* options;
        const char* written;
    } cases[] = {
        {"--shots 0,1000 --out @/shots", "@/shots/shot_1000.png"},
        {"--hash-frames @/hashes.txt", "@/hashes.txt"},
        {"--frames @/frames", "@/frames/frame_000000.png"},
        {"--video @/show.mp4", "@/show.mp4"},
    };
    // '@' stands for the data folder.
    const auto at = [&data](std::string text) {
        // Each search starts again from the beginning, so the folder's name must hold no '@' or
        // the loop would never end. The fixed pattern and the letters and digits mkdtemp fills in
        // hold none.
        for (size_t i = text.find('@'); i != std::string::npos; i = text.find('@')) {
            text.replace(i, 1, data.Dir());
        }
        return text;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const SRun run = RunBrimsel(common + at(c.options));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(FileExists(at(c.written))) << run.output;
    }
    // The second set of pictures comes from the first case above, which must keep writing to the
    // shots folder with the same times as the reference run.
    for (const char* shot : {"/shot_0.png", "/shot_1000.png"}) {
        std::ifstream a(data.Dir() + "/headless" + shot, std::ios::binary);
        std::ifstream b(data.Dir() + "/shots" + shot, std::ios::binary);
        const std::string left((std::istreambuf_iterator<char>(a)), {});
        const std::string right((std::istreambuf_iterator<char>(b)), {});
        // A file that cannot be opened reads as empty, and two missing files would compare equal
        // without this check.
        EXPECT_FALSE(left.empty()) << shot;
        // Comparing inside EXPECT_TRUE keeps a failure from printing the bytes of both pictures.
        EXPECT_TRUE(left == right) << shot << " differs from the --headless run's";
    }
}

TEST(CommandLine, CheckPassesOnTheShow) {
    // No --data is given, so this also relies on the program finding its default data folder.
    const SRun run = RunBrimsel("--check");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("warning"), std::string::npos) << run.output;
}
