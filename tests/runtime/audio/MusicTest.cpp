// The soundtrack's samples: where each note of a generated module lands, reads at any offset
// matching one render from the start, and the lines a missing or damaged file gives.
#include "audio/Music.h"

#include "XmWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A scratch folder for the test's module files, removed with its files afterwards.
class CScratch {
public:
    CScratch() {
        // mkdtemp writes the unique name over the X's in place, so the pattern has to be a
        // writable array, not a pointer to a string literal.
        char pattern[] = "/tmp/brimsel-music-XXXXXX";
        const char* made = mkdtemp(pattern);
        m_dir = made != nullptr ? made : "";
    }
    ~CScratch() {
        for (const std::string& f : m_files) {
            std::remove(f.c_str()); // files, FIFOs and empty folders alike
        }
        // rmdir only removes an empty folder, so everything recorded in m_files has to go first.
        rmdir(m_dir.c_str());
    }
    // Records the path for removal without creating anything, so a test may put a module, a FIFO
    // or a folder there, or nothing at all.
    std::string File(const std::string& name) {
        m_files.push_back(m_dir + "/" + name);
        return m_files.back();
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = File(name);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f != nullptr) {
            // Opening for writing has already created the file, so empty input still leaves a file
            // of zero bytes, which the "empty.xm" case needs.
            if (!bytes.empty()) {
                std::fwrite(bytes.data(), 1, bytes.size(), f);
            }
            std::fclose(f);
        }
        return path;
    }

private:
    std::string m_dir;
    std::vector<std::string> m_files;
};

// Every frame of a module, rendered to its end.
std::vector<int16_t> RenderAll(CMusic& music) {
    // No module is this long, so the wait lasts until the render ends, and the read below then
    // finds every frame in place.
    music.WaitRendered(INT64_MAX);
    std::vector<int16_t> all(static_cast<size_t>(music.Frames()) * 2);
    music.Read(0, static_cast<int>(music.Frames()), all.data());
    return all;
}

// The range counts frames, from `from` up to but not including `to`, and both values of each frame
// must be zero. An empty range counts as silent; the caller keeps the range inside the vector.
bool Silent(const std::vector<int16_t>& samples, int64_t from, int64_t to) {
    for (int64_t i = from * 2; i < to * 2; ++i) {
        if (samples[static_cast<size_t>(i)] != 0) {
            return false;
        }
    }
    return true;
}

// Gives a frame, not an index into the values: a first sound at value 10 or 11 is frame 5 either
// way. -1 means silence to the end.
int64_t FirstSound(const std::vector<int16_t>& samples, int64_t from) {
    for (int64_t i = from * 2; i < static_cast<int64_t>(samples.size()); ++i) {
        if (samples[static_cast<size_t>(i)] != 0) {
            return i / 2;
        }
    }
    return -1;
}

} // namespace

TEST(Music, NotesSoundFromTheSampleTheirRowStartsOn) {
    const struct {
        int speed;
        int bpm;
        int rows;
        std::vector<int> notes;
        std::vector<int> offs;
    } cases[] = {
        {6, 120, 16, {0, 8}, {4, 12}}, // a row every 125 ms: 6000 frames
        {3, 125, 12, {2, 9}, {5, 10}}, // 60 ms rows: 2880 frames
        {5, 150, 10, {1, 6}, {3, 8}},  // 83.3 ms rows: 4000 frames
        {6, 97, 8, {3}, {5}},          // 154.6 ms rows, not a whole number of frames
    };
    CScratch scratch;
    for (const auto& c : cases) {
        SXmSong song = ToneSong(c.rows, c.notes, c.offs);
        song.speed = c.speed;
        song.bpm = c.bpm;
        const std::string path = scratch.File("tone" + std::to_string(c.bpm) + ".xm");
        ASSERT_TRUE(WriteXmFile(song, path));
        CMusic music;
        music.Open(path);
        std::string error;
        ASSERT_TRUE(music.WaitLoaded(error)) << error;
        const std::vector<int16_t> all = RenderAll(music);
        ASSERT_TRUE(music.RenderFinished());

        // A tick lasts 2.5 / bpm s; libopenmpt renders a whole number of frames per tick, so
        // a row start may drift from the exact time by up to one frame per tick before it.
        const double rowFrames = c.speed * 2.5 / c.bpm * CMusic::kRate;
        // The tolerance is one frame per tick of the whole song: 8 rows at speed 6 allow 48
        // frames.
        EXPECT_NEAR(static_cast<double>(music.Frames()), c.rows * rowFrames, c.rows * c.speed)
            << c.bpm << " bpm";
        for (int r : c.notes) {
            const int64_t rowStart = static_cast<int64_t>(r * rowFrames);
            // The search starts two frames early to allow for rounding, and is held at 0 for a
            // note on row 0. Earlier notes have had their key off by then, so the first sound
            // found belongs to this note.
            const int64_t sound = FirstSound(all, std::max<int64_t>(0, rowStart - 2));
            // Row 8 at speed 6 has 48 ticks before it, so its note may be 49 frames off.
            EXPECT_NEAR(static_cast<double>(sound), r * rowFrames, 1.0 + r * c.speed)
                << c.bpm << " bpm, note on row " << r;
        }
        for (int r : c.offs) {
            // After a key off the note dies within a short volume ramp (a few ms).
            const int64_t from = static_cast<int64_t>(r * rowFrames) + CMusic::kRate / 100;
            // At 120 bpm a key off on row 4 is checked from frame 24480, 10 ms into the row, to
            // 29998, just before row 5.
            const int64_t to = static_cast<int64_t>((r + 1) * rowFrames) - 2;
            EXPECT_TRUE(Silent(all, from, to)) << c.bpm << " bpm, key off on row " << r;
            // Without this check, a note that never sounded would pass the silence check above.
            EXPECT_FALSE(Silent(all, static_cast<int64_t>(r * rowFrames) - 200,
                                static_cast<int64_t>(r * rowFrames) - 2))
                << c.bpm << " bpm: the note before the key off on row " << r << " sounds";
        }
    }
}

TEST(Music, ReadsAnywhereGiveTheSamplesOfOneRenderFromTheStart) {
    CScratch scratch;
    // 40 rows of 125 ms: five seconds, so reads cross the one-second storage blocks.
    const std::string path = scratch.File("long.xm");
    ASSERT_TRUE(WriteXmFile(ToneSong(40, {0, 7, 13, 22, 31}, {5, 11, 20, 28, 37}), path));
    CMusic music;
    music.Open(path);
    const std::vector<int16_t> all = RenderAll(music);
    const int64_t frames = music.Frames();
    // Rows here are exactly 6000 frames, so no rounding builds up and the length can be compared
    // exactly.
    ASSERT_EQ(frames, 40 * 6000);
    const struct {
        int64_t from;
        int count;
    } reads[] = {
        {0, 1},
        {0, 48000},
        {47999, 2},
        {48000, 1},
        {12345, 100000},
        {-10, 20},
        {-500, 100},
        {frames - 5, 10},
        {frames, 7},
        {frames + 1000, 3},
        {CMusic::FrameAt(1001), 48},
        {95999, 48002},
    };
    // The reads cover both sides of a block border, ranges partly or wholly outside the music, and
    // a long one: 48002 frames from 95999 end on frame 144000, touching three blocks.
    for (const auto& r : reads) {
        // The filler is not zero, so a value that Read leaves unwritten shows up even where
        // silence is expected.
        std::vector<int16_t> got(static_cast<size_t>(r.count) * 2, 0x5555);
        EXPECT_EQ(music.Read(r.from, r.count, got.data()), 0) << "from " << r.from;
        for (int i = 0; i < r.count * 2; ++i) {
            // For the read from -10, `at` starts at -20: the first 20 values must be zero and the
            // next is the first of the music.
            const int64_t at = r.from * 2 + i;
            const int16_t want = at >= 0 && at < frames * 2 ? all[static_cast<size_t>(at)] : 0;
            if (got[static_cast<size_t>(i)] != want) {
                ADD_FAILURE() << "read from " << r.from << " of " << r.count << ": value " << i
                              << " is " << got[static_cast<size_t>(i)] << ", not " << want;
                break;
            }
        }
    }
}

TEST(Music, TwoRendersOfOneFileAreIdentical) {
    CScratch scratch;
    const std::string path = scratch.File("twice.xm");
    ASSERT_TRUE(WriteXmFile(ToneSong(16, {0, 3, 9}, {6}), path));
    CMusic first;
    CMusic second;
    first.Open(path);
    second.Open(path);
    const std::vector<int16_t> a = RenderAll(first);
    // Two silent renders would also be equal, so the first must have sound in it.
    EXPECT_FALSE(Silent(a, 0, first.Frames()));
    EXPECT_EQ(a, RenderAll(second));
}

TEST(Music, FramesNotRenderedYetAreSilenceAndCounted) {
    CScratch scratch;
    const std::string path = scratch.File("lazy.xm");
    ASSERT_TRUE(WriteXmFile(ToneSong(8, {0}, {}), path));
    CMusic music;
    music.Open(path);
    std::string error;
    ASSERT_TRUE(music.WaitLoaded(error)) << error;
    // Nothing is rendered until someone asks for it.
    std::vector<int16_t> got(200, 7);
    EXPECT_EQ(music.Read(100, 100, got.data()), 100);
    EXPECT_TRUE(Silent(got, 0, 100));
    // The length is already known before any rendering, within one frame for each of the 48 ticks.
    EXPECT_NEAR(static_cast<double>(music.Frames()), 8 * 6000.0, 48.0);
    // The count runs from the start of the music, so 200 covers the frames 100 to 199 read next.
    ASSERT_TRUE(music.WaitRendered(200));
    EXPECT_EQ(music.Read(100, 100, got.data()), 0);
    EXPECT_FALSE(Silent(got, 0, 100));
}

TEST(Music, RendersWhatIsAskedForAndAheadOfReadsWithTheSamplesOfOneRender) {
    CScratch scratch;
    // 64 s: two patterns of 256 rows of 125 ms, far more than the requests below reach.
    SXmSong song = ToneSong(256, {0, 5, 17, 40, 99, 200}, {3, 12, 30, 70, 150, 230});
    song.patterns.push_back(song.patterns[0]);
    song.order = {0, 1};
    const std::string path = scratch.File("long.xm");
    ASSERT_TRUE(WriteXmFile(song, path));
    CMusic whole;
    whole.Open(path);
    const std::vector<int16_t> all = RenderAll(whole);
    ASSERT_EQ(whole.Frames(), 512 * 6000);

    CMusic music;
    music.Open(path);
    // libopenmpt is read 100 ms at a time: what is rendered ends on the first whole 100 ms at
    // or after what is needed.
    const int64_t chunk = CMusic::kRate / 10;
    const auto roundUp = [chunk](int64_t frames) { return (frames + chunk - 1) / chunk * chunk; };
    const struct {
        const char* what;
        int64_t render;   // Render(frames), or -1
        int64_t readFrom; // a device's request of 1024 frames from here, or -1
        int64_t waitFor;  // WaitRendered(frames), or -1
        int64_t rendered; // what is held once the rendering settles
    } steps[] = {
        {"nothing asked", -1, -1, -1, 0},
        {"the show's end", CMusic::FrameAt(3210), -1, -1, roundUp(CMusic::FrameAt(3210))},
        {"less than before", CMusic::FrameAt(1000), -1, -1, roundUp(CMusic::FrameAt(3210))},
        {"a read", -1, CMusic::FrameAt(2000), -1,
         roundUp(CMusic::FrameAt(2000) + 1024 + CMusic::kAheadFrames)},
        {"a read behind", -1, 0, -1, roundUp(CMusic::FrameAt(2000) + 1024 + CMusic::kAheadFrames)},
        {"a jump", -1, -1, CMusic::FrameAt(30500), roundUp(CMusic::FrameAt(30500))},
        {"playing on past the show's end", -1, CMusic::FrameAt(30000), -1,
         roundUp(CMusic::FrameAt(30000) + 1024 + CMusic::kAheadFrames)},
    };
    std::vector<int16_t> request(1024 * 2);
    for (const auto& step : steps) {
        if (step.render >= 0) {
            music.Render(step.render);
        }
        if (step.readFrom >= 0) {
            music.Read(step.readFrom, 1024, request.data());
        }
        if (step.waitFor >= 0) {
            ASSERT_TRUE(music.WaitRendered(step.waitFor)) << step.what;
        }
        ASSERT_TRUE(music.WaitSettled()) << step.what;
        EXPECT_EQ(music.RenderedFrames(), step.rendered) << step.what;
        EXPECT_FALSE(music.RenderFinished()) << step.what;
    }
    // Rendered in steps, the song is the song rendered in one go.
    EXPECT_EQ(RenderAll(music), all);
    EXPECT_TRUE(music.RenderFinished());
}

TEST(Music, MissingOrDamagedFilesAreErrorsNamingTheFile) {
    CScratch scratch;
    std::vector<uint8_t> good = WriteXm(ToneSong(8, {0}, {4}));
    // 299 more patterns of 64 empty rows, 9 bytes each, after the song's own, and the header's
    // count (bytes 70 and 71) beyond what the format holds: libopenmpt plays it, and such
    // patterns cost it memory for every row however few bytes they take.
    std::vector<uint8_t> manyPatterns = good;
    manyPatterns[70] = 300 & 0xFF;
    manyPatterns[71] = 300 >> 8;
    const size_t patternEnd = 336 + 9 + (good[343] | good[344] << 8);
    for (int p = 0; p < 299; ++p) {
        const uint8_t empty[] = {9, 0, 0, 0, 0, 64, 0, 0, 0};
        manyPatterns.insert(manyPatterns.begin() + static_cast<std::ptrdiff_t>(patternEnd),
                            std::begin(empty), std::end(empty));
    }
    // The same under the version word of FastTracker 2.03 (bytes 58 and 59), whose parts are
    // ordered otherwise: libopenmpt loads it as readily.
    std::vector<uint8_t> manyPatternsOld = manyPatterns;
    manyPatternsOld[58] = 0x03;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool create;
        const char* reason;
    } cases[] = {
        {"absent.xm", {}, false, "No such file"},
        {"empty.xm", {}, true, "empty"},
        {"noise.xm", std::vector<uint8_t>(3000, 0xA7), true, "not a module"},
        {"header.xm", std::vector<uint8_t>(good.begin(), good.begin() + 60), true, "not a module"},
        {"cut-pattern.xm", std::vector<uint8_t>(good.begin(), good.begin() + 340), true,
         "damaged module: cut short at byte 340, in pattern 1 of the 1 patterns its header "
         "declares"},
        {"cut-sample.xm", std::vector<uint8_t>(good.begin(), good.end() - 1), true,
         "in the sample data of instrument 1 of the 1 instruments"},
        {"many-patterns.xm", manyPatterns, true,
         "damaged module: its header declares 300 patterns and 1 instruments; an XM holds at "
         "most 256 and 128"},
        {"many-patterns-2.03.xm", manyPatternsOld, true,
         "damaged module: its header declares 300 patterns and 1 instruments; an XM holds at "
         "most 256 and 128"},
        {"fifo.xm", {}, false, "not a regular file"},
        {"folder.xm", {}, false, "not a regular file"},
    };
    for (const auto& c : cases) {
        const std::string path = c.create ? scratch.Write(c.name, c.bytes) : scratch.File(c.name);
        if (std::string(c.name) == "fifo.xm") {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else if (std::string(c.name) == "folder.xm") {
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        }
        CMusic music;
        music.Open(path);
        std::string error;
        EXPECT_FALSE(music.WaitLoaded(error)) << c.name;
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_FALSE(music.WaitRendered(1000)) << c.name;
        std::vector<int16_t> out(20, 3);
        music.Read(0, 10, out.data());
        EXPECT_TRUE(Silent(out, 0, 10)) << c.name;
    }
}
