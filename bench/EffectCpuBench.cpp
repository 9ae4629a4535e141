// The effects' own CPU cost per frame: the entry routine registers the twenty effects as in the
// program, and this file stands in for the runtime. Its DEMOGL_AppRun Inits every effect, then
// plays the whole show script at a fixed frame rate several times with GL calls going to a layer
// that does nothing (NullGL.cpp), and times each effect's RenderFrame. A frame's cost is its
// fastest pass, which keeps the machine's other work out of the figure; the heaviest frame of the
// show is then held to its budget. Allocations made inside RenderFrame are counted as well.
//
//   brimsel_cpu_bench [--data DIR] [--fps 60] [--passes 5] [--budget-ms 0.5]
#include "BenchSupport.h"
#include "EffectProbe.h"
#include "Entry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Allocations counted while an effect's RenderFrame runs. Replacing the global operator new
// is the only way to see them, and it cannot reach anything but process-wide state; the
// counter is only ever touched on the one thread that plays the show.
struct SAllocationCount {
    bool counting = false;
    long long count = 0;
};

SAllocationCount& Allocations() {
    static SAllocationCount allocations;
    return allocations;
}

struct SRegistered {
    std::string name;
    CEffect* effect;
};

struct SBenchRuntime {
    std::vector<SRegistered> effects;
    std::string scriptFile = "brimsel.zaplex";
    uint32_t nextTexture = 1;
};

SBenchRuntime& Bench() {
    static SBenchRuntime runtime;
    return runtime;
}

// Per effect per frame: the milliseconds of its RenderFrame calls in this frame.
class CCpuProbe : public IFrameProbe {
public:
    explicit CCpuProbe(size_t effects) : m_frameMs(effects, 0.0), m_allocations(effects, 0) {}

    void BeginFrame() { std::fill(m_frameMs.begin(), m_frameMs.end(), -1.0); }

    void BeforeRender(int) override {
        Allocations().count = 0;
        Allocations().counting = true;
        m_began = Clock::now();
    }

    void AfterRender(int effect) override {
        const Clock::time_point ended = Clock::now();
        Allocations().counting = false;
        const double ms = std::chrono::duration<double, std::milli>(ended - m_began).count();
        m_frameMs[effect] = std::max(m_frameMs[effect], 0.0) + ms;
        m_allocations[effect] += Allocations().count;
    }

    // -1 for an effect that did not draw in this frame.
    const std::vector<double>& FrameMs() const { return m_frameMs; }
    const std::vector<long long>& AllocationsSoFar() const { return m_allocations; }

private:
    Clock::time_point m_began;
    std::vector<double> m_frameMs;
    std::vector<long long> m_allocations;
};

std::string TimeText(int ms) {
    return FormatTimelineTime(ms);
}

int RunBench(int argc, char** argv) {
    SBenchRuntime& bench = Bench();
    const std::string dataDir = OptionValue(argc, argv, "data", BRIMSEL_SOURCE_DATA_DIR);
    const int fps = std::max(1, std::atoi(OptionValue(argc, argv, "fps", "60").c_str()));
    const int passes = std::max(1, std::atoi(OptionValue(argc, argv, "passes", "5").c_str()));
    const double budgetMs = std::atof(OptionValue(argc, argv, "budget-ms", "0.5").c_str());

    std::vector<std::string> names;
    for (const SRegistered& r : bench.effects) {
        names.push_back(r.name);
    }
    STimeline timeline;
    if (!LoadShow(dataDir, bench.scriptFile, names, timeline)) {
        return 1;
    }

    // Init in registration order, as the runtime does: the order decides what each effect
    // draws from the shared random generator.
    std::printf("Init, CPU only (pictures are not decoded here)\n");
    for (const SRegistered& r : bench.effects) {
        const Clock::time_point began = Clock::now();
        if (r.effect->Init(1280, 720) != 0) {
            std::fprintf(stderr, "effect %s failed to initialise\n", r.name.c_str());
            return 1;
        }
        std::printf("  %-15s %8.3f ms\n", r.name.c_str(),
                    std::chrono::duration<double, std::milli>(Clock::now() - began).count());
    }

    CCpuProbe probe(bench.effects.size());
    std::vector<CProbeEffect> probes;
    probes.reserve(bench.effects.size());
    for (size_t i = 0; i < bench.effects.size(); ++i) {
        probes.emplace_back(bench.effects[i].effect, static_cast<int>(i), &probe);
    }
    CTimelinePlayer player(timeline, [&](const std::string& name) -> CEffect* {
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                return &probes[i];
            }
        }
        return nullptr;
    });

    // Fastest pass of every frame: the whole frame, and each effect on its own (-1 when the
    // effect does not draw in that frame).
    const double kNone = std::numeric_limits<double>::infinity();
    std::vector<double> frameBest;
    std::vector<std::vector<double>> effectBest(bench.effects.size());
    for (int pass = 0; pass < passes; ++pass) {
        player.Seek(0);
        for (long long n = 0;; ++n) {
            const int time = FrameTime(0, n, fps);
            player.Advance(time);
            if (player.Finished(time)) {
                break;
            }
            probe.BeginFrame();
            player.Render(time);
            double total = 0.0;
            if (frameBest.size() <= static_cast<size_t>(n)) {
                frameBest.push_back(kNone);
                for (std::vector<double>& e : effectBest) {
                    e.push_back(kNone);
                }
            }
            for (size_t e = 0; e < probe.FrameMs().size(); ++e) {
                const double ms = probe.FrameMs()[e];
                if (ms >= 0.0) {
                    total += ms;
                    effectBest[e][n] = std::min(effectBest[e][n], ms);
                }
            }
            frameBest[n] = std::min(frameBest[n], total);
        }
        player.StopAll();
    }

    const long long frames = static_cast<long long>(frameBest.size());
    std::printf("\nRenderFrame, CPU with a GL layer that does nothing: %lld frames at %d fps, "
                "fastest of %d passes per frame\n",
                frames, fps, passes);
    std::printf("  %-15s %7s %12s %12s %10s %14s\n", "effect", "frames", "median ms", "heaviest ms",
                "at", "allocs/frame");
    long long allocations = 0;
    for (size_t e = 0; e < bench.effects.size(); ++e) {
        std::vector<double> drawn;
        double heaviest = 0.0;
        long long heaviestAt = 0;
        for (long long n = 0; n < frames; ++n) {
            const double ms = effectBest[e][n];
            if (ms != kNone) {
                drawn.push_back(ms);
                if (ms > heaviest) {
                    heaviest = ms;
                    heaviestAt = n;
                }
            }
        }
        if (drawn.empty()) {
            continue;
        }
        const long long allocated = probe.AllocationsSoFar()[e];
        allocations += allocated;
        std::printf("  %-15s %7zu %12.4f %12.4f %10s %14.2f\n", bench.effects[e].name.c_str(),
                    drawn.size(), Median(drawn), heaviest,
                    TimeText(FrameTime(0, heaviestAt, fps)).c_str(),
                    static_cast<double>(allocated) / (static_cast<double>(drawn.size()) * passes));
    }

    const auto heaviest = std::max_element(frameBest.begin(), frameBest.end());
    const long long heaviestFrame = heaviest - frameBest.begin();
    std::string running;
    for (size_t e = 0; e < bench.effects.size(); ++e) {
        if (effectBest[e][heaviestFrame] != kNone) {
            char part[64];
            std::snprintf(part, sizeof part, "%s%s %.4f", running.empty() ? "" : ", ",
                          bench.effects[e].name.c_str(), effectBest[e][heaviestFrame]);
            running += part;
        }
    }
    std::printf("\nheaviest frame: %.4f ms at %s (%s); median frame %.4f ms\n", *heaviest,
                TimeText(FrameTime(0, heaviestFrame, fps)).c_str(), running.c_str(),
                Median(frameBest));
    PrintBudget("CPU: heaviest frame of the show, effects' own code (ms)", *heaviest, "%.3f",
                budgetMs, true);
    PrintBudget("CPU: allocations inside RenderFrame over the show",
                static_cast<double>(allocations), "%.0f", 0.0, true);
    return 0;
}

} // namespace

void* operator new(std::size_t size) {
    SAllocationCount& allocations = Allocations();
    if (allocations.counting) {
        ++allocations.count;
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    SAllocationCount& allocations = Allocations();
    if (allocations.counting) {
        ++allocations.count;
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}

void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

// The runtime calls, as far as the benchmark needs them: registrations are kept, texture loads
// hand out handles without decoding anything, the rest is accepted and dropped.
void DEMOGL_SetVariable(int, int) {}
// Variable 4 names the script.
void DEMOGL_SetVariable(int id, const char* value) {
    if (id == 4 && value != nullptr) {
        Bench().scriptFile = value;
    }
}
void DEMOGL_SetVariable(int, bool) {}

int DEMOGL_EffectRegister(CEffect* effect, const char* name) {
    Bench().effects.push_back(SRegistered{name, effect});
    return 0;
}

void DEMOGL_LoadingPBEnable(int, float, float, float, float) {}
void DEMOGL_LoadingPBSetAppearance(bool, bool, unsigned int, unsigned int, float, float, float,
                                   float, float, float, float) {}

int DEMOGL_AppRun(const SInstance* instance, const SStartupDat*, const char*, bool, unsigned char,
                  unsigned char, int) {
    return RunBench(instance->argc, instance->argv);
}

void DEMOGL_AppEnd() {
    Bench().effects.clear();
}
void DEMOGL_ConsoleLogLine(bool, const char*) {}
void DEMOGL_ConsoleLogLineV(bool, const char*, ...) {}

uint32_t DEMOGL_TextureLoad(const char*, int, int, int, int, int, int, bool, bool, int, int, int) {
    return Bench().nextTexture++;
}
int DEMOGL_TextureUpload(uint32_t) {
    return 0;
}
int DEMOGL_TextureUnUpload(uint32_t) {
    return 0;
}

int main(int argc, char** argv) {
    const SInstance instance{argc, argv};
    return DemoMain(&instance);
}
