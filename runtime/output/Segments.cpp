/*
 * Names the files of a segment, writes its manifest as JSON, reads one back and says which inputs
 * differ between two of them. Reading goes in two stages: CJsonReader turns the text into a tree
 * of SJson values, then ReadManifest picks the fields by name and checks their type and range. The
 * writer and the reader must change together, as the reader accepts little more JSON than the
 * writer produces. FileSha256 supplies the digests of files.
 */
#include "Segments.h"

#include "Sha256.h"
#include "System.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The common stem keeps a segment's video and manifest side by side: "out", 2 and 5 give
// "out/segment-2-of-5".
std::string Base(const std::string& dir, int k, int n) {
    return dir + "/segment-" + std::to_string(k) + "-of-" + std::to_string(n);
}

std::string Quote(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        // Where char is signed, a byte of 0x80 or more would be negative and pass the test for
        // control characters below. As unsigned it is copied unchanged, so UTF-8 names survive.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (u < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// Hashes are stored as text because the reader holds numbers in a signed 64-bit integer, too small
// for the upper half of the range. The zero padding gives the 16 digits that ReadHash insists on.
std::string HashText(uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// A JSON value as far as a manifest needs: objects, arrays, strings and whole numbers.
struct SJson {
    // type says which one of the fields below holds the value. Null is just the starting state:
    // the reader refuses a literal null.
    enum EType { Null, Number, String, Array, Object } type = Null;
    long long number = 0;
    std::string text;
    std::vector<SJson> items;
    std::vector<std::pair<std::string, SJson>> members;

    // Gives null for an absent name, which Text and Int accept and report as a failure, so lookups
    // can be passed straight to them. Of duplicate names the first is found.
    const SJson* Member(const std::string& name) const {
        for (const auto& m : members) {
            if (m.first == name) {
                return &m.second;
            }
        }
        return nullptr;
    }
};

// A recursive descent reader with m_at as its one cursor. It keeps a reference to the text, which
// must outlive it. A failed read leaves the cursor and the value half way, so there is no going on
// after false.
class CJsonReader {
public:
    explicit CJsonReader(const std::string& text) : m_text(text) {}

    // Text after the value is an error, but white space is not: ManifestJson itself ends with a
    // newline.
    bool ReadAll(SJson& value) {
        if (!Read(value, 0)) {
            return false;
        }
        Space();
        return m_at == m_text.size();
    }

private:
    // Nesting deeper than a manifest's is refused rather than followed down the stack.
    static const int kDeepest = 8;

    void Space() {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\n' ||
                                        m_text[m_at] == '\t' || m_text[m_at] == '\r')) {
            ++m_at;
        }
    }
    // Skips white space even when the character does not match; the cursor then rests on the
    // character that was found instead.
    bool Take(char c) {
        Space();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    // Appends to text, so the caller passes an empty string.
    bool ReadString(std::string& text) {
        if (!Take('"')) {
            return false;
        }
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '"') {
                return true;
            }
            if (c != '\\') {
                text += c;
                continue;
            }
            if (m_at >= m_text.size()) {
                return false;
            }
            const char e = m_text[m_at++];
            if (e == 'u') {
                // Only the escapes this program writes: control characters.
                if (m_at + 4 > m_text.size()) {
                    return false;
                }
                char* end = nullptr;
                const std::string digits = m_text.substr(m_at, 4);
                const long code = std::strtol(digits.c_str(), &end, 16);
                if (*end != '\0' || code >= 0x80) {
                    return false;
                }
                text += static_cast<char>(code);
                m_at += 4;
            } else if (e == '"' || e == '\\' || e == '/') {
                text += e;
            } else {
                return false;
            }
        }
        return false;
    }
    bool Read(SJson& value, int depth) {
        // The manifest's root is at depth 0, its frames array at 1, one frame at 2 and that
        // frame's time at 3, well within the limit.
        if (depth > kDeepest) {
            return false;
        }
        Space();
        if (m_at >= m_text.size()) {
            return false;
        }
        const char c = m_text[m_at];
        if (c == '"') {
            value.type = SJson::String;
            return ReadString(value.text);
        }
        if (c == '[') {
            ++m_at;
            value.type = SJson::Array;
            // The empty array is handled before the loop because the loop demands a value first;
            // for the same reason "[1,]" is refused.
            if (Take(']')) {
                return true;
            }
            do {
                // The element is added first and filled in place. The reference stays valid, since
                // the recursive call grows the element's own vectors and not this one.
                value.items.emplace_back();
                if (!Read(value.items.back(), depth + 1)) {
                    return false;
                }
            } while (Take(','));
            return Take(']');
        }
        if (c == '{') {
            ++m_at;
            value.type = SJson::Object;
            if (Take('}')) {
                return true;
            }
            do {
                value.members.emplace_back();
                Space();
                if (!ReadString(value.members.back().first) || !Take(':') ||
                    !Read(value.members.back().second, depth + 1)) {
                    return false;
                }
            } while (Take(','));
            return Take('}');
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            const char* begin = m_text.c_str() + m_at;
            char* end = nullptr;
            // strtoll sets errno on overflow but does not clear it on success, so an old error
            // would make a good number fail.
            errno = 0;
            value.type = SJson::Number;
            // Stops at the first character that is not a digit. For "1.5" the rest, ".5", is
            // neither a comma nor a closing bracket, so the enclosing read fails. A lone "-"
            // converts nothing and leaves end at begin.
            value.number = std::strtoll(begin, &end, 10);
            m_at += static_cast<size_t>(end - begin);
            return errno == 0 && end != begin;
        }
        return false;
    }

    const std::string& m_text;
    size_t m_at = 0;
};

bool Text(const SJson* value, std::string& text) {
    if (value == nullptr || value->type != SJson::String) {
        return false;
    }
    text = value->text;
    return true;
}

// Both limits are allowed values, and number keeps its old value on failure.
bool Int(const SJson* value, long long low, long long high, long long& number) {
    if (value == nullptr || value->type != SJson::Number || value->number < low ||
        value->number > high) {
        return false;
    }
    number = value->number;
    return true;
}

// The limits must lie within int, which makes the cast below lossless. The call inside picks the
// other overload because wide is a long long.
bool Int(const SJson* value, long long low, long long high, int& number) {
    long long wide = 0;
    if (!Int(value, low, high, wide)) {
        return false;
    }
    number = static_cast<int>(wide);
    return true;
}

bool ReadHash(const std::string& text, uint64_t& hash) {
    // Checked before the conversion because strtoull by itself would also take leading spaces, a
    // sign or "0x".
    if (text.size() != 16 || text.find_first_not_of("0123456789abcdef") != std::string::npos) {
        return false;
    }
    hash = std::strtoull(text.c_str(), nullptr, 16);
    return true;
}

// Two spaces in a row give an empty word between them, while a space at the end adds none.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find(' ', begin);
        if (end == std::string::npos) {
            end = text.size();
        }
        words.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return words;
}

// The settings that differ, "crf=20 (was crf=18)", word by word when both name the same ones.
std::string ChangedWords(const std::string& was, const std::string& now) {
    const std::vector<std::string> before = Words(was);
    const std::vector<std::string> after = Words(now);
    // With unequal counts the words cannot be paired by position, so both settings are shown
    // whole.
    if (before.size() != after.size()) {
        return now + " (was " + was + ")";
    }
    std::string changed;
    for (size_t i = 0; i < after.size(); ++i) {
        if (before[i] != after[i]) {
            changed += (changed.empty() ? "" : ", ") + after[i] + " (was " + before[i] + ")";
        }
    }
    return changed;
}

} // namespace

std::string SegmentFile(const std::string& dir, int k, int n, const std::string& extension) {
    return Base(dir, k, n) + extension;
}

std::string SegmentManifestFile(const std::string& dir, int k, int n) {
    return Base(dir, k, n) + ".json";
}

// Returns an empty string when nothing differs. Program, script, music and settings are compared
// in that order and the first difference is the one reported; picture changes are listed together
// by name.
std::string ChangedInputs(const SSegmentInputs& was, const SSegmentInputs& now) {
    if (was.program != now.program) {
        return "the program changed";
    }
    if (was.script != now.script) {
        return "the script changed";
    }
    if (was.music != now.music) {
        return "the music changed";
    }
    if (was.settings != now.settings) {
        return "the settings changed: " + ChangedWords(was.settings, now.settings);
    }
    std::string pictures;
    // This pass finds new and altered pictures, the next one those that are gone. The second skips
    // names still present, so no picture is listed twice.
    for (const auto& picture : now.pictures) {
        const auto old = was.pictures.find(picture.first);
        if (old == was.pictures.end() || old->second != picture.second) {
            pictures += (pictures.empty() ? "" : ", ") + picture.first;
        }
    }
    for (const auto& picture : was.pictures) {
        if (now.pictures.count(picture.first) == 0) {
            pictures += (pictures.empty() ? "" : ", ") + picture.first;
        }
    }
    return pictures.empty() ? "" : "the pictures changed: " + pictures;
}

// Text fields go through Quote. The order of the fields is free to change, as ReadManifest finds
// them by name.
std::string ManifestJson(const SSegmentManifest& m) {
    std::string json = "{\"segment\": " + std::to_string(m.segment) +
                       ", \"segments\": " + std::to_string(m.segments) +
                       ",\n \"inputs\": {\"program\": " + Quote(m.inputs.program) +
                       ", \"script\": " + Quote(m.inputs.script) +
                       ", \"music\": " + Quote(m.inputs.music) +
                       ",\n  \"settings\": " + Quote(m.inputs.settings) + ",\n  \"pictures\": {";
    bool firstPicture = true;
    for (const auto& picture : m.inputs.pictures) {
        // The comma goes before each entry but the first, since a trailing one would be refused on
        // reading.
        json += std::string(firstPicture ? "" : ",") + "\n   " + Quote(picture.first) + ": " +
                Quote(picture.second);
        firstPicture = false;
    }
    json += "}},\n \"first\": " + std::to_string(m.first) + ",\n \"frames\": [";
    for (size_t i = 0; i < m.frames.size(); ++i) {
        json += std::string(i == 0 ? "" : ",") + "\n  [" + std::to_string(m.frames[i].first) +
                ", \"" + HashText(m.frames[i].second) + "\"]";
    }
    json += "],\n \"file\": {\"sha256\": " + Quote(m.fileSha) +
            ", \"frames\": " + std::to_string(m.fileFrames) + "}}\n";
    return json;
}

// Expects an m without frames or pictures: frames are appended and pictures added to what is
// there. On false m may be partly filled and should be discarded.
bool ReadManifest(const std::string& json, SSegmentManifest& m, std::string& error) {
    SJson root;
    if (!CJsonReader(json).ReadAll(root) || root.type != SJson::Object) {
        error = "it is not JSON of a manifest";
        return false;
    }
    const SJson* inputs = root.Member("inputs");
    const SJson* file = root.Member("file");
    const SJson* frames = root.Member("frames");
    const SJson* pictures = inputs != nullptr ? inputs->Member("pictures") : nullptr;
    // The order of the tests matters: inputs, pictures, frames and file are each compared with
    // null before they are used, and || stops at the first failure.
    if (!Int(root.Member("segment"), 1, 10000, m.segment) ||
        !Int(root.Member("segments"), 1, 10000, m.segments) || inputs == nullptr ||
        !Text(inputs->Member("program"), m.inputs.program) ||
        !Text(inputs->Member("script"), m.inputs.script) ||
        !Text(inputs->Member("music"), m.inputs.music) ||
        !Text(inputs->Member("settings"), m.inputs.settings) || pictures == nullptr ||
        pictures->type != SJson::Object || !Int(root.Member("first"), 0, INT32_MAX, m.first) ||
        frames == nullptr || frames->type != SJson::Array || file == nullptr ||
        !Text(file->Member("sha256"), m.fileSha) ||
        !Int(file->Member("frames"), 0, INT32_MAX, m.fileFrames)) {
        error = "a field of the manifest is missing or out of range";
        return false;
    }
    for (const auto& picture : pictures->members) {
        if (picture.second.type != SJson::String) {
            error = "a picture's fingerprint is not text";
            return false;
        }
        m.inputs.pictures[picture.first] = picture.second.text;
    }
    for (const SJson& frame : frames->items) {
        int time = 0;
        uint64_t hash = 0;
        // The size is tested before the two items are indexed.
        if (frame.type != SJson::Array || frame.items.size() != 2 ||
            !Int(&frame.items[0], 0, INT32_MAX, time) || frame.items[1].type != SJson::String ||
            !ReadHash(frame.items[1].text, hash)) {
            error = "a frame of the manifest is not [TIME, \"HASH\"]";
            return false;
        }
        m.frames.emplace_back(time, hash);
    }
    return true;
}

// Feeds the file to the hash piece by piece, so a large video need not fit in memory at once. sha
// is left as it was on failure.
bool FileSha256(const std::string& path, bool followLinks, std::string& sha, std::string& error) {
    CSha256 hash;
    if (!ReadFileInPieces(
            path, followLinks, [&hash](const void* data, size_t size) { hash.Add(data, size); },
            error)) {
        return false;
    }
    sha = hash.HexDigest();
    return true;
}
