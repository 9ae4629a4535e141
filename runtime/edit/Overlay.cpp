/*
 * Builds the overlay's text in two steps. OverlayState copies what the player is running into
 * plain data, with parameter values already turned into text, and OverlayLines lays that data out
 * in columns. ErrorLines stands apart and shortens a list of diagnostics for the screen.
 */
#include "Overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string OverlayNumber(float value) {
    char text[48];
    const double magnitude = std::fabs(static_cast<double>(value));
    // Plain decimals where they stay short, as the script writes them; exponents beyond.
    const bool plain = magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 1e7);
    // Adds digits until the text reads back as the same float: 0.7 gives "1" with no decimals,
    // which fails, then "0.7", which matches. Nine significant digits are enough for any float,
    // and twelve decimals reach that many even at 1e-4. NaN equals nothing, so it runs through the
    // whole loop and still ends as text.
    for (int digits = plain ? 0 : 1; digits <= (plain ? 12 : 9); ++digits) {
        std::snprintf(text, sizeof text, plain ? "%.*f" : "%.*g", digits,
                      static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

SOverlayState OverlayState(const CTimelinePlayer& player, const STimelineTempo& tempo, int time,
                           bool paused) {
    SOverlayState state;
    state.time = time;
    state.paused = paused;
    state.tempo = tempo;
    for (const CTimelinePlayer::SRunningEffect& running : player.Running()) {
        SOverlayEffect effect;
        effect.name = running.name;
        effect.layer = running.layer;
        effect.line = running.line;
        for (const STimelineEvent& event : running.params) {
            effect.params.push_back({event.param, event.type == ETimelineEventType::Int
                                                      ? std::to_string(event.intValue)
                                                      : OverlayNumber(event.floatValue)});
        }
        state.running.push_back(effect);
    }
    return state;
}

std::vector<std::string> OverlayLines(const SOverlayState& state) {
    std::vector<std::string> lines;
    std::string head = FormatTimelineTime(std::max(0, state.time));
    if (state.tempo.milliBpm > 0) {
        head += "  " + FormatMusicalPosition(MusicalPosition(state.tempo, std::max(0, state.time)));
    }
    if (state.paused) {
        head += "  paused";
    }
    lines.push_back(head);
    size_t nameWidth = 0;
    for (const SOverlayEffect& effect : state.running) {
        nameWidth = std::max(nameWidth, effect.name.size());
    }
    for (const SOverlayEffect& effect : state.running) {
        char layer[32];
        std::snprintf(layer, sizeof layer, "layer %3d  ", effect.layer);
        // Names are padded to the longest one so that the columns line up; as nameWidth is the
        // maximum, the subtraction cannot wrap.
        std::string line = layer + effect.name + std::string(nameWidth - effect.name.size(), ' ');
        if (effect.line > 0) {
            char where[32];
            std::snprintf(where, sizeof where, "  line %-4d", effect.line);
            line += where;
        }
        for (const SOverlayParam& param : effect.params) {
            line += " " + param.name + "=" + param.value;
        }
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> ErrorLines(const std::vector<SDiagnostic>& diagnostics, size_t shown) {
    std::vector<std::string> lines;
    size_t errors = 0;
    for (const SDiagnostic& d : diagnostics) {
        if (d.warning) {
            continue;
        }
        if (errors < shown) {
            lines.push_back(d.Format());
        }
        // Counts the errors beyond the limit too: ten errors with `shown` at 8 give eight lines
        // and "and 2 more errors".
        ++errors;
    }
    if (errors > shown) {
        const size_t more = errors - shown;
        lines.push_back("and " + std::to_string(more) +
                        (more == 1 ? " more error" : " more errors"));
    }
    return lines;
}
