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
// - Two declarations take no time, each at most once, anywhere in the script:
//     music FILE             the soundtrack module, a path relative to the data folder that
//                            stays inside it (no leading '/', no ".." component). Without a
//                            music line the show plays silent.
//     tempo BPM BEATS        the beat grid: BPM beats a minute (up to three decimals, 1 to
//                            1000), BEATS beats a bar (1 to 32). On the lines after it a time
//                            may be a music position @BAR.BEAT or @BAR.BEAT.SIXTEENTH, all
//                            counted from 1: @1.1 is 0 ms, and a position is
//                            ((BAR-1)*BEATS + BEAT-1) * 60000/BPM + (SIXTEENTH-1) * 15000/BPM
//                            milliseconds, rounded to the nearest (halves up).
// - A script is a regular file of at most kTimelineMaxBytes. At most kTimelineMaxListed errors
//   and as many warnings are listed, in line order; one closing line counts the rest.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// 4 MiB: some 250 times the show's own script, and what a 32-bit line count and the error
// listing stay far from.
constexpr size_t kTimelineMaxBytes = 4u * 1024u * 1024u;
// Errors listed at most, and as many warnings: a file of junk gives a screenful, not millions.
constexpr int kTimelineMaxListed = 50;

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

// The beat grid a tempo line declares.
struct STimelineTempo {
    int milliBpm = 0;    // beats per minute x 1000 (BPM has up to three decimals); 0 = no tempo
    int beatsPerBar = 0; // 1 to 32
    int line = 0;        // the tempo line; 0 = none
    double Bpm() const { return milliBpm / 1000.0; }
};

// A music position on a beat grid, every part counted from 1.
struct SMusicalPosition {
    int bar = 1;
    int beat = 1;      // 1 to beatsPerBar
    int sixteenth = 1; // 1 to 4 within the beat
};

struct STimeline {
    std::string file;     // the name diagnostics use
    std::string music;    // soundtrack module, relative to the data folder; "" = silent
    int musicLine = 0;    // the music line; 0 = none
    STimelineTempo tempo; // milliBpm 0 when the script declares no beat grid
    std::vector<STimelineEvent> events; // in file order, times never decreasing
    // Milliseconds at which the show ends: the first end event's time, or without one the last
    // event's time (0 for a script with no events).
    int EndTime() const;
    // The distinct effects that a start event before the end runs, in the order of their first
    // start: the effects the show uses.
    std::vector<std::string> StartedEffects() const;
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

// Milliseconds of `position` on the grid of `tempo`, rounded to the nearest (halves up). False
// without a grid, for a beat or sixteenth outside its range, a bar below 1, or past 2^31 - 1 ms.
bool MusicalTimeMs(const STimelineTempo& tempo, const SMusicalPosition& position, int& ms);
// The position playing at `ms` (0 or above) on a declared grid: the last sixteenth whose time
// (rounded as above) is at or before `ms`, so MusicalPosition of MusicalTimeMs is the position.
SMusicalPosition MusicalPosition(const STimelineTempo& tempo, int ms);
// "@BAR.BEAT.SIXTEENTH", the way the script writes a position, e.g. "@12.3.1".
std::string FormatMusicalPosition(const SMusicalPosition& position);

// Parses a whole script. `file` names it in the diagnostics; `effectNames` are the registered
// effect names. Every bad line gives one error and the parse goes on, so all errors are listed
// at once (up to kTimelineMaxListed); `timeline` receives the good lines. Returns false if there
// was any error, in which case nothing should play.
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

// Reads the script at `path`, parses it under the name `displayName` and lints what parsed, so
// that errors and warnings come in one pass. `diagnostics` receives them in line order; a
// file that is missing, unreadable, not a regular file (a FIFO, a device, a folder) or larger
// than kTimelineMaxBytes gives a single line "path: reason". Returns false on any error, and
// then leaves `timeline` as it was: a script can be loaded while another one plays. The
// warnings alone do not stop the show. This is --check in one call.
bool LoadTimeline(const std::string& path, const std::string& displayName,
                  const std::vector<std::string>& effectNames,
                  const std::vector<STimelineParam>& params, STimeline& timeline,
                  std::vector<SDiagnostic>& diagnostics);
