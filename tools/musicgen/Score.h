// The soundtrack's score: twelve sections, one under each scene of the show, written as tables
// of note names, chords and drum hits in Score.cpp.
#pragma once

#include "Arranger.h"
#include "Song.h"

#include <vector>

// 97 bars of 4/4 at 120 beats a minute: 194 s, the show's length.
constexpr int kSongBars = 97;
constexpr int kSongTempo = 120;
constexpr int kSongSpeed = 6;

// The sections in order, each starting on the bar its scene starts on.
std::vector<SSection> SongSections();

// The whole song, instruments included, ready for the XM writer.
SSong ComposeSong();
