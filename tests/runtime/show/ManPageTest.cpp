// The manual page brimselzaplex(6) as the build writes it: every option of the table, every
// key the controls answer and every environment variable the program reads has its entry, and
// no entry names one that is not there.
#include "Controls.h"
#include "Options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A tag line of the page as a reader sees it: no font changes, escapes as the characters they
// stand for.
std::string Plain(const std::string& roff) {
    std::string out;
    for (size_t i = 0; i < roff.size(); ++i) {
        if (roff[i] != '\\' || i + 1 == roff.size()) {
            out += roff[i];
            continue;
        }
        const char next = roff[++i];
        if (next == 'f' && i + 1 < roff.size()) {
            ++i; // \fB, \fI, \fR
        } else if (next == '-') {
            out += '-';
        } else if (next == 'e') {
            out += '\\';
        } // \& stands for nothing
    }
    return out;
}

// Section name -> the tags of its .TP entries (the line after each .TP, without a leading
// ".B ").
std::map<std::string, std::vector<std::string>> TagsBySection(const std::string& page) {
    std::map<std::string, std::vector<std::string>> tags;
    std::istringstream lines(page);
    std::string line;
    std::string section;
    bool tagNext = false;
    while (std::getline(lines, line)) {
        if (line.compare(0, 4, ".SH ") == 0) {
            section = line.substr(4);
            tags[section];
        } else if (line == ".TP") {
            tagNext = true;
        } else if (tagNext) {
            tagNext = false;
            tags[section].push_back(Plain(line.compare(0, 3, ".B ") == 0 ? line.substr(3) : line));
        }
    }
    return tags;
}

class ManPage : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string page = ReadFile(BRIMSEL_TEST_MANPAGE);
        ASSERT_FALSE(page.empty()) << BRIMSEL_TEST_MANPAGE << " is missing or empty";
        ASSERT_EQ(page.compare(0, 4, ".TH "), 0) << "not a manual page: " << page.substr(0, 80);
        m_tags = TagsBySection(page);
    }
    std::map<std::string, std::vector<std::string>> m_tags;
};

} // namespace

TEST_F(ManPage, NamesEveryOptionOfTheTableOnce) {
    const std::vector<std::string>& tags = m_tags["OPTIONS"];
    ASSERT_EQ(tags.size(), OptionTable().size());
    for (size_t i = 0; i < tags.size(); ++i) {
        const SOptionRow& row = OptionTable()[i];
        // The tag begins with the option's name, then its value or the end of the name.
        const std::string& tag = tags[i];
        const size_t length = std::strlen(row.name);
        EXPECT_EQ(tag.compare(0, length, row.name), 0) << tag;
        EXPECT_TRUE(tag.size() == length || tag[length] == ' ' || tag[length] == '[' ||
                    tag[length] == ',')
            << tag;
        if (row.argument != nullptr) {
            EXPECT_NE(tag.find(row.argument), std::string::npos) << tag;
        }
        if (row.alias != nullptr) {
            EXPECT_NE(tag.find(std::string(", ") + row.alias), std::string::npos) << tag;
        }
    }
}

TEST_F(ManPage, NamesEveryKeyTheControlsAnswer) {
    const std::vector<std::string>& tags = m_tags["KEYS"];
    std::set<std::string> labels;
    for (const SKeyRow& row : KeyTable()) {
        labels.insert(row.label);
        EXPECT_NE(CommandForKey(row.key, row.shift).what, ECommand::None)
            << row.label << " is listed but does nothing";
    }
    EXPECT_EQ(std::set<std::string>(tags.begin(), tags.end()), labels);
    // Every key value the enumeration may hold, with and without Shift: one that does
    // something has its row, and a Shift that changes what it does has a row of its own.
    for (int k = 0; k < 256; ++k) {
        const EKey key = static_cast<EKey>(k);
        const SCommand plain = CommandForKey(key, false);
        const SCommand shifted = CommandForKey(key, true);
        const bool shiftDiffers = plain.what != shifted.what || plain.seek != shifted.seek;
        for (const bool shift : {false, true}) {
            const SCommand& command = shift ? shifted : plain;
            if (command.what == ECommand::None || (shift && !shiftDiffers)) {
                continue;
            }
            bool listed = false;
            for (const SKeyRow& row : KeyTable()) {
                listed = listed || (row.key == key && row.shift == shift);
            }
            EXPECT_TRUE(listed) << "key " << k << (shift ? " with Shift" : "")
                                << " does something and has no row in the key table";
        }
    }
}

TEST_F(ManPage, NamesEveryEnvironmentVariableTheProgramReads) {
    const std::vector<std::string>& tags = m_tags["ENVIRONMENT"];
    std::set<std::string> listed;
    for (const SEnvironmentRow& row : EnvironmentTable()) {
        listed.insert(row.name);
    }
    EXPECT_EQ(std::set<std::string>(tags.begin(), tags.end()), listed);

    // What the sources read: getenv("X"), the settings' env("X") and IsSet(env, "X").
    std::set<std::string> readNames;
    for (const char* folder : {"runtime", "host"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 std::string(BRIMSEL_TEST_DATA_DIR) + "/" + folder)) {
            if (!entry.is_regular_file() ||
                (entry.path().extension() != ".cpp" && entry.path().extension() != ".h")) {
                continue;
            }
            const std::string text = ReadFile(entry.path().string());
            for (const std::string call : {"env(\"", "IsSet(env, \""}) {
                for (size_t at = text.find(call); at != std::string::npos;
                     at = text.find(call, at + 1)) {
                    const size_t begin = at + call.size();
                    const size_t end = text.find('"', begin);
                    if (end != std::string::npos) {
                        readNames.insert(text.substr(begin, end - begin));
                    }
                }
            }
        }
    }
    EXPECT_GE(readNames.size(), 5u) << "the sources' reads were not found";
    for (const std::string& name : readNames) {
        EXPECT_EQ(listed.count(name), 1u) << name << " is read and has no manual page entry";
    }
}
