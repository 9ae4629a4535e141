// libFuzzer target: the timeline parser, checker and player on arbitrary bytes. Every input must
// end in a timeline or a list of errors; a crash, a hang, an error-free result that reports
// errors, a music position that does not map back to itself, or a player that Prepares a
// running effect or Ends a stopped one is a finding.
#include "DemoGL.h"
#include "Timeline.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Traps when the player breaks the Prepare ... End pairing of a use.
class CPairingEffect : public CEffect {
public:
    int Prepare() override {
        if (m_running) {
            __builtin_trap();
        }
        m_running = true;
        return 0;
    }
    int End() override {
        if (!m_running) {
            __builtin_trap();
        }
        m_running = false;
        return 0;
    }
    void RenderFrame(long) override {
        if (!m_running) {
            __builtin_trap();
        }
    }
    bool m_running = false;
};

void Play(CTimelinePlayer& player, const STimeline& timeline, int from) {
    player.Seek(from);
    for (const STimelineEvent& event : timeline.events) {
        if (event.time < from) {
            continue;
        }
        player.Advance(event.time);
        if (player.Finished(event.time)) {
            break;
        }
        player.Render(event.time);
    }
    player.Advance(timeline.EndTime());
    if (!player.Finished(timeline.EndTime()) || !player.RunningEffects().empty()) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> names = {"CLEAR", "VIEWPORT", "FADE", "MENGER", "LIFE2D"};
    const std::vector<STimelineParam> params = {{"CLEAR", "CLEARCOLOR", ETimelineParamType::Int},
                                                {"FADE", "SPEED", ETimelineParamType::Float},
                                                {"LIFE2D", "SPEED", ETimelineParamType::Int}};
    std::string text(reinterpret_cast<const char*>(data), size);
    STimeline timeline;
    std::vector<SDiagnostic> diagnostics;
    bool ok = ParseTimeline(text, "fuzz.zaplex", names, timeline, diagnostics);
    bool anyError = std::any_of(diagnostics.begin(), diagnostics.end(),
                                [](const SDiagnostic& d) { return !d.warning; });
    if (ok == anyError) {
        __builtin_trap();
    }
    for (const SDiagnostic& diagnostic : diagnostics) {
        if (diagnostic.Format().empty()) {
            __builtin_trap();
        }
    }
    if (!ok) {
        return 0;
    }
    for (size_t i = 0; i < timeline.events.size(); ++i) {
        const STimelineEvent& event = timeline.events[i];
        if (event.time < 0 || (i > 0 && event.time < timeline.events[i - 1].time)) {
            __builtin_trap();
        }
    }
    if (timeline.tempo.milliBpm != 0) {
        // Each event's time falls in the sixteenth its position names, and the next one starts
        // after it.
        for (const STimelineEvent& event : timeline.events) {
            const SMusicalPosition at = MusicalPosition(timeline.tempo, event.time);
            int start = -1;
            if (!MusicalTimeMs(timeline.tempo, at, start) || start > event.time) {
                __builtin_trap();
            }
            SMusicalPosition next = at;
            if (++next.sixteenth > 4) {
                next.sixteenth = 1;
                if (++next.beat > timeline.tempo.beatsPerBar) {
                    next.beat = 1;
                    ++next.bar;
                }
            }
            int nextStart = -1;
            if (MusicalTimeMs(timeline.tempo, next, nextStart) && nextStart <= event.time) {
                __builtin_trap();
            }
        }
    }
    LintTimeline(timeline, params, diagnostics);

    std::vector<CPairingEffect> effects(names.size());
    CTimelinePlayer player(timeline, [&](const std::string& name) -> CEffect* {
        auto found = std::find(names.begin(), names.end(), name);
        return found == names.end() ? nullptr : &effects[found - names.begin()];
    });
    Play(player, timeline, 0);
    Play(player, timeline, timeline.EndTime() / 2);
    player.StopAll();
    return 0;
}
