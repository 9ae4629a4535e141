/*
 * Turns the command line into SOptions and builds the help text, both from one table of option
 * rows. ParseOptions looks up each argument with FindRow, fetches its value where the row takes
 * one, notes the row's main name as given, and lets the row's setter check and store the value.
 * CheckTogether then judges combinations, asking Given which options appeared. The first problem
 * ends the parse with a message in `error`. OptionsUsage lays the option, key and environment
 * tables out through HelpEntry.
 */
#include "Options.h"

#include "Timeline.h"
#include "VideoFormat.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// `value` is written only on success. The bounds must lie within int, or the final cast would lose
// digits. Empty text needs its own test, because strtoll would return 0 for it with `end` already
// at the terminator. Text such as \"30x\" stops at the x and is refused, and a number too long for
// long long is caught by errno, which strtoll sets but does not clear.
bool ParseInt(const std::string& text, long long low, long long high, int& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

// Splits at the first lower-case x: \"1280x720\" gives 1280 and 720, while \"16x16x16\" fails
// because \"16x16\" is no number. The width may already be stored when the height is refused, so
// the results count only on true.
bool ParseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    return ParseInt(text.substr(0, x), 16, 8192, width) &&
           ParseInt(text.substr(x + 1), 16, 8192, height);
}

// Show times on the command line are written as in the script: milliseconds or m:ss.mmm.
bool ParseShowTime(const std::string& text, int& ms) {
    int parsed = 0;
    // Times above INT_MAX / 2 are refused, which means that the sum of two accepted times still
    // fits an int.
    if (!ParseTimelineTime(text, parsed) || parsed > INT_MAX / 2) {
        return false;
    }
    ms = parsed;
    return true;
}

// A comma-separated list of show times, each as --start takes it.
bool ParseTimes(const std::string& text, std::vector<int>& times) {
    // For \"0,1000\" the entries start at 0 and 2, and `begin` ends at 7, past the size of 6. The
    // test is <= so that a trailing comma still hands an empty last entry to ParseShowTime instead
    // of being dropped. Times are appended in the order written, and those before a bad entry stay
    // in the list.
    size_t begin = 0;
    while (begin <= text.size()) {
        size_t comma = text.find(',', begin);
        if (comma == std::string::npos) {
            comma = text.size();
        }
        int time = 0;
        if (!ParseShowTime(text.substr(begin, comma - begin), time)) {
            return false;
        }
        times.push_back(time);
        begin = comma + 1;
    }
    return !times.empty();
}

// A whole number of at most 5 digits, nothing else: no sign, no spaces.
bool ParseCount(const std::string& text, int& value) {
    // Five digits reach 99999 at most, so atoi cannot overflow. Zero passes, as do leading zeros
    // (\"007\" is 7); callers check their own lower limit.
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::atoi(text.c_str());
    return true;
}

// "K/N": segment K of N, N from 1 to kMostSegments and K from 1 to N.
const int kMostSegments = 10000;
// \"3/12\" gives k = 3 and n = 12; \"3/12/1\" fails, since the text after the first slash must be
// digits alone. Both numbers are parsed before their ranges are compared, so they can be written
// even when the result is false. The limit of 10000 also stands as text in the help and messages
// of --segment and --join, which must change with kMostSegments.
bool ParseSegment(const std::string& text, int& k, int& n) {
    const size_t slash = text.find('/');
    return slash != std::string::npos && ParseCount(text.substr(0, slash), k) &&
           ParseCount(text.substr(slash + 1), n) && n >= 1 && n <= kMostSegments && k >= 1 &&
           k <= n;
}

// Shared by --start and --to. ParseOptions puts the option and the value in front: \"option --to:
// 'abc' is not a show time ...\".
const char* const kTimeExpected = "is not a show time like 65000 (milliseconds) or 1:05.000";

// A row's setter: false with what is wrong with `value`, as the end of "option --fps: '0' ...".
bool Set(bool ok, const std::string& problem, std::string& wrong) {
    if (!ok) {
        wrong = problem;
    }
    return ok;
}

// Checks that concern more than one option, after every option is read.
bool CheckTogether(const SOptions& o, std::string& error) {

    const SSettings& s = o.settings;
    // Negative times count as not given, so --to alone is not compared with anything here. A stop
    // equal to the start passes.
    if (s.stopTime >= 0 && o.start >= 0 && s.stopTime < o.start) {
        error = "option --to: " + FormatTimelineTime(s.stopTime) + " is before the start " +
                FormatTimelineTime(o.start);
        return false;
    }
    // An export has an end; playing it again and again would never finish the file.
    if ((!s.videoFile.empty() || !s.framesDir.empty()) && o.runs >= 0) {
        // Any --loop is refused, even --loop=1, because runs is 0 or more once the option is
        // given. With both outputs given the message names --video.
        error = s.videoFile.empty()
                    ? "option --loop cannot go with --frames, which writes the show once"
                    : "option --loop cannot go with --video, which encodes the show once";
        return false;
    }
    // An export is made once from the files as they are; saves could only spoil it.
    if (!s.videoFile.empty() && s.edit) {
        error = "option --edit cannot go with --video, which encodes the show once";
        return false;
    }
    if (s.check && s.edit) {
        error = "option --edit cannot go with --check, which plays nothing";
        return false;
    }
    // The setters accept only numbers from 1 up, so a value above 0 means that the option was
    // given.
    if (s.segment > 0 || s.join > 0) {
        const char* option = s.segment > 0 ? "--segment" : "--join";
        if (s.segment > 0 && s.join > 0) {
            error = "option --segment cannot go with --join: a run renders a segment or joins them";
            return false;
        }
        // --out has a default according to its help, so the folder's value cannot tell whether the
        // user chose one; the list of given options can.
        if (s.videoFile.empty() || !Given(o, "--out")) {
            error = std::string("option ") + option +
                    " needs --video FILE (the joined video) and --out DIR (the segments' folder)";
            return false;
        }
        // The last entry is null for --join, which may go with --hash-frames, and the loop skips
        // it: Given compares its argument with strings and must not receive a null pointer. A new
        // entry needs the option's main name, not an alias.
        const char* const others[] = {"--shots",       "--frames",
                                      "--quick-start", "--verify",
                                      "--list-clears", s.segment > 0 ? "--hash-frames" : nullptr};
        for (const char* other : others) {
            if (other != nullptr && Given(o, other)) {
                error = std::string("option ") + option + " cannot go with " + other +
                        (s.segment > 0 && std::strcmp(other, "--hash-frames") == 0
                             ? ": the segment's manifest holds its frames' hashes (give it to "
                               "--join)"
                             : "");
                return false;
            }
        }
    }
    // The setter takes 0 to 1000, since --crf may stand before --video and the codec is not known
    // then. The real scale is applied here: by the ranges in the help, 60 is fine for VP9 (0-63)
    // but outside H.264's 0-51.
    if (o.crf >= 0) {
        if (s.videoFile.empty()) {
            error = "option --crf sets the quality of --video, which is not given";
            return false;
        }
        // The pointer needs no null test: the setter of --video fails for a name without a
        // container, and the parse ends before this point.
        const EVideoCodec codec = VideoContainerFor(s.videoFile)->video;
        const SCrfScale scale = CrfScale(codec);
        if (o.crf < scale.lowest || o.crf > scale.highest) {
            error = "option --crf: " + std::to_string(o.crf) + " is outside " +
                    (codec == EVideoCodec::VP9 ? "VP9" : "H.264") + "'s scale of " +
                    std::to_string(scale.lowest) + " to " + std::to_string(scale.highest);
            return false;
        }
    }
    // The setter has already checked the preset's name; what remains is whether the file's codec
    // uses presets at all, which depends on --video wherever it stands on the command line.
    if (Given(o, "--preset")) {
        if (s.videoFile.empty()) {
            error = "option --preset sets the encoder's speed of --video, which is not given";
            return false;
        }
        if (VideoContainerFor(s.videoFile)->video != EVideoCodec::H264) {
            error = "option --preset chooses libx264's speed; '" + s.videoFile +
                    "' is encoded with VP9 at its own fixed speed";
            return false;
        }
    }
    return true;
}

using V = const char*;
using E = EOptionValue;

// Each row holds the name, an alias or null, the argument's name for the help or null, the kind of
// value, the help text and the setter. The kind decides how ParseOptions finds the value: none,
// the next argument, the next argument but not empty (Path), or an optional count after an equals
// sign. Most setters use the comma operator to assign and return true in one expression. Rows
// appear in the help in this order.
const std::vector<SOptionRow> kOptions = {
    {"--windowed", nullptr, nullptr, E::None, "play in a window",
     [](SOptions& o, V, std::string&) { return (o.windowMode = 0, true); }},
    {"--fullscreen", nullptr, nullptr, E::None,
     "play fullscreen, drawing at the screen's own resolution\n"
     "(16:9 inside it) unless --size says otherwise",
     [](SOptions& o, V, std::string&) { return (o.windowMode = 1, true); }},
    {"--size", nullptr, "WxH", E::Value, "drawing area in pixels (default 1280x720)",
     [](SOptions& o, V v, std::string& wrong) {
         return Set(ParseSize(v, o.width, o.height), "is not a size WxH from 16x16 to 8192x8192",
                    wrong);
     }},
    {"--data", nullptr, "DIR", E::Path, "folder holding brimsel.zaplex and textures/",
     [](SOptions& o, V v, std::string&) { return (o.dataDir = v, true); }},
    {"--start", "--from", "TIME", E::Value,
     "play from this show time, in milliseconds (65000) or as\n"
     "m:ss.mmm (1:05.000); alias --from",
     [](SOptions& o, V v, std::string& wrong) {
         return Set(ParseShowTime(v, o.start), kTimeExpected, wrong);
     }},
    {"--to", nullptr, "TIME", E::Value, "stop at this show time",
     [](SOptions& o, V v, std::string& wrong) {
         return Set(ParseShowTime(v, o.settings.stopTime), kTimeExpected, wrong);
     }},
    {"--quick-start", nullptr, nullptr, E::None,
     "headless or --video from --start: begin there at once, as a\n"
     "jump does, instead of drawing the frames before it unseen;\n"
     "faster, but effects that build up from their own first\n"
     "frame may then differ from a run from 0:00",
     [](SOptions& o, V, std::string&) { return (o.quickStart = true, true); }},
    {"--loop", nullptr, nullptr, E::Count,
     "play the show again when it ends; --loop=N plays it N times",
     [](SOptions& o, V v, std::string& wrong) {
         // A bare --loop arrives with a null value and is stored as 0, which cannot be confused
         // with a typed count because those start at 1.
         if (v == nullptr) {
             return (o.runs = 0, true);
         }
         return Set(ParseInt(v, 1, 1000000, o.runs), "is not a count of 1 or more", wrong);
     }},
    {"--no-vsync", nullptr, nullptr, E::None, "do not wait for the display's refresh",
     [](SOptions& o, V, std::string&) { return (o.noVsync = true, true); }},
    {"--no-dynamic-resolution", nullptr, nullptr, E::None,
     "in a window, always draw at the full size; by default the\n"
     "drawing area shrinks (to half per side at most) while frames\n"
     "run late and grows back when there is room (F1 shows it),\n"
     "and ahead of the stretches that ran late before: each run\n"
     "keeps what the show cost in $XDG_CACHE_HOME/brimselzaplex/",
     [](SOptions& o, V, std::string&) { return (o.noDynamicResolution = true, true); }},
    {"--edit", nullptr, nullptr, E::None,
     "watch the script, the pictures and the music while the show\n"
     "plays and play every save at once, from where the show is;\n"
     "a script with errors keeps the previous one and shows them,\n"
     "as does one that ends before the show's time or names\n"
     "music that does not load; BRIMSEL_EDIT_INTERVAL_MS sets\n"
     "how often the files are looked at (ms, 1 to 10000,\n"
     "default 200)",
     [](SOptions& o, V, std::string&) { return (o.settings.edit = true, true); }},
    {"--mute", nullptr, nullptr, E::None,
     "start with the music muted (M unmutes); with --video, no\n"
     "sound in the file",
     [](SOptions& o, V, std::string&) { return (o.settings.muted = true, true); }},
    {"--check", nullptr, nullptr, E::None,
     "check the script, the pictures and the music (a damaged\n"
     "module fails; warnings for a song much shorter than the\n"
     "show or a tempo line unlike the module's), then exit 0 or\n"
     "1; pictures are JPEG files of at most 64 MiB and 8192\n"
     "pixels a side, 1536 MiB decoded all together",
     [](SOptions& o, V, std::string&) { return (o.settings.check = true, true); }},
    {"--headless", nullptr, nullptr, E::None, "render offscreen at a fixed rate, no window needed",
     [](SOptions& o, V, std::string&) { return (o.headless = true, true); }},
    {"--fps", nullptr, "N", E::Value, "frame rate of --headless and --video (default 60)",
     [](SOptions& o, V v, std::string& wrong) {
         // At most 1000 frames a second keeps 1000 / fps, a frame's length in whole milliseconds,
         // at 1 or more.
         return Set(ParseInt(v, 1, 1000, o.fps), "is not a frame rate from 1 to 1000", wrong);
     }},
    {"--shots", nullptr, "T1,T2,...", E::Value,
     "offscreen, as --headless: write the first frame at or\n"
     "after each show time T (65000 or 1:05.000) as\n"
     "OUT/shot_T.png (T in ms) and stop after the last",
     [](SOptions& o, V v, std::string& wrong) {
         // ParseTimes appends, so a second --shots adds to the first one's times, where most other
         // options replace the earlier value.
         return Set(ParseTimes(v, o.shots),
                    "is not a list of show times like 0,1000,2500 or 0:01.000,1:05.000", wrong);
     }},
    {"--out", nullptr, "DIR", E::Path,
     "folder for --shots (default .); the segments' folder of\n"
     "--segment and --join, which must exist",
     [](SOptions& o, V v, std::string&) { return (o.settings.shotsDir = v, true); }},
    {"--video", nullptr, "FILE", E::Path,
     "encode the show (or --start..--to) to FILE with ffmpeg at\n"
     "--fps, offscreen, with the music; a progress line on a\n"
     "terminal; an existing FILE is replaced (\"replacing\n"
     "existing FILE\"). The name picks the container: .mp4,\n"
     ".mov, .mkv (H.264 + AAC) or .webm (VP9 + Opus); BT.709,\n"
     "limited range",
     [](SOptions& o, V v, std::string& wrong) {
         // The name is stored before it is checked. That does no harm, because a false result ends
         // the parse and CheckTogether never sees the name.
         o.settings.videoFile = v;
         return Set(VideoContainerFor(v) != nullptr,
                    "names no container brimsel writes; accepted: " + AcceptedVideoContainers(),
                    wrong);
     }},
    {"--crf", nullptr, "N", E::Value,
     "quality of --video, lower is better: H.264 0-51 (default\n"
     "18), VP9 0-63 (default 24)",
     [](SOptions& o, V v, std::string& wrong) {
         return Set(ParseInt(v, 0, 1000, o.crf),
                    "is not a quality number like 18 (lower is better)", wrong);
     }},
    {"--preset", nullptr, "NAME", E::Value,
     "libx264's speed for an H.264 --video: ultrafast ...\n"
     "placebo (default veryfast); faster presets take less CPU\n"
     "and make larger files",
     [](SOptions& o, V v, std::string& wrong) {
         // The name is tested before it is stored, so settings.preset keeps its earlier value when
         // the name is refused.
         if (!IsH264Preset(v)) {
             return Set(false, "is not one of libx264's presets: " + AcceptedH264Presets(), wrong);
         }
         return (o.settings.preset = v, true);
     }},
    {"--frames", nullptr, "DIR", E::Path,
     "write every frame as DIR/frame_NNNNNN.png (lossless), N\n"
     "the frame's number from show time 0 at --fps, offscreen",
     [](SOptions& o, V v, std::string&) { return (o.settings.framesDir = v, true); }},
    {"--segment", nullptr, "K/N", E::Value,
     "with --video OUT and --out DIR: render segment K of N of\n"
     "the stretch (--start..--to), silent, into\n"
     "DIR/segment-K-of-N.EXT (EXT: OUT's) and its manifest\n"
     "DIR/segment-K-of-N.json; OUT is not touched. Boundaries\n"
     "fall where the frames before a segment are cheap to draw;\n"
     "a segment already rendered from the same inputs is kept.\n"
     "N is 1 to 10000 and at most the stretch's frames",
     [](SOptions& o, V v, std::string& wrong) {
         // Stores K in `segment` and N in `segments`; elsewhere a `segment` above 0 is what marks
         // a segment run.
         return Set(ParseSegment(v, o.settings.segment, o.settings.segments),
                    "is not a segment K/N with N from 1 to 10000 and K from 1 to N", wrong);
     }},
    {"--join", nullptr, "N", E::Value,
     "with --video OUT and --out DIR: check the N segments\n"
     "in DIR against this render and join them into OUT with\n"
     "the music (--hash-frames from their manifests); missing\n"
     "or stale ones are listed (\"segments to render:\n"
     "K1,K2,...\") and the exit code is 3",
     [](SOptions& o, V v, std::string& wrong) {
         // ParseCount has to come first, as it fills in `join` for the two range tests. It lets 0
         // through, which the lower limit then refuses.
         return Set(ParseCount(v, o.settings.join) && o.settings.join >= 1 &&
                        o.settings.join <= kMostSegments,
                    "is not a count of segments from 1 to 10000", wrong);
     }},
    {"--gl-check", nullptr, nullptr, E::None, "report GL errors after every frame",
     [](SOptions& o, V, std::string&) { return (o.settings.glCheck = true, true); }},
    {"--verify", nullptr, nullptr, E::None,
     "headless run reporting GL errors and stretches of frames\n"
     "that are one colour all over",
     [](SOptions& o, V, std::string&) { return (o.settings.verify = true, true); }},
    {"--hash-frames", nullptr, "FILE", E::Path,
     "write the show time and a hash of every frame to FILE",
     [](SOptions& o, V v, std::string&) { return (o.settings.hashFile = v, true); }},
    {"--list-clears", nullptr, nullptr, E::None,
     "headless: \"TIME 1\" on standard output for every frame that\n"
     "clears the whole picture, \"TIME 0\" for every other (how\n"
     "far back the picture of a shot or a late start reaches)",
     [](SOptions& o, V, std::string&) { return (o.settings.listClears = true, true); }},
    {"--help", "-h", nullptr, E::None, "this text",
     [](SOptions& o, V, std::string&) { return (o.help = true, true); }},
};

// Text for the help only: nothing in this table reads a variable, so a new row documents a setting
// but does not make it work. The limits and defaults quoted here must follow the code that reads
// them.
const std::vector<SEnvironmentRow> kEnvironment = {
    {"BRIMSEL_DATA", "DIR", "the data folder when --data is not given"},
    {"BRIMSEL_EDIT_INTERVAL_MS", "N",
     "how often --edit looks at the files, in ms (1 to 10000,\n"
     "default 200); another value is refused (exit 2)"},
    {"BRIMSEL_RUN_REPORT", "1",
     "after each run (and each reload of --edit) what is still\n"
     "held (textures, display lists) and the memory in use; a\n"
     "window run also says how it is paced"},
    {"BRIMSEL_FRAME_SUMMARY", "1",
     "a window run ends with the frame count and frame times a\n"
     "headless run prints"},
    {"BRIMSEL_MARK_SHOWN", "1", "a window run prints \"shown TIME\" after each frame (for tests)"},
    {"BRIMSEL_MARK_FIRST_FRAME", "1",
     "print on standard error when the first frame is finished,\n"
     "since the process started (for the start-up benchmark)"},
    {"XDG_CACHE_HOME", "DIR",
     "where a window run keeps the show's profile, the time each\n"
     "stretch took at each size (DIR/brimselzaplex/)"},
    {"HOME", "DIR", "the cache is HOME/.cache without XDG_CACHE_HOME"},
    {"DISPLAY", "NAME", "the X display a window opens on"},
    {"WAYLAND_DISPLAY", "NAME", "the Wayland display a window opens on"},
    {"XCOMPOSEFILE", "FILE",
     "X's compose sequences for typed text; a window reads only\n"
     "the file it names (without it none: no key of the show is text)"},
    {"SDL_VIDEODRIVER", "NAME",
     "SDL's video driver for the window; \"offscreen\" counts as a\n"
     "display"},
    {"SDL_AUDIODRIVER", "NAME",
     "SDL's audio driver; without it and without a sound card\n"
     "only a sound server (PulseAudio, PipeWire, JACK) is tried"},
    {"LP_NUM_THREADS", "N",
     "llvmpipe's rasterizer threads (Mesa's software renderer);\n"
     "unset, a window run asks for one a core it may run on, up\n"
     "to 8 for each 1280x720 of the area drawn; also the room\n"
     "the program looks for under ulimit -v"},
};

// The row that `arg` names, and for a count written onto it ("--loop=3") where the count is.
const SOptionRow* FindRow(const std::string& arg, const char*& attached, const char* text) {
    // Cleared first, so that an exact match, and a failed search too, leaves no attached value
    // behind.
    attached = nullptr;
    for (const SOptionRow& row : kOptions) {
        if (arg == row.name || (row.alias != nullptr && arg == row.alias)) {
            return &row;
        }
        const size_t length = std::strlen(row.name);
        // For \"--loop=3\" the name is 6 long, character 6 is the equals sign and the count starts
        // at 7. The size is tested before that character is read. Only Count rows match this way,
        // so \"--fps=30\" is an unknown option. \"--loop=\" does match, with an empty count that
        // the setter refuses.
        if (row.value == E::Count && arg.compare(0, length, row.name) == 0 && arg.size() > length &&
            arg[length] == '=') {
            // Points into `text`, the caller's argument, and not into `arg`, so the count stays
            // valid as long as argv does. Both must hold the same characters.
            attached = text + length + 1;
            return &row;
        }
    }
    return nullptr;
}

} // namespace

const std::vector<SOptionRow>& OptionTable() {
    return kOptions;
}

const std::vector<SEnvironmentRow>& EnvironmentTable() {
    return kEnvironment;
}

// Looks for the main name only: ParseOptions records row->name, so --from is found as \"--start\"
// and asking for the alias yields false. Unlike a look at the stored value, this also tells an
// option given with its default from one left out.
bool Given(const SOptions& options, const char* name) {
    for (const std::string& given : options.given) {
        if (given == name) {
            return true;
        }
    }
    return false;
}

// Starts at 1 to pass over the program's name. On failure `o` keeps what the earlier options
// stored, so it should be used only when the result is true. An option given twice runs its setter
// twice, and for a plain value the later one wins.
bool ParseOptions(int argc, char** argv, SOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* attached = nullptr;
        const SOptionRow* row = FindRow(arg, attached, argv[i]);
        if (row == nullptr) {
            error = "unknown option '" + arg + "' (see --help)";
            return false;
        }
        // Stays null for options without a value and for a bare --loop.
        const char* value = attached;
        // Options that take a value read it from the next argument.
        if (row->value == E::Value || row->value == E::Path) {
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value (see --help)";
                return false;
            }
            // Advancing i keeps the loop from reading the value as an option. The value is taken
            // whatever it looks like, even when it starts with dashes.
            value = argv[++i];
            // A file or folder named empty would quietly mean the working folder, or nothing.
            if (row->value == E::Path && value[0] == '\0') {
                error = "option " + arg + " needs a name, not an empty one";
                return false;
            }
        }
        o.given.push_back(row->name);
        std::string wrong;
        // `value` cannot be null in the message below: setters of options without a value return
        // true, and so does --loop without a count.
        if (!row->set(o, value, wrong)) {
            // For \"--loop=0\" the message reads \"option --loop=N: '0' is not a count of 1 or
            // more\", so the count is not shown twice. Otherwise the option appears as typed,
            // alias included.
            const std::string shown = attached != nullptr ? std::string(row->name) + "=N" : arg;
            error = "option " + shown + ": '" + value + "' " + wrong;
            return false;
        }
    }
    // Options may come in any order, so combinations can be judged only after the loop.
    return CheckTogether(o, error);
}

// The flag after the key is true on the rows with Shift. Left and Right each appear twice, so a
// lookup has to compare key and flag together. The table is built at the first call and lives
// until the program ends, which keeps the returned reference valid.
const std::vector<SKeyRow>& KeyTable() {
    static const std::vector<SKeyRow> keys = {
        {EKey::Space, false, "Space", "pause or resume"},
        {EKey::Left, false, "Left", "5 s back"},
        {EKey::Right, false, "Right", "5 s forward"},
        {EKey::Left, true, "Shift+Left", "1 s back"},
        {EKey::Right, true, "Shift+Right", "1 s forward"},
        {EKey::Comma, false, ",", "one frame back (paused)"},
        {EKey::Period, false, ".", "one frame forward (paused)"},
        {EKey::PageUp, false, "PageUp", "previous start of an effect"},
        {EKey::PageDown, false, "PageDown", "next start of an effect"},
        {EKey::Home, false, "Home", "back to the start"},
        {EKey::End, false, "End", "the last 5 s"},
        {EKey::F1, false, "F1", "show time and frame rate"},
        {EKey::F2, false, "F2", "what runs now (effects, layers, lines, parameters)"},
        {EKey::F11, false, "F11", "fullscreen or window"},
        {EKey::F12, false, "F12", "screenshot into ./screenshots"},
        {EKey::M, false, "M", "mute or unmute"},
        {EKey::Escape, false, "Esc", "quit"},
    };
    return keys;
}

// The lines are broken by hand and the last has no newline, because OptionsUsage adds the blank
// line that follows.
const char* OutputNamesNote() {
    return "Output names (--hash-frames, --video, --out, --frames, screenshots): a new name\n"
           "or a regular file is written beside it and renamed over it when complete; a FIFO,\n"
           "a device or this program's own standard output (/dev/stdout) is written through\n"
           "(not for --video); a folder, a link to a file or to nothing, a missing or read-only\n"
           "folder is refused before the first frame (exit 2).";
}

const char* SoundNote() {
    return "The script's music line names the soundtrack. In a window the show's time follows\n"
           "the sound the audio device plays; without a device the show says \"no audio device:\n"
           "playing without sound\" and keeps the system's time. Headless runs are silent.";
}

namespace {

const int kHelpColumn = 23; // where the help lines begin

// "  LABEL" padded to the help column (or on a line of its own when longer), then the help,
// each of its lines at the column.
std::string HelpEntry(const std::string& label, const char* help) {
    const std::string indent(kHelpColumn, ' ');
    const std::string start = "  " + label;
    // \"  --windowed\" is 12 long and gets 11 spaces to reach column 23. \"
    // --no-dynamic-resolution\" is 25 long, so its help starts on the next line. A label of
    // exactly 23 also moves its help down, since no space would be left between them.
    std::string entry = start.size() < kHelpColumn
                            ? start + std::string(kHelpColumn - start.size(), ' ')
                            : start + "\n" + indent;
    // Each newline is followed by the indent, so help texts carry none of their own and should not
    // end in a newline, which would leave a line of spaces.
    for (const char* c = help; *c != '\0'; ++c) {
        entry += *c == '\n' ? "\n" + indent : std::string(1, *c);
    }
    return entry + "\n";
}

} // namespace

std::string OptionsUsage() {
    // The row without an option is padded by hand to column 23 and has to be changed along with
    // kHelpColumn.
    std::string usage = "usage: brimsel [options]\n"
                        "Plays the brimselzaplex demo.\n"
                        "\n"
                        "  (no option)          play the show in a window\n";
    // Aliases are not part of the label; a reader learns of one only if the row's help text
    // mentions it, as the one for --start does.
    for (const SOptionRow& row : kOptions) {
        std::string label = row.name;
        if (row.argument != nullptr) {
            label += std::string(" ") + row.argument;
        }
        usage += HelpEntry(label, row.help);
    }
    usage += std::string("\n") + OutputNamesNote() + "\n\nKeys while playing:\n";
    for (const SKeyRow& row : KeyTable()) {
        usage += HelpEntry(row.label, row.help);
    }
    usage += "\nEnvironment:\n";
    for (const SEnvironmentRow& row : EnvironmentTable()) {
        usage += HelpEntry(std::string(row.name) + "=" + row.value, row.help);
    }
    return usage + "\n" + SoundNote() + "\n";
}
