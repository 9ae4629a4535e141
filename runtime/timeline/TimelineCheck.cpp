// The checker: warnings about events that parse but would silently do nothing or surprise.
#include "TimelineDiagnostics.h"
#include "TimelineScript.h"

#include <map>

namespace timeline_detail {
namespace {

// Whatever is not Int comes out as "float", so this suits parameter events only: a Stop would be
// called float too.
const char* TypeName(ETimelineEventType type) {
    return type == ETimelineEventType::Int ? "int" : "float";
}

const char* TypeName(ETimelineParamType type) {
    return type == ETimelineParamType::Int ? "int" : "float";
}

} // namespace

void LintScript(const STimeline& timeline, const std::vector<STimelineParam>& params,
                CDiagnosticList& list) {
    auto warn = [&](int line, const std::string& message) { list.Warning(line, message); };
    if (timeline.events.empty()) {
        warn(0, "the script has no events: the show ends at once");
        return;
    }

    struct SState {
        bool running = false;
        int layer = 0;
        int line = 0; // of the start that runs it, or of the stop that ended it
    };
    std::map<std::string, SState> effects;
    int endLine = 0;
    for (const STimelineEvent& event : timeline.events) {
        // Tested before the state is touched, so later events change nothing. A second end lands
        // here too, and `endLine` keeps the first one's line.
        if (endLine != 0) {
            warn(event.line,
                 "after the end of the show (line " + std::to_string(endLine) + "): never played");
            continue;
        }
        SState& state = effects[event.effect];
        switch (event.type) {
        case ETimelineEventType::Start:
            if (state.running && state.layer != event.layer) {
                warn(event.line, event.effect + " is already running on layer " +
                                     std::to_string(state.layer) + " (line " +
                                     std::to_string(state.line) +
                                     "): this start moves it to layer " +
                                     std::to_string(event.layer) + " and restarts it");
            }
            state = {true, event.layer, event.line};
            break;
        case ETimelineEventType::Stop:
            if (!state.running) {
                warn(event.line,
                     "stop " + event.effect + " does nothing: " + event.effect +
                         (state.line == 0 ? " was never started"
                                          : " was stopped on line " + std::to_string(state.line)));
            }
            // Layer 0 is mere filler, as the layer is read only while the effect runs.
            state = {false, 0, event.line};
            break;
        case ETimelineEventType::Int:
        case ETimelineEventType::Float: {
            std::vector<std::string> names;
            const STimelineParam* match = nullptr;
            for (const STimelineParam& param : params) {
                if (event.effect == param.effect) {
                    names.push_back(param.name);
                    // `names` collects every parameter of the effect for the message below, so the
                    // loop goes on after a match; among duplicates the first one decides the type.
                    if (event.param == param.name && match == nullptr) {
                        match = &param;
                    }
                }
            }
            const char* sent = TypeName(event.type);
            // Must precede the test of `match`, which is null in this case as well.
            if (names.empty()) {
                warn(event.line,
                     event.effect + " takes no parameters: " + Quote(event.param) + " is ignored");
            } else if (match == nullptr) {
                std::string list;
                for (const std::string& name : names) {
                    list += (list.empty() ? "" : ", ") + name;
                }
                warn(event.line, event.effect + " takes no parameter " + Quote(event.param) +
                                     ", it is ignored (" + event.effect + " takes " + list + ")");
            } else if ((match->type == ETimelineParamType::Int) !=
                       (event.type == ETimelineEventType::Int)) {
                // The name fits but the type differs: an int event for a float parameter gives
                // "takes P as a float: sent as an int it is ignored".
                warn(event.line, event.effect + " takes " + event.param + " as " +
                                     (match->type == ETimelineParamType::Int ? "an " : "a ") +
                                     TypeName(match->type) + ": sent as " +
                                     (event.type == ETimelineEventType::Int ? "an " : "a ") + sent +
                                     " it is ignored");
            }
            break;
        }
        case ETimelineEventType::End:
            endLine = event.line;
            break;
        }
    }
    if (endLine == 0) {
        const STimelineEvent& last = timeline.events.back();
        warn(last.line, "no end event: the show ends here, at " + FormatTimelineTime(last.time) +
                            ", the time of the last event");
    }
}

} // namespace timeline_detail

// Gathers the warnings in a list of its own, made with the script's file name, and passes them to
// `warnings` at the end.
void LintTimeline(const STimeline& timeline, const std::vector<STimelineParam>& params,
                  std::vector<SDiagnostic>& warnings) {
    timeline_detail::CDiagnosticList list(timeline.file);
    timeline_detail::LintScript(timeline, params, list);
    list.AppendTo(warnings);
}
