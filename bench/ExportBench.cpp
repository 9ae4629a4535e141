// Export: the CPU of --video per frame against rendering and encoding apart, at the same size
// and rate over the same stretch of the show. Each repetition runs the program three ways, one
// after the other: headless; exporting a video; and exporting into a stand-in for ffmpeg that
// only drains the frames, which leaves everything of the export but the encoder. A run's CPU
// is that of the process and its children (ffmpeg) over its whole life; its rate is its frames
// over its whole wall time. The encoder's own cost is measured apart: ffmpeg with the export's
// settings (libx264 veryfast, crf 18) and with its fastest preset, encoding the first 300
// frames that the drained run kept. On two cores the drawing and the encoder compete for the
// same processors, so the export can at best cost what they cost apart: the budget is the
// export's CPU per frame over (headless CPU + encoder CPU) per frame, at most 1.1. The run
// report of each export gives the time spent inside the copy-aside and the read-back calls.
//
//   brimsel_export_bench --program PATH [--size 640x360] [--fps 60] [--start 1:01] [--to 1:19]
//                        [--reps 3] [--budget-ratio 1.1]
#include "BenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The frame count in "played brimsel.zaplex 1:01.000-1:19.000: 1080 frames in 6.30 s ...".
int FrameCount(const std::string& output) {
    const size_t at = output.rfind(" frames in ");
    if (at == std::string::npos) {
        return -1;
    }
    size_t begin = output.find_last_not_of("0123456789", at - 1);
    begin = begin == std::string::npos ? 0 : begin + 1;
    return std::atoi(output.substr(begin, at - begin).c_str());
}

struct SMode {
    const char* name;
    std::vector<double> fps;
    std::vector<double> cpuMsPerFrame;
};

} // namespace

int main(int argc, char** argv) {
    const std::string program = OptionValue(argc, argv, "program", "");
    const std::string size = OptionValue(argc, argv, "size", "640x360");
    const std::string fps = OptionValue(argc, argv, "fps", "60");
    const std::string start = OptionValue(argc, argv, "start", "1:01");
    const std::string to = OptionValue(argc, argv, "to", "1:19");
    const int reps = std::max(1, std::atoi(OptionValue(argc, argv, "reps", "3").c_str()));
    const double budget = std::atof(OptionValue(argc, argv, "budget-ratio", "1.1").c_str());
    if (program.empty()) {
        std::fprintf(stderr, "usage: brimsel_export_bench --program PATH [options]\n");
        return 2;
    }

    char dirName[] = "/tmp/brimsel-export-bench-XXXXXX";
    if (mkdtemp(dirName) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = dirName;
    const std::string video = dir + "/show.mp4";
    // The stand-in encoder: keeps the first frames, for the encoder to be timed on alone, and
    // drains the rest.
    int width = 0;
    int height = 0;
    std::sscanf(size.c_str(), "%dx%d", &width, &height);
    const int keptFrames = 300;
    const std::string keptFile = dir + "/frames.rgba";
    const std::string stubDir = dir + "/stub";
    mkdir(stubDir.c_str(), 0755);
    {
        std::ofstream stub(stubDir + "/ffmpeg");
        // It writes a byte to its output (the last argument, "file:PATH"): an export that
        // leaves an empty file fails.
        stub << "#!/bin/sh\nfor a; do out=$a; done\necho > \"${out#file:}\"\nhead -c "
             << static_cast<long long>(keptFrames) * width * height * 4 << " > " << keptFile
             << "\nexec cat > /dev/null\n";
    }
    chmod((stubDir + "/ffmpeg").c_str(), 0755);
    const char* path = std::getenv("PATH");
    const std::string stubPath =
        "PATH=" + stubDir + ":" + (path != nullptr ? path : "/usr/bin:/bin");

    // The stretch begins at once: the frames before it, drawn unseen otherwise, would weigh on
    // every mode alike and blur the ratio. No sound: the stand-in encoder reads only the frames,
    // and the encoder is timed alone on the frames too.
    const std::vector<std::string> span = {"--fps", fps, "--size",        size,    "--start", start,
                                           "--to",  to,  "--quick-start", "--mute"};
    SMode modes[3] = {{"headless", {}, {}}, {"video", {}, {}}, {"video, frames drained", {}, {}}};
    std::vector<double> ratios;
    std::vector<std::string> readBack;
    int frames = 0;
    bool failed = false;
    for (int rep = 0; rep < reps && !failed; ++rep) {
        for (int m = 0; m < 3; ++m) {
            std::vector<std::string> args = {program};
            if (m == 0) {
                args.push_back("--headless");
            } else {
                args.push_back("--video");
                args.push_back(video);
            }
            args.insert(args.end(), span.begin(), span.end());
            SProcessRun run;
            std::vector<std::string> env = {"BRIMSEL_RUN_REPORT=1"};
            if (m == 2) {
                env.push_back(stubPath);
            }
            if (!RunProcess(args, env, run) || run.exitCode != 0 ||
                (frames = FrameCount(run.output)) <= 0) {
                std::fprintf(stderr, "%s failed:\n%s\n", modes[m].name, run.output.c_str());
                failed = true;
                break;
            }
            modes[m].fps.push_back(frames / (run.wallMs / 1000.0));
            modes[m].cpuMsPerFrame.push_back(run.cpuMs / frames);
            if (m == 1) {
                const size_t at = run.output.find("video read-back: ");
                if (at != std::string::npos) {
                    readBack.push_back(run.output.substr(at, run.output.find('\n', at) - at));
                }
            }
        }
        if (!failed) {
            ratios.push_back(modes[1].fps.back() / modes[0].fps.back());
            std::printf("  repetition %d: headless %.1f fps, video %.1f fps (%.2f), drained %.1f "
                        "fps\n",
                        rep + 1, modes[0].fps.back(), modes[1].fps.back(), ratios.back(),
                        modes[2].fps.back());
        }
    }

    // The encoder alone, with the export's settings, on the show's own frames kept above.
    std::vector<std::pair<std::string, double>> encoders;
    for (const char* preset : {"veryfast", "ultrafast"}) {
        SProcessRun run;
        const std::vector<std::string> args = {"ffmpeg",
                                               "-hide_banner",
                                               "-loglevel",
                                               "error",
                                               "-nostdin",
                                               "-y",
                                               "-f",
                                               "rawvideo",
                                               "-pixel_format",
                                               "rgba",
                                               "-video_size",
                                               size,
                                               "-framerate",
                                               fps,
                                               "-i",
                                               keptFile,
                                               "-vf",
                                               "vflip",
                                               "-c:v",
                                               "libx264",
                                               "-preset",
                                               preset,
                                               "-crf",
                                               "18",
                                               "-pix_fmt",
                                               "yuv420p",
                                               dir + "/kept.mp4"};
        if (!failed && RunProcess(args, {}, run) && run.exitCode == 0) {
            encoders.emplace_back(preset, run.cpuMs / keptFrames);
        }
    }
    std::remove(keptFile.c_str());
    std::remove((dir + "/kept.mp4").c_str());
    std::remove(video.c_str());
    std::remove((stubDir + "/ffmpeg").c_str());
    rmdir(stubDir.c_str());
    rmdir(dir.c_str());
    if (failed) {
        return 1;
    }

    std::printf("export at %s, %s fps, %s to %s (%d frames), %d repetitions; medians\n",
                size.c_str(), fps.c_str(), start.c_str(), to.c_str(), frames, reps);
    for (const SMode& mode : modes) {
        std::printf("  %-22s %7.1f fps, %6.2f ms of CPU per frame\n", mode.name, Median(mode.fps),
                    Median(mode.cpuMsPerFrame));
    }
    for (const auto& encoder : encoders) {
        std::printf("  ffmpeg alone, libx264 %-9s %6.2f ms of CPU per frame (the show's frames)\n",
                    encoder.first.c_str(), encoder.second);
    }
    std::printf("  video fps / headless fps: %.2f (wall time; two cores shared by both)\n",
                Median(ratios));
    for (const std::string& line : readBack) {
        std::printf("  %s\n", line.c_str());
    }
    if (encoders.empty()) {
        std::fprintf(stderr, "the encoder could not be timed alone\n");
        return 1;
    }
    const double apart = Median(modes[0].cpuMsPerFrame) + encoders.front().second;
    std::printf("  headless + encoder apart: %.2f ms of CPU per frame\n", apart);
    PrintBudget("Export " + size + ": video CPU / (headless + encoder) CPU per frame",
                Median(modes[1].cpuMsPerFrame) / apart, "%.2f", budget, true);
    return 0;
}
