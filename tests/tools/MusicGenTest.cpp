// The music generator's parts: reading the score's note names, bars and hits; cutting the
// arrangement into patterns; tuning; and the XM writer, checked by loading what it writes with
// libopenmpt, the library that plays it in the show.
#include "Arranger.h"
#include "Instruments.h"
#include "XmModuleWriter.h"

#include <libopenmpt/libopenmpt.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// libopenmpt numbers notes one octave above the XM file (the file's C-4, 49, is its 61) and
// reads a release as 255.
int OpenMptNote(int xmNote) {
    if (xmNote == kNoteOff) {
        return 255;
    }
    return xmNote == kNoteNone ? 0 : xmNote + 12;
}

openmpt::module Load(const std::vector<uint8_t>& bytes) {
    return openmpt::module(bytes.data(), bytes.size());
}

// One instrument: a looped wave that is +amplitude for half a period and -amplitude for the
// other half, 128 samples a period.
SInstrument SquareInstrument(bool eightBit, int16_t amplitude) {
    SInstrument instrument;
    instrument.m_name = eightBit ? "square 8" : "square 16";
    for (int i = 0; i < 128; ++i) {
        instrument.m_data.push_back(i < 64 ? amplitude : static_cast<int16_t>(-amplitude));
    }
    instrument.m_loopLength = 128;
    instrument.m_eightBit = eightBit;
    return instrument;
}

SSong TwoChannelSong(const std::vector<SCell>& cells, int rows) {
    SSong song;
    song.m_name = "test";
    song.m_channels = 2;
    song.m_instruments = {SquareInstrument(false, 20000), SquareInstrument(true, 20000)};
    SPattern pattern;
    pattern.m_rows = rows;
    pattern.m_cells = cells;
    pattern.m_cells.resize(static_cast<size_t>(rows * 2));
    song.m_patterns = {pattern};
    song.m_orders = {0};
    return song;
}

TEST(MusicGenNotes, ReadsNoteNamesAsTheModuleNumbersThem) {
    const struct {
        const char* token;
        int note;
    } cases[] = {{"C-0", 1},  {"C#0", 2},        {"B-0", 12},
                 {"C-1", 13}, {"A#1", 23},       {"D#3", 40},
                 {"C-4", 49}, {"A-4", 58},       {"B-7", kNoteHighest},
                 {"F#5", 67}, {"===", kNoteOff}, {"...", kNoteNone}};
    for (const auto& c : cases) {
        EXPECT_EQ(ParseNote(c.token), c.note) << c.token;
    }
}

TEST(MusicGenNotes, RejectsWhatIsNotANote) {
    for (const char* token : {"", "C4", "C-44", "c-4", "H-4", "E#4", "B#2", "Db4", "C-8", "C-/",
                              "==", "....", "--- ", "C 4"}) {
        EXPECT_THROW(ParseNote(token), std::invalid_argument) << '"' << token << '"';
    }
}

TEST(MusicGenNotes, ReadsABarOfSixteenNotes) {
    const std::vector<int> notes =
        ParseBar("D-2 ... D-3 === ... D-2 ... D-3 D-2 ... D-3 === C-3 ... A-2 ...");
    const std::vector<int> expected = {27, 0, 39, kNoteOff, 0,  27, 0,  39,
                                       27, 0, 39, kNoteOff, 37, 0,  34, 0};
    EXPECT_EQ(notes, expected);
}

TEST(MusicGenNotes, RejectsABarOfTheWrongShape) {
    const std::string sixteen = "C-4 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...";
    const std::vector<std::string> bars = {
        sixteen.substr(0, sixteen.size() - 4),                              // 15 notes
        sixteen + " ...",                                                   // 17 notes
        sixteen + " ",                                                      // a trailing space
        " " + sixteen.substr(0, sixteen.size() - 1),                        // a leading space
        "C-4  ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...", // two spaces
        "C-4\t... ... ... ... ... ... ... ... ... ... ... ... ... ... ...", // a tab
        "",
    };
    for (const std::string& bar : bars) {
        EXPECT_THROW(ParseBar(bar), std::invalid_argument) << '"' << bar << '"';
    }
}

TEST(MusicGenNotes, ReadsHitsAsVolumes) {
    const std::vector<int> volumes = ParseHits("X...x...o...X.x.x.o.o...........");
    ASSERT_EQ(volumes.size(), 32u);
    const std::vector<int> expected = {64, 0, 0,  0, 48, 0, 0, 0, 30, 0, 0, 0, 64, 0, 48, 0,
                                       48, 0, 30, 0, 30, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0,  0};
    EXPECT_EQ(volumes, expected);
    for (const char* bad : {"", "X...x...", "X...x...X...x..-", "X...x...X...x...x"}) {
        EXPECT_THROW(ParseHits(bad), std::invalid_argument) << '"' << bad << '"';
    }
}

TEST(MusicGenTuning, PlaysC4AtTheAskedRate) {
    // Rates given as semitones above 8363 Hz; the tuning is whole semitones plus 1/128 steps,
    // the fine part within half a semitone.
    const struct {
        double semitones;
        int relativeNote;
        int fineTune;
    } cases[] = {{0.0, 0, 0},     {12.0, 12, 0},
                 {24.0, 24, 0},   {-12.0, -12, 0},
                 {3.25, 3, 32},   {3.75, 4, -32},
                 {0.5, 1, -64},   {24.0 + 3.0 / 128.0, 24, 3},
                 {-0.25, 0, -32}, {7.0 + 5.0 / 128.0, 7, 5}};
    for (const auto& c : cases) {
        const STuning tuning = TuningForRate(8363.0 * std::pow(2.0, c.semitones / 12.0));
        EXPECT_EQ(tuning.m_relativeNote, c.relativeNote) << c.semitones;
        EXPECT_EQ(tuning.m_fineTune, c.fineTune) << c.semitones;
    }
}

TEST(MusicGenArrangement, CutsSectionsIntoPatternsAndStoresRepeatsOnce) {
    // 10 bars: a section of 5 bars (a 64-row pattern and a 16-row one), then one of 5 bars
    // whose notes repeat the first section's exactly.
    CArrangement arrangement(10, {32, 224});
    for (int bar : {1, 6}) {
        arrangement.Put(0, CArrangement::RowOf(bar, 0), {kNoteC4, 1, 40, kEffectNone, 0});
        arrangement.Put(1, CArrangement::RowOf(bar, 4), {kNoteOff, 0, -1, kEffectNone, 0});
        arrangement.Put(1, CArrangement::RowOf(bar + 4, 8), {37, 2, -1, 0x0A, 0x20});
    }
    const SSong song =
        arrangement.ToSong("cut", {{"first", 1}, {"second", 6}},
                           {SquareInstrument(false, 100), SquareInstrument(true, 100)});

    ASSERT_EQ(song.m_orders, (std::vector<int>{0, 1, 0, 1}));
    ASSERT_EQ(song.m_patterns.size(), 2u);
    EXPECT_EQ(song.m_patterns[0].m_rows, 64);
    EXPECT_EQ(song.m_patterns[1].m_rows, 16);
    // A note that starts an instrument carries its channel's panning; a release does not, and
    // an effect of the score's own is kept.
    const SCell& note = song.m_patterns[0].m_cells[0];
    EXPECT_EQ(note.m_effect, kEffectPanning);
    EXPECT_EQ(note.m_param, 32);
    const SCell& release = song.m_patterns[0].m_cells[4 * 2 + 1];
    EXPECT_EQ(release.m_note, kNoteOff);
    EXPECT_EQ(release.m_effect, kEffectNone);
    const SCell& slide = song.m_patterns[1].m_cells[8 * 2 + 1];
    EXPECT_EQ(slide.m_effect, 0x0A);
    EXPECT_EQ(slide.m_param, 0x20);
}

TEST(MusicGenArrangement, RefusesSectionsThatDoNotTileTheSong) {
    CArrangement arrangement(8, {128});
    const std::vector<std::vector<SSection>> bad = {
        {{"late", 2}},                  // the song must start with a section
        {{"a", 1}, {"b", 5}, {"c", 3}}, // out of order
        {{"a", 1}, {"b", 1}},           // empty section
        {{"a", 1}, {"b", 9}},           // past the end
    };
    for (const auto& sections : bad) {
        EXPECT_THROW(arrangement.ToSong("x", sections, {}), std::invalid_argument);
    }
}

TEST(MusicGenXm, PatternsReadBackCellForCell) {
    // Every combination of present fields, packed or not.
    const std::vector<SCell> cells = {
        {49, 1, 40, kEffectPanning, 200}, // everything: stored unpacked
        {kNoteOff, 0, -1, 0, 0},
        {1, 0, -1, 0, 0},
        {},
        {kNoteHighest, 2, 0, 0, 0},
        {0, 0, 64, 0x0A, 0x12},
        {0, 2, -1, 0, 0},
        {0, 0, -1, 0x0F, 0x06},
        {25, 1, -1, 0, 0x33}, // a parameter without an effect letter (arpeggio, 0xy)
        {0, 0, 12, 0, 0},
    };
    const SSong song = TwoChannelSong(cells, 5);
    openmpt::module module = Load(WriteXmModule(song));

    ASSERT_EQ(module.get_num_channels(), 2);
    ASSERT_EQ(module.get_num_patterns(), 1);
    ASSERT_EQ(module.get_num_instruments(), 2);
    for (int row = 0; row < 5; ++row) {
        for (int channel = 0; channel < 2; ++channel) {
            const SCell& cell = cells[static_cast<size_t>(row * 2 + channel)];
            const std::string at =
                "row " + std::to_string(row) + " channel " + std::to_string(channel);
            using M = openmpt::module;
            EXPECT_EQ(module.get_pattern_row_channel_command(0, row, channel, M::command_note),
                      OpenMptNote(cell.m_note))
                << at;
            EXPECT_EQ(
                module.get_pattern_row_channel_command(0, row, channel, M::command_instrument),
                cell.m_instrument)
                << at;
            EXPECT_EQ(module.get_pattern_row_channel_command(0, row, channel,
                                                             M::command_volumeffect) != 0,
                      cell.m_volume >= 0)
                << at;
            EXPECT_EQ(module.get_pattern_row_channel_command(0, row, channel, M::command_volume),
                      cell.m_volume < 0 ? 0 : cell.m_volume)
                << at;
            EXPECT_EQ(module.get_pattern_row_channel_command(0, row, channel, M::command_parameter),
                      cell.m_param)
                << at;
            const bool hasEffect = cell.m_effect != kEffectNone || cell.m_param != 0;
            EXPECT_EQ(module.get_pattern_row_channel_command(0, row, channel, M::command_effect) !=
                          0,
                      hasEffect)
                << at;
        }
    }
}

TEST(MusicGenXm, HeaderCarriesNamesSpeedTempoAndOrders) {
    SSong song = TwoChannelSong({{49, 1, -1, 0, 0}}, 4);
    song.m_name = "brimsel test";
    song.m_speed = 5;
    song.m_tempo = 150;
    song.m_patterns.push_back(song.m_patterns[0]);
    song.m_patterns[1].m_rows = 8;
    song.m_patterns[1].m_cells.resize(16);
    song.m_orders = {1, 0, 1};
    openmpt::module module = Load(WriteXmModule(song));

    EXPECT_EQ(module.get_metadata("title"), "brimsel test");
    EXPECT_EQ(module.get_metadata("type"), "xm");
    EXPECT_EQ(module.get_instrument_names(), (std::vector<std::string>{"square 16", "square 8"}));
    EXPECT_EQ(module.get_current_speed(), 5);
    EXPECT_EQ(module.get_current_tempo(), 150);
    ASSERT_EQ(module.get_num_orders(), 3);
    EXPECT_EQ(module.get_order_pattern(0), 1);
    EXPECT_EQ(module.get_order_pattern(1), 0);
    EXPECT_EQ(module.get_pattern_num_rows(1), 8);
    // 20 rows of 5 ticks at 150 beats a minute: a tick is 2.5 / 150 s.
    EXPECT_NEAR(module.get_duration_seconds(), 20 * 5 * 2.5 / 150.0, 1e-6);
}

// Plays one instrument's square wave at C-4 with no interpolation and counts the sign changes
// of the left output: a sample stored or delta-encoded wrongly does not come back as a square.
int SignChangesOfSquare(bool eightBit) {
    SSong song = TwoChannelSong({{kNoteC4, eightBit ? 2 : 1, 64, kEffectPanning, 0}}, 64);
    // C-4 at 8363 Hz * 2^(24/12) = 33452 Hz: 128 samples a period is 261 Hz.
    song.m_instruments[eightBit ? 1 : 0].m_relativeNote = 24;
    openmpt::module module = Load(WriteXmModule(song));
    module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 1);
    module.set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH, 0);
    const int rate = 48000;
    std::vector<float> left(static_cast<size_t>(rate / 10));
    std::vector<float> right(left.size());
    module.read(rate, left.size(), left.data(), right.data());
    int changes = 0;
    for (size_t i = 1; i < left.size(); ++i) {
        changes += (left[i] > 0.0f) != (left[i - 1] > 0.0f) ? 1 : 0;
    }
    float peak = 0.0f;
    for (float v : left) {
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_GT(peak, 0.05f) << (eightBit ? "8-bit" : "16-bit") << " sample plays silence";
    return changes;
}

TEST(MusicGenXm, SamplesPlayBackAsWritten) {
    // 0.1 s of a 261.6 Hz square: 26.2 periods, two sign changes each.
    for (bool eightBit : {false, true}) {
        const int changes = SignChangesOfSquare(eightBit);
        EXPECT_GE(changes, 51) << (eightBit ? "8-bit" : "16-bit");
        EXPECT_LE(changes, 53) << (eightBit ? "8-bit" : "16-bit");
    }
}

TEST(MusicGenXm, EnvelopeShapesTheNoteAndReleaseEndsIt) {
    // A note released on row 8 (1 s at speed 6, tempo 120: 125 ms a row) under an envelope that
    // holds at full volume until released, then falls to nothing in 6 ticks.
    SSong song = TwoChannelSong({{kNoteC4, 1, 64, kEffectPanning, 0}}, 32);
    song.m_patterns[0].m_cells[8 * 2] = {kNoteOff, 0, -1, 0, 0};
    SInstrument& square = song.m_instruments[0];
    square.m_relativeNote = 24;
    square.m_envelope = {{0, 64}, {10, 64}, {16, 0}};
    square.m_sustainPoint = 1;
    openmpt::module module = Load(WriteXmModule(song));
    const int rate = 48000;
    std::vector<float> left(static_cast<size_t>(rate * 2));
    std::vector<float> right(left.size());
    module.read(rate, left.size(), left.data(), right.data());
    auto peakBetween = [&](double from, double to) {
        float peak = 0.0f;
        for (size_t i = static_cast<size_t>(from * rate); i < static_cast<size_t>(to * rate); ++i) {
            peak = std::max(peak, std::fabs(left[i]));
        }
        return peak;
    };
    const float held = peakBetween(0.5, 0.9);
    EXPECT_GT(held, 0.05f);
    // Released, the note falls along the envelope instead of stopping dead...
    EXPECT_GT(peakBetween(1.01, 1.05), held * 0.5f);
    // ...and is gone once the envelope has reached 0.
    EXPECT_LT(peakBetween(1.2, 1.9), held * 0.01f);
}

TEST(MusicGenXm, RefusesWhatTheFormatCannotHold) {
    const SSong good = TwoChannelSong({{kNoteC4, 1, 64, 0, 0}}, 4);
    ASSERT_NO_THROW(WriteXmModule(good));
    const struct {
        const char* what;
        void (*spoil)(SSong&);
    } cases[] = {
        {"33 channels", [](SSong& s) { s.m_channels = 33; }},
        {"no orders", [](SSong& s) { s.m_orders.clear(); }},
        {"an order past the patterns", [](SSong& s) { s.m_orders = {1}; }},
        {"a pattern of 0 rows", [](SSong& s) { s.m_patterns[0].m_rows = 0; }},
        {"a pattern of 257 rows",
         [](SSong& s) {
             s.m_patterns[0].m_rows = 257;
             s.m_patterns[0].m_cells.resize(514);
         }},
        {"cells short of the rows", [](SSong& s) { s.m_patterns[0].m_cells.pop_back(); }},
        {"note 98", [](SSong& s) { s.m_patterns[0].m_cells[0].m_note = 98; }},
        {"instrument 3 of 2", [](SSong& s) { s.m_patterns[0].m_cells[0].m_instrument = 3; }},
        {"volume 65", [](SSong& s) { s.m_patterns[0].m_cells[0].m_volume = 65; }},
        {"parameter 256", [](SSong& s) { s.m_patterns[0].m_cells[0].m_param = 256; }},
        {"13 envelope points",
         [](SSong& s) {
             s.m_instruments[0].m_envelope.resize(13, {0, 64});
         }},
        {"a one-point envelope",
         [](SSong& s) {
             s.m_instruments[0].m_envelope = {{0, 64}};
         }},
        {"a sustain past the envelope",
         [](SSong& s) {
             s.m_instruments[0].m_envelope = {{0, 64}, {4, 0}};
             s.m_instruments[0].m_sustainPoint = 2;
         }},
        {"a loop past the sample", [](SSong& s) { s.m_instruments[0].m_loopStart = 1; }},
        {"fine tune 128", [](SSong& s) { s.m_instruments[0].m_fineTune = 128; }},
        {"speed 0", [](SSong& s) { s.m_speed = 0; }},
        {"tempo 31", [](SSong& s) { s.m_tempo = 31; }},
    };
    for (const auto& c : cases) {
        SSong song = good;
        c.spoil(song);
        EXPECT_THROW(WriteXmModule(song), std::invalid_argument) << c.what;
    }
}

} // namespace
