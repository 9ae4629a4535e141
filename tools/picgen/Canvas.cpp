/*
 * Computes pictures texel by texel in floating point and turns them into bytes at the very end.
 * Shape distances pass through Cover to become opacity, and masks hold such coverage so that it
 * can be blurred or grown before a canvas lays it down. Blending and adding light both clip at the
 * canvas edge, but brightness may climb above 1 until ToRgb8 clamps it. Noise and random placement
 * depend only on their seeds and inputs, so the same calls give the same picture.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

SColor Mix(const SColor& a, const SColor& b, double t) {
    return SColor{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

SColor Scale(const SColor& c, double k) {
    return SColor{c.r * k, c.g * k, c.b * k};
}

SColor Add(const SColor& a, const SColor& b) {
    return SColor{a.r + b.r, a.g + b.g, a.b + b.b};
}

// Only the fraction of the hue counts, so 1.25 and -0.25 + 0.5 both act as 0.25. Hue 0.5 at full
// saturation and value gives h = 3, f = 0, p = 0 and q = 1, hence cyan (0, 1, 1).
SColor Hsv(double hue, double saturation, double value) {
    double h = (hue - std::floor(hue)) * 6.0;
    // A tiny negative hue can round to h = 6.0 exactly; the remainder sends it back to sector 0,
    // red.
    const int sector = static_cast<int>(h) % 6;
    const double f = h - std::floor(h);
    const double p = value * (1.0 - saturation);
    const double q = value * (1.0 - saturation * f);
    const double t = value * (1.0 - saturation * (1.0 - f));
    switch (sector) {
    case 0:
        return SColor{value, t, p};
    case 1:
        return SColor{q, value, p};
    case 2:
        return SColor{p, value, t};
    case 3:
        return SColor{p, q, value};
    case 4:
        return SColor{t, p, value};
    default:
        return SColor{value, p, q};
    }
}

SColor Hex(uint32_t rgb) {
    return SColor{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

double Luminance(const SColor& c) {
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

double Clamp01(double v) {
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

double SmoothStep(double edge0, double edge1, double v) {
    const double t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

// The ramp is one pixel wide and centred on the outline: distance -0.5 gives 1, 0 gives 0.5 and
// 0.5 gives 0. Distances in other units must be converted to pixels first.
double Cover(double distance) {
    return Clamp01(0.5 - distance);
}

double CircleDistance(double x, double y, double cx, double cy, double radius) {
    return std::hypot(x - cx, y - cy) - radius;
}

double BoxDistance(double x, double y, double cx, double cy, double halfW, double halfH) {
    const double dx = std::fabs(x - cx) - halfW;
    const double dy = std::fabs(y - cy) - halfH;
    // Outside, the positive excesses form a right triangle to the nearest edge or corner: 3 and 4
    // give 5. Inside, this term is 0 and the larger, less negative excess measures the nearest
    // side.
    const double outside = std::hypot(std::max(dx, 0.0), std::max(dy, 0.0));
    return outside + std::min(std::max(dx, dy), 0.0);
}

double RoundBoxDistance(double x, double y, double cx, double cy, double halfW, double halfH,
                        double radius) {
    // Shrinking the box and then subtracting the radius rounds the corners while the sides stay
    // put. The radius should not exceed the smaller half size.
    return BoxDistance(x, y, cx, cy, halfW - radius, halfH - radius) - radius;
}

double SegmentDistance(double x, double y, double ax, double ay, double bx, double by) {
    const double px = x - ax;
    const double py = y - ay;
    const double dx = bx - ax;
    const double dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    // Clamping the projection makes the ends round caps. A segment of zero length takes t = 0 and
    // becomes a point instead of dividing by zero.
    const double t = len2 > 0.0 ? Clamp01((px * dx + py * dy) / len2) : 0.0;
    return std::hypot(px - dx * t, py - dy * t);
}

CMask::CMask(int width, int height)
    : m_width(width), m_height(height), m_values(static_cast<size_t>(width) * height, 0.0) {}

double CMask::At(int x, int y) const {
    // Reading 0 outside lets Sample and Grown run past the border without checks of their own; Ref
    // has no such guard.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return 0.0;
    }
    return m_values[static_cast<size_t>(y) * m_width + x];
}

double CMask::Sample(double x, double y) const {
    // floor, unlike a plain cast, rounds negatives down: x = -0.5 gives x0 = -1 and fx = 0.5, so
    // column 0 fades to half.
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0;
    const double fy = y - y0;
    const double top = At(x0, y0) + (At(x0 + 1, y0) - At(x0, y0)) * fx;
    const double bottom = At(x0, y0 + 1) + (At(x0 + 1, y0 + 1) - At(x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
}

namespace {

// One box blur pass of half-width r along rows (horizontal) or columns.
void BoxPass(std::vector<double>& values, int width, int height, int r, bool horizontal) {
    const int length = horizontal ? width : height;
    const int lines = horizontal ? height : width;
    // Results wait in a separate line because the running sum still has to subtract original
    // values after their positions have been passed.
    std::vector<double> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        auto index = [&](int i) {
            return horizontal ? static_cast<size_t>(l) * width + i
                              : static_cast<size_t>(i) * width + l;
        };
        double sum = 0.0;
        // The sum starts as the window around position -1, so the loop below can treat position 0
        // like the others. With r = 1 the first result is (v0 + v1) / 3; the missing neighbour
        // counts as 0, which dims the mask near its borders.
        for (int i = -r - 1; i < r; ++i) {
            sum += (i >= 0 && i < length) ? values[index(i)] : 0.0;
        }
        for (int i = 0; i < length; ++i) {
            const int add = i + r;
            const int drop = i - r - 1;
            sum += (add < length) ? values[index(add)] : 0.0;
            sum -= (drop >= 0) ? values[index(drop)] : 0.0;
            line[static_cast<size_t>(i)] = sum / (2 * r + 1);
        }
        for (int i = 0; i < length; ++i) {
            values[index(i)] = line[static_cast<size_t>(i)];
        }
    }
}

} // namespace

CMask CMask::Blurred(double radius) const {
    CMask out = *this;
    // Three box passes of this width approximate a Gaussian of sigma ~ radius / 2.
    const int r = std::max(1, static_cast<int>(std::lround(radius / 2.0)));
    for (int pass = 0; pass < 3; ++pass) {
        BoxPass(out.m_values, m_width, m_height, r, true);
        BoxPass(out.m_values, m_width, m_height, r, false);
    }
    return out;
}

CMask CMask::Grown(double radius) const {
    CMask out(m_width, m_height);
    const int r = static_cast<int>(std::ceil(radius));
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            double best = 0.0;
            for (int dy = -r; dy <= r; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    const double d = std::hypot(dx, dy);
                    if (d > radius + 1.0) {
                        continue;
                    }
                    // Neighbours within the radius count fully and the weight falls to 0 over one
                    // more texel, which softens the rim: at radius 2, an offset of (2, 1) lies
                    // 2.24 away and weighs 0.76. The mask keeps its size, so growth stops at its
                    // border.
                    const double weight = Clamp01(radius + 1.0 - d);
                    best = std::max(best, At(x + dx, y + dy) * weight);
                }
            }
            out.Ref(x, y) = best;
        }
    }
    return out;
}

CCanvas::CCanvas(int width, int height, const SColor& fill)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height, fill) {}

const SColor& CCanvas::At(int x, int y) const {
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

const SColor& CCanvas::AtWrapped(int x, int y) const {
    // The remainder of a negative number is negative in C++, so the width is added and the
    // remainder taken again: -1 in a width of 512 becomes 511. At itself checks nothing.
    x = ((x % m_width) + m_width) % m_width;
    y = ((y % m_height) + m_height) % m_height;
    return At(x, y);
}

void CCanvas::Blend(int x, int y, const SColor& c, double alpha) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || alpha <= 0.0) {
        return;
    }
    SColor& p = Ref(x, y);
    // The clamp matters when callers pass an alpha above 1: without it Mix would overshoot the
    // colour.
    p = Mix(p, c, Clamp01(alpha));
}

void CCanvas::AddLight(int x, int y, const SColor& c, double amount) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || amount <= 0.0) {
        return;
    }
    SColor& p = Ref(x, y);
    // Not clamped, so overlapping glows keep their sum and a later Blend works on the full value.
    p = Add(p, Scale(c, amount));
}

void CCanvas::BlendMask(const CMask& mask, int x0, int y0, const SColor& c, double alpha) {
    for (int y = 0; y < mask.Height(); ++y) {
        for (int x = 0; x < mask.Width(); ++x) {
            // Blend drops texels off the canvas, so the mask may hang over any edge and x0 or y0
            // may be negative.
            Blend(x0 + x, y0 + y, c, mask.At(x, y) * alpha);
        }
    }
}

void CCanvas::AddMask(const CMask& mask, int x0, int y0, const SColor& c, double amount) {
    for (int y = 0; y < mask.Height(); ++y) {
        for (int x = 0; x < mask.Width(); ++x) {
            AddLight(x0 + x, y0 + y, c, mask.At(x, y) * amount);
        }
    }
}

std::vector<uint8_t> CCanvas::ToRgb8() const {
    std::vector<uint8_t> out(m_pixels.size() * 3);
    for (size_t i = 0; i < m_pixels.size(); ++i) {
        // Without the clamp a channel of 1.3 would round to 332 and wrap to 76, turning highlights
        // dark.
        out[3 * i + 0] = static_cast<uint8_t>(std::lround(Clamp01(m_pixels[i].r) * 255.0));
        out[3 * i + 1] = static_cast<uint8_t>(std::lround(Clamp01(m_pixels[i].g) * 255.0));
        out[3 * i + 2] = static_cast<uint8_t>(std::lround(Clamp01(m_pixels[i].b) * 255.0));
    }
    return out;
}

uint32_t Hash(uint32_t a, uint32_t b, uint32_t seed) {
    // Unsigned overflow wraps by definition, so results match across platforms. Changing a
    // constant here alters the noise and scattering in the pictures that use them.
    uint32_t h = seed * 0x9E3779B9u ^ a * 0x85EBCA6Bu ^ b * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

double Hash01(uint32_t a, uint32_t b, uint32_t seed) {
    // Dividing by 2 to the 32nd keeps the result below 1, even for the largest hash.
    return Hash(a, b, seed) / 4294967296.0;
}

namespace {

double Fade(double t) {
    // Slope and curvature are 0 at both ends, so neighbouring noise cells join without visible
    // creases.
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

// The gradient at a lattice point, wrapped into the period.
double Gradient(int ix, int iy, int periodX, int periodY, uint32_t seed, double dx, double dy) {
    // Wrapping the lattice index makes the noise tile: with period 8, index 8 reuses the gradient
    // of 0 and -1 that of 7. Periods must be positive.
    const uint32_t gx = static_cast<uint32_t>(((ix % periodX) + periodX) % periodX);
    const uint32_t gy = static_cast<uint32_t>(((iy % periodY) + periodY) % periodY);
    const double angle = Hash01(gx, gy, seed) * 6.283185307179586;
    return std::cos(angle) * dx + std::sin(angle) * dy;
}

} // namespace

double PeriodicNoise(double x, double y, int periodX, int periodY, uint32_t seed) {
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    const double fx = x - ix;
    const double fy = y - iy;
    // Each corner contributes its gradient dotted with the offset from that corner, so the noise
    // is 0 at every lattice point.
    const double n00 = Gradient(ix, iy, periodX, periodY, seed, fx, fy);
    const double n10 = Gradient(ix + 1, iy, periodX, periodY, seed, fx - 1.0, fy);
    const double n01 = Gradient(ix, iy + 1, periodX, periodY, seed, fx, fy - 1.0);
    const double n11 = Gradient(ix + 1, iy + 1, periodX, periodY, seed, fx - 1.0, fy - 1.0);
    const double u = Fade(fx);
    const double v = Fade(fy);
    const double top = n00 + (n10 - n00) * u;
    const double bottom = n01 + (n11 - n01) * u;
    // Gradient noise peaks near +-0.7; widen it to about +-1.
    return (top + (bottom - top) * v) * 1.4;
}

double PeriodicFbm(double x, double y, int periodX, int periodY, int octaves, uint32_t seed) {
    double sum = 0.0;
    double amplitude = 0.5;
    double norm = 0.0;
    for (int o = 0; o < octaves; ++o) {
        const int scale = 1 << o;
        // The period grows with the frequency, so all octaves repeat over the same distance: at
        // scale 2, a shift of 8 becomes 16, matching the doubled period. The seed offset gives
        // each octave its own gradients.
        sum += amplitude * PeriodicNoise(x * scale, y * scale, periodX * scale, periodY * scale,
                                         seed + static_cast<uint32_t>(o) * 7919u);
        norm += amplitude;
        amplitude *= 0.5;
    }
    // Three octaves sum to a norm of 0.875; dividing by it keeps the range independent of the
    // octave count, which must be at least 1.
    return sum / norm;
}

uint32_t CRandom::Next() {
    // A state of 0 would stay 0 for ever, while a nonzero state never reaches it. The
    // constructor's + 1 starts seed 0 at 1.
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
}

double CRandom::Range(double lo, double hi) {
    // Each call uses up one number, so adding, removing or reordering calls changes everything
    // placed afterwards from the same generator.
    return lo + (hi - lo) * (Next() / 4294967296.0);
}
