// The edit mode of the real program, headless: saves of the script and of a picture while the
// show plays are seen at the show time they were made, as a jump there would show them; a
// broken save keeps the show playing and reports its line, and so does one that ends before
// the show's time or names music that does not load; a hundred reloads hold what one holds.
#include "Timeline.h"
#include "tests/runtime/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace progrun;

namespace {

// Red behind the crawling picture, then green behind it with a fade from white starting where
// the save lands.
const char* const kBefore = "0 start CLEAR layer 0\n"
                            "0 int CLEAR CLEARCOLOR 255\n"
                            "0 float CRAWL SPEED 20000\n"
                            "0 start CRAWL layer 1\n"
                            "16000 end\n";
const char* const kAfter = "0 start CLEAR layer 0\n"
                           "0 int CLEAR CLEARCOLOR 65280\n"
                           "0 float CRAWL SPEED 20000\n"
                           "0 start CRAWL layer 1\n"
                           "0 float FADE SPEED 3000\n"
                           "0 start FADE layer 9\n"
                           "16000 end\n";
const char* const kBroken = "0 start CLEAR layer 0\n"
                            "0 int CLEAR CLEARCOLOR 255\n"
                            "0 strat CRAWL layer 1\n"
                            "16000 end\n";

// `time hash` lines of a --hash-frames file.
std::map<int, std::string> Hashes(const std::string& path) {
    std::map<int, std::string> hashes;
    std::istringstream lines(ReadFile(path));
    int time = 0;
    std::string hash;
    while (lines >> time >> hash) {
        hashes[time] = hash;
    }
    return hashes;
}

// The show time on the first line starting with `prefix`, or -1.
int TimeAfter(const std::string& log, const std::string& prefix) {
    const std::vector<std::string> lines = LinesStartingWith(log, prefix);
    if (lines.empty()) {
        return -1;
    }
    const std::string rest = lines[0].substr(prefix.size());
    int ms = -1;
    return ParseTimelineTime(rest.substr(0, rest.find_first_of(" :", rest.find('.'))), ms) ? ms
                                                                                           : -1;
}

// Runs `driver` headless in `dir`; the program's standard output goes to out.txt. Returns what
// went wrong, or an empty text.
std::string RunDriver(const std::string& dir, const std::string& driver,
                      const std::string& arguments) {
    WriteFile(dir + "/driver.sh", std::string("LOG=out.txt\n") + DriverHelpers() + driver);
    const SRun run = Shell("cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY timeout 100 sh " +
                           "driver.sh " + arguments + " 2>&1");
    if (run.exitCode != 0) {
        return "driver exit " + std::to_string(run.exitCode) + ": " +
               ReadFile(dir + "/failed.txt") + run.output + "\nprogram output:\n" +
               ReadFile(dir + "/out.txt") + ReadFile(dir + "/err.txt");
    }
    return "";
}

const char* const kEditDriver = R"sh(
BRIMSEL_RUN_REPORT=1 "$1" --data "$2" --edit --headless --fps 10 --size 64x36 \
    --hash-frames "$3" > out.txt 2> err.txt &
pid=$!
wait_for "watching " 1
sleep 0.5
save "$2/brimsel.zaplex" < broken.zaplex
wait_for "brimsel.zaplex:3: " 1
sleep 0.3
save "$2/brimsel.zaplex" < after.zaplex
wait_for "reloaded brimsel.zaplex at " 1
sleep 0.3
save "$2/textures/icrawl.jpg" < junk.txt
wait_for "textures/icrawl.jpg: not a JPEG file" 1
sleep 0.3
save "$2/textures/icrawl.jpg" < "$4"
wait_for "reloaded textures/icrawl.jpg at " 1
wait $pid
echo $? > exit.txt
)sh";

std::map<int, std::string> Reference(const CDataFolder& data, const std::string& script, int start,
                                     const std::string& name) {
    WriteFile(data.Path("brimsel.zaplex"), script);
    const std::string hashes = data.Path(name);
    const SRun run = Shell("env -u DISPLAY " + Brimsel() + " --data " + data.Dir() +
                           " --headless --fps 10 --size 64x36 --quick-start --start " +
                           std::to_string(start) + " --hash-frames " + hashes + " 2>&1");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return Hashes(hashes);
}

} // namespace

TEST(EditMode, SavesPlayAtTheTimeTheyWereMade) {
    CDataFolder data(kBefore);
    CTempDir dir;
    WriteFile(dir.Path("broken.zaplex"), kBroken);
    WriteFile(dir.Path("after.zaplex"), kAfter);
    WriteFile(dir.Path("junk.txt"), "not a picture\n");
    const std::string newPicture = BRIMSEL_TEST_DATA_DIR "/textures/credits.jpg";
    const std::string failure =
        RunDriver(dir.Dir(), kEditDriver,
                  Brimsel() + " " + data.Dir() + " " + dir.Path("edit.txt") + " " + newPicture);
    ASSERT_EQ(failure, "");
    const std::string out = ReadFile(dir.Path("out.txt"));
    const std::string err = ReadFile(dir.Path("err.txt"));
    EXPECT_EQ(ReadFile(dir.Path("exit.txt")), "0\n") << out << err;
    // The broken save is reported on standard output with its line, and the show goes on.
    EXPECT_EQ(LinesStartingWith(out, "brimsel.zaplex:3: ").size(), 1u) << out;
    EXPECT_EQ(LinesStartingWith(out, "textures/icrawl.jpg: not a JPEG file").size(), 1u) << out;
    const int scriptAt = TimeAfter(out, "reloaded brimsel.zaplex at ");
    const int pictureAt = TimeAfter(out, "reloaded textures/icrawl.jpg at ");
    ASSERT_GT(scriptAt, 0) << out;
    ASSERT_GT(pictureAt, scriptAt) << out;
    ASSERT_LT(pictureAt, 16000) << "the saves came after the show's end: " << out;

    // Before the save the frames are the old script's; from it on, the new script's as
    // --start at that time plays it; from the picture's save on, with the new picture.
    const std::map<int, std::string> edited = Hashes(dir.Path("edit.txt"));
    const std::string picture = data.Path("textures/icrawl.jpg");
    ASSERT_EQ(std::remove(picture.c_str()), 0);
    ASSERT_EQ(
        Shell("cp '" BRIMSEL_TEST_DATA_DIR "/textures/icrawl.jpg' '" + picture + "'").exitCode, 0);
    const std::map<int, std::string> before = Reference(data, kBefore, 0, "before.txt");
    const std::map<int, std::string> after = Reference(data, kAfter, scriptAt, "after.txt");
    ASSERT_EQ(std::remove(picture.c_str()), 0);
    ASSERT_EQ(Shell("cp '" + newPicture + "' '" + picture + "'").exitCode, 0);
    const std::map<int, std::string> repainted = Reference(data, kAfter, scriptAt, "repainted.txt");
    ASSERT_EQ(edited.size(), 160u);
    int changedByScript = 0, changedByPicture = 0;
    for (const auto& frame : edited) {
        const int t = frame.first;
        const std::map<int, std::string>& expected =
            t < scriptAt ? before : (t < pictureAt ? after : repainted);
        ASSERT_EQ(expected.count(t), 1u) << t;
        EXPECT_EQ(frame.second, expected.at(t)) << "frame at " << t << " ms";
        changedByScript += t >= scriptAt && before.at(t) != after.at(t) ? 1 : 0;
        changedByPicture += t >= pictureAt && after.at(t) != repainted.at(t) ? 1 : 0;
    }
    EXPECT_GT(changedByScript, 0) << "the saved script draws as the old one did: proves nothing";
    EXPECT_GT(changedByPicture, 0) << "the new picture draws as the old one: proves nothing";
}

namespace {

// Two scripts that run the same effects, which hold textures and a display list, differently.
const char* const kVariants[] = {"0 start CLEAR layer 0\n"
                                 "0 start MENGER layer 1\n"
                                 "0 start CRAWL layer 2\n"
                                 "600000 end\n",
                                 "0 start CLEAR layer 0\n"
                                 "0 start CRAWL layer 1\n"
                                 "0 float CRAWL SPEED 700\n"
                                 "0 start MENGER layer 2\n"
                                 "600000 end\n"};

const char* const kReloadDriver = R"sh(
BRIMSEL_RUN_REPORT=1 BRIMSEL_EDIT_INTERVAL_MS=5 "$1" --data "$2" --edit --headless --fps 100 \
    --size 64x36 > out.txt 2> err.txt &
pid=$!
wait_for "watching " 1
# The first frames take the driver's lasting buffers; the reloads are measured after them.
sleep 0.5
i=1
while [ $i -le 100 ]; do
    save "$2/brimsel.zaplex" < variant$((i % 2)).zaplex
    wait_for "^reload " $i
    i=$((i + 1))
done
kill -TERM $pid
wait $pid
echo $? > exit.txt
)sh";

struct SHeld {
    int textures = -1;
    int lists = -1;
    long heapKb = -1;
};

// "reload N at T: X textures and Y display lists held, heap H kB, ..." and "run N: ..." lines.
std::vector<SHeld> Held(const std::string& out, const std::string& prefix) {
    std::vector<SHeld> held;
    for (const std::string& line : LinesStartingWith(out, prefix)) {
        const size_t colon = line.find(": ");
        SHeld h;
        if (colon != std::string::npos &&
            std::sscanf(line.c_str() + colon + 2,
                        "%d textures and %d display lists held, heap %ld kB", &h.textures, &h.lists,
                        &h.heapKb) == 3) {
            held.push_back(h);
        }
    }
    return held;
}

} // namespace

TEST(EditMode, AHundredReloadsHoldWhatOneHolds) {
    CDataFolder data(kVariants[0]);
    CTempDir dir;
    WriteFile(dir.Path("variant0.zaplex"), kVariants[0]);
    WriteFile(dir.Path("variant1.zaplex"), kVariants[1]);
    const std::string failure = RunDriver(dir.Dir(), kReloadDriver, Brimsel() + " " + data.Dir());
    ASSERT_EQ(failure, "");
    const std::string out = ReadFile(dir.Path("out.txt"));
    const std::string err = ReadFile(dir.Path("err.txt"));
    // SIGTERM ends a headless run as "did not finish"; everything must be given back anyway.
    EXPECT_EQ(ReadFile(dir.Path("exit.txt")), "1\n") << err;
    const std::vector<SHeld> reloads = Held(out, "reload ");
    ASSERT_EQ(reloads.size(), 100u) << out;
    // MENGER's two pictures and CRAWL's one, MENGER's display list.
    EXPECT_EQ(reloads[0].textures, 3);
    EXPECT_EQ(reloads[0].lists, 1);
    for (size_t i = 1; i < reloads.size(); ++i) {
        EXPECT_EQ(reloads[i].textures, reloads[0].textures) << "reload " << i + 1;
        EXPECT_EQ(reloads[i].lists, reloads[0].lists) << "reload " << i + 1;
    }
    // The heap in use jumps up by a couple of megabytes of the driver's for a few reloads at a
    // time, and once, at some reload, by a lasting step of its own; what a leak adds grows
    // with every reload. The least heap of three stretches of the last eighty reloads: the
    // driver's one step can lie between two of them, not between both pairs, so the smaller
    // growth of the two pairs is that of the reloads alone. A leak of 8 kB a reload adds
    // over 200 kB to each.
    const auto leastHeap = [&](size_t from, size_t to) {
        long least = reloads[from].heapKb;
        for (size_t i = from; i < to; ++i) {
            least = std::min(least, reloads[i].heapKb);
        }
        return least;
    };
    const long early = leastHeap(20, 46), middle = leastHeap(46, 73), late = leastHeap(73, 100);
    EXPECT_LT(std::min(middle - early, late - middle), 128)
        << "least heap of reloads 21-46 " << early << " kB, 47-73 " << middle << " kB, 74-100 "
        << late << " kB";
    const std::vector<SHeld> runs = Held(out, "run ");
    ASSERT_EQ(runs.size(), 1u) << out;
    EXPECT_EQ(runs[0].textures, 0);
    EXPECT_EQ(runs[0].lists, 0);
}

namespace {

// Red turning blue at 0:07, to 0:20; the saved script turns green there instead. Its first five
// lines are a script of their own that ends at 0:07, as a save caught halfway leaves it.
const char* const kLong = "0 start CLEAR layer 0\n"
                          "0 int CLEAR CLEARCOLOR 255\n"
                          "0 float CRAWL SPEED 20000\n"
                          "0 start CRAWL layer 1\n"
                          "7000 int CLEAR CLEARCOLOR 16711680\n"
                          "20000 end\n";
const char* const kLongAfter = "0 start CLEAR layer 0\n"
                               "0 int CLEAR CLEARCOLOR 255\n"
                               "0 float CRAWL SPEED 20000\n"
                               "0 start CRAWL layer 1\n"
                               "7000 int CLEAR CLEARCOLOR 65280\n"
                               "20000 end\n";

const char* const kHalfSaveDriver = R"sh(
"$1" --data "$2" --edit --headless --fps 10 --size 64x36 --start 0:16 --quick-start \
    --hash-frames "$3" > out.txt 2> err.txt &
pid=$!
wait_for "watching " 1
save "$2/brimsel.zaplex" < half.zaplex
wait_for "brimsel.zaplex: the script ends at 0:07.000, before " 1
save "$2/brimsel.zaplex" < after.zaplex
wait_for "reloaded brimsel.zaplex at " 1
wait $pid
echo $? > exit.txt
)sh";

} // namespace

// A save caught halfway, which ends before the time the show is at, neither ends the show nor
// stops it there: the previous script plays on, and the next save plays from where the show
// is by then.
TEST(EditMode, ASaveThatEndsBeforeTheShowTimeKeepsThePreviousScript) {
    CDataFolder data(kLong);
    CTempDir dir;
    const std::string full = kLong;
    size_t fifthLine = 0;
    for (int i = 0; i < 5; ++i) {
        fifthLine = full.find('\n', fifthLine) + 1;
    }
    WriteFile(dir.Path("half.zaplex"), full.substr(0, fifthLine));
    WriteFile(dir.Path("after.zaplex"), kLongAfter);
    const std::string failure = RunDriver(
        dir.Dir(), kHalfSaveDriver, Brimsel() + " " + data.Dir() + " " + dir.Path("edit.txt"));
    ASSERT_EQ(failure, "");
    const std::string out = ReadFile(dir.Path("out.txt"));
    const std::string err = ReadFile(dir.Path("err.txt"));
    EXPECT_EQ(ReadFile(dir.Path("exit.txt")), "0\n") << out << err;
    EXPECT_EQ(
        LinesStartingWith(out, "brimsel.zaplex has errors: the previous script plays on").size(),
        1u)
        << out;
    const int refusedAt = TimeAfter(out, "brimsel.zaplex: the script ends at 0:07.000, before ");
    const int takenAt = TimeAfter(out, "reloaded brimsel.zaplex at ");
    ASSERT_GE(refusedAt, 16000) << out;
    ASSERT_GE(takenAt, refusedAt) << out;
    ASSERT_LT(takenAt, 20000) << "the good save came after the show's end: " << out;
    EXPECT_NE(out.find("ends at 0:20.000"), std::string::npos) << out;

    // Every frame from 0:16 to the end was drawn: the old script's up to the good save, the new
    // one's from it on, as --start at that time plays it.
    const std::map<int, std::string> edited = Hashes(dir.Path("edit.txt"));
    const std::map<int, std::string> before = Reference(data, kLong, 16000, "before.txt");
    const std::map<int, std::string> after = Reference(data, kLongAfter, takenAt, "after.txt");
    ASSERT_EQ(edited.size(), 40u);
    EXPECT_EQ(edited.begin()->first, 16000);
    int changed = 0;
    for (const auto& frame : edited) {
        const int t = frame.first;
        const std::map<int, std::string>& expected = t < takenAt ? before : after;
        ASSERT_EQ(expected.count(t), 1u) << t;
        EXPECT_EQ(frame.second, expected.at(t)) << "frame at " << t << " ms";
        changed += t >= takenAt && before.at(t) != after.at(t) ? 1 : 0;
    }
    EXPECT_GT(changed, 0) << "the saved script draws as the old one did: proves nothing";
}

namespace {

const char* const kSilent = "0 start CLEAR layer 0\n"
                            "0 int CLEAR CLEARCOLOR 255\n"
                            "600000 end\n";

const char* const kMusicLineDriver = R"sh(
"$1" --data "$2" --edit --headless --fps 10 --size 64x36 > out.txt 2> err.txt &
pid=$!
wait_for "watching " 1
save "$2/brimsel.zaplex" < nothere.zaplex
wait_for "has errors" 1
save "$2/brimsel.zaplex" < song.zaplex
wait_for "reloaded brimsel.zaplex at " 1
save "$2/music/song.xm" < "$2/music/song.xm"
wait_for "reloaded music/song.xm at " 1
save "$2/brimsel.zaplex" < silent.zaplex
wait_for "reloaded brimsel.zaplex at " 2
save "$2/music/song.xm" < "$2/music/song.xm"
save "$2/brimsel.zaplex" < song.zaplex
wait_for "reloaded brimsel.zaplex at " 3
kill -TERM $pid
wait $pid
echo $? > exit.txt
)sh";

} // namespace

// A saved script whose music line names other music: music that does not load refuses the
// script, which stays on as at start-up such a script would stop the show; music that loads
// plays, and its file is watched from then on, in place of the one the script named before.
TEST(EditMode, AChangedMusicLineIsReadOrRefusedAndTheNewFileWatched) {
    const std::string module = BRIMSEL_TEST_DATA_DIR "/music/brimsel.xm";
    if (!Exists(module)) {
        GTEST_SKIP() << "no soundtrack module in the project";
    }
    CDataFolder data(kSilent);
    mkdir(data.Path("music").c_str(), 0755);
    ASSERT_EQ(Shell("cp '" + module + "' '" + data.Path("music/song.xm") + "'").exitCode, 0);
    CTempDir dir;
    WriteFile(dir.Path("silent.zaplex"), kSilent);
    WriteFile(dir.Path("nothere.zaplex"),
              std::string("# the music\nmusic music/nothere.xm\n") + kSilent);
    WriteFile(dir.Path("song.zaplex"), std::string("music music/song.xm\n") + kSilent);
    const std::string failure =
        RunDriver(dir.Dir(), kMusicLineDriver, Brimsel() + " " + data.Dir());
    ASSERT_EQ(failure, "");
    const std::string out = ReadFile(dir.Path("out.txt"));
    const std::string err = ReadFile(dir.Path("err.txt"));
    EXPECT_EQ(ReadFile(dir.Path("exit.txt")), "1\n") << "SIGTERM: " << out << err;
    // The refusal names the music line, as a script error does.
    const std::vector<std::string> refused =
        LinesStartingWith(out, "brimsel.zaplex:2: music music/nothere.xm does not load: ");
    ASSERT_EQ(refused.size(), 1u) << out;
    EXPECT_NE(refused[0].find("No such file"), std::string::npos) << refused[0];
    EXPECT_EQ(
        LinesStartingWith(out, "brimsel.zaplex has errors: the previous script plays on").size(),
        1u)
        << out;
    EXPECT_EQ(LinesStartingWith(out, "music now music/song.xm, from ").size(), 2u) << out;
    EXPECT_EQ(LinesStartingWith(out, "music now none, from ").size(), 1u) << out;
    // The music file is watched while the script names it, and only then.
    EXPECT_EQ(LinesStartingWith(out, "reloaded music/song.xm at ").size(), 1u) << out;
    EXPECT_EQ(LinesStartingWith(out, "reloaded brimsel.zaplex at ").size(), 3u) << out;
}
