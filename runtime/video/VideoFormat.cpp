#include "VideoFormat.h"

#include <algorithm>
#include <cctype>

namespace {

const SVideoContainer kContainers[] = {
    {".mp4", "mp4", EVideoCodec::H264, false, true},
    {".mov", "mov", EVideoCodec::H264, false, true},
    {".mkv", "matroska", EVideoCodec::H264, false, false},
    {".webm", "webm", EVideoCodec::VP9, true, false},
};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

const SVideoContainer* VideoContainerFor(const std::string& file) {
    const size_t slash = file.rfind('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // A name that is only an extension (".mp4") is a hidden file with none.
    if (dot == std::string::npos || dot == 0) {
        return nullptr;
    }
    const std::string extension = Lower(name.substr(dot));
    for (const SVideoContainer& c : kContainers) {
        if (extension == c.extension) {
            return &c;
        }
    }
    return nullptr;
}

std::string AcceptedVideoContainers() {
    return ".mp4, .mov, .mkv (H.264 + AAC), .webm (VP9 + Opus)";
}

// x264 takes 0 (lossless) to 51; 18 looks the same as its source to most eyes. libvpx's VP9
// takes 0 to 63; 24 is about as good, at a size near the H.264 file's.
SCrfScale CrfScale(EVideoCodec codec) {
    return codec == EVideoCodec::VP9 ? SCrfScale{0, 63, 24} : SCrfScale{0, 51, 18};
}

std::vector<std::string> FfmpegArguments(const SVideoEncoding& e) {
    const bool join = !e.concatList.empty();
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-nostats", "-loglevel",
                                     "error",  "-nostdin",     "-y"};
    if (join) {
        args.insert(args.end(), {"-f", "concat", "-i", "file:" + e.concatList});
    } else {
        const std::string size = std::to_string(e.width) + "x" + std::to_string(e.height);
        args.insert(args.end(), {"-f", "rawvideo", "-pixel_format", "rgba", "-video_size", size,
                                 "-framerate", std::to_string(e.fps), "-i", "pipe:0"});
    }
    const bool withSound = e.soundFd >= 0;
    if (withSound) {
        args.insert(args.end(),
                    {"-f", "s16le", "-ar", std::to_string(e.soundRate), "-ac",
                     std::to_string(e.soundChannels), "-i", "pipe:" + std::to_string(e.soundFd),
                     "-map", "0:v:0", "-map", "1:a:0"});
    }
    const std::string crf = std::to_string(e.crf);
    if (join) {
        // The segments were encoded with this command line's settings; their colour tags go
        // with the copied stream.
        args.insert(args.end(), {"-c:v", "copy"});
    } else {
        // GL reads rows bottom first; vflip turns the picture upright. The conversion to YUV
        // uses the BT.709 matrix into the limited (16-235) range, and the tags say so, so that
        // players decode the colours that were drawn.
        args.insert(args.end(),
                    {"-vf", "vflip,scale=out_color_matrix=bt709:out_range=tv,format=yuv420p",
                     "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709",
                     "-color_range", "tv"});
        if (e.container->video == EVideoCodec::VP9) {
            // Constant quality needs the bit rate cap off. VP9 encodes several times slower
            // than H.264: "good" at speed 5 with row threads is the fastest setting whose file
            // stays near the H.264 one in size ("realtime" makes it ten times larger at the
            // same crf).
            args.insert(args.end(), {"-c:v", "libvpx-vp9", "-crf", crf, "-b:v", "0", "-deadline",
                                     "good", "-cpu-used", "5", "-row-mt", "1"});
        } else {
            args.insert(args.end(), {"-c:v", "libx264", "-preset", e.preset, "-crf", crf});
        }
    }
    if (withSound) {
        if (e.container->opus) {
            args.insert(args.end(), {"-c:a", "libopus", "-b:a", "160k"});
        } else {
            args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k"});
        }
    }
    if (e.container->fastStart) {
        args.insert(args.end(), {"-movflags", "+faststart"});
    }
    // The container is named, not guessed from the output's name, and the output is given
    // with ffmpeg's "file:" prefix, so that no name reads as an option or a protocol.
    args.insert(args.end(), {"-f", e.container->muxer, "file:" + e.output});
    return args;
}

const char* const kH264Presets[] = {"ultrafast", "superfast", "veryfast", "faster",
                                    "fast",      "medium",    "slow",     "slower",
                                    "veryslow",  "placebo",   nullptr};

bool IsH264Preset(const std::string& name) {
    for (const char* const* p = kH264Presets; *p != nullptr; ++p) {
        if (name == *p) {
            return true;
        }
    }
    return false;
}

std::string AcceptedH264Presets() {
    std::string names;
    for (const char* const* p = kH264Presets; *p != nullptr; ++p) {
        names += (names.empty() ? "" : ", ") + std::string(*p);
    }
    return names;
}
