// A file written under a hidden name of its own beside the name it is for, that replaces what
// stands under that name only once it is complete: the file a video export's encoder writes.
#pragma once

#include "Process.h"

#include <cstdint>
#include <string>

class CPartialFile {
public:
    CPartialFile() = default;
    // Removed when it goes, unless it was committed.
    ~CPartialFile();
    CPartialFile(const CPartialFile&) = delete;
    CPartialFile& operator=(const CPartialFile&) = delete;

    // Creates ".NAME.XXXXXX.partial" beside `target`, exclusively and without following a
    // link, and notes what stands under the target now. False with the system's reason.
    bool Create(const std::string& target, std::string& reason);
    // The file's descriptor, open for writing.
    int Fd() const { return m_fd.Get(); }
    // Renames the file onto the target, which must be as it was when the file was created:
    // of two exports to one name at once, only the first to finish keeps its file. While
    // looking and renaming, the target's folder is locked against other exports. False with
    // a reason (and the file stays to be removed). `replaced`: a file stood there.
    bool Commit(std::string& reason, bool& replaced);

private:
    // What stood under a name: nothing, or a file of this identity.
    struct SFileId {
        bool exists = false;
        uint64_t device = 0;
        uint64_t inode = 0;
        bool operator==(const SFileId& other) const {
            return exists == other.exists &&
                   (!exists || (device == other.device && inode == other.inode));
        }
    };
    static SFileId IdOf(const std::string& path);

    CFd m_fd;
    std::string m_path;
    std::string m_dir;
    std::string m_target;
    SFileId m_before;
    bool m_committed = false;
};
