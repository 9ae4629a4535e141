// Writing frames to disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes RGBA8 pixels whose row 0 is the BOTTOM of the picture (as GL reads them) to a PNG,
// top row first, as an opaque RGB picture. The picture is written beside `path` under a hidden
// temporary name and renamed over it once complete, so that a failed write (a full disk) leaves
// an earlier file at `path` as it was. Returns false with "PATH: reason" on failure, the reason
// being the system's where it has one ("No space left on device").
bool WritePngBottomUp(const std::string& path, int width, int height,
                      const std::vector<uint8_t>& rgba, std::string& error);
// Creates a folder (and its parents) if missing.
bool MakeDirectories(const std::string& path, std::string& error);
