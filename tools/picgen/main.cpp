// brimsel_picgen: makes every picture the demo shows and the runtime's two resources.
//   brimsel_picgen REPO_ROOT [FONT_FOLDER] [ONLY]
// writes REPO_ROOT/textures/*.jpg, REPO_ROOT/runtime/resources/{icon,loading}.png and
// REPO_ROOT/runtime/Resources.cpp. FONT_FOLDER holds the DejaVu fonts (Debian's
// fonts-dejavu-core, /usr/share/fonts/truetype/dejavu by default). ONLY names one output
// (e.g. "credits.jpg" or "resources") to make just that.
#include "Pictures.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

// One output picture: its file name, which ONLY must match exactly, extension included, and the
// function that draws it.
struct STexture {
    const char* file;
    std::function<CCanvas(const SFonts&)> make;
};

} // namespace

// Returns 2 when REPO_ROOT is missing, 1 when a font cannot be opened or a file cannot be written,
// and 0 otherwise.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s REPO_ROOT [FONT_FOLDER] [ONLY]\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    const std::string fontDir = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu";
    // Empty means make everything. The arguments are positional, so naming one output requires
    // giving FONT_FOLDER as well.
    const std::string only = argc > 3 ? argv[3] : "";

    const CFont bold(fontDir + "/DejaVuSans-Bold.ttf");
    const CFont regular(fontDir + "/DejaVuSans.ttf");
    const CFont serifBold(fontDir + "/DejaVuSerif-Bold.ttf");
    // All three fonts must open, even if the one picture asked for uses none of them, so the
    // drawing functions below never receive a font without a face.
    if (!bold.Ok() || !regular.Ok() || !serifBold.Ok()) {
        std::fprintf(stderr, "cannot open the DejaVu fonts in %s\n", fontDir.c_str());
        return 1;
    }
    const SFonts fonts{bold, regular, serifBold};

    // Wraps a function that needs no fonts so that it fits STexture::make. The pointer is captured
    // by value because the wrapper outlives this call.
    auto plain = [](CCanvas (*make)()) { return [make](const SFonts&) { return make(); }; };
    const STexture textures[] = {
        {"particle.jpg", plain(MakeParticle)},
        {"circle.jpg", plain(MakeCircle)},
        {"strom.jpg", plain(MakeStrom)},
        {"cell2d.jpg", plain(MakeCell2D)},
        {"scared2.jpg", MakeScared},
        {"icrawl.jpg", MakeCrawl},
        {"brimsel_01_logo.jpg", MakeLogo},
        {"credits.jpg", MakeCredits},
        {"greetings.jpg", MakeGreetings},
        {"awfultexture.jpg", plain(MakeAwfulTexture)},
        {"uglytexture.jpg", plain(MakeUglyTexture)},
        {"stillawfultexture.jpg", plain(MakeStillAwfulTexture)},
        {"testtexture.jpg", plain(MakeSphereMap)},
        {"bucklemetal.jpg", plain(MakeBuckleMetal)},
        {"strange.jpg", plain(MakeStrange)},
        {"tv.jpg", plain(MakeTv)},
        {"industriegebeit.jpg", plain(MakeIndustry)},
    };

    std::string error;
    for (const STexture& t : textures) {
        // Skipping before make() is called saves drawing pictures that were not asked for.
        if (!only.empty() && only != t.file) {
            continue;
        }
        const CCanvas canvas = t.make(fonts);
        const std::string path = root + "/textures/" + t.file;
        // The first failed write ends the run; pictures written before it stay on disk.
        if (!WriteJpeg(path, canvas, 92, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::printf("%s %dx%d\n", path.c_str(), canvas.Width(), canvas.Height());
    }
    // No table entry is called "resources", so with that name the loop above draws nothing and
    // only this block runs.
    if (only.empty() || only == "resources") {
        const SPalettePicture icon = MakeIcon(fonts);
        const SPalettePicture loading = MakeLoadingBitmap(fonts);
        // The same two pictures go into the PNG files and the generated source, which keeps them
        // in step. The chain stops at the first failure, so error describes that one.
        if (!WritePalettePng(root + "/runtime/resources/icon.png", icon, error) ||
            !WritePalettePng(root + "/runtime/resources/loading.png", loading, error) ||
            !WriteResourceSource(root + "/runtime/Resources.cpp", icon, loading, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::printf("%s/runtime/resources/icon.png, loading.png, Resources.cpp\n", root.c_str());
    }
    return 0;
}
