// Reading a whole file that comes from outside (a picture, the script, the music) without
// letting it block or grow without end: only a regular file is read, and never more than a
// cap. A FIFO, a device or a folder could block, never end or end in an error.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class EFileFailure {
    None,
    Open,       // open() failed; `reason` holds the system's words
    Read,       // fstat() or read() failed; `reason` holds the system's words
    NotRegular, // `reason` says what it is instead ("a FIFO", "a folder", ...)
    TooLarge,   // more than the cap; `size` holds the bytes the file claimed or held
};

struct SFileFailure {
    EFileFailure kind = EFileFailure::None;
    std::string reason;
    long long size = 0;
};

// Reads the file at `path` whole into `bytes`. Opening does not wait for a FIFO's writer
// (O_NONBLOCK), and the kind is checked on what was opened, so a swap in between changes
// nothing; what a link points at counts, not the link. A file that grows past `maxBytes`
// while it is read is too large as well.
bool ReadBoundedFile(const std::string& path, size_t maxBytes, std::vector<unsigned char>& bytes,
                     SFileFailure& failure);
