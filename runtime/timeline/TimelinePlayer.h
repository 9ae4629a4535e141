// Plays a parsed timeline on the registered effects. The player calls only the CEffect slots
// Prepare, End, ReceiveInt, ReceiveFloat and RenderFrame: no GL, no window.
//
// - All events at or before a frame's time are applied, in file order, before that frame is
//   drawn. The frame at the end time is not drawn.
// - Seeking to time T (--start T, the player's seek keys) first Ends every running effect, then
//   delivers every parameter sent at or before T in file order and Prepares, at their place in
//   that order, the effects that run at T; effects started and stopped again before T are not
//   touched. The effects then stand as if the show had played up to T.
#pragma once

#include "TimelineScript.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class CEffect;

// The frame loop of a show:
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
    // RenderFrame(time) of each running effect, lower layer first; `afterEach`, when given, is
    // called after each of them (the runtime fixes up the state an effect left there).
    void Render(int time, const std::function<void()>& afterEach = nullptr);
    // Ends every running effect, lower layer first. Calling it again does nothing.
    void StopAll();
    // True when `time` is at or past the show's end: that frame is not drawn.
    bool Finished(int time) const;

    // The running effects' names in drawing order (for the frame statistics and tests).
    std::vector<std::string> RunningEffects() const;

    // A running effect as the show's overlay describes it.
    struct SRunningEffect {
        std::string name;
        int layer = 0;
        int line = 0; // script line of the start that runs it
        // The last int or float event of each parameter the effect has been sent since the
        // last Seek, in the order the parameters were first sent.
        std::vector<STimelineEvent> params;
    };
    // The running effects in drawing order, with what they were last sent.
    std::vector<SRunningEffect> Running() const;

private:
    struct SRunning {
        int effect; // index into m_effects
        int layer;
        int order; // start order: breaks ties within a layer
        int line;  // of the start event
    };

    void ApplyEvent(int index);
    void StartEffect(int effect, int layer, int line);
    void StopEffect(int effect);
    void Deliver(const STimelineEvent& event, int effect);
    int RunningIndex(int effect) const;

    STimeline m_timeline;
    std::vector<std::string> m_names; // distinct effect names in the timeline
    std::vector<CEffect*> m_effects;  // parallel to m_names
    std::vector<int> m_eventEffect;   // per event: index into m_effects, -1 for End
    // Per effect: the index of the last event of each parameter delivered since the last Seek.
    std::vector<std::vector<size_t>> m_lastParams;
    size_t m_playable = 0;           // events before the first end event
    std::vector<SRunning> m_running; // in drawing order
    size_t m_next = 0;               // first event not yet applied
    int m_nextOrder = 0;
    bool m_ended = false;
};
