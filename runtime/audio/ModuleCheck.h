// Reading a module's bytes through libopenmpt and telling whether the file is whole, and
// comparing what the module is with what the script says of it. libopenmpt plays a module that
// is cut short (missing patterns become empty ones, missing samples silence) without a word, so
// the file's own layout is walked against its header before the module is taken.
#pragma once

#include "TimelineScript.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct openmpt_module;

// What loading a module told about it.
struct SModuleFacts {
    double seconds = 0.0; // the song's length as libopenmpt reckons it
    int speed = 0;        // ticks a row at the song's start
    int tempo = 0;        // the tracker's tempo at the start: a tick lasts 2.5 / tempo s
    // What libopenmpt said while it loaded the module (its log and its warnings), one line each.
    std::vector<std::string> notes;
};

// The parts a module's header declares and how many of them the file holds whole.
struct SModuleLayout {
    bool known = false;      // false for a format whose layout is not walked (XM and MOD are)
    bool overLimits = false; // more patterns or instruments than the format holds
    std::string format;      // as libopenmpt names it ("xm", "mod"); "" when not walked
    int patterns = 0;
    int instruments = 0;
    int samples = 0; // declared in the instruments the file holds
    int wholePatterns = 0;
    int wholeInstruments = 0; // each with its sample headers and sample data
};

// Walks the layout of an XM file, or of a file with a MOD's ProTracker-style signature. False
// with `problem` when an XM header declares more patterns or instruments than an XM holds, or
// when the file ends before a part its header declares ("cut short at byte 1000, in pattern 3
// of the 28 patterns its header declares").
bool WalkModuleLayout(const uint8_t* data, size_t size, SModuleLayout& layout,
                      std::string& problem);

// Makes a module of `size` bytes at `data` (the caller destroys it), set to play the song once
// and end in silence, with no dither. Null with `error` when libopenmpt cannot read it ("not a
// module that can be played (...)"), and when it can but the file ends before a part its
// header declares or libopenmpt read fewer patterns or samples than the file declares
// ("damaged module: ..."); the walk counts only for the format libopenmpt took the file for.
// An XM header beyond the format's limits is refused before libopenmpt sees it.
openmpt_module* LoadModule(const uint8_t* data, size_t size, SModuleFacts& facts,
                           std::string& error);

// The --check warnings about the module the script names (`facts` of a module that loaded),
// each on the script's music or tempo line: a song that ends more than kMusicShortMs before the
// show does; a tempo line whose beat is not 1, 2, 3, 4, 6, 8, 12 or 16 of the module's rows at
// its start, to within kTempoDriftMs by the show's end; what libopenmpt said while loading it.
constexpr int kMusicShortMs = 5000;
constexpr double kTempoDriftMs = 10.0;
void LintMusic(const STimeline& timeline, const SModuleFacts& facts,
               std::vector<SDiagnostic>& warnings);
