// The text of the "what runs now" overlay (F2) and of the reload errors shown over the
// picture: pure functions of the player's state, so that what the viewer reads is checked
// without drawing it.
#pragma once

#include "Timeline.h"

#include <string>
#include <vector>

struct SOverlayParam {
    std::string name;
    std::string value; // as the overlay writes it: "600", "0.7"
};

struct SOverlayEffect {
    std::string name;
    int layer = 0;
    int line = 0;                      // script line of the start that runs it; 0 = unknown
    std::vector<SOverlayParam> params; // last value of each parameter sent, in first-sent order
};

struct SOverlayState {
    int time = 0; // milliseconds of show time
    bool paused = false;
    STimelineTempo tempo;                // the script's beat grid; none when milliBpm is 0
    std::vector<SOverlayEffect> running; // in drawing order
};

// A parameter's value as the overlay writes it: the shortest decimal that reads back as the
// same single-precision number ("2000", "0.7"), with an exponent only for very large or very
// small values ("1e+30").
std::string OverlayNumber(float value);

// What the overlay shows of a player at `time`: its running effects in drawing order, each
// with its layer, its start line and the last value of each parameter sent to it.
SOverlayState OverlayState(const CTimelinePlayer& player, const STimelineTempo& tempo, int time,
                           bool paused);

// The first line: "m:ss.mmm", then the music position "@BAR.BEAT.SIXTEENTH" when the script
// declares a tempo, then "paused";
// then one line per running effect: "layer N  NAME  line L  PARAM=VALUE ...".
std::vector<std::string> OverlayLines(const SOverlayState& state);

// The reload errors as they are shown: the first `shown` errors (warnings left out), each
// "file:line: message", then "and N more errors" ("1 more error") when there are more.
std::vector<std::string> ErrorLines(const std::vector<SDiagnostic>& diagnostics, size_t shown);
