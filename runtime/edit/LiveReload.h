// The edit mode's bookkeeping: which files the playing show depends on (its script, its
// pictures, its music), which of them changed on disk, the script read again when it did, and
// the errors to keep on screen until the next good save. It touches neither GL nor the
// effects: the show applies what it reports (a new player at the same time, pictures uploaded
// again) and tells it how a picture's reload went.
#pragma once

#include "FileWatcher.h"
#include "Timeline.h"

#include <string>
#include <vector>

struct SScriptSource {
    std::string path;        // the file read
    std::string displayName; // its name in messages
    std::vector<std::string> effectNames;
    std::vector<STimelineParam> params;
};

struct SReloadChanges {
    bool script = false;   // the script changed on disk and was read again
    bool scriptOk = false; // ... without errors: `timeline` is what now plays
    STimeline timeline;
    std::vector<SDiagnostic> diagnostics; // of the new reading, errors and warnings
    std::vector<std::string> pictures;    // pictures changed on disk, in watch order
    std::vector<std::string> others;      // other files changed on disk (the music)
};

class CLiveReload {
public:
    CLiveReload(SScriptSource script, int intervalMs = 200);

    // Adds files whose changes Poll reports among `pictures` or `others`.
    void WatchPictures(const std::vector<std::string>& paths);
    // The music file the playing script names, in place of the one watched before (none
    // when `path` is empty): a script that names other music leaves the old file unwatched.
    void WatchMusic(const std::string& path);
    // What changed on disk, at most once per interval; the script is read again here. A
    // script with errors leaves its errors on screen; the next good one clears them. A script
    // that ends at or before `showTime` (ms), where the show has already been, is kept from
    // playing in the same way: it is most often a save caught halfway.
    SReloadChanges Poll(CFileWatcher::TTime now, int showTime);
    // The show could not take up the script Poll found good (the music it names does not
    // load): `why` stays on screen as its error until the next good save.
    void ScriptRefused(const SDiagnostic& why);
    // How reading a changed picture or music file went: `error` (the line to show) empty for
    // success, which clears the line that an earlier reading of it left.
    void FileRead(const std::string& path, const std::string& error);
    // What stays on screen while something failed to load: the script's first errors, then
    // one line per other file that did not load. Empty when everything loaded.
    std::vector<std::string> ErrorLines() const;

    // Errors of a script shown at most, before "and N more errors".
    static constexpr size_t kShownErrors = 8;

private:
    struct SFileError {
        std::string path;
        std::string error;
    };

    SScriptSource m_script;
    CFileWatcher m_watcher;
    std::vector<std::string> m_pictures;
    std::string m_music;
    std::vector<std::string> m_scriptErrors;
    std::vector<SFileError> m_fileErrors;
};
