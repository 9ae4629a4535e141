// The edit mode's bookkeeping: a script saved with errors, or one that ends where the show has
// already been, keeps its errors on screen, the first ones with their lines, until a good save
// brings the new timeline and clears them; pictures and the music are told apart from the
// script; a picture's failed reading stays on screen until it reads again, a script the show
// refused until the next good one; music the script no longer names is no longer watched.
#include "edit/LiveReload.h"
#include "tests/runtime/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace progrun;

namespace {

// Serves both as the interval given to CLiveReload and as the step of the fixture's clock. The two
// have to match: a look that comes sooner than one interval after the last reports nothing.
const std::chrono::milliseconds kInterval(200);

// Saves as an editor that writes a new file and renames it over the old one.
void Save(const std::string& path, const std::string& text) {
    // The text is complete under another name before the rename, so the script's own path never
    // holds half a save.
    WriteFile(path + ".new", text);
    // A failed ASSERT leaves only this function; the calling test runs on with the old file in
    // place.
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
}

class CLiveReloadTest : public ::testing::Test {
protected:
    SScriptSource Source() const {
        SScriptSource source;
        source.path = m_dir.Path("brimsel.zaplex");
        source.displayName = "brimsel.zaplex";
        source.effectNames = {"CLEAR", "FADE"};
        source.params = {{"FADE", "SPEED", ETimelineParamType::Float}};
        return source;
    }
    // Two looks, one interval apart, while the show is at `showTime`: the change is seen,
    // then reported.
    SReloadChanges Look(CLiveReload& reload, int showTime = 0) {
        m_now += kInterval;
        const SReloadChanges first = reload.Poll(m_now, showTime);
        EXPECT_FALSE(first.script) << "reported on the look that first saw it";
        m_now += kInterval;
        return reload.Poll(m_now, showTime);
    }

    CTempDir m_dir;
    CFileWatcher::TTime m_now = std::chrono::steady_clock::now();
};

} // namespace

TEST_F(CLiveReloadTest, ABrokenSaveKeepsItsErrorsUntilAGoodOne) {
    Save(m_dir.Path("brimsel.zaplex"), "0 start CLEAR layer 0\n1000 end\n");
    CLiveReload reload(Source(), static_cast<int>(kInterval.count()));
    EXPECT_FALSE(reload.Poll(m_now, 0).script) << "the script as the show started is not news";

    std::string junk;
    for (int i = 0; i < 10; ++i) {
        junk += "0 strat CLEAR\n";
    }
    struct SSave {
        const char* what;
        std::string text;
        bool ok;
        std::vector<std::string> errorPrefixes; // of ErrorLines(), in order
        size_t events;                          // of the new timeline when ok
        int showTime = 0;                       // where the show is when it is read, ms
    };
    const SSave saves[] = {
        {"one bad line",
         "0 start CLEAR layer 0\n\n0 strat FADE\n1000 end\n",
         false,
         {"brimsel.zaplex:3: "},
         0},
        {"a bad effect and a bad time",
         "0 start CLEAR layer 0\n0 start NOPE layer 1\n5x end\n",
         false,
         {"brimsel.zaplex:2: ", "brimsel.zaplex:3: "},
         0},
        {"more errors than are shown",
         junk,
         false,
         {"brimsel.zaplex:1: ", "brimsel.zaplex:2: ", "brimsel.zaplex:3: ", "brimsel.zaplex:4: ",
          "brimsel.zaplex:5: ", "brimsel.zaplex:6: ", "brimsel.zaplex:7: ", "brimsel.zaplex:8: ",
          "and 2 more errors"},
         0},
        {"plays nothing",
         "# nothing yet\n",
         false,
         {"brimsel.zaplex: the script plays nothing"},
         0},
        {"good again",
         "0 start CLEAR layer 0\n0 start FADE layer 9\n0 float FADE SPEED 5\n2000 end\n",
         true,
         {},
         4},
        {"good with a warning",
         "0 start CLEAR layer 0\n0 float FADE SPEEED 5\n2000 end\n",
         true,
         {},
         3},
        {"a prefix that ends before the show's time",
         "0 start CLEAR layer 0\n0 start FADE layer 9\n1000 float FADE SPEED 5\n",
         false,
         {"brimsel.zaplex: the script ends at 0:01.000, before 0:05.000 where the show is: the "
          "previous script plays on"},
         0,
         5000},
        {"a script that ends at the show's time",
         "0 start CLEAR layer 0\n5000 end\n",
         false,
         {"brimsel.zaplex: the script ends at 0:05.000, before 0:05.000 where the show is"},
         0,
         5000},
        {"a script that ends just after the show's time",
         "0 start CLEAR layer 0\n5001 end\n",
         true,
         {},
         2,
         5000},
    };
    for (const SSave& save : saves) {
        Save(m_dir.Path("brimsel.zaplex"), save.text);
        const SReloadChanges changes = Look(reload, save.showTime);
        EXPECT_TRUE(changes.script) << save.what;
        EXPECT_EQ(changes.scriptOk, save.ok) << save.what;
        const std::vector<std::string> lines = reload.ErrorLines();
        ASSERT_EQ(lines.size(), save.errorPrefixes.size()) << save.what;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].rfind(save.errorPrefixes[i], 0), 0u)
                << save.what << ": " << lines[i];
        }
        if (save.ok) {
            EXPECT_EQ(changes.timeline.events.size(), save.events) << save.what;
        }
        EXPECT_FALSE(Look(reload).script) << save.what << ": reported again without a save";
    }
}

TEST_F(CLiveReloadTest, PicturesAndMusicAreReportedApartFromTheScript) {
    Save(m_dir.Path("brimsel.zaplex"), "0 start CLEAR layer 0\n1000 end\n");
    WriteFile(m_dir.Path("a.jpg"), "a");
    WriteFile(m_dir.Path("b.jpg"), "b");
    WriteFile(m_dir.Path("song.xm"), "x");
    CLiveReload reload(Source(), static_cast<int>(kInterval.count()));
    reload.WatchPictures({m_dir.Path("a.jpg"), m_dir.Path("b.jpg"), m_dir.Path("a.jpg")});
    reload.WatchMusic(m_dir.Path("song.xm"));
    reload.Poll(m_now, 0);

    Save(m_dir.Path("b.jpg"), "bb");
    Save(m_dir.Path("song.xm"), "xx");
    SReloadChanges changes = Look(reload);
    EXPECT_FALSE(changes.script);
    EXPECT_EQ(changes.pictures, std::vector<std::string>{m_dir.Path("b.jpg")});
    EXPECT_EQ(changes.others, std::vector<std::string>{m_dir.Path("song.xm")});

    reload.FileRead(m_dir.Path("b.jpg"), "textures/b.jpg: not a JPEG file");
    reload.FileRead(m_dir.Path("a.jpg"), "textures/a.jpg: empty file");
    reload.FileRead(m_dir.Path("b.jpg"), "textures/b.jpg: truncated or corrupt data");
    EXPECT_EQ(reload.ErrorLines(),
              (std::vector<std::string>{"textures/a.jpg: empty file",
                                        "textures/b.jpg: truncated or corrupt data"}));
    // A broken script and a broken picture are both listed, the script first.
    Save(m_dir.Path("brimsel.zaplex"), "0 strat CLEAR\n");
    changes = Look(reload);
    EXPECT_TRUE(changes.script);
    EXPECT_FALSE(changes.scriptOk);
    ASSERT_EQ(reload.ErrorLines().size(), 3u);
    EXPECT_EQ(reload.ErrorLines()[0].rfind("brimsel.zaplex:1: ", 0), 0u);
    reload.FileRead(m_dir.Path("a.jpg"), "");
    reload.FileRead(m_dir.Path("b.jpg"), "");
    EXPECT_EQ(reload.ErrorLines().size(), 1u);

    // A good script the show cannot take up keeps its reason on screen instead.
    Save(m_dir.Path("brimsel.zaplex"), "music other.xm\n0 start CLEAR layer 0\n1000 end\n");
    changes = Look(reload);
    EXPECT_TRUE(changes.scriptOk);
    SDiagnostic refused;
    refused.file = "brimsel.zaplex";
    refused.line = 1;
    refused.message = "music other.xm does not load: No such file or directory";
    reload.ScriptRefused(refused);
    EXPECT_EQ(reload.ErrorLines(), std::vector<std::string>{refused.Format()});

    // Once the script names other music, the old file is no longer watched.
    WriteFile(m_dir.Path("other.xm"), "o");
    reload.WatchMusic(m_dir.Path("other.xm"));
    Save(m_dir.Path("song.xm"), "xxx");
    Save(m_dir.Path("other.xm"), "oo");
    changes = Look(reload);
    EXPECT_EQ(changes.others, std::vector<std::string>{m_dir.Path("other.xm")});
    reload.WatchMusic("");
    Save(m_dir.Path("other.xm"), "ooo");
    EXPECT_TRUE(Look(reload).others.empty());
}
