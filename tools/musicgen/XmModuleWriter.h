// Writes a song as a FastTracker 2 extended module (XM, version 1.04): linear frequency table,
// packed pattern rows, one delta-encoded sample per instrument.
#pragma once

#include "Song.h"

#include <cstdint>
#include <vector>

// The module's bytes. Throws std::invalid_argument for a song the format cannot hold: more than 32
// channels, 256 orders or 256 patterns, 128 instruments, a pattern of 0 or over 256 rows, a
// cell out of range, an envelope of over 12 points.
std::vector<uint8_t> WriteXmModule(const SSong& song);
