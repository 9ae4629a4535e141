// Plays a timeline: the running effects in drawing order, the events applied as show time
// passes, and seeking by replaying the script up to a time without drawing.
#include "TimelinePlayer.h"

#include "DemoGL.h"

#include <algorithm>

// Gives each distinct effect name one index, shared by m_names, m_effects and m_lastParams, which
// grow together. m_eventEffect gets one entry per event, End included, so that an event's index
// also finds its effect. Names used only after the first End are looked up too.
CTimelinePlayer::CTimelinePlayer(const STimeline& timeline,
                                 std::function<CEffect*(const std::string&)> lookup)
    : m_timeline(timeline) {
    m_playable = m_timeline.events.size();
    for (size_t i = 0; i < m_timeline.events.size(); ++i) {
        const STimelineEvent& event = m_timeline.events[i];
        if (event.type == ETimelineEventType::End) {
            // i only grows, so min keeps the first End: with End at 5 and 8, m_playable stays 5.
            m_playable = std::min(m_playable, i);
            m_eventEffect.push_back(-1);
            continue;
        }
        auto found = std::find(m_names.begin(), m_names.end(), event.effect);
        if (found == m_names.end()) {
            m_names.push_back(event.effect);
            m_effects.push_back(lookup ? lookup(event.effect) : nullptr);
            m_lastParams.emplace_back();
            found = m_names.end() - 1;
        }
        m_eventEffect.push_back(static_cast<int>(found - m_names.begin()));
    }
}

// Makes two passes over the events up to `time`: the first finds the start, if any, that still
// holds for each effect, the second replays parameters and those starts in file order. With A
// started at 0, stopped at 1000 and started again at 2000, Seek(2500) Prepares A once, for the
// last start, and Seek(1500) not at all.
void CTimelinePlayer::Seek(int time) {
    StopAll();
    m_nextOrder = 0;
    m_ended = false;
    for (std::vector<size_t>& params : m_lastParams) {
        params.clear();
    }
    size_t last = 0;
    while (last < m_playable && m_timeline.events[last].time <= time) {
        ++last;
    }
    bool past = time >= m_timeline.EndTime();
    // The start that has an effect running at `time`: later starts and stops supersede it.
    std::vector<int> runningFrom(m_effects.size(), -1);
    for (size_t i = 0; i < last; ++i) {
        const STimelineEvent& event = m_timeline.events[i];
        if (event.type == ETimelineEventType::Start) {
            runningFrom[m_eventEffect[i]] = static_cast<int>(i);
        } else if (event.type == ETimelineEventType::Stop) {
            runningFrom[m_eventEffect[i]] = -1;
        }
    }
    for (size_t i = 0; i < last; ++i) {
        const STimelineEvent& event = m_timeline.events[i];
        int effect = m_eventEffect[i];
        if (event.type == ETimelineEventType::Start) {
            // At or past the end no start is replayed, though parameters are still delivered
            // below.
            if (!past && runningFrom[effect] == static_cast<int>(i)) {
                StartEffect(effect, event.layer, event.line);
            }
        } else if (event.type != ETimelineEventType::Stop) {
            Deliver(event, effect);
        }
    }
    // Advance carries on with the first event later than `time`, so nothing replayed here is
    // applied twice.
    m_next = last;
    m_ended = past;
}

void CTimelinePlayer::Advance(int time) {
    if (m_ended) {
        return;
    }
    while (m_next < m_playable && m_timeline.events[m_next].time <= time) {
        ApplyEvent(static_cast<int>(m_next++));
    }
    // Checked after the events are applied, so an effect started at the end time itself gets
    // Prepare and then End at once.
    if (time >= m_timeline.EndTime()) {
        StopAll();
        m_ended = true;
    }
}

void CTimelinePlayer::Render(int time, const std::function<void()>& afterEach) {
    // m_running is walked in place, so neither RenderFrame nor afterEach may start or stop effects
    // on this player.
    for (const SRunning& running : m_running) {
        if (CEffect* effect = m_effects[running.effect]) {
            effect->RenderFrame(time);
            if (afterEach) {
                afterEach();
            }
        }
    }
}

void CTimelinePlayer::StopAll() {
    std::vector<SRunning> running;
    // The list is emptied before the first End runs, so a second call, or one made from within
    // End, finds nothing to stop.
    running.swap(m_running);
    for (const SRunning& entry : running) {
        if (CEffect* effect = m_effects[entry.effect]) {
            effect->End();
        }
    }
}

bool CTimelinePlayer::Finished(int time) const {
    // m_ended keeps the show finished even for an earlier `time`, until a Seek to before the end
    // clears it.
    return m_ended || time >= m_timeline.EndTime();
}

std::vector<std::string> CTimelinePlayer::RunningEffects() const {
    std::vector<std::string> names;
    for (const SRunning& running : m_running) {
        names.push_back(m_names[running.effect]);
    }
    return names;
}

std::vector<CTimelinePlayer::SRunningEffect> CTimelinePlayer::Running() const {
    std::vector<SRunningEffect> running;
    for (const SRunning& entry : m_running) {
        SRunningEffect effect;
        effect.name = m_names[entry.effect];
        effect.layer = entry.layer;
        effect.line = entry.line;
        for (size_t index : m_lastParams[entry.effect]) {
            effect.params.push_back(m_timeline.events[index]);
        }
        running.push_back(effect);
    }
    return running;
}

void CTimelinePlayer::ApplyEvent(int index) {
    const STimelineEvent& event = m_timeline.events[index];
    int effect = m_eventEffect[index];
    switch (event.type) {
    case ETimelineEventType::Start:
        StartEffect(effect, event.layer, event.line);
        break;
    case ETimelineEventType::Stop:
        StopEffect(effect);
        break;
    case ETimelineEventType::Int:
    case ETimelineEventType::Float:
        Deliver(event, effect);
        break;
    case ETimelineEventType::End:
        break;
    }
}

void CTimelinePlayer::StartEffect(int effect, int layer, int line) {
    // Comes first so that a restart gets End before Prepare and an effect is listed at most once,
    // which RunningIndex relies on.
    StopEffect(effect);
    if (m_effects[effect] == nullptr) {
        return;
    }
    m_effects[effect]->Prepare();
    SRunning entry{effect, layer, m_nextOrder++, line};
    // upper_bound places the entry after those of its own layer: a new layer 5 among 0, 5, 5, 9
    // goes in at index 3.
    auto place =
        std::upper_bound(m_running.begin(), m_running.end(), entry,
                         [](const SRunning& a, const SRunning& b) { return a.layer < b.layer; });
    m_running.insert(place, entry);
}

void CTimelinePlayer::StopEffect(int effect) {
    int index = RunningIndex(effect);
    if (index < 0) {
        return;
    }
    m_running.erase(m_running.begin() + index);
    // Needs no null check, since StartEffect lists only effects that are not null.
    m_effects[effect]->End();
}

// `event` must be an element of m_timeline.events, not a copy, because its index comes from its
// address. A parameter sent again replaces its old index in place: SPEED at event 1, COLOR at 2
// and SPEED at 3 leave 3, 2.
void CTimelinePlayer::Deliver(const STimelineEvent& event, int effect) {
    const size_t index = static_cast<size_t>(&event - m_timeline.events.data());
    std::vector<size_t>& params = m_lastParams[effect];
    auto same = std::find_if(params.begin(), params.end(),
                             [&](size_t i) { return m_timeline.events[i].param == event.param; });
    if (same != params.end()) {
        *same = index;
    } else {
        params.push_back(index);
    }
    CEffect* target = m_effects[effect];
    if (target == nullptr) {
        return;
    }
    if (event.type == ETimelineEventType::Int) {
        target->ReceiveInt(event.param.c_str(), event.intValue, event.time);
    } else {
        target->ReceiveFloat(event.param.c_str(), event.floatValue, event.time);
    }
}

int CTimelinePlayer::RunningIndex(int effect) const {
    for (size_t i = 0; i < m_running.size(); ++i) {
        if (m_running[i].effect == effect) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
