// The timeline script: which registered effect runs when, on which layer, and which named
// parameters it is sent. This file holds the parser, the checker and the player; the frame loop,
// --check and --start call them. The player calls only CEffect slots: no GL, no window.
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
// - All events at or before a frame's time are applied, in file order, before that frame is
//   drawn. The frame at the end time is not drawn.
// - Seeking to time T (--start T, the player's seek keys) first Ends every running effect, then
//   delivers every parameter sent at or before T in file order and Prepares, at their place in
//   that order, the effects that run at T; effects started and stopped again before T are not
//   touched. The effects then stand as if the show had played up to T.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CEffect;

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
// effect does not take or takes through the other receive slot (g_effectParams), a stop of an
// effect that is not running, a start that moves a running effect to another layer, events
// after the end event, and a script without an end event. Meant for a timeline that parsed
// without errors.
void LintTimeline(const STimeline& timeline, std::vector<SDiagnostic>& warnings);

// Reads the script at `path`, parses it under the name `displayName` and, if it parsed, lints
// it. `diagnostics` receives everything in line order; a missing or unreadable file gives the
// single line "path: cannot open: reason" (or "cannot read"). Returns false on any error; the
// warnings alone do not stop the show. This is --check in one call.
bool LoadTimeline(const std::string& path, const std::string& displayName,
                  const std::vector<std::string>& effectNames, STimeline& timeline,
                  std::vector<SDiagnostic>& diagnostics);

// Plays a parsed timeline on the registered effects. The frame loop of a show:
//
//   CTimelinePlayer player(timeline, lookup);
//   player.Seek(startTime);              // 0, or --start
//   for (;;) {
//       int t = clock;                   // milliseconds
//       player.Advance(t);
//       if (player.Finished(t)) break;   // every effect has had End
//       player.Render(t);
//   }
//   player.StopAll();                    // quit or error: harmless when already finished
class CTimelinePlayer {
public:
    // `lookup` maps a registration name to its effect; it is asked once per name here. A name it
    // answers with nullptr is skipped when played. The player keeps its own copy of `timeline`.
    CTimelinePlayer(const STimeline& timeline, std::function<CEffect*(const std::string&)> lookup);

    // Ends every running effect, then brings the effects to where playback would have them at
    // `time` (see above). Seeking at or past the end leaves the show finished with nothing
    // running and no effect Prepared.
    void Seek(int time);
    // Applies, in file order, every event not yet applied whose time is at or before `time`.
    // Reaching the end ends every running effect.
    void Advance(int time);
    // RenderFrame(time) of each running effect, lower layer first.
    void Render(int time);
    // Ends every running effect, lower layer first. Calling it again does nothing.
    void StopAll();
    // True when `time` is at or past the show's end: that frame is not drawn.
    bool Finished(int time) const;

    // The running effects' names in drawing order (for the frame statistics and tests).
    std::vector<std::string> RunningEffects() const;

private:
    struct SRunning {
        int effect; // index into m_effects
        int layer;
        int order; // start order: breaks ties within a layer
    };

    void ApplyEvent(int index);
    void StartEffect(int effect, int layer);
    void StopEffect(int effect);
    void Deliver(const STimelineEvent& event, int effect);
    int RunningIndex(int effect) const;

    STimeline m_timeline;
    std::vector<std::string> m_names; // distinct effect names in the timeline
    std::vector<CEffect*> m_effects;  // parallel to m_names
    std::vector<int> m_eventEffect;   // per event: index into m_effects, -1 for End
    size_t m_playable = 0;            // events before the first end event
    std::vector<SRunning> m_running;  // in drawing order
    size_t m_next = 0;                // first event not yet applied
    int m_nextOrder = 0;
    bool m_ended = false;
};
