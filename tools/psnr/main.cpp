// brimsel_psnr: compares two folders of PNG frames of the same names (--frames' frame_N.png or
// --shots' shot_MS.png) and prints the PSNR of every frame, of every scene and of the whole set.
// A frame's PSNR is over its red, green and blue samples (alpha is not shown); identical frames
// print "inf". A set's figures are the lowest frame's and its pooled PSNR, from the mean squared
// error of all its samples, which needs no cap for identical frames and is never above the mean
// of its frames' figures.
//
// Usage: brimsel_psnr [--timeline FILE --fps N] [--min DB] [--mean DB] REFERENCE_DIR OTHER_DIR
//   --timeline, --fps  name each frame's scene: the last effect started on layers 10 to 49 of
//                      the timeline at or before the frame's time (frame N at N / fps seconds,
//                      shot_MS at MS milliseconds)
//   --min, --mean      exit 1 when a frame's PSNR is under --min or the whole set's pooled PSNR
//                      is under --mean
// Exit codes: 0 within the limits, 1 outside them, 2 unreadable or mismatched frames.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

bool ReadPng(const std::string& path, SImage& image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        return false;
    }
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    const bool ok = png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

struct SScene {
    double seconds;
    std::string name;
};

// "@BAR.BEAT[.SIXTEENTH]" (120 beats a minute, four to a bar) or "[m:]ss[.mmm]"; -1 otherwise.
double TimelineSeconds(const std::string& text) {
    if (!text.empty() && text[0] == '@') {
        int bar = 0, beat = 1, sixteenth = 1;
        if (std::sscanf(text.c_str(), "@%d.%d.%d", &bar, &beat, &sixteenth) < 2) {
            return -1.0;
        }
        return (bar - 1) * 2.0 + (beat - 1) * 0.5 + (sixteenth - 1) * 0.125;
    }
    const size_t colon = text.find(':');
    char* end = nullptr;
    if (colon == std::string::npos) {
        const double s = std::strtod(text.c_str(), &end);
        return end != text.c_str() && *end == '\0' ? s : -1.0;
    }
    const double minutes = std::strtod(text.substr(0, colon).c_str(), &end);
    const std::string rest = text.substr(colon + 1);
    const double s = std::strtod(rest.c_str(), &end);
    return *end == '\0' ? minutes * 60.0 + s : -1.0;
}

std::vector<SScene> ReadScenes(const std::string& path) {
    std::vector<SScene> scenes;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string time, event, effect, layerWord;
        int layer = -1;
        if (!(words >> time >> event >> effect >> layerWord >> layer) || event != "start" ||
            layerWord != "layer" || layer < 10 || layer > 49) {
            continue;
        }
        const double seconds = TimelineSeconds(time);
        if (seconds >= 0.0) {
            scenes.push_back({seconds, effect});
        }
    }
    return scenes;
}

// The frame's show time in seconds from its name, or -1.
double FrameSeconds(const std::string& name, double fps) {
    long long n = 0;
    if (std::sscanf(name.c_str(), "shot_%lld.png", &n) == 1) {
        return n / 1000.0;
    }
    if (fps > 0.0 && std::sscanf(name.c_str(), "frame_%lld.png", &n) == 1) {
        return n / fps;
    }
    return -1.0;
}

std::string SceneAt(const std::vector<SScene>& scenes, double seconds) {
    std::string name = "-";
    for (const SScene& s : scenes) {
        if (s.seconds <= seconds + 1e-9) {
            name = s.name;
        }
    }
    return name;
}

std::vector<std::string> PngNames(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".png") == 0) {
                names.push_back(n);
            }
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

double Psnr(double mse) {
    return mse == 0.0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / mse);
}

std::string Db(double db) {
    if (std::isinf(db)) {
        return "inf";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", db);
    return text;
}

struct SSet {
    int frames = 0;
    double lowest = INFINITY;
    double squaredError = 0.0;
    double samples = 0.0;
};

void Add(SSet& set, double psnr, double squaredError, double samples) {
    ++set.frames;
    set.lowest = std::min(set.lowest, psnr);
    set.squaredError += squaredError;
    set.samples += samples;
}

int Usage() {
    std::fprintf(stderr, "usage: brimsel_psnr [--timeline FILE --fps N] [--min DB] [--mean DB] "
                         "REFERENCE_DIR OTHER_DIR\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string timeline;
    double fps = 0.0;
    double minDb = -1.0;
    double meanDb = -1.0;
    std::vector<std::string> dirs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--timeline" || a == "--fps" || a == "--min" || a == "--mean") && i + 1 < argc) {
            const std::string v = argv[++i];
            if (a == "--timeline") {
                timeline = v;
            } else {
                char* end = nullptr;
                const double x = std::strtod(v.c_str(), &end);
                if (*end != '\0' || x < 0.0) {
                    return Usage();
                }
                (a == "--fps" ? fps : a == "--min" ? minDb : meanDb) = x;
            }
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else {
            dirs.push_back(a);
        }
    }
    if (dirs.size() != 2) {
        return Usage();
    }
    const std::vector<SScene> scenes =
        timeline.empty() ? std::vector<SScene>{} : ReadScenes(timeline);
    const std::vector<std::string> names = PngNames(dirs[0]);
    if (names.empty()) {
        std::fprintf(stderr, "brimsel_psnr: no PNG frames in %s\n", dirs[0].c_str());
        return 2;
    }
    std::vector<std::string> order;
    std::map<std::string, SSet> byScene;
    SSet all;
    int below = 0;
    for (const std::string& name : names) {
        SImage a, b;
        if (!ReadPng(dirs[0] + "/" + name, a) || !ReadPng(dirs[1] + "/" + name, b)) {
            std::fprintf(stderr, "brimsel_psnr: cannot read %s in both folders\n", name.c_str());
            return 2;
        }
        if (a.width != b.width || a.height != b.height) {
            std::fprintf(stderr, "brimsel_psnr: %s is %dx%d and %dx%d\n", name.c_str(), a.width,
                         a.height, b.width, b.height);
            return 2;
        }
        double squaredError = 0.0;
        for (size_t i = 0; i < a.rgb.size(); ++i) {
            const double d = double(a.rgb[i]) - double(b.rgb[i]);
            squaredError += d * d;
        }
        const double samples = static_cast<double>(a.rgb.size());
        const double psnr = Psnr(squaredError / samples);
        const std::string scene = SceneAt(scenes, FrameSeconds(name, fps));
        if (byScene.find(scene) == byScene.end()) {
            order.push_back(scene);
        }
        Add(byScene[scene], psnr, squaredError, samples);
        Add(all, psnr, squaredError, samples);
        const bool low = minDb >= 0.0 && psnr < minDb;
        below += low ? 1 : 0;
        std::printf("frame %s %s %s%s\n", name.c_str(), scene.c_str(), Db(psnr).c_str(),
                    low ? " LOW" : "");
    }
    std::printf("%-16s %7s %8s %8s\n", "scene", "frames", "min dB", "pooled");
    for (const std::string& scene : order) {
        const SSet& s = byScene[scene];
        std::printf("%-16s %7d %8s %8s\n", scene.c_str(), s.frames, Db(s.lowest).c_str(),
                    Db(Psnr(s.squaredError / s.samples)).c_str());
    }
    const double pooled = Psnr(all.squaredError / all.samples);
    std::printf("%-16s %7d %8s %8s\n", "all", all.frames, Db(all.lowest).c_str(),
                Db(pooled).c_str());
    bool fail = false;
    if (below > 0) {
        std::printf("%d frames under %s dB\n", below, Db(minDb).c_str());
        fail = true;
    }
    if (meanDb >= 0.0 && pooled < meanDb) {
        std::printf("the whole set's PSNR %s dB is under %s dB\n", Db(pooled).c_str(),
                    Db(meanDb).c_str());
        fail = true;
    }
    return fail ? 1 : 0;
}
