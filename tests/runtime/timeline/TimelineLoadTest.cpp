// Loading a script from its file: files that are not scripts are refused in one line, what is
// read and listed stays bounded however large or broken the file is, errors and warnings come
// in one pass, and a failed load leaves the timeline that plays untouched.
#include "Timeline.h"
#include "TimelineFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace timeline_test;

// A scratch folder for one test's files, removed with what is in it. Its name is made anew
// for each use: a fixed one is shared by two runs of the suite at once (as root and as a
// user), which then remove each other's files.
class CScratch {
public:
    explicit CScratch(const std::string& name) {
        std::string pattern = ::testing::TempDir() + name + "-XXXXXX";
        const char* made = mkdtemp(&pattern[0]);
        m_dir = made != nullptr ? made : pattern;
    }
    ~CScratch() {
        for (const std::string& path : m_made) {
            std::remove(path.c_str());
        }
        rmdir(m_dir.c_str());
    }
    // Path of `name` in the folder, noted for removal.
    std::string Path(const std::string& name) {
        std::string path = m_dir + "/" + name;
        std::remove(path.c_str());
        m_made.push_back(path);
        return path;
    }
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

private:
    std::string m_dir;
    std::vector<std::string> m_made;
};

TEST(TimelineLoad, RefusesWhatIsNotAScriptInOneLine) {
    CScratch scratch("timeline_refuse");
    const std::string folder = scratch.Path("folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string fifo = scratch.Path("fifo.zaplex");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0); // no writer: reading it would wait forever
    const std::string zero = scratch.Path("zero.zaplex");
    // The expected refusal names a character device, so the kind is judged on what the link leads
    // to, not on the link itself.
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0); // reading it would never end
    // One byte over the limit, 4194304 + 1, is the smallest size that must be refused.
    const std::string big = scratch.Write("big.zaplex", std::string(kTimelineMaxBytes + 1, '#'));
    const std::string notPlain = ": not a regular file (";
    struct SCase {
        std::string path;
        std::string message;
    } cases[] = {
        {"/nonexistent/brimsel.zaplex",
         "/nonexistent/brimsel.zaplex: cannot open: No such file or directory"},
        {folder, folder + notPlain + "a folder): a script must be a plain file"},
        {fifo, fifo + notPlain + "a FIFO): a script must be a plain file"},
        {zero, zero + notPlain + "a character device): a script must be a plain file"},
        {big, big + ": larger than a script may be (4194304 bytes, 4 MiB)"},
    };
    for (const SCase& c : cases) {
        STimeline timeline;
        std::vector<SDiagnostic> diagnostics;
        EXPECT_FALSE(LoadTimeline(c.path, "brimsel.zaplex", kNames, kParams, timeline, diagnostics))
            << c.path;
        // Comparing whole lists also demands that nothing else is reported. These messages begin
        // with the path that was opened, not with the name "brimsel.zaplex" passed beside it;
        // complaints about lines inside a script use that second name.
        EXPECT_EQ(Formatted(diagnostics), Lines{c.message});
    }
    // Nothing was put in the folder, so rmdir succeeds; the later remove by CScratch finds no such
    // path and does no harm.
    rmdir(folder.c_str());
}

TEST(TimelineLoad, AScriptOfExactlyTheLargestSizeLoads) {
    CScratch scratch("timeline_largest");
    std::string text = "0 end\n";
    // The first line takes 6 bytes, so 4194304 - 6 = 4194298 '#' follow as one comment without a
    // line end. The file then has exactly kTimelineMaxBytes, and the only event in it is the end.
    text += std::string(kTimelineMaxBytes - text.size(), '#');
    const std::string path = scratch.Write("largest.zaplex", text);
    STimeline timeline;
    std::vector<SDiagnostic> diagnostics;
    EXPECT_TRUE(LoadTimeline(path, "s", kNames, kParams, timeline, diagnostics));
    EXPECT_EQ(Formatted(diagnostics), Lines{});
    EXPECT_EQ(timeline.events.size(), 1u);
}

// Each kind lists its first kTimelineMaxListed in line order, merged with the other kind, then
// counts the rest in one closing line.
TEST(TimelineLoad, ListsTheFirstErrorsAndWarningsAndCountsTheRest) {
    const std::string junk = "s:%d: malformed time \"junk\": write milliseconds (12500) or "
                             "minutes:seconds (0:12.500)";
    const std::string ignored = "s:%d: warning: MENGER takes no parameters: \"SPEED\" is ignored";
    // Puts a line number into one of the two patterns above; both fit well within 256 bytes, so
    // nothing is cut off.
    auto line = [](const std::string& format, int number) {
        char text[256];
        std::snprintf(text, sizeof text, format.c_str(), number);
        return std::string(text);
    };
    struct SCase {
        const char* name;
        int errors;   // junk lines
        int warnings; // lines that parse and warn, after or alternating with the junk
        bool alternate;
    } cases[] = {
        {"errors only", 1000, 0, false},
        {"warnings only", 0, 120, false},
        {"just at the cap", kTimelineMaxListed, kTimelineMaxListed, false},
        {"alternating", 200, 200, true},
    };
    for (const SCase& c : cases) {
        std::string script;
        Lines expected;
        int listedErrors = 0;
        int listedWarnings = 0;
        const int lines = c.errors + c.warnings;
        for (int i = 0, e = 0, w = 0; i < lines; ++i) {
            bool isError =
                c.alternate ? (i % 2 == 0 ? e < c.errors : w >= c.warnings) : e < c.errors;
            script += isError ? "junk\n" : "0 float MENGER SPEED 1\n";
            // The increment sits in the condition so that errors past the cap are counted too,
            // though not expected in the list. The && keeps e still on a warning line.
            if (isError && ++e <= kTimelineMaxListed) {
                expected.push_back(line(junk, i + 1));
                ++listedErrors;
            }
            if (!isError && ++w <= kTimelineMaxListed) {
                expected.push_back(line(ignored, i + 1));
                ++listedWarnings;
            }
        }
        // An end event keeps the "no end event" warning out of the list, which would upset the
        // counts.
        script += "1 end\n";
        // The closing lines carry no line number and come after everything listed, errors before
        // warnings. At exactly the cap neither appears.
        if (c.errors > listedErrors) {
            expected.push_back("s: and " + std::to_string(c.errors - listedErrors) +
                               " more errors");
        }
        if (c.warnings > listedWarnings) {
            expected.push_back("s: warning: and " + std::to_string(c.warnings - listedWarnings) +
                               " more warnings");
        }
        // Made inside the loop, so each case's folder is gone before the next case creates it
        // under the same name.
        CScratch scratch("timeline_listed");
        const std::string path = scratch.Write("listed.zaplex", script);
        STimeline timeline;
        std::vector<SDiagnostic> diagnostics;
        // Warnings alone do not fail a load, even when there are more of them than are listed.
        EXPECT_EQ(LoadTimeline(path, "s", kNames, kParams, timeline, diagnostics), c.errors == 0)
            << c.name;
        EXPECT_EQ(Formatted(diagnostics), expected) << c.name;
    }
}

TEST(TimelineParse, ALineOfManyFieldsReadsAsAShortOne) {
    std::string spaced;
    std::string tabbed;
    for (int i = 0; i < 200000; ++i) {
        spaced += " x";
        tabbed += "\t \tx";
    }
    // Thirty x joined by single blanks make 30 + 29 = 59 bytes. Both long inputs lead to this same
    // quote, since the blanks and tabs between fields are shown as one blank each.
    std::string shown;
    for (int i = 0; i < 30; ++i) {
        shown += i == 0 ? "x" : " x";
    }
    shown += " "; // the quote shows the first 60 bytes, the 60th is a blank
    struct SCase {
        std::string line;
        std::string message;
    } cases[] = {
        {"0 stop FADE" + spaced, "unexpected \"" + shown + "...\" after stop EFFECT"},
        {"0 stop FADE" + tabbed, "unexpected \"" + shown + "...\" after stop EFFECT"},
        {"0 start FADE layer 1" + spaced,
         "unexpected \"" + shown + "...\" after start EFFECT layer N"},
        {"0 end a \t b\t\tc ", "unexpected \"a b c\" after end"},
        {"0 start FADE layer 1 a \t b\t\tc ", "unexpected \"a b c\" after start EFFECT layer N"},
    };
    for (const SCase& c : cases) {
        STimeline timeline;
        std::vector<SDiagnostic> diagnostics;
        // ParseTimeline works on text in memory and is given no parameter list, so only the
        // grammar and the effect names are tested here.
        EXPECT_FALSE(ParseTimeline(c.line, "s", kNames, timeline, diagnostics));
        // The case's text is cut to 40 bytes for the failure note, as the long lines run to
        // hundreds of thousands.
        EXPECT_EQ(Formatted(diagnostics), Lines{"s:1: " + c.message}) << c.line.substr(0, 40);
    }
}

TEST(TimelineLoad, ListsErrorsAndWarningsInOnePassAndKeepsThePlayingTimelineOnFailure) {
    CScratch scratch("timeline_reload");
    const std::string path = scratch.Path("show.zaplex");
    struct SCase {
        const char* script;
        bool ok;
        Lines diagnostics;
    } cases[] = {
        {"0 start FADE layer 1\n0 int FADE SPEED 1\n1 stop CLEAR\n2 end\n",
         true,
         {"show.zaplex:2: warning: FADE takes SPEED as a float: sent as an int it is ignored",
          "show.zaplex:3: warning: stop CLEAR does nothing: CLEAR was never started"}},
        {"0 start FADE layer 1\n0 int FADE SPEED 1\n1 stop CLAER\n2 end\n",
         false,
         {"show.zaplex:2: warning: FADE takes SPEED as a float: sent as an int it is ignored",
          "show.zaplex:3: unknown effect \"CLAER\""}},
        {"music a.xm\n0 start FADE layer 1\n0 start FADE lyer 2\n",
         false,
         {"show.zaplex:2: warning: no end event: the show ends here, at 0:00.000, the time of "
          "the last event",
          "show.zaplex:3: expected \"layer\" after the effect name, found \"lyer\": write start "
          "EFFECT layer N"}},
    };
    for (const SCase& c : cases) {
        // Opening for output truncates, so each case replaces the previous script at the same
        // path.
        std::ofstream(path, std::ios::binary) << c.script;
        // What plays while the script is loaded again.
        STimeline playing;
        std::vector<SDiagnostic> unused;
        // The old timeline has a soundtrack and ends at 9 ms, values that no case's script shares,
        // so old and new can be told apart below.
        ASSERT_TRUE(ParseTimeline("music old.xm\n5 start CLEAR layer 0\n9 end", "old.zaplex",
                                  kNames, playing, unused));
        std::vector<SDiagnostic> diagnostics;
        EXPECT_EQ(LoadTimeline(path, "show.zaplex", kNames, kParams, playing, diagnostics), c.ok)
            << c.script;
        EXPECT_EQ(Formatted(diagnostics), c.diagnostics) << c.script;
        EXPECT_EQ(playing.file, c.ok ? "show.zaplex" : "old.zaplex") << c.script;
        // The script that loads has no music line, so an empty name proves that the timeline was
        // replaced whole rather than merged. The third script names a.xm before it fails, and even
        // that must not leak into what plays.
        EXPECT_EQ(playing.music, c.ok ? "" : "old.xm") << c.script;
        EXPECT_EQ(playing.EndTime(), c.ok ? 2 : 9) << c.script;
    }
}

} // namespace
