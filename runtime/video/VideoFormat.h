// What a video file is made of, from its name: the containers an export writes, each with its
// codecs and quality scale, and the one ffmpeg command line that encodes into them. Pure: no
// process is started here, so that a table of names and settings can test it.
#pragma once

#include <string>
#include <vector>

enum class EVideoCodec { H264, VP9 };

struct SVideoContainer {
    const char* extension; // lower case, with the dot: ".mp4"
    const char* muxer;     // ffmpeg's name for the container
    EVideoCodec video;     // H.264 (libx264) or VP9 (libvpx-vp9), yuv420p
    bool opus;             // sound as Opus 160 kb/s; else AAC 192 kb/s
    bool fastStart;        // the index (moov) moved before the frames, for playing while loading
};

// The container the name's extension asks for, matched without regard to case, or null when
// brimsel writes no such file. The extension is that of the file's own name, never of a folder
// it lies in ("out.mp4/show" has none).
const SVideoContainer* VideoContainerFor(const std::string& file);
// The accepted names for messages: ".mp4, .mov, .mkv (H.264 + AAC), .webm (VP9 + Opus)".
std::string AcceptedVideoContainers();

// The quality scale of a codec's constant rate factor: lower is better and larger.
struct SCrfScale {
    int lowest;
    int highest;
    int byDefault;
};
SCrfScale CrfScale(EVideoCodec codec);

// libx264's speed presets, fastest first, and the export's default: "veryfast" keeps the
// encoder's CPU per frame near the show's own at 1280x720 (docs/performance.md).
extern const char* const kH264Presets[];
const char* const kDefaultH264Preset = "veryfast";
// Whether `name` is one of libx264's presets.
bool IsH264Preset(const std::string& name);
// The accepted names for messages: "ultrafast, superfast, ..., placebo".
std::string AcceptedH264Presets();

// One export as ffmpeg is to make it.
struct SVideoEncoding {
    const SVideoContainer* container = nullptr;
    std::string output; // path ffmpeg writes ("/proc/self/fd/4"); given as "file:PATH"
    int width = 0;      // pixels, even
    int height = 0;
    int fps = 60;
    int crf = 18;
    std::string preset = kDefaultH264Preset; // libx264's preset; VP9 has its own fixed speed
    // Sound: interleaved signed 16-bit samples at `soundRate` with `soundChannels`, read from
    // ffmpeg's descriptor `soundFd`; no sound when soundFd < 0.
    int soundFd = -1;
    int soundRate = 48000;
    int soundChannels = 2;
    // A join: the video is the files that ffmpeg's concat list `concatList` names, copied as
    // they are (no frames on standard input, nothing encoded); empty: frames are encoded.
    std::string concatList;
};

// The whole ffmpeg command line, program name first. Frames come on standard input as RGBA
// rows, bottom row first; they leave as BT.709 limited-range YUV 4:2:0 with the colour tags
// that make players decode them so. A join copies the listed files' video instead.
std::vector<std::string> FfmpegArguments(const SVideoEncoding& encoding);
