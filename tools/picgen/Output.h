// Writing the generated pictures: JPEG textures, 16-colour PNG resources and the C++ source that
// carries the resources inside the program.
#pragma once

#include "Canvas.h"

#include <cstdint>
#include <string>
#include <vector>

// A picture of at most 16 colours: palette entries are RGBA, pixels are palette indices, row 0
// at the top.
struct SPalettePicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> palette; // 4 bytes per entry, at most 16 entries
    std::vector<uint8_t> indices; // one per pixel
};

bool WriteJpeg(const std::string& path, const CCanvas& canvas, int quality, std::string& error);
bool WritePalettePng(const std::string& path, const SPalettePicture& picture, std::string& error);
// Writes runtime/Resources.cpp: both pictures as palettes and packed indices, expanded to RGBA
// on first use.
bool WriteResourceSource(const std::string& path, const SPalettePicture& icon,
                         const SPalettePicture& loading, std::string& error);
