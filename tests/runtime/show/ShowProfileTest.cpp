// The profile of the show's stretches: what a run records is what the next one reads, and the
// user's cache is trusted only where it is the user's own: a file that is not a profile of this
// key, is cut short, or is anything but a regular file is ignored, and nothing planted in the
// cache folder is written through or replaced.
#include "ShowProfile.h"

#include "../ProgramRun.h"
#include "System.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

using namespace progrun;

namespace {

SProfileKey Key() {
    SProfileKey key;
    key.program = "1381880:1798862371079050918";
    key.script = std::string(64, 'a');
    key.width = 1280;
    key.height = 720;
    key.cpus = 2;
    key.rasterThreads = "2";
    return key;
}

// A run's profile: 12 ms a frame at the full size from 0:00.000 to 0:00.300, and 15 ms at half
// the size per side from 0:00.300 to 0:00.500.
CShowProfile Recorded() {
    CShowProfile profile;
    for (int time = 0; time < 300; time += 17) {
        profile.Record(time, 8, 12.0);
    }
    for (int time = 300; time < 500; time += 17) {
        profile.Record(time, 4, 15.0);
    }
    return profile;
}

} // namespace

TEST(ShowProfile, ARunsFramesAreWhatTheNextRunReads) {
    CShowProfile run;
    // One frame held up by something else in a stretch does not make its time; a stretch with
    // one frame at a size takes that frame's.
    run.Record(0, 8, 10.0);
    run.Record(17, 8, 90.0);
    run.Record(34, 8, 11.0);
    run.Record(150, 6, 9.0);
    run.Record(160, 2, 1.0); // smaller than a profile holds: not recorded
    CShowProfile read;
    ASSERT_TRUE(read.Read(run.Text(Key()), Key()));
    const struct {
        int time;
        int eighths;
        double ms;
        bool seen;
    } cases[] = {
        {50, 8, 11.0, true},   {50, 4, 2.75, false}, // estimated from 8/8 by the pixel count
        {199, 6, 9.0, true},   {199, 8, 16.0, false},
        {199, 3, 2.25, false}, {199, 2, 0.0, false}, // 2/8 is not a size of the profile's
        {200, 8, 0.0, false},  {-5, 8, 11.0, true},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(read.FrameMs(c.time, c.eighths), c.ms) << c.time << " " << c.eighths;
        EXPECT_EQ(read.Seen(c.time, c.eighths), c.seen) << c.time << " " << c.eighths;
    }
    EXPECT_DOUBLE_EQ(read.HighestFrameMs(90, 110, 8), 16.0);

    // A later run that draws the second stretch at other sizes keeps what the first run saw:
    // the nearest size seen is the one an estimate comes from, the larger of two as near.
    read.Record(120, 8, 30.0);
    read.Record(130, 4, 8.0);
    CShowProfile merged;
    ASSERT_TRUE(merged.Read(read.Text(Key()), Key()));
    EXPECT_DOUBLE_EQ(merged.FrameMs(0, 8), 11.0);
    EXPECT_DOUBLE_EQ(merged.FrameMs(100, 8), 30.0);
    EXPECT_DOUBLE_EQ(merged.FrameMs(100, 6), 9.0);
    EXPECT_DOUBLE_EQ(merged.FrameMs(100, 4), 8.0);
    EXPECT_DOUBLE_EQ(merged.FrameMs(100, 5), 9.0 * 25 / 36);
    EXPECT_DOUBLE_EQ(merged.FrameMs(100, 7), 30.0 * 49 / 64);

    // A size seen again takes a slower run's time at once and comes only halfway down to a
    // quicker one's, so that one quick run does not plan the next a size too large.
    const struct {
        double seen;
        double kept;
    } again[] = {{40.0, 40.0}, {20.0, 25.0}, {30.0, 30.0}};
    for (const auto& a : again) {
        CShowProfile next = merged;
        next.Record(120, 8, a.seen);
        CShowProfile kept;
        ASSERT_TRUE(kept.Read(next.Text(Key()), Key()));
        EXPECT_DOUBLE_EQ(kept.FrameMs(100, 8), a.kept) << a.seen;
        EXPECT_DOUBLE_EQ(kept.FrameMs(0, 8), 11.0) << a.seen;
    }
}

TEST(ShowProfile, TextThatIsNotAProfileOfThisKeyIsNotTaken) {
    const std::string good = Recorded().Text(Key());
    SProfileKey otherScript = Key();
    otherScript.script = std::string(64, 'b');
    SProfileKey otherSize = Key();
    otherSize.width = 1920;
    SProfileKey otherProgram = Key();
    otherProgram.program = "1381880:1";
    SProfileKey otherThreads = Key();
    otherThreads.rasterThreads = "";
    const struct {
        const char* what;
        std::string text;
        SProfileKey key;
        bool taken;
    } cases[] = {
        {"the profile as written", good, Key(), true},
        {"another script's", good, otherScript, false},
        {"another size's", good, otherSize, false},
        {"another build's", good, otherProgram, false},
        {"another count of raster threads'", good, otherThreads, false},
        {"cut short in a line", good.substr(0, good.size() - 2), Key(), false},
        {"empty", "", Key(), false},
        {"another format", "brimselzaplex show profile 1" + good.substr(good.find('\n')), Key(),
         false},
        {"a time that is not a number", good + "1 2 3 4 5 fast\n", Key(), false},
        {"a negative time", good + "1 2 3 4 5 -1.00\n", Key(), false},
        {"a stretch of five sizes", good + "1 2 3 4 5\n", Key(), false},
        {"a stretch of seven sizes", good + "1 2 3 4 5 6 7\n", Key(), false},
        {"two spaces", good + "1 2 3 4  5 6\n", Key(), false},
        {"a space at the end", good + "1 2 3 4 5 6 \n", Key(), false},
        {"an empty line", good + "\n", Key(), false},
        {"one more stretch", good + "1 2 3 4 5 6.5\n", Key(), true},
        {"a shell script", "#!/bin/sh\nrm -rf ~\n", Key(), false},
    };
    for (const auto& c : cases) {
        CShowProfile profile;
        EXPECT_EQ(profile.Read(c.text, c.key), c.taken) << c.what;
        EXPECT_EQ(profile.Empty(), !c.taken) << c.what;
    }
}

TEST(ShowProfile, OnlyARegularFileOfItsOwnIsLoadedOrReplaced) {
    CTempDir cache;
    const SProfileKey key = Key();
    const std::string path = cache.Path(key.FileName());
    const std::string elsewhere = cache.Path("elsewhere.txt");
    std::string reason;

    CShowProfile none;
    EXPECT_FALSE(none.Load(cache.Dir(), key, reason));

    ASSERT_TRUE(Recorded().Save(cache.Dir(), key, reason)) << reason;
    CShowProfile loaded;
    ASSERT_TRUE(loaded.Load(cache.Dir(), key, reason)) << reason;
    EXPECT_DOUBLE_EQ(loaded.FrameMs(400, 4), 15.0);
    // Written again, the file is replaced whole, and nothing is left beside it.
    ASSERT_TRUE(Recorded().Save(cache.Dir(), key, reason)) << reason;
    EXPECT_EQ(List(cache.Dir()), std::vector<std::string>{key.FileName()});

    SProfileKey otherSize = key;
    otherSize.width = 640;
    EXPECT_NE(otherSize.FileName(), key.FileName());

    const struct {
        const char* what;
        std::string plant; // a shell command that puts something under the profile's name
    } planted[] = {
        {"a link to a profile", "ln -s '" + elsewhere + "' '" + path + "'"},
        {"a link to nothing", "ln -s '" + cache.Path("nothing") + "' '" + path + "'"},
        {"a named pipe", "mkfifo '" + path + "'"},
        {"a folder", "mkdir '" + path + "'"},
        {"a foreign file", "printf 'not a profile\\n' > '" + path + "'"},
        {"a file too large to be a profile", "head -c 5000000 /dev/zero > '" + path + "'"},
    };
    for (const auto& p : planted) {
        Shell("rm -rf '" + path + "'");
        WriteFile(elsewhere, Recorded().Text(key));
        ASSERT_EQ(Shell(p.plant).exitCode, 0) << p.what;
        CShowProfile profile;
        EXPECT_FALSE(profile.Load(cache.Dir(), key, reason)) << p.what;
        EXPECT_TRUE(profile.Empty()) << p.what;
        const bool regular = IsRegularFile(path);
        const bool saved = Recorded().Save(cache.Dir(), key, reason);
        // A regular file that is not a profile is the cache's own to replace; anything else
        // stays as it was, and what a link points at is not written.
        EXPECT_EQ(saved, regular) << p.what;
        EXPECT_EQ(ReadFile(elsewhere), Recorded().Text(key)) << p.what;
        struct stat info;
        ASSERT_EQ(lstat(path.c_str(), &info), 0) << p.what;
        if (!regular) {
            EXPECT_FALSE(S_ISREG(info.st_mode)) << p.what;
        }
    }
}

TEST(ShowProfile, TheCacheFolderIsTheUsersOwnOrNone) {
    CTempDir home;
    const std::string cache = home.Path("cache");
    std::map<std::string, std::string> env;
    const FEnvironment environment = [&env](const char* name) -> const char* {
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    std::string reason;

    env = std::map<std::string, std::string>{{"XDG_CACHE_HOME", cache}, {"HOME", home.Dir()}};
    EXPECT_EQ(UserCacheFolder(environment, "brimselzaplex", reason), cache + "/brimselzaplex");
    struct stat info;
    ASSERT_EQ(lstat((cache + "/brimselzaplex").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A relative XDG_CACHE_HOME is not taken (the XDG rules); HOME's .cache is.
    env = std::map<std::string, std::string>{{"XDG_CACHE_HOME", "cache"}, {"HOME", home.Dir()}};
    EXPECT_EQ(UserCacheFolder(environment, "brimselzaplex", reason),
              home.Dir() + "/.cache/brimselzaplex");
    env = {{"XDG_CACHE_HOME", "cache"}};
    EXPECT_EQ(UserCacheFolder(environment, "brimselzaplex", reason), "");

    env = {{"XDG_CACHE_HOME", cache}};
    const std::string folder = cache + "/brimselzaplex";
    const struct {
        const char* what;
        std::string make;
    } refused[] = {
        {"a link to a folder", "ln -s '" + home.Dir() + "' '" + folder + "'"},
        {"a file", "touch '" + folder + "'"},
        {"a folder others may write into", "mkdir -m 777 '" + folder + "'"},
        {"a folder its group may write into", "mkdir -m 770 '" + folder + "'"},
        {"another user's folder", "mkdir -m 700 '" + folder + "' && chown 65534 '" + folder + "'"},
    };
    for (const auto& r : refused) {
        if (std::string(r.what) == "another user's folder" && geteuid() != 0) {
            continue; // only root gives a folder away
        }
        Shell("rm -rf '" + folder + "'");
        ASSERT_EQ(Shell(r.make).exitCode, 0) << r.what;
        reason.clear();
        EXPECT_EQ(UserCacheFolder(environment, "brimselzaplex", reason), "") << r.what;
        EXPECT_NE(reason, "") << r.what;
    }
}
