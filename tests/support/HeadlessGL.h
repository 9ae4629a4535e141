// A real offscreen GL context (Mesa, no display) for tests that draw and read pixels. It is
// the runtime's own headless display and drawing area, made current on construction, with
// the runtime's texture calls working on the project's textures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFrameBuffer;

struct SRGBA {
    int r, g, b, a;
};

class CHeadlessGL {
public:
    explicit CHeadlessGL(int width = 320, int height = 180);
    ~CHeadlessGL();

    bool Ok() const;
    const std::string& Error() const;
    int Width() const;
    int Height() const;
    // The drawing area as RGBA8, row 0 at the bottom.
    std::vector<uint8_t> Read() const;
    // Draws texture `name` over the whole area, unblended and white: s runs left to right and t
    // bottom to top.
    void DrawTexture(uint32_t name) const;
    // One pixel of the drawing area, (0, 0) at the bottom left.
    SRGBA Pixel(int x, int y) const;
    // Writes the drawing area as `name` into the build folder's test-pictures/, for a person
    // to look at; a picture that cannot be written fails nothing.
    void SavePng(const std::string& name) const;
    // The drawing area itself, for code that takes one.
    const CFrameBuffer& Area() const;

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_impl;
};
