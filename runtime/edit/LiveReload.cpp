/*
 * Sorts the paths that changed on disk into script, pictures and others, reads a changed script
 * again at once, and keeps the error lines for the screen. Poll replaces the script's lines at
 * each reading, while FileRead and ScriptRefused bring back what the caller found when it applied
 * the changes.
 */
#include "LiveReload.h"

#include "Overlay.h"

#include <algorithm>
#include <utility>

CLiveReload::CLiveReload(SScriptSource script, int intervalMs)
    : m_script(std::move(script)), m_watcher(intervalMs) {
    m_watcher.Watch(m_script.path);
}

void CLiveReload::WatchPictures(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        m_watcher.Watch(path);
        if (std::find(m_pictures.begin(), m_pictures.end(), path) == m_pictures.end()) {
            m_pictures.push_back(path);
        }
    }
}

// An empty path stops the watching. The same path again returns early, because watching it anew
// would take a fresh baseline and lose a change not yet reported.
void CLiveReload::WatchMusic(const std::string& path) {
    if (path == m_music) {
        return;
    }
    if (!m_music.empty()) {
        m_watcher.Unwatch(m_music);
    }
    m_music = path;
    if (!m_music.empty()) {
        m_watcher.Watch(m_music);
    }
}

SReloadChanges CLiveReload::Poll(CFileWatcher::TTime now, int showTime) {
    SReloadChanges changes;
    for (const std::string& path : m_watcher.Poll(now)) {
        if (path == m_script.path) {
            changes.script = true;
        } else if (std::find(m_pictures.begin(), m_pictures.end(), path) != m_pictures.end()) {
            changes.pictures.push_back(path);
        } else {
            changes.others.push_back(path);
        }
    }
    if (changes.script) {
        changes.scriptOk = LoadTimeline(m_script.path, m_script.displayName, m_script.effectNames,
                                        m_script.params, changes.timeline, changes.diagnostics);
        // A script that plays nothing, or ends where the show has already been, would end
        // the show at once (a window would stand still at the new end): it is kept from
        // playing like one with errors, and the show plays on to take the next save where it
        // is then.
        const int end = changes.timeline.EndTime();
        // With the show at 5000 ms, a script ending at 5000 is refused and one ending at 5001
        // plays. The max also refuses an empty script when showTime is negative.
        if (changes.scriptOk && end <= std::max(0, showTime)) {
            SDiagnostic early;
            early.file = m_script.displayName;
            early.message = end <= 0 ? "the script plays nothing (it ends at 0:00.000)"
                                     : "the script ends at " + FormatTimelineTime(end) +
                                           ", before " + FormatTimelineTime(showTime) +
                                           " where the show is: the previous script plays on";
            changes.diagnostics.push_back(early);
            changes.scriptOk = false;
        }
        // The :: picks the free function over the member of the same name. It leaves warnings out,
        // so a good reading gives an empty list and clears the old lines.
        m_scriptErrors = ::ErrorLines(changes.diagnostics, kShownErrors);
    }
    return changes;
}

void CLiveReload::ScriptRefused(const SDiagnostic& why) {
    m_scriptErrors = ::ErrorLines({why}, kShownErrors);
}

void CLiveReload::FileRead(const std::string& path, const std::string& error) {
    // The old line goes first, so a path has at most one line, and a repeated failure moves to the
    // end.
    auto found = std::find_if(m_fileErrors.begin(), m_fileErrors.end(),
                              [&path](const SFileError& e) { return e.path == path; });
    if (found != m_fileErrors.end()) {
        m_fileErrors.erase(found);
    }
    if (!error.empty()) {
        m_fileErrors.push_back({path, error});
    }
}

std::vector<std::string> CLiveReload::ErrorLines() const {
    std::vector<std::string> lines = m_scriptErrors;
    for (const SFileError& e : m_fileErrors) {
        lines.push_back(e.error);
    }
    return lines;
}
