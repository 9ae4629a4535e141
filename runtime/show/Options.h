// The command line of build/brimsel.
#pragma once

#include <string>
#include <vector>

struct SOptions {
    bool help = false;
    bool check = false;    // check the script and pictures, play nothing
    bool headless = false; // render offscreen, no window
    int windowMode = -1;   // -1: as the start-up record says, 0: window, 1: fullscreen
    int width = 0;         // drawing area; 0 = as the start-up record says
    int height = 0;
    std::string dataDir;      // holds "brimsel.zaplex" and "textures"; empty = default
    int fps = 0;              // fixed frame rate for headless and video; 0 = default (60)
    std::vector<int> shots;   // show times (ms) to write as PNG, as given
    std::string outDir = "."; // where shots go
    int start = -1;           // show time (ms) to play from; -1 = the script's start
    bool quickStart = false;  // headless: begin at `start` at once, without the frames before
    int to = -1;              // show time (ms) to stop at; -1 = the script's end
    int runs = -1;            // times to play the show; 0 = until quit; -1 = as configured
    bool noVsync = false;
    bool noDynamicResolution = false; // a window run keeps the full drawing area
    bool edit = false;       // play saves of the script, pictures and music while the show plays
    bool glCheck = false;    // glGetError after every frame
    bool verify = false;     // headless run that reports GL errors and blank stretches
    std::string hashFile;    // write "time hash" of every frame to this file
    bool listClears = false; // every frame's time and whether it cleared the whole picture
    std::string video;       // file to encode the show into; its name names the container
    int crf = -1;            // the encoder's quality on its codec's scale; -1 = its default
    std::string preset;      // libx264's speed preset; empty = the export's default
    std::string framesDir;   // folder for every frame as a numbered PNG
    bool mute = false;       // start with the sound muted; an export carries no sound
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

// Parses argv[1..]. On a bad option returns false with one line saying what is wrong.
bool ParseOptions(int argc, char** argv, SOptions& options, std::string& error);

std::string OptionsUsage();
