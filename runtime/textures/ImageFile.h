// Writing frames to disk.
#pragma once

#include "OutputFile.h"

#include <cstdint>
#include <string>
#include <vector>

// Writes RGBA8 pixels whose row 0 is the BOTTOM of the picture (as GL reads them) to a PNG,
// top row first, as an opaque RGB picture, the way an output file is written (OutputFile.h): a
// new name or a regular file is written beside `path` and renamed over it once complete, so
// that a failed write (a full disk) leaves an earlier file at `path` as it was. Returns false
// with "PATH: reason" on failure, the reason being the system's where it has one ("No space
// left on device").
bool WritePngBottomUp(const std::string& path, int width, int height,
                      const std::vector<uint8_t>& rgba, std::string& error);
