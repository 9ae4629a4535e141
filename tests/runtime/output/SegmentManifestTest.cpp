// A segment's manifest reads back as it was written, names what differs between two sets of
// inputs, and refuses text that is not a whole manifest.
#include "Segments.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Two frames 100 ms apart, in step with fps=10, with fileFrames equal to the number of frames. The
// tests below cut up this manifest's JSON or compare against its exact settings and picture names,
// so changing a value here means changing them too.
SSegmentManifest Sample() {
    SSegmentManifest m;
    m.segment = 2;
    m.segments = 3;
    m.inputs.program = "aa";
    m.inputs.script = "bb";
    m.inputs.music = "";
    m.inputs.settings = "size=64x36 fps=10 crf=18";
    // Names with what JSON must escape.
    m.inputs.pictures = {{"textures/a \"b\".jpg", "cc"}, {"textures/back\\slash\n.jpg", "dd"}};
    m.first = 31900;
    // The first hash starts with a zero digit, so the text must pad to 16 digits for
    // RefusesWhatIsNotAManifest to find it.
    m.frames = {{31900, 0x0123456789abcdefULL}, {32000, 0xfedcba9876543210ULL}};
    m.fileSha = "ee";
    m.fileFrames = 2;
    return m;
}

} // namespace

TEST(SegmentManifest, ReadsBackAsWritten) {
    const SSegmentManifest m = Sample();
    SSegmentManifest read;
    std::string error;
    ASSERT_TRUE(ReadManifest(ManifestJson(m), read, error)) << error << "\n" << ManifestJson(m);
    EXPECT_EQ(read.segment, 2);
    EXPECT_EQ(read.segments, 3);
    EXPECT_EQ(ChangedInputs(read.inputs, m.inputs), "");
    // Compared directly as well, so that the escaped names are checked without relying on
    // ChangedInputs.
    EXPECT_EQ(read.inputs.pictures, m.inputs.pictures);
    EXPECT_EQ(read.first, 31900);
    EXPECT_EQ(read.frames, m.frames);
    EXPECT_EQ(read.fileSha, "ee");
    EXPECT_EQ(read.fileFrames, 2);
}

// Settings are compared word by word: size is the same in both and goes unmentioned, while fps and
// crf are each given with their old value. A picture is named whether its hash changed or it is
// new.
TEST(SegmentManifest, NamesWhatChanged) {
    const SSegmentInputs was = Sample().inputs;
    const struct {
        void (*change)(SSegmentInputs&);
        const char* says;
    } cases[] = {
        {[](SSegmentInputs& in) { in.program = "x"; }, "the program changed"},
        {[](SSegmentInputs& in) { in.script = "x"; }, "the script changed"},
        {[](SSegmentInputs& in) { in.music = "x"; }, "the music changed"},
        {[](SSegmentInputs& in) { in.settings = "size=64x36 fps=30 crf=20"; },
         "the settings changed: fps=30 (was fps=10), crf=20 (was crf=18)"},
        {[](SSegmentInputs& in) { in.pictures["textures/a \"b\".jpg"] = "x"; },
         "the pictures changed: textures/a \"b\".jpg"},
        {[](SSegmentInputs& in) { in.pictures["textures/new.jpg"] = "x"; },
         "the pictures changed: textures/new.jpg"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that only one input differs and the message names nothing
        // else.
        SSegmentInputs now = was;
        c.change(now);
        EXPECT_EQ(ChangedInputs(was, now), c.says);
    }
}

TEST(SegmentManifest, RefusesWhatIsNotAManifest) {
    const std::string good = ManifestJson(Sample());
    const std::string hash = "\"0123456789abcdef\"";
    std::string shortHash = good;
    // If the hash were not found, replace would throw std::out_of_range, so a change in how hashes
    // are written fails here and does not pass unnoticed.
    shortHash.replace(shortHash.find(hash), hash.size(), "\"0123\"");
    std::string noFile = good;
    // Cuts from the comma before "file" to the end; the brace added next closes the object again,
    // leaving the missing entry as the reason to refuse.
    noFile.erase(noFile.find(",\n \"file\""), std::string::npos);
    noFile += "}";
    const struct {
        const char* what;
        std::string json;
    } cases[] = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() / 2)},
        {"followed by more", good + "{}"},
        {"a frame's hash not 16 hex digits", shortHash},
        {"without the file", noFile},
        {"an array", "[" + good + "]"},
        {"nested past any manifest", std::string(100000, '[') + std::string(100000, ']')},
    };
    for (const auto& c : cases) {
        // New for each case, so an error left by an earlier one cannot satisfy the check. The
        // deeply nested case must also come back with an error, not exhaust the stack.
        SSegmentManifest read;
        std::string error;
        EXPECT_FALSE(ReadManifest(c.json, read, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}
