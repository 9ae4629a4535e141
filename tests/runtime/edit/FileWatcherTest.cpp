// The edit mode's file watcher: each way an editor or a user changes a file is reported once,
// after the file has stood still for one look; untouched files and looks that come too soon
// report nothing. The watcher is given its times, so no test sleeps.
#include "tests/runtime/ProgramRun.h"
#include "edit/FileWatcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace progrun;

namespace {

using TTime = CFileWatcher::TTime;
const std::chrono::milliseconds kInterval(200);

struct SChangeCase {
    const char* what;
    std::function<void(const CTempDir&)> before; // the folder as the watcher first sees it
    std::function<void(const CTempDir&)> change;
    bool reported;
};

const SChangeCase kCases[] = {
    {"written in place", [](const CTempDir& d) { WriteFile(d.Path("a.txt"), "one"); },
     [](const CTempDir& d) { WriteFile(d.Path("a.txt"), "three"); }, true},
    {"saved by rename, same size", [](const CTempDir& d) { WriteFile(d.Path("a.txt"), "one"); },
     [](const CTempDir& d) {
         WriteFile(d.Path(".a.txt.swp"), "two");
         std::rename(d.Path(".a.txt.swp").c_str(), d.Path("a.txt").c_str());
     },
     true},
    {"removed and written anew", [](const CTempDir& d) { WriteFile(d.Path("a.txt"), "one"); },
     [](const CTempDir& d) {
         std::remove(d.Path("a.txt").c_str());
         WriteFile(d.Path("a.txt"), "one!");
     },
     true},
    {"appears", [](const CTempDir&) {},
     [](const CTempDir& d) { WriteFile(d.Path("a.txt"), "one"); }, true},
    {"a link whose file is rewritten",
     [](const CTempDir& d) {
         WriteFile(d.Path("target.txt"), "one");
         Shell("ln -s '" + d.Path("target.txt") + "' '" + d.Path("a.txt") + "'");
     },
     [](const CTempDir& d) { WriteFile(d.Path("target.txt"), "longer"); }, true},
    {"a link pointed elsewhere",
     [](const CTempDir& d) {
         WriteFile(d.Path("target.txt"), "one");
         WriteFile(d.Path("other.txt"), "two");
         Shell("ln -s '" + d.Path("target.txt") + "' '" + d.Path("a.txt") + "'");
     },
     [](const CTempDir& d) {
         Shell("ln -sfn '" + d.Path("other.txt") + "' '" + d.Path("a.txt") + "'");
     },
     true},
    {"removed and not back", [](const CTempDir& d) { WriteFile(d.Path("a.txt"), "one"); },
     [](const CTempDir& d) { std::remove(d.Path("a.txt").c_str()); }, false},
    {"another file in the folder written",
     [](const CTempDir& d) { WriteFile(d.Path("a.txt"), "one"); },
     [](const CTempDir& d) { WriteFile(d.Path("b.txt"), "new"); }, false},
    {"read only", [](const CTempDir& d) { WriteFile(d.Path("a.txt"), "one"); },
     [](const CTempDir& d) { ReadFile(d.Path("a.txt")); }, false},
};

TEST(FileWatcher, ReportsEachWayAFileChangesOnceItStandsStill) {
    for (const SChangeCase& c : kCases) {
        CTempDir dir;
        c.before(dir);
        CFileWatcher watcher(static_cast<int>(kInterval.count()));
        watcher.Watch(dir.Path("a.txt"));
        const TTime t0 = std::chrono::steady_clock::now();
        EXPECT_TRUE(watcher.Poll(t0).empty()) << c.what;
        c.change(dir);
        // The first look sees the change; the next, finding the file as it was, reports it.
        EXPECT_TRUE(watcher.Poll(t0 + kInterval).empty()) << c.what;
        const std::vector<std::string> expected =
            c.reported ? std::vector<std::string>{dir.Path("a.txt")} : std::vector<std::string>{};
        EXPECT_EQ(watcher.Poll(t0 + 2 * kInterval), expected) << c.what;
        EXPECT_TRUE(watcher.Poll(t0 + 3 * kInterval).empty()) << c.what << ": reported twice";
    }
}

// A file still being written when it is looked at is reported only once it has stopped
// changing; looks asked for before an interval has passed do not touch the disk.
TEST(FileWatcher, WaitsForTheFileToStandStillAndForTheInterval) {
    CTempDir dir;
    const std::string path = dir.Path("script");
    WriteFile(path, "1");
    CFileWatcher watcher(static_cast<int>(kInterval.count()));
    watcher.Watch(path);
    const TTime t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(watcher.Poll(t0).empty());
    WriteFile(path, "12");
    EXPECT_TRUE(watcher.Poll(t0 + kInterval).empty());
    WriteFile(path, "123");
    EXPECT_TRUE(watcher.Poll(t0 + 2 * kInterval).empty()) << "reported while still changing";
    // Too soon after the last look: not looked at, though the file now stands still.
    EXPECT_TRUE(watcher.Poll(t0 + 2 * kInterval + kInterval / 2).empty());
    EXPECT_EQ(watcher.Poll(t0 + 3 * kInterval), std::vector<std::string>{path});
}

// Several files: each changed one once, in the order they were watched; watching one twice
// keeps one entry.
TEST(FileWatcher, ReportsEveryChangedFileInWatchOrder) {
    CTempDir dir;
    const std::vector<std::string> names = {"z.zaplex", "textures/b.jpg", "textures/a.jpg"};
    mkdir(dir.Path("textures").c_str(), 0755);
    CFileWatcher watcher(static_cast<int>(kInterval.count()));
    for (const std::string& name : names) {
        WriteFile(dir.Path(name), name);
        watcher.Watch(dir.Path(name));
    }
    watcher.Watch(dir.Path(names[0]));
    EXPECT_EQ(watcher.Count(), names.size());
    const TTime t0 = std::chrono::steady_clock::now();
    watcher.Poll(t0);
    WriteFile(dir.Path(names[2]), "changed!");
    WriteFile(dir.Path(names[0]), "changed!");
    watcher.Poll(t0 + kInterval);
    EXPECT_EQ(watcher.Poll(t0 + 2 * kInterval),
              (std::vector<std::string>{dir.Path(names[0]), dir.Path(names[2])}));
}

} // namespace
