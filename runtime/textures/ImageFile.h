// Writing frames to disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Writes RGBA8 pixels whose row 0 is the BOTTOM of the picture (as GL reads them) to a PNG,
// top row first, as an opaque RGB picture. The picture is written beside `path` under a hidden
// temporary name and renamed over it once complete, so that a failed write (a full disk) leaves
// an earlier file at `path` as it was. Returns false with "PATH: reason" on failure, the reason
// being the system's where it has one ("No space left on device").
bool WritePngBottomUp(const std::string& path, int width, int height,
                      const std::vector<uint8_t>& rgba, std::string& error);
// A file being written under a hidden temporary name beside its final one (".NAME.XXXXXX"):
// a reader, and a failure, only ever see the earlier file or the whole new one. Removed unless
// Commit renamed it into place.
class CPendingFile {
public:
    explicit CPendingFile(const std::string& path);
    ~CPendingFile();
    CPendingFile(const CPendingFile&) = delete;
    CPendingFile& operator=(const CPendingFile&) = delete;

    // Null when the temporary file could not be made (Error says why).
    std::FILE* File() const { return m_file; }
    // errno of what failed last (creating, flushing or renaming), 0 if nothing did.
    int Error() const { return m_error; }
    // Writes what is buffered through to the disk and puts the file in place of the final one.
    bool Commit();

private:
    std::string m_path;
    std::string m_temporary;
    std::FILE* m_file = nullptr;
    int m_error = 0;
};

// Creates a folder (and its parents) if missing.
bool MakeDirectories(const std::string& path, std::string& error);
