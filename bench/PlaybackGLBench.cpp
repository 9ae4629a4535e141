// Playback on the machine's own GL (Mesa llvmpipe, headless): the show's frame rate, and each
// effect's and each scene's CPU per frame against the exact floor for the same pixel work.
//
// The program is the real one (entry routine, effects, runtime, texture store); only the
// runtime's show loop is replaced by this file's RunShow, which the linker takes in place of
// the runtime's own. It Inits the effects in registration order and plays the show script:
//
//   show     every frame at --show-fps, paced as the show paces them (one frame in flight);
//            the median frame time gives the show's median frame rate.
//   effects  frames sampled at --rate, played three times. The first two passes count every
//            draw of every effect by kind with a GL_SAMPLES_PASSED query (DrawKinds.h): the
//            exact pixels drawn, textured or not, by blend mode, depth-tested passed and
//            failed. The third pass takes each effect's RenderFrame CPU time (the whole
//            process, rasterizer threads included) between two glFinish calls, and right after
//            the frame its floor: the same number of full-screen layers of each kind drawn bare,
//            one quad per layer, each kind with its own state, timed the same way. A bare layer
//            is the cheapest way to draw its pixels, so the floor is a lower bound. Figures per
//            effect and per scene of the script: median, p99 and worst frame, the floor and the
//            median of frame / floor.
//
//   brimsel_gl_bench [--size 640x360] [--mode show|effects|both] [--show-fps 60] [--rate 10]
//                    [--from MS] [--to MS] [--budget-ratio 1.3] [--budget-fps 60]
//                    [--keep-memory 1] [--data DIR]
#include "BenchSupport.h"
#include "EffectProbe.h"
#include "DrawKinds.h"
#include "Entry.h"

#include "Display.h"
#include "FrameBuffer.h"
#include "FramePacer.h"
#include "System.h"
#include "RuntimeState.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point began) {
    return std::chrono::duration<double, std::milli>(Clock::now() - began).count();
}

// The CPU time of the whole process, every thread of the rasterizer included, in ms: what a
// frame costs whatever else the machine is doing.
double CpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// The CPU time of `draw`, started from the state CFrameBuffer::BeginFrame leaves and what
// `prepare` adds (not timed), between two glFinish calls.
double TimeDrawing(const CFrameBuffer& area, const std::function<void()>& draw,
                   const std::function<void()>& prepare = nullptr) {
    area.BeginFrame();
    if (prepare) {
        prepare();
    }
    glFinish();
    const double began = CpuMs();
    draw();
    glFinish();
    return CpuMs() - began;
}

// A rectangle in clip space, x0 ... x1 and y0 ... y1 of -1 ... 1, with texture coordinates
// that show a 256-texel picture about once per 256 pixels.
void Rectangle(const CFrameBuffer& area, float x0, float y0, float x1, float y1) {
    const float s = area.Width() / 512.0f;
    const float t = area.Height() / 512.0f;
    glTexCoord2f((x0 + 1.0f) * s, (y0 + 1.0f) * t);
    glVertex2f(x0, y0);
    glTexCoord2f((x1 + 1.0f) * s, (y0 + 1.0f) * t);
    glVertex2f(x1, y0);
    glTexCoord2f((x1 + 1.0f) * s, (y1 + 1.0f) * t);
    glVertex2f(x1, y1);
    glTexCoord2f((x0 + 1.0f) * s, (y1 + 1.0f) * t);
    glVertex2f(x0, y1);
}

// Full-screen layers per kind (index: DrawKind).
using SKindLayers = std::array<double, kDrawKinds>;

double TotalLayers(const SKindLayers& layers) {
    double total = 0.0;
    for (double l : layers) {
        total += l;
    }
    return total;
}

// Draws the layers of every kind over the whole area bare, one quad per layer (a part-layer as
// a shorter quad), and returns their CPU time: the floor of the same pixel work. A textured
// layer shows `texture` about once per 256 pixels; additive blending adds (ONE, ONE), alpha
// blending mixes half and half; a depth-passed layer tests and writes the depth of every pixel
// (GL_ALWAYS), a depth-failed one tests every pixel against a depth buffer cleared to the near
// plane (GL_LESS), so that each fails. Failed layers are drawn first, before any passed layer
// writes the depth they are tested against.
double TimeLayers(const CFrameBuffer& area, const SKindLayers& layers, GLuint texture) {
    bool anyFailed = false;
    for (int kind = 0; kind < kDrawKinds; ++kind) {
        anyFailed = anyFailed || (layers[kind] > 0.0 && KindDepth(kind) == kDepthFailed);
    }
    const auto nearDepth = [] {
        glClearDepth(0.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
    };
    const double ms = TimeDrawing(
        area,
        [&] {
            for (const int depth : {kDepthFailed, kDepthNone, kDepthPassed}) {
                for (int kind = 0; kind < kDrawKinds; ++kind) {
                    if (layers[kind] <= 0.0 || KindDepth(kind) != depth) {
                        continue;
                    }
                    if (KindTextured(kind)) {
                        glEnable(GL_TEXTURE_2D);
                        glBindTexture(GL_TEXTURE_2D, texture);
                    } else {
                        glDisable(GL_TEXTURE_2D);
                    }
                    if (KindBlend(kind) == kBlendNone) {
                        glDisable(GL_BLEND);
                    } else {
                        glEnable(GL_BLEND);
                        if (KindBlend(kind) == kBlendAdditive) {
                            glBlendFunc(GL_ONE, GL_ONE);
                        } else {
                            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                        }
                    }
                    if (depth == kDepthNone) {
                        glDisable(GL_DEPTH_TEST);
                    } else {
                        glEnable(GL_DEPTH_TEST);
                        glDepthFunc(depth == kDepthPassed ? GL_ALWAYS : GL_LESS);
                    }
                    glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
                    glBegin(GL_QUADS);
                    for (double left = layers[kind]; left > 0.0; left -= 1.0) {
                        Rectangle(area, -1.0f, -1.0f, 1.0f,
                                  static_cast<float>(-1.0 + 2.0 * std::min(left, 1.0)));
                    }
                    glEnd();
                }
            }
        },
        anyFailed ? std::function<void()>(nearDepth) : std::function<void()>());
    glDepthFunc(GL_LESS);
    return ms;
}

SKindLayers OneLayer(int kind) {
    SKindLayers layers{};
    layers[kind] = 1.0;
    return layers;
}

// A bare glClear of colour and depth, the floor of the CLEAR effect.
double TimeClear(const CFrameBuffer& area) {
    return TimeDrawing(area, [] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); });
}

// What no effect escapes, next to the same pixels drawn bare: the attribute push and pop and
// the state changes around a textured, blended draw of 1% of the area.
double TimeEffectFrame(const CFrameBuffer& area, GLuint texture) {
    return TimeDrawing(area, [&] {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-0.4f, 0.4f, -0.225f, 0.225f, 1.0, 1000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.0f, 0.0f, -1.0f);
        glScalef(0.4f, 0.225f, 1.0f);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
        glBegin(GL_QUADS);
        Rectangle(area, -0.1f, -0.1f, 0.1f, 0.1f);
        glEnd();
        glPopAttrib();
    });
}

// One blended layer as 16 x 16 tiles, each of its own colour: sent as one glBegin/glEnd pair
// with the colours inside it, or as 256 pairs with each colour set before its pair, which
// ends the driver's batch at every tile.
double TimeTiles(const CFrameBuffer& area, bool pairPerTile) {
    return TimeDrawing(area, [&] {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (!pairPerTile) {
            glBegin(GL_QUADS);
        }
        for (int i = 0; i < 16; ++i) {
            for (int j = 0; j < 16; ++j) {
                glColor4f(i / 16.0f, j / 16.0f, 1.0f, 0.1f);
                if (pairPerTile) {
                    glBegin(GL_QUADS);
                }
                Rectangle(area, -1.0f + i / 8.0f, -1.0f + j / 8.0f, -1.0f + (i + 1) / 8.0f,
                          -1.0f + (j + 1) / 8.0f);
                if (pairPerTile) {
                    glEnd();
                }
            }
        }
        if (!pairPerTile) {
            glEnd();
        }
    });
}

// A mesh of 640 triangles (a 20 x 16 grid of cells in the middle ninth of the area), filled
// or as lines: what drawing a wireframe with glPolygonMode costs against the same mesh filled.
double TimeMesh(const CFrameBuffer& area, bool lines) {
    return TimeDrawing(area, [&] {
        glPolygonMode(GL_FRONT_AND_BACK, lines ? GL_LINE : GL_FILL);
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < 20; ++i) {
            for (int j = 0; j < 16; ++j) {
                const float x0 = -0.33f + i * 0.033f;
                const float y0 = -0.33f + j * 0.04125f;
                const float x1 = x0 + 0.033f;
                const float y1 = y0 + 0.04125f;
                glVertex2f(x0, y0);
                glVertex2f(x1, y0);
                glVertex2f(x1, y1);
                glVertex2f(x0, y0);
                glVertex2f(x1, y1);
                glVertex2f(x0, y1);
            }
        }
        glEnd();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    });
}

// The counting passes count each effect's draws by kind (DrawKinds.h); the timing pass takes
// each effect's CPU time alone.
class CGLProbe : public IFrameProbe {
public:
    enum EMode { kTiming, kCountDrawn, kCountCovered };
    void SetMode(EMode mode) { m_mode = mode; }

    void BeforeRender(int) override {
        if (m_mode != kTiming) {
            DrawKinds().Start(m_mode == kCountCovered);
        } else {
            glFinish();
            m_began = CpuMs();
        }
    }

    void AfterRender(int effect) override {
        if (m_mode != kTiming) {
            m_counts.push_back(SEffectCount{effect, DrawKinds().Stop()});
        } else {
            glFinish();
            m_times.push_back(SEffectTime{effect, CpuMs() - m_began});
        }
    }

    struct SEffectCount {
        int effect;
        std::vector<SCountedDraw> draws;
    };
    struct SEffectTime {
        int effect;
        double ms;
    };
    std::vector<SEffectCount>& Counts() { return m_counts; }
    std::vector<SEffectTime>& Times() { return m_times; }

private:
    EMode m_mode = kTiming;
    double m_began = 0.0;
    std::vector<SEffectCount> m_counts;
    std::vector<SEffectTime> m_times;
};

// Frame figures of one effect or one scene: CPU ms of each frame, its floor and their ratio.
struct SFigures {
    std::vector<double> ms;
    std::vector<double> floorMs;
    std::vector<double> ratio;
    std::vector<double> layers;
    SKindLayers kindLayers{}; // summed over the frames, for the mix of kinds
};

double Percentile(std::vector<double> values, double part) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(part * values.size()))];
}

// The kinds that make up at least a tenth of the layers, largest first ("t+-,--p").
std::string KindText(const SKindLayers& layers) {
    const double total = TotalLayers(layers);
    if (total <= 0.0) {
        return "-";
    }
    std::vector<std::pair<double, int>> shares;
    for (int kind = 0; kind < kDrawKinds; ++kind) {
        if (layers[kind] / total >= 0.1) {
            shares.emplace_back(layers[kind] / total, kind);
        }
    }
    std::sort(shares.rbegin(), shares.rend());
    std::string text;
    for (const auto& share : shares) {
        text += (text.empty() ? "" : ",") + KindName(share.second);
    }
    return text;
}

// The scenes the script lists in its header ("#   @7.1   0:12  life   ..."): start in ms and
// name, in order.
std::vector<std::pair<int, std::string>> ScriptScenes(const std::string& path) {
    std::vector<std::pair<int, std::string>> scenes;
    std::ifstream in(path);
    const std::regex line(R"(^#\s+@[0-9.]+\s+([0-9]+):([0-9]{2})\s+(\S+(?: \S+)*))");
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (std::regex_search(text, m, line)) {
            scenes.emplace_back((std::stoi(m[1]) * 60 + std::stoi(m[2])) * 1000, m[3]);
        }
    }
    return scenes;
}

void PrintFigures(const std::string& name, const SFigures& f) {
    std::printf("  %-15s %6zu %7.2f %-16s %8.3f %8.3f %8.3f %8.3f %6.2f\n", name.c_str(),
                f.ms.size(), Median(f.layers), KindText(f.kindLayers).c_str(), Median(f.ms),
                Percentile(f.ms, 0.99), Percentile(f.ms, 1.0), Median(f.floorMs), Median(f.ratio));
}

void PrintFiguresHead(const char* first) {
    std::printf("  %-15s %6s %7s %-16s %8s %8s %8s %8s %6s\n", first, "frames", "layers", "kinds",
                "median", "p99", "worst", "floor", "ratio");
}

bool ParseSize(const std::string& text, int& width, int& height) {
    return std::sscanf(text.c_str(), "%dx%d", &width, &height) == 2 && width > 0 && height > 0;
}

// Does nothing: the show is timed frame by frame, not effect by effect.
class CNoProbe : public IFrameProbe {
public:
    void BeforeRender(int) override {}
    void AfterRender(int) override {}
};

class CPlaybackBench {
public:
    CPlaybackBench(SRuntimeState& state, int argc, char** argv)
        : m_state(state), m_argc(argc), m_argv(argv) {}

    int Run();

private:
    std::string Option(const std::string& name, const std::string& fallback) const {
        return OptionValue(m_argc, m_argv, name, fallback);
    }
    CTimelinePlayer MakePlayer(std::vector<CProbeEffect>& probes, IFrameProbe& probe);
    void PlayShow(int fps);
    void MeasureEffects(int rate);
    GLuint MakeReferencePicture(int width, int height);

    SRuntimeState& m_state;
    int m_argc;
    char** m_argv;
    STimeline m_timeline;
    std::vector<std::string> m_names;
    CFrameBuffer m_area;
    int m_width = 640;
    int m_height = 360;
    std::string m_sizeText;
    std::string m_dataDir;
};

// The registered effects stand behind probes, so that the player's RenderFrame calls pass
// through `probe`.
CTimelinePlayer CPlaybackBench::MakePlayer(std::vector<CProbeEffect>& probes, IFrameProbe& probe) {
    probes.clear();
    probes.reserve(m_state.effects.size());
    for (size_t i = 0; i < m_state.effects.size(); ++i) {
        probes.emplace_back(m_state.effects[i].effect, static_cast<int>(i), &probe);
    }
    return CTimelinePlayer(m_timeline, [this, &probes](const std::string& name) -> CEffect* {
        for (size_t i = 0; i < m_names.size(); ++i) {
            if (m_names[i] == name) {
                return &probes[i];
            }
        }
        return nullptr;
    });
}

void CPlaybackBench::PlayShow(int fps) {
    CNoProbe none;
    std::vector<CProbeEffect> probes;
    CTimelinePlayer player = MakePlayer(probes, none);
    const int from = std::atoi(Option("from", "0").c_str());
    const int to = std::atoi(Option("to", "-1").c_str());
    // Paced as the show is: one frame in flight, so a frame's time is the step from one loop
    // turn to the next once the pipeline is full.
    CFramePacer pacer;
    std::vector<double> frameMs;
    player.Seek(from);
    const Clock::time_point began = Clock::now();
    for (long long n = 0;; ++n) {
        const int time = FrameTime(from, n, fps);
        player.Advance(time);
        if (player.Finished(time) || (to >= 0 && time >= to)) {
            break;
        }
        const Clock::time_point frameBegan = Clock::now();
        m_area.BeginFrame();
        player.Render(time);
        pacer.FrameDone();
        frameMs.push_back(MsSince(frameBegan));
    }
    pacer.Drain();
    player.StopAll();
    const double seconds = MsSince(began) / 1000.0;
    const double median = Median(frameMs);
    std::vector<double> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    const double p95 = sorted.empty() ? 0.0 : sorted[sorted.size() * 95 / 100];
    std::printf("show at %s, %d fps: %zu frames in %.1f s (%.1f fps), median frame %.2f ms "
                "(%.1f fps), 95th percentile %.2f ms\n",
                m_sizeText.c_str(), fps, frameMs.size(), seconds, frameMs.size() / seconds, median,
                1000.0 / median, p95);
    PrintBudget("GL " + m_sizeText + ": show's median frame rate (fps)", 1000.0 / median, "%.1f",
                std::atof(Option("budget-fps", "60").c_str()), false);
}

// Texels of noise, linear and repeating, as the effects' pictures are, under a name that no
// texture load takes.
GLuint CPlaybackBench::MakeReferencePicture(int width, int height) {
    const GLuint texture = m_state.textures.ReserveName();
    std::vector<uint8_t> noise(static_cast<size_t>(width) * height * 4);
    uint32_t seed = 12345u;
    for (uint8_t& byte : noise) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(seed >> 24);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 noise.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

void CPlaybackBench::MeasureEffects(int rate) {
    const GLuint texture = MakeReferencePicture(256, 256);
    const GLuint bigTexture = MakeReferencePicture(1024, 512);
    const double pixelsPerLayer = static_cast<double>(m_width) * m_height;

    CGLProbe probe;
    std::vector<CProbeEffect> probes;
    CTimelinePlayer player = MakePlayer(probes, probe);

    // Counting passes: each sampled frame's draws as drawn, then as covered (depth test forced
    // to pass), which together give the layers of each kind every effect draws.
    std::vector<std::vector<CGLProbe::SEffectCount>> counted[2];
    for (int pass = 0; pass < 2; ++pass) {
        probe.SetMode(pass == 0 ? CGLProbe::kCountDrawn : CGLProbe::kCountCovered);
        player.Seek(0);
        for (long long n = 0;; ++n) {
            const int time = FrameTime(0, n, rate);
            player.Advance(time);
            if (player.Finished(time)) {
                break;
            }
            probe.Counts().clear();
            m_area.BeginFrame();
            player.Render(time);
            counted[pass].push_back(probe.Counts());
        }
        player.StopAll();
    }
    std::vector<std::map<int, SKindLayers>> frameLayers;
    int unpaired = 0;
    for (size_t n = 0; n < counted[0].size(); ++n) {
        std::map<int, SKindLayers> layers;
        const bool sameEffects =
            n < counted[1].size() && counted[1][n].size() == counted[0][n].size();
        for (size_t e = 0; e < counted[0][n].size(); ++e) {
            const CGLProbe::SEffectCount& drawn = counted[0][n][e];
            const std::vector<SCountedDraw> none;
            const std::vector<SCountedDraw>& covered = sameEffects ? counted[1][n][e].draws : none;
            unpaired += covered.size() != drawn.draws.size() ? 1 : 0;
            const SKindPixels pixels = CombineCounts(drawn.draws, covered);
            SKindLayers& l = layers[drawn.effect];
            for (int kind = 0; kind < kDrawKinds; ++kind) {
                l[kind] += pixels[kind] / pixelsPerLayer;
            }
        }
        frameLayers.push_back(layers);
    }

    // Timing pass: each effect's CPU time, then its floor, frame by frame; the frame's own sum
    // and the sum of its floors go to its scene.
    const std::vector<std::pair<int, std::string>> scenes =
        ScriptScenes(m_dataDir + "/" + m_state.variables.scriptFile);
    std::map<int, SFigures> figures;
    std::map<size_t, SFigures> sceneFigures;
    std::vector<double> emptyMs;
    std::vector<double> referenceMs[kDrawKinds];
    std::vector<double> effectFrameMs;
    std::vector<double> smallDrawMs;
    std::vector<double> tilesOnePairMs;
    std::vector<double> tilesPairEachMs;
    std::vector<double> bigPictureMs;
    std::vector<double> meshFilledMs;
    std::vector<double> meshLinesMs;
    probe.SetMode(CGLProbe::kTiming);
    player.Seek(0);
    for (long long n = 0; n < static_cast<long long>(frameLayers.size()); ++n) {
        const int time = FrameTime(0, n, rate);
        player.Advance(time);
        if (player.Finished(time)) {
            break;
        }
        probe.Times().clear();
        m_area.BeginFrame();
        player.Render(time);
        double frameMs = 0.0;
        double frameFloorMs = 0.0;
        SKindLayers frameKinds{};
        for (const CGLProbe::SEffectTime& sample : probe.Times()) {
            const SKindLayers layers = frameLayers[n][sample.effect];
            const bool clear = m_names[sample.effect] == "CLEAR";
            const double floorMs = clear ? TimeClear(m_area) : TimeLayers(m_area, layers, texture);
            SFigures& f = figures[sample.effect];
            f.ms.push_back(sample.ms);
            f.floorMs.push_back(floorMs);
            f.ratio.push_back(sample.ms / floorMs);
            f.layers.push_back(TotalLayers(layers));
            for (int kind = 0; kind < kDrawKinds; ++kind) {
                f.kindLayers[kind] += layers[kind];
                frameKinds[kind] += layers[kind];
            }
            frameMs += sample.ms;
            frameFloorMs += floorMs;
        }
        size_t scene = 0;
        while (scene + 1 < scenes.size() && scenes[scene + 1].first <= time) {
            ++scene;
        }
        SFigures& sf = sceneFigures[scene];
        sf.ms.push_back(frameMs);
        sf.floorMs.push_back(frameFloorMs);
        sf.ratio.push_back(frameMs / frameFloorMs);
        sf.layers.push_back(TotalLayers(frameKinds));
        for (int kind = 0; kind < kDrawKinds; ++kind) {
            sf.kindLayers[kind] += frameKinds[kind];
        }
        // Reference rows: nothing at all, one full-screen layer of each kind, and the costs
        // that the floor leaves out.
        emptyMs.push_back(TimeLayers(m_area, SKindLayers{}, texture));
        for (int kind = 0; kind < kDrawKinds; ++kind) {
            referenceMs[kind].push_back(TimeLayers(m_area, OneLayer(kind), texture));
        }
        SKindLayers smallDraw{};
        smallDraw[DrawKind(true, kBlendAlpha, kDepthNone)] = 0.01;
        effectFrameMs.push_back(TimeEffectFrame(m_area, texture));
        smallDrawMs.push_back(TimeLayers(m_area, smallDraw, texture));
        tilesOnePairMs.push_back(TimeTiles(m_area, false));
        tilesPairEachMs.push_back(TimeTiles(m_area, true));
        bigPictureMs.push_back(TimeLayers(m_area, OneLayer(DrawKind(true, 0, 0)), bigTexture));
        meshFilledMs.push_back(TimeMesh(m_area, false));
        meshLinesMs.push_back(TimeMesh(m_area, true));
    }
    player.StopAll();
    DrawKinds().Release();
    const GLuint names[2] = {texture, bigTexture};
    glDeleteTextures(2, names);

    std::printf("\neffects at %s, frames sampled at %d fps; CPU ms of the whole process per frame "
                "(rasterizer threads included)\n"
                "  layers: pixels drawn (GL_SAMPLES_PASSED, exact) over the area's %.0f, with the "
                "pixels that failed the depth test\n"
                "  kinds: t textured; + additive, a alpha blending; p depth passed, f depth "
                "failed; - none\n"
                "  floor: the same layers of each kind drawn bare, full-screen, CPU ms; ratio: "
                "median of frame / floor\n",
                m_sizeText.c_str(), rate, pixelsPerLayer);
    if (unpaired > 0) {
        std::printf("  %d effect frames drew differently when counted again: their depth-tested "
                    "pixels all count as passed\n",
                    unpaired);
    }
    PrintFiguresHead("effect");
    std::vector<std::pair<std::string, double>> ratios;
    for (const auto& entry : figures) {
        PrintFigures(m_names[entry.first], entry.second);
        // An effect that draws nothing (VIEWPORT) has no pixel work to hold against a floor.
        if (Median(entry.second.layers) > 0.0 || m_names[entry.first] == "CLEAR") {
            ratios.emplace_back(m_names[entry.first], Median(entry.second.ratio));
        }
    }
    PrintFiguresHead("scene");
    for (const auto& entry : sceneFigures) {
        PrintFigures(entry.first < scenes.size() ? scenes[entry.first].second : "show",
                     entry.second);
    }
    const double bare = Median(referenceMs[0]);
    std::printf("  reference, one full-screen layer, CPU: bare (---) %.3f ms; nothing drawn %.3f "
                "ms",
                bare, Median(emptyMs));
    for (int kind = 1; kind < kDrawKinds; ++kind) {
        std::printf("; %s %.2f", KindName(kind).c_str(), Median(referenceMs[kind]) / bare);
    }
    std::printf(" x bare\n  reference, what the floor leaves out: attribute push and pop around a "
                "textured, blended draw of 1%% of the area %.3f ms (the draw alone %.3f ms); one "
                "blended layer of 16 x 16 tiles in one glBegin/glEnd pair %.3f ms, in a pair per "
                "tile with its colour set before it %.3f ms; one textured layer from a 1024 x 512 "
                "picture %.2f x the 256 x 256 one; 640 triangles filled %.3f ms, as lines %.3f "
                "ms\n",
                Median(effectFrameMs), Median(smallDrawMs), Median(tilesOnePairMs),
                Median(tilesPairEachMs), Median(bigPictureMs) / Median(referenceMs[1]),
                Median(meshFilledMs), Median(meshLinesMs));
    for (const auto& entry : ratios) {
        PrintBudget("GL " + m_sizeText + ": " + entry.first + " frame / exact floor (CPU)",
                    entry.second, "%.2f", std::atof(Option("budget-ratio", "1.3").c_str()), true);
    }
}

int CPlaybackBench::Run() {
    // As the show does before it opens the GL (runtime/Show.cpp).
    if (Option("keep-memory", "1") == "1") {
        KeepFreedMemoryForRendering();
    }
    m_sizeText = Option("size", "640x360");
    if (!ParseSize(m_sizeText, m_width, m_height)) {
        std::fprintf(stderr, "bad --size %s\n", m_sizeText.c_str());
        return 2;
    }
    const std::string mode = Option("mode", "both");
    const std::string dataDir = Option("data", BRIMSEL_SOURCE_DATA_DIR);
    m_dataDir = dataDir;
    m_state.textures.SetDataDir(dataDir);
    for (const SRegistration& r : m_state.effects) {
        m_names.push_back(r.name);
    }
    if (!LoadShow(dataDir, m_state.variables.scriptFile, m_names, m_timeline)) {
        return 1;
    }
    std::unique_ptr<CDisplay> display = CreateHeadlessDisplay();
    SDisplayConfig config;
    config.width = m_width;
    config.height = m_height;
    std::string error;
    if (!display->Open(config, error) || !m_area.Create(m_width, m_height, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%s, %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    for (const SRegistration& r : m_state.effects) {
        if (r.effect->Init(m_width, m_height) != 0) {
            std::fprintf(stderr, "effect %s failed to initialise: %s\n", r.name.c_str(),
                         m_state.textures.LastError().c_str());
            return 1;
        }
    }
    if (mode == "show" || mode == "both") {
        PlayShow(std::max(1, std::atoi(Option("show-fps", "60").c_str())));
    }
    if (mode == "effects" || mode == "both") {
        MeasureEffects(std::max(1, std::atoi(Option("rate", "10").c_str())));
    }
    m_state.textures.Clear();
    m_area.Destroy();
    return 0;
}

} // namespace

// Takes the place of the runtime's show loop (runtime/Show.cpp), which is then not linked in.
int RunShow(SRuntimeState& state, const SShowRequest& request) {
    CPlaybackBench bench(state, request.instance->argc, request.instance->argv);
    return bench.Run();
}

int main(int argc, char** argv) {
    const SInstance instance{argc, argv};
    return DemoMain(&instance);
}
