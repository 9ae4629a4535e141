// The command line of build/brimsel.
#pragma once

#include "Display.h"
#include "Settings.h"

#include <string>
#include <vector>

struct SOptions {
    // An option that passes straight into the settings sets its field here (its table row
    // says which); ResolveSettings starts from this record and adds what other sources decide.
    SSettings settings;
    std::vector<std::string> given; // the options on the line, by their names in the table
    // What the settings make of together with the start-up record, the runtime variables and
    // the environment:
    bool help = false;
    bool headless = false; // render offscreen, no window
    int windowMode = -1;   // -1: as the start-up record says, 0: window, 1: fullscreen
    int width = 0;         // drawing area; 0 = as the start-up record says
    int height = 0;
    std::string dataDir;     // holds "brimsel.zaplex" and "textures"; empty = default
    int fps = 0;             // fixed frame rate for headless and video; 0 = default (60)
    std::vector<int> shots;  // show times (ms) to write as PNG, as given
    int start = -1;          // show time (ms) to play from; -1 = the script's start
    bool quickStart = false; // headless: begin at `start` at once, without the frames before
    int runs = -1;           // times to play the show; 0 = until quit; -1 = as configured
    bool noVsync = false;
    bool noDynamicResolution = false; // a window run keeps the full drawing area
    int crf = -1; // the encoder's quality on its codec's scale; -1 = its default
};

// What follows an option on the command line.
enum class EOptionValue {
    None,  // nothing: a switch
    Value, // the next argument
    Path,  // the next argument, a file or folder name that may not be empty
    Count, // nothing, or a count written onto it ("--loop=3")
};

// One option, declared once: the parser and --help are made from the table of these.
struct SOptionRow {
    const char* name;     // "--size"
    const char* alias;    // another name for it, or null
    const char* argument; // what --help shows after the name ("WxH"), or null
    EOptionValue value;
    const char* help; // --help's lines for it, '\n' between them
    // Sets the option's field from `value` (null for a switch, or a bare count). A value that
    // does not do: false with what is wrong with it ("is not a frame rate from 1 to 1000").
    bool (*set)(SOptions& options, const char* value, std::string& wrong);
};

// Every option, in the order --help lists them.
const std::vector<SOptionRow>& OptionTable();

// One environment variable the program reads, declared beside the options: --help lists them.
struct SEnvironmentRow {
    const char* name;  // "BRIMSEL_DATA"
    const char* value; // what --help shows after the name ("DIR", "1")
    const char* help;  // lines separated by '\n', as an option's
};

// Every environment variable the program reads, in the order --help lists them.
const std::vector<SEnvironmentRow>& EnvironmentTable();

// Whether the option named (as in the table) was on the command line.
bool Given(const SOptions& options, const char* name);

// Parses argv[1..]. On a bad option returns false with one line saying what is wrong.
bool ParseOptions(int argc, char** argv, SOptions& options, std::string& error);

// A key that does something while the show plays, as --help and the manual page list it.
struct SKeyRow {
    EKey key;
    bool shift;        // the row is for the key with Shift held
    const char* label; // "Shift+Left"
    const char* help;
};

// Every key, in the order --help lists them.
const std::vector<SKeyRow>& KeyTable();

// What --help says about the output names, the sound and the music, paragraphs apart.
const char* OutputNamesNote();
const char* SoundNote();

std::string OptionsUsage();
