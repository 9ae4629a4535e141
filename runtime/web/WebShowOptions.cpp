/*
 * Turns the page's parameters into checked show options. Each value is fetched through the
 * caller's callback and read by one strict number parser; an absent one keeps its default. The
 * first bad value ends the parse with a message naming it, and the caller's options change only on
 * full success.
 */
#include "WebShowOptions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// A whole number from `low` to `high` filling all of `text`.
bool ParseNumber(const std::string& text, long low, long high, int& value) {
    // strtol would skip a leading space and take a sign, so these are turned away first.
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text.c_str(), &end, 10);
    // errno catches overflow: where long is 32 bits, strtol's clamped result equals INT_MAX and
    // would pass the range test.
    if (errno != 0 || *end != '\0' || n < low || n > high) {
        return false;
    }
    value = static_cast<int>(n);
    return true;
}

bool Refuse(const std::string& name, const std::string& value, const std::string& why,
            std::string& error) {
    error = "page parameter " + name + "='" + value + "' " + why;
    return false;
}

} // namespace

bool ParseWebShowOptions(const FPageParameter& parameter, SWebShowOptions& options,
                         std::string& error) {
    SWebShowOptions parsed;
    const std::string size = parameter("size");
    if (!size.empty()) {
        const size_t x = size.find('x');
        // The split is at the first 'x', so "640x360x2" fails on its height, "360x2".
        if (x == std::string::npos || !ParseNumber(size.substr(0, x), 16, 4096, parsed.width) ||
            !ParseNumber(size.substr(x + 1), 16, 4096, parsed.height)) {
            return Refuse("size", size, "is not WIDTHxHEIGHT of 16 to 4096 pixels", error);
        }
    }
    const std::string start = parameter("start");
    if (!start.empty() && !ParseNumber(start, 0, INT_MAX, parsed.startTime)) {
        return Refuse("start", start, "is not a show time in milliseconds", error);
    }
    const std::string fps = parameter("fps");
    if (!fps.empty() && !ParseNumber(fps, 1, 1000, parsed.fps)) {
        return Refuse("fps", fps, "is not a frame rate from 1 to 1000", error);
    }
    const std::string shots = parameter("shots");
    // Leaves by break or return only. After a trailing comma, as in "100,", the next item is empty
    // and is refused.
    for (size_t at = 0; !shots.empty();) {
        const size_t comma = shots.find(',', at);
        const std::string item =
            shots.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        int time = 0;
        if (!ParseNumber(item, 0, INT_MAX, time)) {
            return Refuse("shots", shots, "holds '" + item + "', not a time in milliseconds",
                          error);
        }
        // Equal times are refused too: "100,100" fails.
        if (!parsed.shots.empty() && time <= parsed.shots.back()) {
            return Refuse("shots", shots, "is not in ascending order", error);
        }
        parsed.shots.push_back(time);
        if (comma == std::string::npos) {
            break;
        }
        at = comma + 1;
    }
    // Tests the value, not its presence: start=0 may accompany shots.
    if (!parsed.shots.empty() && parsed.startTime != 0) {
        return Refuse("start", start, "cannot be given with shots: shots play from 0:00", error);
    }
    options = parsed;
    return true;
}
