// The parser: script text to events and declarations, one error per bad line.
#include "TimelineDiagnostics.h"
#include "TimelineScript.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace timeline_detail {
namespace {

// Malformed and OutOfRange stay apart because the callers word them differently: one message
// explains the notation, the other names the limit.
enum class ENumber { Ok, Malformed, OutOfRange };

// Tests the half-open range [begin, end). An empty range is false, so callers get "at least one
// digit" from the same call: it is what refuses a lone "-", the missing part in "@5." and an
// exponent without digits. Comparing with '0' to '9' directly keeps the locale out of it.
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
    // from_chars accepts a leading '-' but no '+', so `begin` steps over a '+' while `digits` also
    // steps over a '-'.
    size_t begin = (!text.empty() && text[0] == '+') ? 1 : 0;
    size_t digits = (begin < text.size() && text[begin] == '-') ? begin + 1 : begin;
    // Refuses "+-5": with the '+' skipped, from_chars would otherwise read the rest as -5.
    if (begin == 1 && digits == 2) {
        return ENumber::Malformed;
    }
    if (!IsDigits(text, digits, text.size())) {
        return ENumber::Malformed;
    }
    // The '-' stays in the range handed to from_chars, so that -2147483648 fits although
    // 2147483648 does not.
    const char* first = text.data() + begin;
    const char* last = text.data() + text.size();
    auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range) {
        return ENumber::OutOfRange;
    }
    return (result.ec == std::errc() && result.ptr == last) ? ENumber::Ok : ENumber::Malformed;
}

// Reads plain milliseconds ("12500") or minutes, colon, two-digit seconds and an optional fraction
// ("0:12.500", also 12500). Neither form admits a sign, so a time that parses is never negative;
// ParseScript relies on that for its starting value of -1.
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
    // The search starts at the colon; a dot before it has already failed the digit test on the
    // minutes.
    size_t dot = text.find('.', colon);
    size_t secondsEnd = dot == std::string::npos ? text.size() : dot;
    // A distance of 3 from the colon means exactly two digits, so "1:5" is malformed and the two
    // fixed-position reads below stay inside the text.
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
        // Scales a short fraction to thousandths: "1:02.5" reads 5, which two rounds turn into 500
        // ms.
        for (size_t i = digits; i < 3; ++i) {
            fraction *= 10;
        }
    }
    int64_t seconds = (text[colon + 1] - '0') * 10 + (text[colon + 2] - '0');
    if (seconds > 59) {
        return ENumber::Malformed;
    }
    int64_t minutes = 0;
    // The number of minute digits is unlimited, so the bound is tested after each one. Stopping
    // there keeps both this product and the multiplication by 60000 below within 64 bits.
    for (size_t i = 0; i < colon; ++i) {
        minutes = minutes * 10 + (text[i] - '0');
        if (minutes > maxMs) {
            return ENumber::OutOfRange;
        }
    }
    // The largest time that fits is 35791:23.647: 2147460000 + 23000 + 647 = 2147483647. One
    // millisecond more is out of range.
    int64_t total = minutes * 60000 + seconds * 1000 + fraction;
    if (total > maxMs) {
        return ENumber::OutOfRange;
    }
    ms = static_cast<int>(total);
    return ENumber::Ok;
}

// NotFinite is separate from Malformed so that "inf" and "nan" get their own message instead of a
// hint about notation.
enum class EFloat { Ok, Malformed, NotFinite, OutOfRange };

// A decimal number, [+-] digits [. digits] [e [+-] digits], rounded once to single precision.
// Values whose magnitude rounds to 0 or to infinity do not fit; "inf" and "nan" are not finite.
EFloat ParseFloat(const std::string& text, float& value) {
    size_t begin = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    std::string rest = text.substr(begin);
    std::transform(rest.begin(), rest.end(), rest.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
    // Has to come before the digit scan, which would call these words malformed. The sign is
    // already off and the case folded, so "-INF" is caught too.
    if (rest == "inf" || rest == "infinity" || rest == "nan") {
        return EFloat::NotFinite;
    }
    size_t i = begin;
    size_t intDigits = 0;
    size_t fracDigits = 0;
    // Remembers whether a digit before the exponent is other than 0. This later tells a written
    // zero such as "0.00" from a value such as "1e-60" that only became zero by rounding.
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
    // Digits on one side of the dot are enough, so ".5" and "5." pass while "." and "e5" do not.
    // It also turns away empty text, which makes the later look at text[0] valid.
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
    // Whatever the scan did not consume is an error, as the 'x' in "1.5x".
    if (i != text.size()) {
        return EFloat::Malformed;
    }
    // from_chars reads no leading '+'; it is locale-independent and rounds correctly.
    size_t first = text[0] == '+' ? 1 : 0;
    float parsed = 0.0f;
#if defined(__cpp_lib_to_chars)
    auto result = std::from_chars(text.data() + first, text.data() + text.size(), parsed);
    if (result.ec == std::errc::result_out_of_range) {
        return EFloat::OutOfRange;
    }
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return EFloat::Malformed;
    }
#else
    // A standard library without a floating-point from_chars (the web build's) has strtof,
    // which rounds correctly too, in the one locale such a library knows ("C"). The text is
    // checked above to be a plain decimal number.
    const std::string digits = text.substr(first);
    char* end = nullptr;
    errno = 0;
    parsed = std::strtof(digits.c_str(), &end);
    // strtof may also report ERANGE for a tiny value that a float can still hold in denormal form.
    // Only a result of infinity or 0 counts as not fitting.
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0.0f)) {
        return EFloat::OutOfRange;
    }
    if (end != digits.c_str() + digits.size()) {
        return EFloat::Malformed;
    }
#endif
    // Applies to both conversions above: a result of 0 from non-zero digits is refused rather than
    // silently played as 0. `value` is written only after this, so a failed parse leaves it as it
    // was.
    if (!std::isfinite(parsed) || (parsed == 0.0f && nonZero)) {
        return EFloat::OutOfRange;
    }
    value = parsed;
    return EFloat::Ok;
}

// Rebuilds a stretch of fields for a message, with single spaces whatever blanks the script had.
std::string Join(const std::vector<std::string>& words, size_t begin, size_t end) {
    std::string joined;
    for (size_t i = begin; i < end && i < words.size(); ++i) {
        joined += (i == begin ? "" : " ") + words[i];
    }
    return joined;
}

// Folds ASCII letters only and serves just the case hint in ParseEvent; the effect lookup itself
// is exact.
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
    // fields[0] is the time, which ParseScript has already read, so the list is never empty here
    // and the keyword is fields[1].
    if (fields.size() < 2) {
        return "missing event after the time " + Quote(fields[0]) +
               " (events: start, stop, int, float, end)";
    }
    const std::string& keyword = fields[1];
    // Counts all the fields of the line, the time included: "1000 start EFFECT layer 2" has five.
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
    } else if (keyword == "music" || keyword == "tempo") {
        // Reached when a time stands before the word; without one, ParseScript sends the line to
        // ParseMusic or ParseTempo.
        return keyword + " lines take no time: write " +
               (keyword == "music" ? "music FILE" : "tempo BPM BEATS_PER_BAR");
    } else {
        return "unknown event " + Quote(keyword) + " (events: start, stop, int, float, end)";
    }

    // Indexed by the numeric value of event.type, so the rows must keep the order of the
    // enumerators in ETimelineEventType. Adding or moving an event type means changing this table
    // too.
    static const char* const usage[] = {"start EFFECT layer N", "stop EFFECT",
                                        "int EFFECT NAME VALUE", "float EFFECT NAME VALUE", "end"};
    const char* form = usage[static_cast<int>(event.type)];
    if (fields.size() < expected) {
        return Quote(Join(fields, 1, fields.size())) + " is incomplete: write " + form;
    }
    // Works for the five-field events as well, because SplitFields puts everything after the fifth
    // field into a sixth. "1000 stop a b" expects three fields and reports "b" as unexpected.
    if (fields.size() > expected) {
        return "unexpected " + Quote(Join(fields, expected, fields.size())) + " after " + form;
    }
    if (event.type == ETimelineEventType::End) {
        return "";
    }

    event.effect = fields[2];
    if (std::find(effectNames.begin(), effectNames.end(), event.effect) == effectNames.end()) {
        std::string message = "unknown effect " + Quote(event.effect);
        // The name is already known to be wrong; this only looks for one that differs in case, to
        // add a hint to the message.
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
        // ParseInt also takes negative numbers, so "-1" converts well and is turned away by the
        // second test. The upper limit is mentioned only when the number was too large.
        ENumber layer = ParseInt(fields[4], event.layer);
        if (layer != ENumber::Ok || event.layer < 0) {
            return "malformed layer " + Quote(fields[4]) + ": a whole number, 0 or above" +
                   (layer == ENumber::OutOfRange ? ", up to 2147483647" : "");
        }
        return "";
    }
    case ETimelineEventType::Int: {
        // The parameter name is stored without a lookup, since no parameter list reaches this
        // pass; only the value is judged here.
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

// BPM as thousandths: a decimal number with up to three decimals, 1 to 1000.
bool ParseBpm(const std::string& text, int& milliBpm) {
    // The tempo is kept as a whole number of thousandths so that the conversions between music
    // positions and milliseconds can work in integers, with no drift from floating point.
    size_t dot = text.find('.');
    size_t intEnd = dot == std::string::npos ? text.size() : dot;
    // Four digits are enough for 1000 and keep the sum small; the real range is tested on the
    // thousandths.
    if (!IsDigits(text, 0, intEnd) || intEnd > 4) {
        return false;
    }
    int64_t value = 0;
    for (size_t i = 0; i < intEnd; ++i) {
        value = value * 10 + (text[i] - '0');
    }
    int64_t fraction = 0;
    if (dot != std::string::npos) {
        size_t digits = text.size() - dot - 1;
        if (digits < 1 || digits > 3 || !IsDigits(text, dot + 1, text.size())) {
            return false;
        }
        for (size_t i = dot + 1; i < text.size(); ++i) {
            fraction = fraction * 10 + (text[i] - '0');
        }
        for (size_t i = digits; i < 3; ++i) {
            fraction *= 10;
        }
    }
    // "128.5" gives 128 * 1000 + 500 = 128500. The limits then refuse "0.999" (999) and "1000.001"
    // (1000001) exactly.
    int64_t thousandths = value * 1000 + fraction;
    if (thousandths < 1000 || thousandths > 1000000) {
        return false;
    }
    milliBpm = static_cast<int>(thousandths);
    return true;
}

// "tempo BPM BEATS_PER_BAR" into `timeline.tempo`. Returns an empty string, or the error.
std::string ParseTempo(const std::vector<std::string>& fields, int line, STimeline& timeline) {
    const char* form = "tempo BPM BEATS_PER_BAR";
    // Lines count from 1, so 0 means no tempo yet. A tempo line that fails leaves it 0, and a
    // later correct one is not reported as a second.
    if (timeline.tempo.line != 0) {
        return "a second tempo line: the beat grid was declared on line " +
               std::to_string(timeline.tempo.line) + " (one tempo a script)";
    }
    if (fields.size() < 3) {
        return Quote(Join(fields, 0, fields.size())) + " is incomplete: write " + form;
    }
    if (fields.size() > 3) {
        return "unexpected " + Quote(Join(fields, 3, fields.size())) + " after " + form;
    }
    // Filled as a local and copied only when both numbers are good, so that a bad line cannot
    // leave half a grid behind.
    STimelineTempo tempo;
    if (!ParseBpm(fields[1], tempo.milliBpm)) {
        return "malformed tempo " + Quote(fields[1]) +
               ": beats per minute, 1 to 1000 with up to three decimals";
    }
    // ParseInt accepts "+4", which this form does not, hence the look at the first character.
    // Fields from SplitFields are never empty, so that character exists.
    if (ParseInt(fields[2], tempo.beatsPerBar) != ENumber::Ok || tempo.beatsPerBar < 1 ||
        tempo.beatsPerBar > 32 || fields[2][0] == '+') {
        return "malformed beats per bar " + Quote(fields[2]) + ": a whole number, 1 to 32";
    }
    tempo.line = line;
    timeline.tempo = tempo;
    return "";
}

// "music FILE" into `timeline.music`. The path must stay inside the data folder, whoever wrote
// the script: relative, and without a ".." component.
std::string ParseMusic(const std::vector<std::string>& fields, int line, STimeline& timeline) {
    const char* form = "music FILE";
    if (timeline.musicLine != 0) {
        return "a second music line: the soundtrack was named on line " +
               std::to_string(timeline.musicLine) + " (one soundtrack a script)";
    }
    if (fields.size() < 2) {
        return "\"music\" is incomplete: write " + std::string(form);
    }
    // Fields are split at blanks and there is no quoting, so a file name with a space in it ends
    // up here.
    if (fields.size() > 2) {
        return "unexpected " + Quote(Join(fields, 2, fields.size())) + " after " + form;
    }
    const std::string& path = fields[1];
    if (path[0] == '/') {
        return "music path " + Quote(path) +
               " is absolute: write it relative to the data folder (music/brimsel.xm)";
    }
    // Compares whole components between slashes, so "a/../b" is refused while "..a/b" is not. The
    // bound includes path.size() so that the component after the last slash is looked at even when
    // it is empty.
    for (size_t begin = 0; begin <= path.size();) {
        size_t end = path.find('/', begin);
        end = end == std::string::npos ? path.size() : end;
        if (path.compare(begin, end - begin, "..") == 0) {
            return "music path " + Quote(path) +
                   " has a \"..\" component: it must stay inside the data folder";
        }
        begin = end + 1;
    }
    timeline.music = path;
    timeline.musicLine = line;
    return "";
}

// "@BAR.BEAT" or "@BAR.BEAT.SIXTEENTH" on the grid of `tempo` into milliseconds. Returns an
// empty string, or the error.
std::string ParseMusicalTime(const std::string& text, const STimelineTempo& tempo, int& ms) {
    const std::string help = ": write @BAR.BEAT or @BAR.BEAT.SIXTEENTH, counted from @1.1";
    // The sixteenth starts at 1, which makes "@5.2" the same position as "@5.2.1".
    int64_t parts[3] = {0, 0, 1};
    size_t count = 0;
    // Starts behind the '@'. With `<=` a trailing dot, as in "@5.", still yields one more, empty
    // part, which IsDigits refuses; a fourth part is refused by the count.
    for (size_t begin = 1; begin <= text.size() && count < 4;) {
        size_t end = text.find('.', begin);
        end = end == std::string::npos ? text.size() : end;
        if (count == 3 || !IsDigits(text, begin, end)) {
            return "malformed music position " + Quote(text) + help;
        }
        // Ten digits and more are out of range whatever they say; the value then stays big.
        int64_t value = 0;
        for (size_t i = begin; i < end && i < begin + 10; ++i) {
            value = value * 10 + (text[i] - '0');
        }
        parts[count++] = value;
        begin = end + 1;
    }
    if (count < 2) {
        return "malformed music position " + Quote(text) + help;
    }
    // Lines are read in order, so a position can use only a tempo declared above it. The form is
    // checked first, which gives a mistyped position its own message even without a grid.
    if (tempo.milliBpm == 0) {
        return "music position " + Quote(text) +
               " before a tempo line: declare the beat grid first (tempo BPM BEATS_PER_BAR)";
    }
    const std::string grid = " (tempo on line " + std::to_string(tempo.line) + ")";
    if (parts[0] < 1) {
        return "bar 0 in " + Quote(text) + ": bars count from 1";
    }
    if (parts[1] < 1 || parts[1] > tempo.beatsPerBar) {
        return "beat " + std::to_string(parts[1]) + " in " + Quote(text) + " is outside 1.." +
               std::to_string(tempo.beatsPerBar) + grid;
    }
    if (parts[2] < 1 || parts[2] > 4) {
        return "sixteenth " + std::to_string(parts[2]) + " in " + Quote(text) + " is outside 1..4";
    }
    // The bar may be too large for int at this point. The next condition tests parts[0] before it
    // calls MusicalTimeMs, so a bar cut short by the cast is never used.
    const SMusicalPosition position{static_cast<int>(parts[0]), static_cast<int>(parts[1]),
                                    static_cast<int>(parts[2])};
    if (parts[0] > std::numeric_limits<int32_t>::max() || !MusicalTimeMs(tempo, position, ms)) {
        return "music position " + Quote(text) + " is out of range (up to 35791:23.647)";
    }
    return "";
}

// Splits a line at spaces and tabs into at most kMaxFields fields, as many as the longest line
// takes; what follows them becomes one more field, its blanks shown as single spaces and cut
// once it is longer than a message quotes. A line of any length thus costs a few short strings.
void SplitFields(const std::string& line, std::vector<std::string>& fields) {
    // Five is a line such as "TIME float EFFECT NAME VALUE".
    const size_t kMaxFields = 5;
    // One more than the 60 bytes Quote shows, so that a cut remainder is still seen as too long
    // and gets its "...".
    const size_t kRestShown = 61;
    fields.clear();
    for (size_t i = 0; i < line.size();) {
        size_t begin = line.find_first_not_of(" \t", i);
        if (begin == std::string::npos) {
            break;
        }
        if (fields.size() == kMaxFields) {
            std::string rest;
            size_t j = begin;
            // `begin` is on a non-blank character, so `rest` has content before the first
            // rest.back().
            for (; j < line.size() && rest.size() < kRestShown; ++j) {
                bool blank = line[j] == ' ' || line[j] == '\t';
                if (!blank) {
                    rest += line[j];
                } else if (rest.back() != ' ') {
                    rest += ' ';
                }
            }
            if (j == line.size() && rest.back() == ' ') {
                rest.pop_back();
            }
            fields.push_back(rest);
            break;
        }
        size_t end = line.find_first_of(" \t", begin);
        end = end == std::string::npos ? line.size() : end;
        fields.push_back(line.substr(begin, end - begin));
        i = end;
    }
}

} // namespace

// MusicalTimeMs and MusicalPosition divide by these values, so both call this first; a tempo that
// was never declared fails it.
bool HasGrid(const STimelineTempo& tempo) {
    return tempo.milliBpm >= 1000 && tempo.milliBpm <= 1000000 && tempo.beatsPerBar >= 1 &&
           tempo.beatsPerBar <= 32;
}

// Each line is cleaned, split and then handled as a declaration or an event; a bad line adds one
// error and is left out. Without errors the events are in file order with times that never
// decrease. After an error that order may not hold, since a refused time also becomes the one the
// next line is compared with.
void ParseScript(const std::string& text, const std::vector<std::string>& effectNames,
                 STimeline& timeline, CDiagnosticList& list) {
    int lineNumber = 0;
    // Below every time that can be parsed, so the first event is never backwards.
    int previousTime = -1;
    int previousLine = 0;
    std::string line;
    std::vector<std::string> fields;
    // An editor's UTF-8 byte order mark is not part of the first line.
    size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // `<=` lets a last line without a newline through and gives empty text one empty line. With no
    // newline left, `pos` becomes size + 1 and the loop ends.
    while (pos <= text.size()) {
        size_t newline = text.find('\n', pos);
        size_t lineEnd = newline == std::string::npos ? text.size() : newline;
        line.assign(text, pos, lineEnd - pos);
        pos = lineEnd + 1;
        ++lineNumber;

        // Must come before the control character test, or each line of a file with CRLF endings
        // would be an error.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The comment goes before the control character test, so odd bytes inside a comment do no
        // harm. There is no escape for '#': a file name cannot contain one.
        size_t hash = line.find('#');
        if (hash != std::string::npos) {
            line.erase(hash);
        }
        // The cast to unsigned matters where char is signed: bytes from 0x80 up, as in UTF-8
        // names, would otherwise be negative and count as control characters.
        auto control = std::find_if(line.begin(), line.end(), [](char c) {
            return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
        });
        if (control != line.end()) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(*control));
            list.Error(lineNumber, std::string("control character ") + hex + " in the line");
            continue;
        }

        SplitFields(line, fields);
        if (fields.empty()) {
            continue;
        }
        // Declarations have no time, so they leave previousTime alone and may stand between
        // events.
        if (fields[0] == "music" || fields[0] == "tempo") {
            std::string error = fields[0] == "music" ? ParseMusic(fields, lineNumber, timeline)
                                                     : ParseTempo(fields, lineNumber, timeline);
            if (!error.empty()) {
                list.Error(lineNumber, error);
            }
            continue;
        }

        STimelineEvent event;
        event.line = lineNumber;
        if (fields[0][0] == '@') {
            std::string error = ParseMusicalTime(fields[0], timeline.tempo, event.time);
            if (!error.empty()) {
                list.Error(lineNumber, error);
                continue;
            }
        } else {
            ENumber time = ParseTime(fields[0], event.time);
            if (time == ENumber::Malformed) {
                list.Error(lineNumber,
                           "malformed time " + Quote(fields[0]) +
                               ": write milliseconds (12500) or minutes:seconds (0:12.500)");
                continue;
            }
            if (time == ENumber::OutOfRange) {
                list.Error(lineNumber,
                           "time " + Quote(fields[0]) + " is out of range (up to 35791:23.647)");
                continue;
            }
        }
        // Compared with the line before only, so one mistyped time gives one error.
        bool backwards = event.time < previousTime;
        // The old values are kept for the message because the line takes their place even when it
        // is refused. With 1000, 9000, 2000, 3000 only the 2000 is reported; 3000 is then compared
        // with 2000.
        int before = previousTime;
        int beforeLine = previousLine;
        previousTime = event.time;
        previousLine = lineNumber;
        if (backwards) {
            list.Error(lineNumber, "time " + Quote(fields[0]) + " is earlier than " +
                                       FormatTimelineTime(before) + " on line " +
                                       std::to_string(beforeLine) + ": times may not go backwards");
            continue;
        }

        std::string error = ParseEvent(fields, effectNames, event);
        if (!error.empty()) {
            list.Error(lineNumber, error);
            continue;
        }
        timeline.events.push_back(std::move(event));
    }
}

} // namespace timeline_detail

// The first end event decides, whatever follows it. Without one the last event's time is taken,
// which is the latest as long as the script parsed without errors.
int STimeline::EndTime() const {
    for (const STimelineEvent& event : events) {
        if (event.type == ETimelineEventType::End) {
            return event.time;
        }
    }
    return events.empty() ? 0 : events.back().time;
}

// Each name once, in the order of first start. Starts after the first end event do not count.
std::vector<std::string> STimeline::StartedEffects() const {
    std::vector<std::string> names;
    for (const STimelineEvent& event : events) {
        if (event.type == ETimelineEventType::End) {
            break;
        }
        if (event.type == ETimelineEventType::Start &&
            std::find(names.begin(), names.end(), event.effect) == names.end()) {
            names.push_back(event.effect);
        }
    }
    return names;
}

std::string SDiagnostic::Format() const {
    std::string text = file;
    if (line > 0) {
        text += ":" + std::to_string(line);
    }
    return text + (warning ? ": warning: " : ": ") + message;
}

// Takes the two clock forms only, not "@BAR.BEAT", which needs a tempo. `ms` is left alone on
// failure.
bool ParseTimelineTime(const std::string& text, int& ms) {
    int parsed = 0;
    if (timeline_detail::ParseTime(text, parsed) != timeline_detail::ENumber::Ok) {
        return false;
    }
    ms = parsed;
    return true;
}

// 83456 gives "1:23.456", a form ParseTimelineTime reads back. The sign is printed apart because
// the minutes of -1500 are 0 and would lose it: "-0:01.500". Widening to 64 bits before abs keeps
// the lowest int from overflowing.
std::string FormatTimelineTime(int ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%d:%02d.%03d", ms < 0 ? "-" : "",
                  static_cast<int>(std::abs(int64_t(ms)) / 60000),
                  static_cast<int>(std::abs(int64_t(ms)) / 1000 % 60),
                  static_cast<int>(std::abs(int64_t(ms)) % 1000));
    return text;
}

using timeline_detail::HasGrid;

// Counts the sixteenths since @1.1.1 and scales them by the tempo. At 120 BPM with 4 beats a bar,
// @2.1.1 is 16 sixteenths of 125 ms, so 2000 ms. Returns false, with `ms` untouched, for a bad
// grid, a part outside its range or a time beyond 32 bits.
bool MusicalTimeMs(const STimelineTempo& tempo, const SMusicalPosition& position, int& ms) {
    if (!HasGrid(tempo) || position.bar < 1 || position.beat < 1 ||
        position.beat > tempo.beatsPerBar || position.sixteenth < 1 || position.sixteenth > 4) {
        return false;
    }
    // A sixteenth lasts 15000/BPM ms = 15,000,000/milliBpm, at least 15 ms: past 2^31 of them
    // the time is out of range, and below that the products stay far inside 64 bits.
    const int64_t sixteenths =
        ((int64_t(position.bar) - 1) * tempo.beatsPerBar + position.beat - 1) * 4 +
        position.sixteenth - 1;
    if (sixteenths > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    // Numerator and denominator are doubled so that adding milliBpm adds one half, which rounds
    // halves up. Three sixteenths at 128 BPM last 351.5625 ms: 90128000 / 256000 gives 352.
    const int64_t rounded =
        (sixteenths * 30000000 + tempo.milliBpm) / (2 * int64_t(tempo.milliBpm));
    if (rounded > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    ms = static_cast<int>(rounded);
    return true;
}

// The inverse of MusicalTimeMs; without a grid, or before 0, it returns a default position. The "-
// 1" keeps the comparison strict: at 80 BPM the second sixteenth is at 187.5 ms, which rounds to
// 188, so 187 gives 29999999 / 30000000 = 0 and 188 gives 1.
SMusicalPosition MusicalPosition(const STimelineTempo& tempo, int ms) {
    SMusicalPosition position;
    if (!HasGrid(tempo) || ms < 0) {
        return position;
    }
    // The last sixteenth s with s * 15,000,000/milliBpm < ms + 1/2, which is what rounding
    // halves up puts at or before ms.
    const int64_t s = ((2 * int64_t(ms) + 1) * tempo.milliBpm - 1) / 30000000;
    // At 120 BPM and 4 beats a bar, 1999 ms is sixteenth 15 from zero: beat 3 from zero, remainder
    // 3, so @1.4.4. At 2000 ms it is 16, so @2.1.1.
    const int64_t beats = s / 4;
    position.bar = static_cast<int>(beats / tempo.beatsPerBar + 1);
    position.beat = static_cast<int>(beats % tempo.beatsPerBar + 1);
    position.sixteenth = static_cast<int>(s % 4 + 1);
    return position;
}

// Writes the sixteenth even when it is 1, in the form ParseMusicalTime accepts.
std::string FormatMusicalPosition(const SMusicalPosition& position) {
    return "@" + std::to_string(position.bar) + "." + std::to_string(position.beat) + "." +
           std::to_string(position.sixteenth);
}

// Parses only; the lint pass is not run. `timeline` is emptied first and, when errors make this
// return false, still holds the lines that were good, whereas LoadTimeline hands over nothing
// then. `diagnostics` is appended to, not cleared.
bool ParseTimeline(const std::string& text, const std::string& file,
                   const std::vector<std::string>& effectNames, STimeline& timeline,
                   std::vector<SDiagnostic>& diagnostics) {
    timeline = STimeline();
    timeline.file = file;
    timeline_detail::CDiagnosticList list(file);
    timeline_detail::ParseScript(text, effectNames, timeline, list);
    list.AppendTo(diagnostics);
    return list.ErrorCount() == 0;
}
