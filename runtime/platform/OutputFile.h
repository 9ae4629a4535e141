// Files the program writes for its user: hash files, shots, frames, screenshots, videos. What
// already stands under an output's name decides how it is written, so that an output never
// replaces what is not its own:
// - nothing, or a regular file: the new file is written beside it under a hidden temporary
//   name and renamed over it once complete; a failure leaves the earlier file as it was;
// - a FIFO or a character device, named directly or through links (a named pipe, /dev/null,
//   /dev/stdout on a terminal or a pipe): written through, as tee and ffmpeg do;
// - the program's own standard output or error, named through a link (/dev/stdout,
//   /proc/self/fd/1 with the output redirected to a file): written into that stream, after what
//   the program printed there;
// - anything else is refused: a folder, a link to a regular file or to nothing (a link planted
//   under the name would otherwise have the output written wherever it points), a block device,
//   a socket.
#pragma once

#include <cstdio>
#include <string>

enum class EOutputWay {
    Replace,        // written beside and renamed over the name
    Device,         // a FIFO or character device, opened and written through
    StandardOutput, // the program's own standard output
    StandardError,  // the program's own standard error
};

// How `path` would be written; false with the reason ("it is a folder") when it would not be.
bool FindOutputWay(const std::string& path, EOutputWay& way, std::string& reason);

// Checks, before any work is done, that the file `path` can be written: what stands under the
// name is taken (see above) and may be written by this user, and a new file's folder exists and
// takes new files. `replaceOnly`: only a new name or a regular file will do (a video, which is
// written beside its name and renamed over it). False with the reason.
bool CheckOutputFile(const std::string& path, bool replaceOnly, std::string& reason);
// The same for a folder that outputs are written into, made when missing (MakeDirectories): it
// must be a folder this user can add files to, or, when missing, the nearest folder above it
// that exists must be.
bool CheckOutputFolder(const std::string& path, std::string& reason);
// Creates a folder (and its parents) if missing. False with "PATH: reason".
bool MakeDirectories(const std::string& path, std::string& error);

// One output file being written the way its name asks for. A reader, and a failure, only ever
// see the earlier file or the whole new one where the name is replaced.
class COutputFile {
public:
    explicit COutputFile(const std::string& path);
    // A file not committed: a temporary beside the name is removed.
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Null when the output cannot be written; Error then says why.
    std::FILE* File() const { return m_file; }
    // Why the output could not be made or written ("No space left on device"), or "".
    const std::string& Error() const { return m_error; }
    EOutputWay Way() const { return m_way; }
    // Writes what is buffered through, to the disk for a file, and puts a new file in place of
    // the name. False with Error.
    bool Commit();

private:
    void Fail(int error);

    std::string m_path;
    std::string m_temporary; // Replace: the hidden file beside the name until committed
    EOutputWay m_way = EOutputWay::Replace;
    std::FILE* m_file = nullptr;
    std::string m_error;
};
