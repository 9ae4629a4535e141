// Drawing surfaces of the picture generator: an RGB canvas and a coverage mask, both in doubles
// from 0 to 1, with row 0 at the top, plus the shape, noise and colour helpers the pictures use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SColor {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
};

SColor Mix(const SColor& a, const SColor& b, double t);
SColor Scale(const SColor& c, double k);
SColor Add(const SColor& a, const SColor& b);
// Hue in turns (0..1), saturation and value 0..1.
SColor Hsv(double hue, double saturation, double value);
// From 0xRRGGBB.
SColor Hex(uint32_t rgb);
double Luminance(const SColor& c);

double Clamp01(double v);
double SmoothStep(double edge0, double edge1, double v);
// Anti-aliased coverage of a shape from its signed distance (negative inside), both in pixels.
double Cover(double distance);

// Signed distances (negative inside).
double CircleDistance(double x, double y, double cx, double cy, double radius);
double BoxDistance(double x, double y, double cx, double cy, double halfW, double halfH);
double RoundBoxDistance(double x, double y, double cx, double cy, double halfW, double halfH,
                        double radius);
double SegmentDistance(double x, double y, double ax, double ay, double bx, double by);

class CMask {
public:
    CMask() = default;
    CMask(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    double At(int x, int y) const;
    double& Ref(int x, int y) { return m_values[static_cast<size_t>(y) * m_width + x]; }
    // Bilinear read with zero outside.
    double Sample(double x, double y) const;
    // Gaussian blur (three box passes) of the given radius in pixels.
    CMask Blurred(double radius) const;
    // The mask grown by `radius` pixels (a soft outline source).
    CMask Grown(double radius) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<double> m_values;
};

class CCanvas {
public:
    CCanvas(int width, int height, const SColor& fill = SColor());

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const SColor& At(int x, int y) const;
    SColor& Ref(int x, int y) { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    // Wrapped read, for pictures that tile.
    const SColor& AtWrapped(int x, int y) const;
    void Blend(int x, int y, const SColor& c, double alpha);
    void AddLight(int x, int y, const SColor& c, double amount);
    // Lays a mask down at (x0, y0) in `c`, its coverage times `alpha` as opacity.
    void BlendMask(const CMask& mask, int x0, int y0, const SColor& c, double alpha = 1.0);
    void AddMask(const CMask& mask, int x0, int y0, const SColor& c, double amount = 1.0);
    // 8-bit RGB, row 0 at the top, values clamped.
    std::vector<uint8_t> ToRgb8() const;

private:
    int m_width;
    int m_height;
    std::vector<SColor> m_pixels;
};

// Deterministic hashing for noise and scattering.
uint32_t Hash(uint32_t a, uint32_t b, uint32_t seed);
double Hash01(uint32_t a, uint32_t b, uint32_t seed);

// Gradient noise in -1..1 that repeats every periodX by periodY lattice cells.
double PeriodicNoise(double x, double y, int periodX, int periodY, uint32_t seed);
// Sum of `octaves` periodic noises, each twice the frequency and half the amplitude of the one
// before; the result repeats like the first octave. Roughly -1..1.
double PeriodicFbm(double x, double y, int periodX, int periodY, int octaves, uint32_t seed);

// A small generator for placing things; each picture owns its own.
class CRandom {
public:
    explicit CRandom(uint32_t seed) : m_state(seed * 2654435761u + 1u) {}
    uint32_t Next();
    // Uniform in [lo, hi).
    double Range(double lo, double hi);

private:
    uint32_t m_state;
};
