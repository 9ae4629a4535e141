// Show-time arithmetic shared by the effects that measure from a start time.
#pragma once

#include <cstdint>

// Milliseconds between a frame's time and a stored start, in either direction. The show
// clock is a 32-bit count, so the difference wraps as one; its size is taken in 64 bits so
// that the most negative difference cannot overflow.
inline int64_t ElapsedMs(long time, int32_t startTime) {
    const int32_t diff =
        static_cast<int32_t>(static_cast<uint32_t>(time) - static_cast<uint32_t>(startTime));
    return diff < 0 ? -static_cast<int64_t>(diff) : static_cast<int64_t>(diff);
}
