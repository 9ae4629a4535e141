// The timeline script as data: its events, the diagnostics about it, and the functions that
// read, parse and check it. Nothing here knows GL, windows or which effects the host has: the
// effect names and the parameters they take are passed in.
//
// The script is plain text, one event a line, times in milliseconds of show time:
//
//   # brimsel.zaplex: the show.   time  event  effect  ...
//   0:00.000  start  CLEAR     layer 0      # clears the frame before anything draws
//   0:00.000  int    CLEAR     CLEARCOLOR 0
//   0:00.000  start  FADE      layer 90
//   0:00.000  float  FADE      SPEED 2000
//   12500     stop   FADE                   # plain milliseconds work too
//   3:05.000  end
//
// - Blank lines are ignored; '#' starts a comment that runs to the end of the line.
// - Fields are separated by spaces or tabs. Keywords are lower case; effect and parameter names
//   are exact and case-sensitive (the names the effects were registered under).
// - A time is whole milliseconds ("12500") or minutes:seconds with up to three decimals
//   ("0:12.5", "0:12.500", "3:05"); seconds have two digits, minutes any number. A time may not
//   be earlier than the time on the line before it, so the file reads top to bottom as the show.
// - Events:
//     start EFFECT layer N   the effect runs from now on, drawn on layer N (a whole number, 0 or
//                            above). Every frame draws the running effects lower layer first;
//                            effects on one layer draw in the order they were started.
//                            Starting calls Prepare. Starting an effect that is already running
//                            restarts it: End, then Prepare, on the layer now given (which may
//                            move it); an effect never runs on two layers at once.
//     stop EFFECT            End is called and the effect is no longer drawn. Stopping an effect
//                            that is not running does nothing.
//     int EFFECT NAME VALUE  sends parameter NAME through ReceiveInt: VALUE is a whole number
//                            that fits 32 bits.
//     float EFFECT NAME VALUE  sends NAME through ReceiveFloat: VALUE is a decimal number,
//                            rounded once to single precision; it must be finite and fit a float.
//                            Parameters reach an effect whether it is running or not (effects
//                            keep them). The receive slot's time argument is the event's time.
//     end                    the show is over: every running effect gets End. Without an end
//                            event the show ends at the time of its last event.
#pragma once

#include <string>
#include <vector>

enum class ETimelineEventType { Start, Stop, Int, Float, End };

struct STimelineEvent {
    int time = 0; // milliseconds of show time
    ETimelineEventType type = ETimelineEventType::End;
    std::string effect; // registration name; empty for End
    int layer = 0;      // Start only
    std::string param;  // Int and Float only
    int intValue = 0;
    float floatValue = 0.0f;
    int line = 0; // 1-based line in the script
};

struct STimeline {
    std::string file;                   // the name diagnostics use
    std::vector<STimelineEvent> events; // in file order, times never decreasing
    // Milliseconds at which the show ends: the first end event's time, or without one the last
    // event's time (0 for a script with no events).
    int EndTime() const;
};

// The receive slot through which an effect takes a parameter.
enum class ETimelineParamType { Int, Float };

// One parameter an effect takes: what the checker compares the int and float events with.
struct STimelineParam {
    std::string effect; // registration name
    std::string name;   // exact and case-sensitive
    ETimelineParamType type = ETimelineParamType::Float;
};

// One error or warning about the script. line 0 = about the file as a whole.
struct SDiagnostic {
    std::string file;
    int line = 0;
    bool warning = false;
    std::string message;
    // "file:line: message" or "file:line: warning: message".
    std::string Format() const;
};

// Parses "12500", "0:12.5", "3:05.000" into milliseconds. False for anything else, negative
// times and times past 2^31 - 1 ms. Also suits a --start argument.
bool ParseTimelineTime(const std::string& text, int& ms);
// "m:ss.mmm", the way the script writes times, e.g. 185000 -> "3:05.000".
std::string FormatTimelineTime(int ms);

// Parses a whole script. `file` names it in the diagnostics; `effectNames` are the registered
// effect names. Every bad line gives one error and the parse goes on, so all errors are listed
// at once; `timeline` receives the good lines. Returns false if there was any error, in which
// case nothing should play.
bool ParseTimeline(const std::string& text, const std::string& file,
                   const std::vector<std::string>& effectNames, STimeline& timeline,
                   std::vector<SDiagnostic>& diagnostics);

// Appends warnings about events that would silently do nothing or surprise: a parameter that its
// effect does not take or takes through the other receive slot (`params` lists every parameter
// of every registered effect), a stop of an effect that is not running, a start that moves a
// running effect to another layer, events after the end event, and a script without an end
// event.
void LintTimeline(const STimeline& timeline, const std::vector<STimelineParam>& params,
                  std::vector<SDiagnostic>& warnings);

// Reads the script at `path`, parses it under the name `displayName` and, if it parsed, lints
// it. `diagnostics` receives everything in line order; a missing or unreadable file gives the
// single line "path: cannot open: reason" (or "cannot read"). Returns false on any error; the
// warnings alone do not stop the show. This is --check in one call.
bool LoadTimeline(const std::string& path, const std::string& displayName,
                  const std::vector<std::string>& effectNames,
                  const std::vector<STimelineParam>& params, STimeline& timeline,
                  std::vector<SDiagnostic>& diagnostics);
