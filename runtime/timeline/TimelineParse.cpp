// The parser: script text to events, one error per bad line, every bad line listed.
#include "TimelineScript.h"
#include "TimelineText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <system_error>

namespace {

using timeline_text::MakeDiagnostic;
using timeline_text::Quote;

enum class ENumber { Ok, Malformed, OutOfRange };

bool IsDigits(const std::string& text, size_t begin, size_t end) {
    if (begin >= end) {
        return false;
    }
    for (size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

// Whole number with an optional sign, decimal digits only.
ENumber ParseInt(const std::string& text, int& value) {
    size_t begin = (!text.empty() && text[0] == '+') ? 1 : 0;
    size_t digits = (begin < text.size() && text[begin] == '-') ? begin + 1 : begin;
    if (begin == 1 && digits == 2) {
        return ENumber::Malformed;
    }
    if (!IsDigits(text, digits, text.size())) {
        return ENumber::Malformed;
    }
    const char* first = text.data() + begin;
    const char* last = text.data() + text.size();
    auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range) {
        return ENumber::OutOfRange;
    }
    return (result.ec == std::errc() && result.ptr == last) ? ENumber::Ok : ENumber::Malformed;
}

ENumber ParseTime(const std::string& text, int& ms) {
    const int64_t maxMs = std::numeric_limits<int32_t>::max();
    size_t colon = text.find(':');
    if (colon == std::string::npos) {
        if (!IsDigits(text, 0, text.size())) {
            return ENumber::Malformed;
        }
        return ParseInt(text, ms);
    }
    // minutes:ss[.f[f[f]]]
    if (!IsDigits(text, 0, colon)) {
        return ENumber::Malformed;
    }
    size_t dot = text.find('.', colon);
    size_t secondsEnd = dot == std::string::npos ? text.size() : dot;
    if (secondsEnd - colon != 3 || !IsDigits(text, colon + 1, secondsEnd)) {
        return ENumber::Malformed;
    }
    int64_t fraction = 0;
    if (dot != std::string::npos) {
        size_t digits = text.size() - dot - 1;
        if (digits < 1 || digits > 3 || !IsDigits(text, dot + 1, text.size())) {
            return ENumber::Malformed;
        }
        for (size_t i = dot + 1; i < text.size(); ++i) {
            fraction = fraction * 10 + (text[i] - '0');
        }
        for (size_t i = digits; i < 3; ++i) {
            fraction *= 10;
        }
    }
    int64_t seconds = (text[colon + 1] - '0') * 10 + (text[colon + 2] - '0');
    if (seconds > 59) {
        return ENumber::Malformed;
    }
    int64_t minutes = 0;
    for (size_t i = 0; i < colon; ++i) {
        minutes = minutes * 10 + (text[i] - '0');
        if (minutes > maxMs) {
            return ENumber::OutOfRange;
        }
    }
    int64_t total = minutes * 60000 + seconds * 1000 + fraction;
    if (total > maxMs) {
        return ENumber::OutOfRange;
    }
    ms = static_cast<int>(total);
    return ENumber::Ok;
}

enum class EFloat { Ok, Malformed, NotFinite, OutOfRange };

// A decimal number, [+-] digits [. digits] [e [+-] digits], rounded once to single precision.
// Values whose magnitude rounds to 0 or to infinity do not fit; "inf" and "nan" are not finite.
EFloat ParseFloat(const std::string& text, float& value) {
    size_t begin = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    std::string rest = text.substr(begin);
    std::transform(rest.begin(), rest.end(), rest.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
    if (rest == "inf" || rest == "infinity" || rest == "nan") {
        return EFloat::NotFinite;
    }
    size_t i = begin;
    size_t intDigits = 0;
    size_t fracDigits = 0;
    bool nonZero = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        ++intDigits;
        nonZero = nonZero || text[i] != '0';
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            ++fracDigits;
            nonZero = nonZero || text[i] != '0';
        }
    }
    if (intDigits + fracDigits == 0) {
        return EFloat::Malformed;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t exponent = i + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
            ++exponent;
        }
        if (!IsDigits(text, exponent, text.size())) {
            return EFloat::Malformed;
        }
        i = text.size();
    }
    if (i != text.size()) {
        return EFloat::Malformed;
    }
    // from_chars reads no leading '+'; it is locale-independent and rounds correctly.
    size_t first = text[0] == '+' ? 1 : 0;
    float parsed = 0.0f;
    auto result = std::from_chars(text.data() + first, text.data() + text.size(), parsed);
    if (result.ec == std::errc::result_out_of_range) {
        return EFloat::OutOfRange;
    }
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return EFloat::Malformed;
    }
    if (!std::isfinite(parsed) || (parsed == 0.0f && nonZero)) {
        return EFloat::OutOfRange;
    }
    value = parsed;
    return EFloat::Ok;
}

std::string Join(const std::vector<std::string>& words, size_t begin, size_t end) {
    std::string joined;
    for (size_t i = begin; i < end && i < words.size(); ++i) {
        joined += (i == begin ? "" : " ") + words[i];
    }
    return joined;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// Parses one line's fields into `event`. Returns an empty string, or the error message.
std::string ParseEvent(const std::vector<std::string>& fields,
                       const std::vector<std::string>& effectNames, STimelineEvent& event) {
    if (fields.size() < 2) {
        return "missing event after the time " + Quote(fields[0]) +
               " (events: start, stop, int, float, end)";
    }
    const std::string& keyword = fields[1];
    size_t expected = 0;
    if (keyword == "start") {
        event.type = ETimelineEventType::Start;
        expected = 5;
    } else if (keyword == "stop") {
        event.type = ETimelineEventType::Stop;
        expected = 3;
    } else if (keyword == "int" || keyword == "float") {
        event.type = keyword == "int" ? ETimelineEventType::Int : ETimelineEventType::Float;
        expected = 5;
    } else if (keyword == "end") {
        event.type = ETimelineEventType::End;
        expected = 2;
    } else {
        return "unknown event " + Quote(keyword) + " (events: start, stop, int, float, end)";
    }

    static const char* const usage[] = {"start EFFECT layer N", "stop EFFECT",
                                        "int EFFECT NAME VALUE", "float EFFECT NAME VALUE", "end"};
    const char* form = usage[static_cast<int>(event.type)];
    if (fields.size() < expected) {
        return Quote(Join(fields, 1, fields.size())) + " is incomplete: write " + form;
    }
    if (fields.size() > expected) {
        return "unexpected " + Quote(Join(fields, expected, fields.size())) + " after " + form;
    }
    if (event.type == ETimelineEventType::End) {
        return "";
    }

    event.effect = fields[2];
    if (std::find(effectNames.begin(), effectNames.end(), event.effect) == effectNames.end()) {
        std::string message = "unknown effect " + Quote(event.effect);
        for (const std::string& name : effectNames) {
            if (Lower(name) == Lower(event.effect)) {
                message += " (names are case-sensitive: " + name + ")";
                break;
            }
        }
        return message;
    }

    switch (event.type) {
    case ETimelineEventType::Start: {
        if (fields[3] != "layer") {
            return "expected \"layer\" after the effect name, found " + Quote(fields[3]) +
                   ": write " + form;
        }
        ENumber layer = ParseInt(fields[4], event.layer);
        if (layer != ENumber::Ok || event.layer < 0) {
            return "malformed layer " + Quote(fields[4]) + ": a whole number, 0 or above" +
                   (layer == ENumber::OutOfRange ? ", up to 2147483647" : "");
        }
        return "";
    }
    case ETimelineEventType::Int: {
        event.param = fields[3];
        ENumber value = ParseInt(fields[4], event.intValue);
        if (value == ENumber::Malformed) {
            return "malformed int value " + Quote(fields[4]) + ": a whole number";
        }
        if (value == ENumber::OutOfRange) {
            return "int value " + Quote(fields[4]) +
                   " does not fit 32 bits (-2147483648 to 2147483647)";
        }
        return "";
    }
    case ETimelineEventType::Float: {
        event.param = fields[3];
        switch (ParseFloat(fields[4], event.floatValue)) {
        case EFloat::Ok:
            return "";
        case EFloat::Malformed:
            return "malformed float value " + Quote(fields[4]) +
                   ": a decimal number such as 2000, -0.5 or 1.5e-3";
        case EFloat::NotFinite:
            return "float value " + Quote(fields[4]) + " is not a finite number";
        case EFloat::OutOfRange:
            return "float value " + Quote(fields[4]) +
                   " does not fit a float (magnitudes 1.4e-45 to 3.4e38, or 0)";
        }
        return "";
    }
    default:
        return "";
    }
}

} // namespace

int STimeline::EndTime() const {
    for (const STimelineEvent& event : events) {
        if (event.type == ETimelineEventType::End) {
            return event.time;
        }
    }
    return events.empty() ? 0 : events.back().time;
}

std::string SDiagnostic::Format() const {
    std::string text = file;
    if (line > 0) {
        text += ":" + std::to_string(line);
    }
    return text + (warning ? ": warning: " : ": ") + message;
}

bool ParseTimelineTime(const std::string& text, int& ms) {
    int parsed = 0;
    if (ParseTime(text, parsed) != ENumber::Ok) {
        return false;
    }
    ms = parsed;
    return true;
}

std::string FormatTimelineTime(int ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%d:%02d.%03d", ms < 0 ? "-" : "",
                  static_cast<int>(std::abs(int64_t(ms)) / 60000),
                  static_cast<int>(std::abs(int64_t(ms)) / 1000 % 60),
                  static_cast<int>(std::abs(int64_t(ms)) % 1000));
    return text;
}

bool ParseTimeline(const std::string& text, const std::string& file,
                   const std::vector<std::string>& effectNames, STimeline& timeline,
                   std::vector<SDiagnostic>& diagnostics) {
    timeline.file = file;
    timeline.events.clear();
    bool ok = true;
    int lineNumber = 0;
    int previousTime = -1;
    int previousLine = 0;
    // An editor's UTF-8 byte order mark is not part of the first line.
    size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (pos <= text.size()) {
        size_t newline = text.find('\n', pos);
        size_t lineEnd = newline == std::string::npos ? text.size() : newline;
        std::string line = text.substr(pos, lineEnd - pos);
        pos = lineEnd + 1;
        ++lineNumber;

        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        size_t hash = line.find('#');
        if (hash != std::string::npos) {
            line.erase(hash);
        }
        auto fail = [&](const std::string& message) {
            diagnostics.push_back(MakeDiagnostic(file, lineNumber, false, message));
            ok = false;
        };
        auto control = std::find_if(line.begin(), line.end(), [](char c) {
            return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
        });
        if (control != line.end()) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(*control));
            fail(std::string("control character ") + hex + " in the line");
            continue;
        }

        std::vector<std::string> fields;
        for (size_t i = 0; i < line.size();) {
            size_t begin = line.find_first_not_of(" \t", i);
            if (begin == std::string::npos) {
                break;
            }
            size_t end = line.find_first_of(" \t", begin);
            end = end == std::string::npos ? line.size() : end;
            fields.push_back(line.substr(begin, end - begin));
            i = end;
        }
        if (fields.empty()) {
            continue;
        }

        STimelineEvent event;
        event.line = lineNumber;
        ENumber time = ParseTime(fields[0], event.time);
        if (time == ENumber::Malformed) {
            fail("malformed time " + Quote(fields[0]) +
                 ": write milliseconds (12500) or minutes:seconds (0:12.500)");
            continue;
        }
        if (time == ENumber::OutOfRange) {
            fail("time " + Quote(fields[0]) + " is out of range (up to 35791:23.647)");
            continue;
        }
        // Compared with the line before only, so one mistyped time gives one error.
        bool backwards = event.time < previousTime;
        int before = previousTime;
        int beforeLine = previousLine;
        previousTime = event.time;
        previousLine = lineNumber;
        if (backwards) {
            fail("time " + Quote(fields[0]) + " is earlier than " + FormatTimelineTime(before) +
                 " on line " + std::to_string(beforeLine) + ": times may not go backwards");
            continue;
        }

        std::string error = ParseEvent(fields, effectNames, event);
        if (!error.empty()) {
            fail(error);
            continue;
        }
        timeline.events.push_back(event);
    }
    return ok;
}
