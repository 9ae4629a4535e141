#include "Options.h"

#include "Timeline.h"
#include "VideoFormat.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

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
    if (!ParseTimelineTime(text, parsed) || parsed > INT_MAX / 2) {
        return false;
    }
    ms = parsed;
    return true;
}

// A comma-separated list of show times, each as --start takes it.
bool ParseTimes(const std::string& text, std::vector<int>& times) {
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

const char* const kTimeExpected = "a show time like 65000 (milliseconds) or 1:05.000";

} // namespace

bool ParseOptions(int argc, char** argv, SOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Options that take a value read it from the next argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value (see --help)";
                return false;
            }
            out = argv[++i];
            return true;
        };
        // Options that name a file or folder: an empty name would quietly mean the working
        // folder, or nothing at all.
        auto path = [&](std::string& out) {
            if (!value(out)) {
                return false;
            }
            if (out.empty()) {
                error = "option " + arg + " needs a name, not an empty one";
                return false;
            }
            return true;
        };
        auto bad = [&](const std::string& text, const char* expected) {
            error = "option " + arg + ": '" + text + "' is not " + expected;
            return false;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--check") {
            o.check = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--windowed") {
            o.windowMode = 0;
        } else if (arg == "--fullscreen") {
            o.windowMode = 1;
        } else if (arg == "--no-vsync") {
            o.noVsync = true;
        } else if (arg == "--no-dynamic-resolution") {
            o.noDynamicResolution = true;
        } else if (arg == "--edit") {
            o.edit = true;
        } else if (arg == "--mute") {
            o.mute = true;
        } else if (arg == "--gl-check") {
            o.glCheck = true;
        } else if (arg == "--verify") {
            o.verify = true;
        } else if (arg == "--quick-start") {
            o.quickStart = true;
        } else if (arg == "--loop") {
            o.runs = 0;
        } else if (arg.compare(0, 7, "--loop=") == 0) {
            if (!ParseInt(arg.substr(7), 1, 1000000, o.runs)) {
                error = "option --loop=N: '" + arg.substr(7) + "' is not a count of 1 or more";
                return false;
            }
        } else if (arg == "--size") {
            if (!value(v)) {
                return false;
            }
            if (!ParseSize(v, o.width, o.height)) {
                return bad(v, "a size WxH from 16x16 to 8192x8192");
            }
        } else if (arg == "--data") {
            if (!path(o.dataDir)) {
                return false;
            }
        } else if (arg == "--fps") {
            if (!value(v)) {
                return false;
            }
            if (!ParseInt(v, 1, 1000, o.fps)) {
                return bad(v, "a frame rate from 1 to 1000");
            }
        } else if (arg == "--shots") {
            if (!value(v)) {
                return false;
            }
            if (!ParseTimes(v, o.shots)) {
                return bad(v, "a list of show times like 0,1000,2500 or 0:01.000,1:05.000");
            }
        } else if (arg == "--out") {
            if (!path(o.outDir)) {
                return false;
            }
        } else if (arg == "--start" || arg == "--from") {
            if (!value(v)) {
                return false;
            }
            if (!ParseShowTime(v, o.start)) {
                return bad(v, kTimeExpected);
            }
        } else if (arg == "--to") {
            if (!value(v)) {
                return false;
            }
            if (!ParseShowTime(v, o.to)) {
                return bad(v, kTimeExpected);
            }
        } else if (arg == "--hash-frames") {
            if (!path(o.hashFile)) {
                return false;
            }
        } else if (arg == "--list-clears") {
            o.listClears = true;
        } else if (arg == "--video") {
            if (!path(o.video)) {
                return false;
            }
            if (VideoContainerFor(o.video) == nullptr) {
                error = "option --video: '" + o.video + "' names no container brimsel writes; " +
                        "accepted: " + AcceptedVideoContainers();
                return false;
            }
        } else if (arg == "--crf") {
            if (!value(v)) {
                return false;
            }
            if (!ParseInt(v, 0, 1000, o.crf)) {
                return bad(v, "a quality number like 18 (lower is better)");
            }
        } else if (arg == "--preset") {
            if (!value(v)) {
                return false;
            }
            if (!IsH264Preset(v)) {
                const std::string presets = "one of libx264's presets: " + AcceptedH264Presets();
                return bad(v, presets.c_str());
            }
            o.preset = v;
        } else if (arg == "--frames") {
            if (!path(o.framesDir)) {
                return false;
            }
        } else {
            error = "unknown option '" + arg + "' (see --help)";
            return false;
        }
    }
    if (o.to >= 0 && o.start >= 0 && o.to < o.start) {
        error = "option --to: " + FormatTimelineTime(o.to) + " is before the start " +
                FormatTimelineTime(o.start);
        return false;
    }
    // An export has an end; playing it again and again would never finish the file.
    if ((!o.video.empty() || !o.framesDir.empty()) && o.runs >= 0) {
        error = o.video.empty()
                    ? "option --loop cannot go with --frames, which writes the show once"
                    : "option --loop cannot go with --video, which encodes the show once";
        return false;
    }
    // An export is made once from the files as they are; saves could only spoil it.
    if (!o.video.empty() && o.edit) {
        error = "option --edit cannot go with --video, which encodes the show once";
        return false;
    }
    if (o.check && o.edit) {
        error = "option --edit cannot go with --check, which plays nothing";
        return false;
    }
    if (o.crf >= 0) {
        if (o.video.empty()) {
            error = "option --crf sets the quality of --video, which is not given";
            return false;
        }
        const EVideoCodec codec = VideoContainerFor(o.video)->video;
        const SCrfScale scale = CrfScale(codec);
        if (o.crf < scale.lowest || o.crf > scale.highest) {
            error = "option --crf: " + std::to_string(o.crf) + " is outside " +
                    (codec == EVideoCodec::VP9 ? "VP9" : "H.264") + "'s scale of " +
                    std::to_string(scale.lowest) + " to " + std::to_string(scale.highest);
            return false;
        }
    }
    if (!o.preset.empty()) {
        if (o.video.empty()) {
            error = "option --preset sets the encoder's speed of --video, which is not given";
            return false;
        }
        if (VideoContainerFor(o.video)->video != EVideoCodec::H264) {
            error = "option --preset chooses libx264's speed; '" + o.video +
                    "' is encoded with VP9 at its own fixed speed";
            return false;
        }
    }
    return true;
}

const char* OptionsUsage() {
    return "usage: brimsel [options]\n"
           "Plays the brimselzaplex demo.\n"
           "\n"
           "  (no option)          play the show in a window\n"
           "  --windowed           play in a window\n"
           "  --fullscreen         play fullscreen, drawing at the screen's own resolution\n"
           "                       (16:9 inside it) unless --size says otherwise\n"
           "  --size WxH           drawing area in pixels (default 1280x720)\n"
           "  --data DIR           folder holding brimsel.zaplex and textures/\n"
           "  --start TIME         play from this show time, in milliseconds (65000) or as\n"
           "                       m:ss.mmm (1:05.000); alias --from\n"
           "  --to TIME            stop at this show time\n"
           "  --quick-start        headless or --video from --start: begin there at once, as "
           "a\n"
           "                       jump does, instead of drawing the frames before it unseen;\n"
           "                       faster, but effects that build up from their own first\n"
           "                       frame may then differ from a run from 0:00\n"
           "  --loop               play the show again when it ends; --loop=N plays it N "
           "times\n"
           "  --no-vsync           do not wait for the display's refresh\n"
           "  --no-dynamic-resolution\n"
           "                       in a window, always draw at the full size; by default the\n"
           "                       drawing area shrinks (to half per side at most) while frames\n"
           "                       run late and grows back when there is room (F1 shows it)\n"
           "  --edit               watch the script, the pictures and the music while the show\n"
           "                       plays and play every save at once, from where the show is;\n"
           "                       a script with errors keeps the previous one and shows them,\n"
           "                       as does one that ends before the show's time or names\n"
           "                       music that does not load; BRIMSEL_EDIT_INTERVAL_MS sets\n"
           "                       how often the files are looked at (ms, 1 to 10000,\n"
           "                       default 200)\n"
           "  --mute               start with the music muted (M unmutes); with --video, no\n"
           "                       sound in the file\n"
           "  --check              check the script, the pictures and the music (a damaged\n"
           "                       module fails; warnings for a song much shorter than the\n"
           "                       show or a tempo line unlike the module's), then exit 0 or\n"
           "                       1; pictures are JPEG files of at most 64 MiB and 8192\n"
           "                       pixels a side, 1536 MiB decoded all together\n"
           "  --headless           render offscreen at a fixed rate, no window needed\n"
           "  --fps N              frame rate of --headless and --video (default 60)\n"
           "  --shots T1,T2,...    with --headless: write the first frame at or after each\n"
           "                       show time T (65000 or 1:05.000) as OUT/shot_T.png (T in\n"
           "                       ms) and stop after the last\n"
           "  --out DIR            folder for --shots (default .)\n"
           "  --video FILE         encode the show (or --start..--to) to FILE with ffmpeg at\n"
           "                       --fps, offscreen, with the music; a progress line on a\n"
           "                       terminal; an existing FILE is replaced (\"replacing\n"
           "                       existing FILE\"). The name picks the container: .mp4,\n"
           "                       .mov, .mkv (H.264 + AAC) or .webm (VP9 + Opus); BT.709,\n"
           "                       limited range\n"
           "  --crf N              quality of --video, lower is better: H.264 0-51 (default\n"
           "                       18), VP9 0-63 (default 24)\n"
           "  --preset NAME        libx264's speed for an H.264 --video: ultrafast ...\n"
           "                       placebo (default veryfast); faster presets take less CPU\n"
           "                       and make larger files\n"
           "  --frames DIR         write every frame as DIR/frame_NNNNNN.png (lossless), N\n"
           "                       the frame's number from show time 0 at --fps, offscreen\n"
           "  --gl-check           report GL errors after every frame\n"
           "  --verify             headless run reporting GL errors and stretches of frames\n"
           "                       that are one colour all over\n"
           "  --hash-frames FILE   write the show time and a hash of every frame to FILE\n"
           "  --list-clears        headless: \"TIME 1\" on standard output for every frame that\n"
           "                       clears the whole picture, \"TIME 0\" for every other (how\n"
           "                       far back the picture of a shot or a late start reaches)\n"
           "  --help               this text\n"
           "\n"
           "Output names (--hash-frames, --video, --out, --frames, screenshots): a new name\n"
           "or a regular file is written beside it and renamed over it when complete; a FIFO,\n"
           "a device or this program's own standard output (/dev/stdout) is written through\n"
           "(not for --video); a folder, a link to a file or to nothing, a missing or read-only\n"
           "folder is refused before the first frame (exit 2).\n"
           "\n"
           "Keys while playing: Space pause/resume, Left/Right 5 s back/forward, Shift+Left/\n"
           "Shift+Right 1 s, ',' '.' one frame back/forward (paused), PageUp/PageDown previous/\n"
           "next start of an effect, Home back to the start, End the last 5 s, F1 show time and\n"
           "frame rate, F2 what runs now (effects, layers, lines, parameters), F11 fullscreen,\n"
           "F12 screenshot into ./screenshots, M mute/unmute, Esc quit.\n"
           "\n"
           "The script's music line names the soundtrack. In a window the show's time follows\n"
           "the sound the audio device plays; without a device the show says \"no audio device:\n"
           "playing without sound\" and keeps the system's time. Headless runs are silent.\n";
}
