#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTau = 6.283185307179586;

const double kFrameAspect = 16.0 / 9.0;

double Frac(double v) {
    return v - std::floor(v);
}

// Averages `n` x `n` samples of `shade` over each pixel, for patterns with hard edges.
template <class F> void Supersample(CCanvas& canvas, int n, F shade) {
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            SColor sum;
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    sum = Add(sum, shade(x + (sx + 0.5) / n, y + (sy + 0.5) / n));
                }
            }
            canvas.Ref(x, y) = Scale(sum, 1.0 / (n * n));
        }
    }
}

} // namespace

CCanvas MakeAwfulTexture() {
    // Banded agate of one brightness throughout, so that on MENGER's sponge only the lighting
    // tells face from face and the tunnels read. Four scenes show it, each a part of it the most:
    // UGLY2's discs the rows near t = 0 (the file's bottom rows, and its top ones where the
    // ripple dips below 0), which carry a fiery amber; WINCUBE's sphere-mapped blob the disc
    // inscribed in the tile, which is jade; ARGH's wobbling background and the sponge the
    // whole tile, the violet corners included. Every term repeats across the tile.
    const int size = 256;
    CCanvas canvas(size, size);
    const SColor amber = Hex(0xd86a28);
    const SColor jade = Hex(0x3aa88a);
    const SColor violet = Hex(0x8a5cc8);
    Supersample(canvas, 2, [&](double px, double py) {
        const double x = px / size;
        const double y = py / size;
        const double s = x;
        const double t = 1.0 - y;
        const double fromEdge = std::min(t, 1.0 - t);
        // Zone borders wander a little, so that no straight seam shows.
        const double wobble = 0.05 * PeriodicFbm(x * 4.0, y * 4.0, 4, 4, 3, 111);
        const double band = SmoothStep(0.26, 0.13, fromEdge + wobble);
        const double disc =
            (1.0 - band) * SmoothStep(0.46, 0.32, std::hypot(s - 0.5, t - 0.5) + wobble);
        SColor base = Mix(violet, jade, disc);
        base = Mix(base, amber, band);
        // The agate's layers: level lines of a warped noise, each a faint lighter or darker rim.
        const double wx = PeriodicFbm(x * 3.0, y * 3.0, 3, 3, 3, 121);
        const double wy = PeriodicFbm(x * 3.0 + 4.7, y * 3.0 + 1.9, 3, 3, 3, 122);
        const double field = PeriodicFbm(x * 2.0 + wx * 0.6, y * 2.0 + wy * 0.6, 2, 2, 4, 123);
        const double layers = Frac(field * 5.0);
        const double rim = std::exp(-std::pow((layers - 0.5) / 0.06, 2.0));
        const double grain = 0.04 * PeriodicFbm(x * 32.0, y * 32.0, 32, 32, 2, 124);
        SColor c = Scale(base, 0.92 + 0.12 * (layers - 0.5) + grain);
        c = Mix(c, Mix(base, Hex(0xfff4e0), 0.45), 0.5 * rim);
        // Keep every texel near the same brightness: lighting alone must shade the sponge.
        const double target = 0.5;
        const double l = std::max(1e-3, Luminance(c));
        return Scale(c, 0.7 + 0.3 * target / l);
    });
    return canvas;
}

CCanvas MakeUglyTexture() {
    // Sixteen dice faces of loud colours, 4 x 4 cells of a quarter tile each. CUBLOBS lays the
    // picture over its lattice at 16 units a picture with its cube centres on the cells'
    // centres, so each of its cubes shows one whole face (or, when small, its middle) and
    // the pile reads as dice. ARGH turns and slides the same picture over its cubes, which
    // therefore show tiles and pips cut at random.
    const int size = 256;
    const int cells = 4;
    // Pip positions of a die face, in a 3 x 3 grid (-1, 0, 1), for one to six pips.
    const int pips[6][6][2] = {
        {{0, 0}},
        {{-1, -1}, {1, 1}},
        {{-1, -1}, {0, 0}, {1, 1}},
        {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}},
        {{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}},
        {{-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}},
    };
    CCanvas canvas(size, size);
    Supersample(canvas, 3, [&](double px, double py) {
        const double x = px / size * cells;
        const double y = py / size * cells;
        const int cx = static_cast<int>(std::floor(x)) % cells;
        const int cy = static_cast<int>(std::floor(y)) % cells;
        // Cell-local position, -1 ... 1 from the cell's centre.
        const double lx = (Frac(x) - 0.5) * 2.0;
        const double ly = (Frac(y) - 0.5) * 2.0;
        const uint32_t id = static_cast<uint32_t>(cy * cells + cx);
        const double hue = Frac(0.13 * cx + 0.29 * cy + 0.1 * Hash01(id, 0, 203));
        SColor c = Hsv(hue, 0.85, 0.95);
        // A rounded body parted from its neighbours by a dark groove, its bevel lit from the
        // top left.
        const double body = RoundBoxDistance(lx, ly, 0.0, 0.0, 0.9, 0.9, 0.28);
        const double bevel = SmoothStep(-0.16, 0.0, body);
        const bool sideways = std::fabs(lx) > std::fabs(ly);
        const double nx = sideways ? (lx > 0.0 ? 1.0 : -1.0) : 0.0;
        const double ny = sideways ? 0.0 : (ly > 0.0 ? 1.0 : -1.0);
        const double lit = -0.3 * (nx + ny) * (body < 0.0 ? bevel : 0.0);
        c = Add(c, SColor{lit, lit, lit});
        // Distances in cell units (-1 ... 1 across a cell) turned into texels.
        const double texels = size / cells / 2.0;
        c = Mix(c, Hex(0x120818), Cover(-body * texels));
        // The pips, dark on light faces and light on dark ones.
        const int count = static_cast<int>(id % 6);
        const SColor pipColour = Luminance(c) > 0.55 ? Hex(0x1a1030) : Hex(0xfff8f0);
        for (int k = 0; k <= count; ++k) {
            const double d = std::hypot(lx - 0.5 * pips[count][k][0], ly - 0.5 * pips[count][k][1]);
            c = Mix(c, pipColour, Cover((d - 0.16) * texels));
        }
        return c;
    });
    return canvas;
}

CCanvas MakeStillAwfulTexture() {
    // Rainbow stripes that zigzag diagonally, sprinkled with black and white polka dots. UGLY3
    // wraps it twice around a disc (s around, t outwards), so every feature repeats across the
    // tile.
    const int size = 256;
    CCanvas canvas(size, size);
    Supersample(canvas, 2, [&](double px, double py) {
        const double x = px / size;
        const double y = py / size;
        const double zig = std::fabs(Frac(y * 8.0) - 0.5) * 2.0;
        const double stripe = x * 3.0 + y * 2.0 + 0.12 * zig;
        SColor c = Hsv(Frac(stripe), 1.0, 1.0);
        const double edge = std::fabs(Frac(stripe * 6.0) - 0.5);
        c = Scale(c, 0.7 + 0.6 * edge);
        // Dots on an 8 x 8 grid, every other row shifted by half a cell.
        const double gy = y * 8.0;
        const int row = static_cast<int>(std::floor(gy));
        const double gx = x * 8.0 + (row % 2 == 0 ? 0.0 : 0.5);
        const double dot = std::hypot(Frac(gx) - 0.5, Frac(gy) - 0.5);
        const double d = (dot - 0.16) * size / 8.0;
        c = Mix(c, Hex(0x000000), Cover(d - 1.5));
        c = Mix(c, (row % 2 == 0) ? Hex(0xffffff) : Hex(0xffee00), Cover(d + 1.0));
        return c;
    });
    return canvas;
}

CCanvas MakeSphereMap() {
    // What a mirror ball would show: sky, sun and clouds above a checkered plain. Each texel of
    // the disc is the environment seen along the reflection of a view ray on a unit sphere (t up
    // in texture space is up in the world); outside the disc the rim's colours carry on.
    const int size = 256;
    CCanvas canvas(size, size);
    const double sunX = -0.45;
    const double sunY = 0.55;
    const double sunZ = 0.7;
    const double sunLength = std::sqrt(sunX * sunX + sunY * sunY + sunZ * sunZ);
    auto environment = [&](double rx, double ry, double rz) {
        if (ry >= 0.0) {
            SColor sky = Mix(Hex(0xdfeeff), Hex(0x1f4fb0), std::pow(ry, 0.6));
            const double cu = rx / (ry + 0.15) * 2.0;
            const double cv = rz / (ry + 0.15) * 2.0;
            const double cloud = SmoothStep(0.05, 0.5, PeriodicFbm(cu, cv, 64, 64, 5, 301));
            sky = Mix(sky, Hex(0xffffff), cloud * SmoothStep(0.0, 0.25, ry) * 0.85);
            const double toSun = (rx * sunX + ry * sunY + rz * sunZ) / sunLength;
            sky = Add(sky, Scale(Hex(0xfff0c0), std::pow(Clamp01(toSun), 200.0) * 2.0 +
                                                    std::pow(Clamp01(toSun), 8.0) * 0.3));
            return sky;
        }
        const double depth = -1.0 / ry;
        const double gx = rx * depth;
        const double gz = rz * depth;
        const bool check =
            (static_cast<int>(std::floor(gx)) + static_cast<int>(std::floor(gz))) % 2 == 0;
        SColor ground = check ? Hex(0x6a4a2a) : Hex(0xd8c08a);
        // Distant checks blur into haze at the horizon.
        const double haze = SmoothStep(0.0, 0.35, -ry);
        ground = Mix(Hex(0xa8a090), ground, haze);
        return ground;
    };
    Supersample(canvas, 4, [&](double px, double py) {
        double nx = (px / size) * 2.0 - 1.0;
        double ny = 1.0 - (py / size) * 2.0;
        const double r = std::hypot(nx, ny);
        if (r > 0.999) {
            nx *= 0.999 / r;
            ny *= 0.999 / r;
        }
        const double nz = std::sqrt(std::max(0.0, 1.0 - nx * nx - ny * ny));
        // The eye looks along -z; the reflected ray of a view ray (0, 0, -1).
        const double rx = 2.0 * nz * nx;
        const double ry = 2.0 * nz * ny;
        const double rz = 2.0 * nz * nz - 1.0;
        return environment(rx, ry, rz);
    });
    return canvas;
}

CCanvas MakeBuckleMetal() {
    // A steel plate, lit from the top left: brushed grain, a raised rim with rivets, dents
    // hammered in, scratches and rust gathered in the hollows. Built as a height field and
    // shaded from its slopes.
    const int size = 256;
    std::vector<double> height(static_cast<size_t>(size) * size, 0.0);
    std::vector<double> rust(static_cast<size_t>(size) * size, 0.0);
    CRandom random(4711);
    struct SDent {
        double x, y, radius, depth;
    };
    std::vector<SDent> dents;
    for (int i = 0; i < 14; ++i) {
        dents.push_back(SDent{random.Range(30.0, 226.0), random.Range(30.0, 226.0),
                              random.Range(10.0, 34.0), random.Range(1.5, 5.0)});
    }
    struct SScratch {
        double ax, ay, bx, by;
    };
    std::vector<SScratch> scratches;
    for (int i = 0; i < 22; ++i) {
        const double ax = random.Range(20.0, 236.0);
        const double ay = random.Range(20.0, 236.0);
        const double angle = random.Range(0.0, kPi);
        const double length = random.Range(10.0, 60.0);
        scratches.push_back(
            SScratch{ax, ay, ax + std::cos(angle) * length, ay + std::sin(angle) * length});
    }
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double cx = x + 0.5;
            const double cy = y + 0.5;
            double h = 0.0;
            // Brushed grain runs horizontally.
            h += 0.25 * PeriodicNoise(cx * 0.05, cy * 1.3, 13, 333, 401);
            // The rim: a raised band around the edge with a bevel.
            const double edge = std::min(std::min(cx, size - cx), std::min(cy, size - cy));
            h += 6.0 * SmoothStep(4.0, 12.0, edge) - 3.0 * SmoothStep(14.0, 18.0, edge);
            // Rivets along the rim every 32 texels.
            for (int k = 0; k < 8; ++k) {
                const double p = 16.0 + k * 32.0;
                const double centres[4][2] = {{p, 9.0}, {p, size - 9.0}, {9.0, p}, {size - 9.0, p}};
                for (const auto& c : centres) {
                    const double r = std::hypot(cx - c[0], cy - c[1]);
                    if (r < 5.0) {
                        h += 4.0 * std::sqrt(1.0 - (r / 5.0) * (r / 5.0));
                    }
                }
            }
            double hollow = 0.0;
            for (const SDent& dent : dents) {
                const double r = std::hypot(cx - dent.x, cy - dent.y) / dent.radius;
                const double bowl = std::exp(-r * r * 2.5);
                h -= dent.depth * bowl;
                hollow = std::max(hollow, bowl);
            }
            for (const SScratch& s : scratches) {
                const double dist = SegmentDistance(cx, cy, s.ax, s.ay, s.bx, s.by);
                h -= 0.6 * Cover(dist - 0.3);
            }
            height[static_cast<size_t>(y) * size + x] = h;
            const double stain = PeriodicFbm(cx / 48.0, cy / 48.0, 16, 16, 4, 402);
            rust[static_cast<size_t>(y) * size + x] = Clamp01(
                hollow * 0.8 + stain * 0.9 - 0.25 + 0.6 * (1.0 - SmoothStep(0.0, 5.0, edge)));
        }
    }
    CCanvas canvas(size, size);
    const double lx = -0.45;
    const double ly = -0.55;
    const double lz = 0.7;
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, size - 1);
        y = std::clamp(y, 0, size - 1);
        return height[static_cast<size_t>(y) * size + x];
    };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = (at(x + 1, y) - at(x - 1, y)) * 0.5;
            const double dy = (at(x, y + 1) - at(x, y - 1)) * 0.5;
            double nx = -dx;
            double ny = -dy;
            double nz = 1.0;
            const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= len;
            ny /= len;
            nz /= len;
            const double diffuse = Clamp01(nx * lx + ny * ly + nz * lz);
            // Half vector between the light and a viewer straight above.
            const double hx = lx;
            const double hy = ly;
            const double hz = lz + 1.0;
            const double hl = std::sqrt(hx * hx + hy * hy + hz * hz);
            const double gleam = std::pow(Clamp01((nx * hx + ny * hy + nz * hz) / hl), 40.0);
            const double grain = 0.04 * PeriodicNoise(x * 0.02, y * 0.9, 5, 230, 403);
            SColor base = Mix(Hex(0x8a9098), Hex(0x9aa0a8), 0.5 + grain * 10.0);
            base = Mix(base, Hex(0x8a4a20), 0.75 * rust[static_cast<size_t>(y) * size + x]);
            SColor c = Scale(base, 0.35 + 0.75 * diffuse);
            c = Add(c, Scale(Hex(0xffffff),
                             0.45 * gleam * (1.0 - rust[static_cast<size_t>(y) * size + x])));
            canvas.Ref(x, y) = c;
        }
    }
    return canvas;
}

CCanvas MakeStrange() {
    // An alien hide: bulging violet cells parted by glowing green seams, with dark pores.
    const int size = 256;
    const int cells = 6;
    CCanvas canvas(size, size);
    Supersample(canvas, 2, [&](double px, double py) {
        const double x = px / size * cells;
        const double y = py / size * cells;
        // Distances to the nearest and second-nearest cell centres (tiling: centres wrap).
        double d1 = 1e9;
        double d2 = 1e9;
        uint32_t id = 0;
        const int ix = static_cast<int>(std::floor(x));
        const int iy = static_cast<int>(std::floor(y));
        for (int oy = -1; oy <= 1; ++oy) {
            for (int ox = -1; ox <= 1; ++ox) {
                const int gx = ix + ox;
                const int gy = iy + oy;
                const uint32_t wx = static_cast<uint32_t>(((gx % cells) + cells) % cells);
                const uint32_t wy = static_cast<uint32_t>(((gy % cells) + cells) % cells);
                const double sx = gx + 0.15 + 0.7 * Hash01(wx, wy, 501);
                const double sy = gy + 0.15 + 0.7 * Hash01(wx, wy, 502);
                const double dist = std::hypot(x - sx, y - sy);
                if (dist < d1) {
                    d2 = d1;
                    d1 = dist;
                    id = wx * 131u + wy;
                } else if (dist < d2) {
                    d2 = dist;
                }
            }
        }
        const double seam = d2 - d1;
        const double bulge = SmoothStep(0.0, 0.35, seam);
        SColor c = Mix(Hex(0x3a1060), Hsv(0.78 + 0.08 * Hash01(id, 0, 503), 0.7, 0.95), bulge);
        c = Scale(c, 0.75 + 0.35 * PeriodicFbm(x * 2.0, y * 2.0, cells * 2, cells * 2, 3, 504));
        const double glow = std::exp(-seam * 30.0);
        c = Add(c, Scale(Hex(0x60ff90), glow * 1.1));
        // Pores: small dark pits scattered inside the cells.
        const double pore = PeriodicNoise(x * 5.0, y * 5.0, cells * 5, cells * 5, 505);
        if (pore > 0.55 && seam > 0.1) {
            c = Mix(c, Hex(0x12041c), SmoothStep(0.55, 0.7, pore));
        }
        // A highlight on each cell's upper left flank.
        c = Add(c, Scale(Hex(0xffd0ff), 0.25 * bulge * std::exp(-d1 * d1 * 8.0)));
        return c;
    });
    return canvas;
}

CCanvas MakeTv() {
    // An unsteady television picture: colour bars with scanlines, snow, a rolling bright bar
    // and rows that jitter sideways. ENDEFFECT scrolls it vertically with repeat wrapping, so
    // everything that changes down the picture repeats over its height.
    const int size = 256;
    CCanvas canvas(size, size);
    const SColor bars[8] = {Hex(0xc0c0c0), Hex(0xc0c000), Hex(0x00c0c0), Hex(0x00c000),
                            Hex(0xc000c0), Hex(0xc00000), Hex(0x0000c0), Hex(0x101010)};
    for (int y = 0; y < size; ++y) {
        const double v = (y + 0.5) / size;
        const double jitter =
            0.03 * PeriodicFbm(v * 16.0, 0.5, 16, 1, 4, 601) + 0.012 * std::sin(kTau * v * 5.0);
        const double roll = std::exp(-std::pow((v - 0.5) / 0.07, 2.0));
        const double scan = (y % 2 == 0) ? 1.0 : 0.62;
        for (int x = 0; x < size; ++x) {
            const double u = Frac((x + 0.5) / size + jitter);
            const double pos = u * 8.0;
            const int bar = static_cast<int>(pos) % 8;
            // A soft edge between bars, as an analogue signal would give.
            const double blend = SmoothStep(0.85, 1.0, pos - std::floor(pos));
            SColor c = Mix(bars[bar], bars[(bar + 1) % 8], blend);
            const double snow = Hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 602);
            c = Mix(c, SColor{snow, snow, snow}, 0.22);
            c = Add(c, Scale(Hex(0xd0e0ff), 0.25 * roll));
            canvas.Ref(x, y) = Scale(c, scan);
        }
    }
    return canvas;
}

CCanvas MakeIndustry() {
    // An industrial skyline against a sunset: hazy far buildings, black near factories with
    // chimneys, cooling towers, a crane and lit windows, smoke drifting right. ENDEFFECT lays it
    // over its scene at 65 % opacity, so the dark foreground dims the scene and the sky tints it.
    const SDesign d{1024, 512, kFrameAspect};
    CCanvas canvas(d.width, d.height);
    const double horizon = 0.78;
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const double u = d.U(x);
            const double v = d.V(y);
            SColor c = Mix(Hex(0x160a2a), Hex(0x8a2040), SmoothStep(0.0, 0.55, v));
            c = Mix(c, Hex(0xff9a30), SmoothStep(0.45, horizon, v));
            const double sun = CircleDistance(u, v, 1.18, 0.6, 0.11);
            c = Add(c, Scale(Hex(0xffb040), 0.5 * std::exp(-std::max(0.0, sun) * 9.0)));
            c = Mix(c, Hex(0xffe080), Cover(d.Px(sun)));
            canvas.Ref(x, y) = c;
        }
    }

    CRandom random(1984);
    // The far row: a ragged band of blocks in a haze of the sky's colour.
    std::vector<double> far(static_cast<size_t>(d.width));
    {
        double level = 0.7;
        int run = 0;
        for (int x = 0; x < d.width; ++x) {
            if (run-- <= 0) {
                level = random.Range(0.62, 0.74);
                run = static_cast<int>(random.Range(12.0, 60.0));
            }
            far[static_cast<size_t>(x)] = level;
        }
    }
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const double v = d.V(y);
            if (v > far[static_cast<size_t>(x)]) {
                canvas.Blend(x, y, Hex(0x5a2a4a), 0.85);
            }
        }
    }

    // The near row, as a list of shapes; a texel is in the silhouette when any shape covers it.
    struct SBox {
        double x0, y0, x1, y1;
    };
    std::vector<SBox> boxes;
    std::vector<SBox> chimneys;
    double u = -0.02;
    while (u < kFrameAspect) {
        const double w = random.Range(0.08, 0.22);
        const double top = random.Range(0.66, 0.76);
        // Each block reaches a little under its right neighbour, so that no seam shows.
        boxes.push_back(SBox{u, top, u + w + 0.01, 1.1});
        if (random.Range(0.0, 1.0) < 0.55) {
            const double cx = u + random.Range(0.02, w - 0.02);
            const double cw = random.Range(0.008, 0.016);
            chimneys.push_back(SBox{cx - cw, random.Range(0.36, 0.56), cx + cw, top});
        }
        u += w;
    }
    struct STower {
        double x, top, halfWidth;
    };
    const STower towers[2] = {{0.36, 0.5, 0.075}, {0.5, 0.55, 0.06}};

    auto silhouette = [&](double su, double sv) {
        double dist = 1e9;
        for (const SBox& b : boxes) {
            dist = std::min(dist, BoxDistance(su, sv, (b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2,
                                              (b.x1 - b.x0) / 2, (b.y1 - b.y0) / 2));
            // Saw-tooth roofs on every box: teeth of 0.03.
            const double tooth = Frac((su - b.x0) / 0.03);
            if (su > b.x0 && su < b.x1 && sv < b.y0 && sv > b.y0 - 0.02 * tooth) {
                dist = std::min(dist, -0.001);
            }
        }
        for (const SBox& b : chimneys) {
            const double taper = (sv - b.y0) / (b.y1 - b.y0) * 0.004;
            dist = std::min(dist, BoxDistance(su, sv, (b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2,
                                              (b.x1 - b.x0) / 2 + taper, (b.y1 - b.y0) / 2));
        }
        for (const STower& t : towers) {
            // A cooling tower: waisted sides, widest at the foot.
            if (sv > t.top && sv < 0.8) {
                const double k = (sv - t.top) / (0.8 - t.top);
                const double half = t.halfWidth * (0.75 + 0.6 * (k - 0.35) * (k - 0.35));
                dist = std::min(dist, std::fabs(su - t.x) - half);
            }
        }
        // A crane: a mast, a jib and its cable.
        dist = std::min(dist, BoxDistance(su, sv, 1.45, 0.55, 0.006, 0.25));
        dist = std::min(dist, SegmentDistance(su, sv, 1.3, 0.33, 1.68, 0.31) - 0.004);
        dist = std::min(dist, SegmentDistance(su, sv, 1.45, 0.26, 1.3, 0.33) - 0.002);
        dist = std::min(dist, SegmentDistance(su, sv, 1.45, 0.26, 1.68, 0.31) - 0.002);
        dist = std::min(dist, SegmentDistance(su, sv, 1.62, 0.31, 1.62, 0.5) - 0.0012);
        return dist;
    };

    // Smoke first, so that the chimneys stand in front of it.
    CMask smoke(d.width, d.height);
    for (const SBox& chimney : chimneys) {
        const double cx = (chimney.x0 + chimney.x1) / 2;
        for (int i = 0; i < 90; ++i) {
            const double k = i / 90.0;
            const double pu = cx + k * 0.35 + 0.02 * std::sin(k * 9.0);
            const double pv = chimney.y0 - k * 0.22;
            const double radius = (0.015 + k * 0.06) * d.height;
            const int px = static_cast<int>(pu / d.aspect * d.width);
            const int py = static_cast<int>(pv * d.height);
            const int r = static_cast<int>(radius) + 1;
            for (int y = py - r; y <= py + r; ++y) {
                for (int x = px - r; x <= px + r; ++x) {
                    if (x < 0 || y < 0 || x >= d.width || y >= d.height) {
                        continue;
                    }
                    const double dist = std::hypot(x - px, y - py) / radius;
                    if (dist < 1.0) {
                        double& s = smoke.Ref(x, y);
                        s = std::min(1.0, s + 0.09 * (1.0 - k) * (1.0 - dist * dist));
                    }
                }
            }
        }
    }
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const double puff = 0.6 + 0.4 * PeriodicFbm(d.U(x) * 8.0, d.V(y) * 8.0, 64, 64, 4, 701);
            canvas.Blend(x, y, Hex(0x9a7890), smoke.At(x, y) * puff);
        }
    }

    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const double su = d.U(x);
            const double sv = d.V(y);
            const double dist = silhouette(su, sv);
            canvas.Blend(x, y, Mix(Hex(0x0c0612), Hex(0x040206), SmoothStep(0.7, 1.0, sv)),
                         Cover(d.Px(dist)));
        }
    }
    // Lit windows on the near buildings, and red warning lamps on the chimney tops.
    for (const SBox& b : boxes) {
        for (double wv = b.y0 + 0.03; wv < 0.97; wv += 0.035) {
            for (double wu = b.x0 + 0.015; wu < b.x1 - 0.015; wu += 0.028) {
                if (random.Range(0.0, 1.0) > 0.28) {
                    continue;
                }
                const SColor lamp = random.Range(0.0, 1.0) < 0.7 ? Hex(0xffc060) : Hex(0x9fd8ff);
                for (int y = static_cast<int>(wv * d.height);
                     y < static_cast<int>((wv + 0.014) * d.height); ++y) {
                    for (int x = static_cast<int>(wu / d.aspect * d.width);
                         x < static_cast<int>((wu + 0.01) / d.aspect * d.width); ++x) {
                        canvas.Blend(x, y, lamp, 0.9);
                    }
                }
            }
        }
    }
    for (const SBox& c : chimneys) {
        const double cu = (c.x0 + c.x1) / 2;
        for (int y = 0; y < d.height; ++y) {
            for (int x = 0; x < d.width; ++x) {
                const double r = CircleDistance(d.U(x), d.V(y), cu, c.y0 + 0.01, 0.004);
                canvas.AddLight(x, y, Hex(0xff3020), std::exp(-std::max(0.0, r) * 120.0) * 0.9);
            }
        }
    }
    return canvas;
}
