#include "ModuleCheck.h"

#include "TimelineDiagnostics.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

uint32_t Le16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

uint32_t Le32(const uint8_t* p) {
    return Le16(p) | Le16(p + 2) << 16;
}

// An XM sample header is 40 bytes whatever the instrument says (libopenmpt reads it so too).
constexpr uint64_t kXmSampleHeader = 40;
// FastTracker 2's limits.
constexpr int kXmMaxPatterns = 256;
constexpr int kXmMaxInstruments = 128;

// "125", "125.5", "107.143": up to three decimals, none that are zero.
std::string Decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') {
        s.pop_back();
    }
    return s;
}

void CollectNote(const char* message, void* user) {
    auto* notes = static_cast<std::vector<std::string>*>(user);
    if (message != nullptr && message[0] != '\0' && notes->size() < 20) {
        notes->push_back(message);
    }
}

std::string CutShort(size_t size, const std::string& where) {
    return "cut short at byte " + std::to_string(size) + ", in " + where;
}

// The channels a ProTracker-style signature at byte 1080 names ("M.K.", "6CHN", "12CH"...), 0
// for none: a file without one (a 15-sample module) is left to libopenmpt, and so is
// Startrekker's "FLT8", whose order list counts its patterns otherwise.
int ModChannels(const uint8_t* tag) {
    const std::string text(reinterpret_cast<const char*>(tag), 4);
    if (text == "M.K." || text == "M!K!" || text == "FLT4" || text == "4CHN") {
        return 4;
    }
    const auto digit = [](uint8_t c) { return c >= '0' && c <= '9'; };
    if (digit(tag[0]) && text.compare(1, 3, "CHN") == 0) {
        return tag[0] - '0';
    }
    if (digit(tag[0]) && digit(tag[1]) &&
        (text.compare(2, 2, "CH") == 0 || text.compare(2, 2, "CN") == 0)) {
        return (tag[0] - '0') * 10 + (tag[1] - '0');
    }
    return 0;
}

// 31 sample records of 30 bytes from byte 20 (the length, in words, at 22 big-endian), the
// order list at 952, then the patterns (64 rows of 4 bytes a channel) as many as the highest
// pattern the 128 orders name, then the samples' data one after the other.
bool WalkMod(const uint8_t* data, size_t size, int channels, SModuleLayout& layout,
             std::string& problem) {
    layout.known = true;
    layout.format = "mod";
    layout.samples = 31;
    int highest = 0;
    for (int i = 0; i < 128; ++i) {
        highest = std::max<int>(highest, data[952 + i]);
    }
    layout.patterns = highest + 1;
    const uint64_t patternBytes = 64 * 4 * static_cast<uint64_t>(channels);
    uint64_t at = 1084;
    for (int p = 0; p < layout.patterns; ++p) {
        if (at + patternBytes > size) {
            problem = CutShort(size, "pattern " + std::to_string(p + 1) + " of the " +
                                         std::to_string(layout.patterns) +
                                         " patterns its order list names");
            return false;
        }
        at += patternBytes;
        ++layout.wholePatterns;
    }
    for (int i = 0; i < 31; ++i) {
        const uint8_t* record = data + 20 + 30 * i;
        at += 2 * static_cast<uint64_t>(record[22] << 8 | record[23]);
        if (at > size) {
            problem = CutShort(size, "the data of sample " + std::to_string(i + 1) +
                                         " of the 31 its header declares");
            return false;
        }
    }
    return true;
}

// libopenmpt takes more, and a pattern costs it memory for every row of every channel however
// few bytes the file spends on it: 104 KB declaring 23853 empty patterns made it take 1.7 GB,
// 2.9 GB with more channels. Every version of the header counts them at the same place.
bool XmWithinLimits(const uint8_t* data, SModuleLayout& layout, std::string& problem) {
    layout.format = "xm";
    layout.patterns = static_cast<int>(Le16(data + 70));
    layout.instruments = static_cast<int>(Le16(data + 72));
    if (layout.patterns > kXmMaxPatterns || layout.instruments > kXmMaxInstruments) {
        layout.known = true;
        layout.overLimits = true;
        problem = "its header declares " + std::to_string(layout.patterns) + " patterns and " +
                  std::to_string(layout.instruments) + " instruments; an XM holds at most " +
                  std::to_string(kXmMaxPatterns) + " and " + std::to_string(kXmMaxInstruments);
        return false;
    }
    return true;
}

bool WalkXm(const uint8_t* data, size_t size, SModuleLayout& layout, std::string& problem) {
    layout.known = true;
    const auto cut = [&](const std::string& where) {
        problem = CutShort(size, where);
        return false;
    };
    const auto fits = [size](uint64_t end) { return end <= size; };
    uint64_t at = 60 + static_cast<uint64_t>(Le32(data + 60));
    const std::string ofPatterns =
        " of the " + std::to_string(layout.patterns) + " patterns its header declares";
    for (int p = 0; p < layout.patterns; ++p) {
        const std::string where = "pattern " + std::to_string(p + 1) + ofPatterns;
        if (!fits(at + 9)) {
            return cut(where);
        }
        const uint64_t end = at + Le32(data + at) + Le16(data + at + 7);
        if (!fits(end)) {
            return cut(where);
        }
        at = end;
        ++layout.wholePatterns;
    }
    const std::string ofInstruments =
        " of the " + std::to_string(layout.instruments) + " instruments its header declares";
    for (int i = 0; i < layout.instruments; ++i) {
        const std::string where = "instrument " + std::to_string(i + 1) + ofInstruments;
        if (!fits(at + 4)) {
            return cut(where);
        }
        const uint64_t headerSize = Le32(data + at);
        if (!fits(at + std::max<uint64_t>(headerSize, 4))) {
            return cut(where);
        }
        // A header too short to hold the sample count is an instrument without samples.
        const uint32_t samples = headerSize >= 29 ? Le16(data + at + 27) : 0;
        layout.samples += static_cast<int>(samples);
        uint64_t sample = at + headerSize;
        uint64_t bytes = 0;
        for (uint32_t s = 0; s < samples; ++s) {
            if (!fits(sample + kXmSampleHeader)) {
                return cut("the sample headers of " + where);
            }
            const uint64_t length = Le32(data + sample);
            const bool sixteenBit = (data[sample + 14] & 0x10) != 0;
            // 0xAD in the reserved byte: ModPlug's 4-bit ADPCM, a 16-byte table and two
            // samples a byte.
            const bool adpcm = data[sample + 17] == 0xAD && !sixteenBit;
            bytes += adpcm ? 16 + (length + 1) / 2 : length;
            sample += kXmSampleHeader;
        }
        if (!fits(sample + bytes)) {
            return cut("the sample data of " + where);
        }
        at = sample + bytes;
        ++layout.wholeInstruments;
    }
    return true;
}

} // namespace

bool WalkModuleLayout(const uint8_t* data, size_t size, SModuleLayout& layout,
                      std::string& problem) {
    layout = SModuleLayout();
    if (size >= 80 && std::memcmp(data, "Extended Module: ", 17) == 0) {
        if (!XmWithinLimits(data, layout, problem)) {
            return false;
        }
        // The parts as FastTracker 2.04 orders them; older versions order them otherwise and
        // are left to libopenmpt.
        if (Le16(data + 58) >= 0x0104) {
            return WalkXm(data, size, layout, problem);
        }
        layout = SModuleLayout();
        return true;
    }
    const int channels = size >= 1084 ? ModChannels(data + 1080) : 0;
    return channels == 0 || WalkMod(data, size, channels, layout, problem);
}

openmpt_module* LoadModule(const uint8_t* data, size_t size, SModuleFacts& facts,
                           std::string& error) {
    facts = SModuleFacts();
    SModuleLayout layout;
    std::string problem;
    const bool whole = WalkModuleLayout(data, size, layout, problem);
    if (layout.overLimits) {
        error = "damaged module: " + problem;
        return nullptr;
    }
    int code = 0;
    const char* message = nullptr;
    openmpt_module* module = openmpt_module_create_from_memory2(
        data, size, CollectNote, &facts.notes, openmpt_error_func_ignore, nullptr, &code, &message,
        nullptr);
    if (module == nullptr) {
        error = "not a module that can be played" + (message != nullptr && message[0] != '\0'
                                                         ? std::string(" (") + message + ")"
                                                         : std::string());
        openmpt_free_string(message);
        return nullptr;
    }
    openmpt_free_string(message);
    // The walk speaks for the file only if libopenmpt took it for the same format: bytes that
    // look like a MOD's signature may stand at byte 1080 of another kind of module.
    const char* type = openmpt_module_get_metadata(module, "type");
    const bool walked = layout.known && type != nullptr && layout.format == type;
    openmpt_free_string(type);
    if (walked && !whole) {
        error = "damaged module: " + problem;
        openmpt_module_destroy(module);
        return nullptr;
    }
    const int patterns = openmpt_module_get_num_patterns(module);
    const int samples = openmpt_module_get_num_samples(module);
    if (walked && (patterns < layout.patterns || samples < layout.samples)) {
        error = "damaged module: libopenmpt read " + std::to_string(patterns) + " of the " +
                std::to_string(layout.patterns) + " patterns and " + std::to_string(samples) +
                " of the " + std::to_string(layout.samples) + " samples the file declares";
        openmpt_module_destroy(module);
        return nullptr;
    }
    const char* warnings = openmpt_module_get_metadata(module, "warnings");
    if (warnings != nullptr) {
        // One warning a line; those the log has given already are not said twice.
        const std::string text = warnings;
        for (size_t from = 0; from < text.size();) {
            size_t end = text.find('\n', from);
            end = end == std::string::npos ? text.size() : end;
            const std::string line = text.substr(from, end - from);
            if (!line.empty() && facts.notes.size() < 20 &&
                std::find(facts.notes.begin(), facts.notes.end(), line) == facts.notes.end()) {
                facts.notes.push_back(line);
            }
            from = end + 1;
        }
    }
    openmpt_free_string(warnings);
    facts.seconds = openmpt_module_get_duration_seconds(module);
    facts.speed = openmpt_module_get_current_speed(module);
    facts.tempo = openmpt_module_get_current_tempo(module);
    // The song plays once and then is silent; samples are plain (no dither noise), so two
    // renders of one file are identical.
    openmpt_module_set_repeat_count(module, 0);
    openmpt_module_ctl_set_text(module, "play.at_end", "stop");
    openmpt_module_ctl_set_integer(module, "dither", 0);
    return module;
}

void LintMusic(const STimeline& timeline, const SModuleFacts& facts,
               std::vector<SDiagnostic>& warnings) {
    const std::string& name = timeline.music;
    const auto warn = [&](int line, const std::string& message) {
        warnings.push_back({timeline.file, line, true, message});
    };
    const int showMs = timeline.EndTime();
    const double songMs = std::max(0.0, facts.seconds * 1000.0);
    if (showMs - songMs > kMusicShortMs) {
        const int song = static_cast<int>(std::lround(songMs));
        warn(timeline.musicLine, name + " lasts " + FormatTimelineTime(song) + ", the show " +
                                     FormatTimelineTime(showMs) + ": the last " +
                                     FormatTimelineTime(showMs - song) + " play in silence");
    }
    if (timeline.tempo.milliBpm != 0 && facts.speed > 0 && facts.tempo > 0) {
        // A tick lasts 2.5 / tempo s, a row `speed` ticks.
        const double rowsAMinute = 24.0 * facts.tempo / facts.speed;
        const double beatsAMinute = timeline.tempo.Bpm();
        bool fits = false;
        for (int rows : {1, 2, 3, 4, 6, 8, 12, 16}) {
            // How far the script's beats have drifted from the rows by the show's end.
            const double drift = std::fabs(1.0 - rows * beatsAMinute / rowsAMinute) * showMs;
            fits = fits || drift <= kTempoDriftMs;
        }
        if (!fits) {
            const std::string bpm = Decimal(timeline.tempo.Bpm());
            warn(timeline.tempo.line, "tempo " + bpm + " does not match " + name +
                                          ", which starts at tempo " + std::to_string(facts.tempo) +
                                          ", speed " + std::to_string(facts.speed) + ": " +
                                          Decimal(rowsAMinute / 4.0) +
                                          " beats a minute at four rows a beat (a beat of " + bpm +
                                          " is " + Decimal(rowsAMinute / beatsAMinute) + " rows)");
        }
    }
    for (const std::string& note : facts.notes) {
        warn(timeline.musicLine, name + ": libopenmpt: " + timeline_detail::Quote(note));
    }
}
