#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr double kPi = 3.141592653589793;

// Full-frame pictures are designed at the 16 : 9 of the screen; stored in 2 : 1 textures, they
// are squeezed sideways when shown, so SDesign::Stretch widens their text to match.
const double kFrameAspect = 16.0 / 9.0;

// Lays a mask down with a colour that runs from `top` to `bottom` over the mask's own height.
void BlendGradientMask(CCanvas& canvas, const CMask& mask, int x0, int y0, const SColor& top,
                       const SColor& bottom, double alpha) {
    for (int y = 0; y < mask.Height(); ++y) {
        const SColor c = Mix(top, bottom, static_cast<double>(y) / std::max(1, mask.Height() - 1));
        for (int x = 0; x < mask.Width(); ++x) {
            canvas.Blend(x0 + x, y0 + y, c, mask.At(x, y) * alpha);
        }
    }
}

} // namespace

void PlaceCentered(CCanvas& canvas, const SDesign& d, const CMask& mask, double u, double v,
                   const SColor& color, double alpha, bool additive) {
    const int x0 = static_cast<int>(std::lround(u / d.aspect * d.width - mask.Width() / 2.0));
    const int y0 = static_cast<int>(std::lround(v * d.height - mask.Height() / 2.0));
    if (additive) {
        canvas.AddMask(mask, x0, y0, color, alpha);
    } else {
        canvas.BlendMask(mask, x0, y0, color, alpha);
    }
}

CCanvas MakeParticle() {
    // A spark: a small white-hot core in a faint pale-blue halo, black well before the
    // square's edge so that additive sprites show no corners. The halo stays dim because
    // dozens of sprites pile up additively on the same path.
    const int size = 128;
    CCanvas canvas(size, size);
    const SColor halo = Hex(0x8cc8ff);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double r = std::hypot(x + 0.5 - 64.0, y + 0.5 - 64.0) / 62.0;
            const double glow = std::pow(Clamp01(1.0 - r * r), 4.0) * 0.34;
            const double core = std::exp(-r * r * 36.0) * 0.9;
            const double edge = 1.0 - SmoothStep(0.85, 1.0, r);
            const SColor c = Mix(halo, SColor{1.0, 1.0, 1.0}, Clamp01(core / (core + glow)));
            const double v = Clamp01((glow + core) * edge);
            canvas.Ref(x, y) = Scale(c, v);
        }
    }
    return canvas;
}

CCanvas MakeCircle() {
    // A glowing bead: a pale gold core, an orange body and a magenta rim. PLASMA takes alpha
    // from brightness and draws it over black, so a texel shows as its colour times its own
    // brightness: the body stays saturated and bright enough to carry the colour, and the
    // corners stay black.
    const int size = 128;
    CCanvas canvas(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double r = std::hypot(x + 0.5 - 64.0, y + 0.5 - 64.0) / 64.0;
            const double body = 1.0 - SmoothStep(0.66, 0.94, r);
            SColor tint = Mix(Hex(0xffe27a), Hex(0xff7a10), SmoothStep(0.05, 0.45, r));
            tint = Mix(tint, Hex(0xff2a8a), SmoothStep(0.5, 0.85, r));
            // A highlight up and to the left.
            const double spot = std::hypot(x + 0.5 - 46.0, y + 0.5 - 44.0) / 64.0;
            tint = Mix(tint, Hex(0xfff6d8), 0.7 * std::exp(-spot * spot * 60.0));
            canvas.Ref(x, y) = Scale(tint, body);
        }
    }
    return canvas;
}

CCanvas MakeStrom() {
    // Electric filaments over near black, in cyan and violet against the plasma's warm beads.
    // PLASMA lays it over them at half brightness with alpha from brightness: the black lets the
    // beads through, a filament covers them. It tiles: the noise repeats every 8 by 4 cells
    // across the 512 x 256 texture, which is shown stretched over a 16 : 9 frame, so the cells
    // are nearly square on screen.
    const int width = 512;
    const int height = 256;
    CCanvas canvas(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double px = (x + 0.5) / width * 8.0;
            const double py = (y + 0.5) / height * 4.0;
            const double wx = PeriodicFbm(px, py, 8, 4, 3, 11);
            const double wy = PeriodicFbm(px + 5.2, py + 1.3, 8, 4, 3, 12);
            // Main bolts: the zero lines of a warped noise; branches: a finer noise, shown only
            // where a third, slow noise lets them through.
            const double n1 = PeriodicFbm(px + wx * 0.8, py + wy * 0.8, 8, 4, 4, 21);
            const double n2 = PeriodicFbm(px * 2.0 + wy * 2.0, py * 2.0 + wx * 2.0, 16, 8, 4, 31);
            const double gate = SmoothStep(0.0, 0.45, PeriodicFbm(px, py, 8, 4, 2, 41));
            const double ridge1 = 1.0 - std::fabs(n1);
            const double ridge2 = 1.0 - std::fabs(n2);
            const double core = std::pow(ridge1, 60.0) + 0.8 * gate * std::pow(ridge2, 80.0);
            const double glow = 0.35 * std::pow(ridge1, 10.0) + 0.2 * gate * std::pow(ridge2, 14.0);
            // Which of the two hues a stretch of filament takes drifts slowly over the frame.
            const double hue = SmoothStep(-0.3, 0.3, PeriodicFbm(px * 0.5, py * 0.5, 4, 2, 2, 51));
            const SColor glowColour = Mix(Hex(0x00b8ff), Hex(0x9a30ff), hue);
            const SColor coreColour = Mix(Hex(0x60ffff), Hex(0xe090ff), hue);
            SColor c = Hex(0x010208);
            c = Add(c, Scale(glowColour, glow));
            c = Add(c, Scale(Mix(coreColour, Hex(0xffffff), Clamp01(core - 0.6)), core * 1.3));
            canvas.Ref(x, y) = c;
        }
    }
    return canvas;
}

CCanvas MakeCell2D() {
    // One bevelled amber tile. LIFE2D draws it with the texture's t = 0 edge at the top of the
    // cell, so the file is upside down on screen: the light bevels are on the file's left and
    // bottom edges to appear on the left and top.
    const int size = 64;
    const double bevel = 7.0;
    CCanvas canvas(size, size);
    const SColor face = Hex(0xf0a030);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double cx = x + 0.5;
            const double cy = y + 0.5;
            const double left = cx;
            const double right = size - cx;
            const double top = cy;
            const double bottom = size - cy;
            const double nearest = std::min(std::min(left, right), std::min(top, bottom));
            // Upright on screen: gradient from light (screen top = file bottom) to darker.
            SColor c = Mix(Hex(0xf8c050), Hex(0xd07818), 1.0 - cy / size);
            if (nearest < bevel) {
                if (nearest == left) {
                    c = Mix(face, Hex(0xffffff), 0.45);
                } else if (nearest == bottom) {
                    c = Mix(face, Hex(0xffffe0), 0.6);
                } else if (nearest == right) {
                    c = Mix(face, Hex(0x401000), 0.45);
                } else {
                    c = Mix(face, Hex(0x301000), 0.6);
                }
                // A soft crease where the bevel meets the face.
                c = Scale(c, 1.0 - 0.12 * SmoothStep(bevel - 1.5, bevel, nearest));
            }
            if (nearest < 1.0) {
                c = Hex(0x2a1400);
            }
            // A gloss spot near the on-screen top left.
            const double gloss =
                std::exp(-(std::pow(cx - 22.0, 2) + std::pow(cy - 44.0, 2)) / 60.0);
            c = Add(c, Scale(Hex(0xffffff), 0.35 * gloss));
            canvas.Ref(x, y) = c;
        }
    }
    return canvas;
}

CCanvas MakeScared(const SFonts& fonts) {
    // A terrified cartoon face on a burst of dark rays. Alpha comes from brightness: the face
    // and eyes are nearly opaque, the rays faint, the outlines and pupils clear.
    const SDesign d{1024, 512, kFrameAspect};
    CCanvas canvas(d.width, d.height);
    const double cx = kFrameAspect / 2.0;
    const double cy = 0.52;
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const double u = d.U(x);
            const double v = d.V(y);
            const double angle = std::atan2(v - cy, u - cx);
            const double ray = 0.5 + 0.5 * std::cos(angle * 18.0);
            const double dist = std::hypot(u - cx, v - cy);
            SColor c = Mix(Hex(0x12051f), Hex(0x4a1670), SmoothStep(0.3, 0.7, ray));
            c = Scale(c, 1.2 - 0.5 * SmoothStep(0.4, 1.1, dist));

            // Head: yellow, shaded towards the lower right, with a thick dark outline.
            const double head = CircleDistance(u, v, cx, cy, 0.4);
            const SColor skin =
                Mix(Hex(0xffe04a), Hex(0xf08a1a), SmoothStep(-0.2, 0.5, (u - cx) + (v - cy)));
            c = Mix(c, Hex(0x140800), Cover(d.Px(head - 0.014)));
            c = Mix(c, skin, Cover(d.Px(head)));

            // Eyes: white, tall ovals, the pupils shrunk to pinpoints and looking aside.
            for (int side = -1; side <= 1; side += 2) {
                const double ex = cx + side * 0.145;
                const double ey = cy - 0.09;
                const double eye = (std::hypot((u - ex) / 0.095, (v - ey) / 0.13) - 1.0) * 0.095;
                c = Mix(c, Hex(0x140800), Cover(d.Px(eye - 0.012)));
                c = Mix(c, Hex(0xffffff), Cover(d.Px(eye)));
                const double pupil = CircleDistance(u, v, ex + 0.03, ey + 0.012, 0.021);
                c = Mix(c, Hex(0x000000), Cover(d.Px(pupil)));
                const double shine = CircleDistance(u, v, ex + 0.037, ey + 0.003, 0.006);
                c = Mix(c, Hex(0xffffff), Cover(d.Px(shine)));
                // Eyebrows: raised high, the inner ends pulled up in a worried slant.
                const double brow = SegmentDistance(u, v, ex - side * 0.08, ey - 0.245,
                                                    ex + side * 0.07, ey - 0.175) -
                                    0.016;
                c = Mix(c, Hex(0x3a1a00), Cover(d.Px(brow)));
            }

            // Mouth: a gaping oval, dark red inside, a row of teeth at the top.
            const double mx = cx;
            const double my = cy + 0.19;
            const double mouth = (std::hypot((u - mx) / 0.075, (v - my) / 0.11) - 1.0) * 0.075;
            c = Mix(c, Hex(0x140800), Cover(d.Px(mouth - 0.012)));
            SColor inside = Hex(0x5a0a14);
            if (v > my + 0.03) {
                inside = Mix(inside, Hex(0xe0507a),
                             Cover(d.Px(CircleDistance(u, v, mx, my + 0.12, 0.06))));
            }
            if (v < my - 0.06) {
                inside = Hex(0xffffff);
            }
            c = Mix(c, inside, Cover(d.Px(mouth)));

            // Sweat drops beside the head.
            for (int k = 0; k < 2; ++k) {
                const double sx = cx + 0.43 + k * 0.06;
                const double sy = cy - 0.18 + k * 0.14;
                const double drop =
                    std::min(CircleDistance(u, v, sx, sy, 0.03),
                             SegmentDistance(u, v, sx, sy - 0.05, sx, sy) -
                                 0.018 * (sy - v < 0.05 ? (0.05 - (sy - v)) / 0.05 + 0.3 : 0.3));
                c = Mix(c, Hex(0x0a1a30), Cover(d.Px(drop - 0.008)));
                c = Mix(c, Mix(Hex(0x9fe6ff), Hex(0xffffff), SmoothStep(0.02, -0.02, v - sy)),
                        Cover(d.Px(drop)));
            }

            // Shock lines around the head.
            for (int k = 0; k < 10; ++k) {
                const double a = -kPi * 0.95 + k * kPi * 0.21;
                if (k == 4 || k == 5) {
                    continue;
                }
                const double r0 = 0.47;
                const double r1 = 0.58;
                const double line =
                    SegmentDistance(u, v, cx + std::cos(a) * r0, cy + std::sin(a) * r0,
                                    cx + std::cos(a) * r1, cy + std::sin(a) * r1) -
                    0.007;
                c = Mix(c, Hex(0xfff6c0), Cover(d.Px(line)));
            }
            canvas.Ref(x, y) = c;
        }
    }
    int baseline = 0;
    const CMask shout = fonts.bold.Render("AAAH!", 72, d.Stretch(), 2.0, 12, baseline);
    const double su = 0.3;
    const double sv = 0.13;
    PlaceCentered(canvas, d, shout.Grown(8.0), su, sv, Hex(0x140800), 1.0, false);
    const int x0 = static_cast<int>(su / d.aspect * d.width) - shout.Width() / 2;
    const int y0 = static_cast<int>(sv * d.height) - shout.Height() / 2;
    BlendGradientMask(canvas, shout, x0, y0, Hex(0xffffff), Hex(0xffd040), 1.0);
    return canvas;
}

CCanvas MakeCrawl(const SFonts& fonts) {
    // Little beetles crawling over a dark slate, each dragging a glowing trail: the frame is
    // full of wandering green light with amber bugs at the trail heads.
    const SDesign d{1024, 512, kFrameAspect};
    CCanvas canvas(d.width, d.height);
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const double u = d.U(x);
            const double v = d.V(y);
            const double grain = PeriodicFbm(u * 12.0, v * 12.0, 64, 64, 4, 5);
            const double vignette =
                1.0 - 0.7 * SmoothStep(0.3, 1.05, std::hypot(u - 0.889, v - 0.5));
            SColor c = Mix(Hex(0x06141a), Hex(0x0e2a30), 0.5 + 0.5 * grain);
            canvas.Ref(x, y) = Scale(c, vignette);
        }
    }
    CMask trails(d.width, d.height);
    CMask heads(d.width, d.height);
    struct SBug {
        double x, y, angle;
    };
    std::vector<SBug> bugs;
    CRandom random(1911);
    const int count = 20;
    for (int i = 0; i < count; ++i) {
        double x = random.Range(60.0, d.width - 60.0);
        double y = random.Range(60.0, d.height - 60.0);
        double angle = random.Range(0.0, 2.0 * kPi);
        const int steps = 300 + static_cast<int>(random.Range(0.0, 500.0));
        const double turn = random.Range(0.01, 0.05);
        const double seed = random.Range(0.0, 100.0);
        for (int s = 0; s < steps; ++s) {
            angle += turn * std::sin(s * 0.045 + seed) + 0.04 * std::sin(s * 0.17 + seed * 3.0);
            // Near the frame's edge a bug turns back towards the middle.
            const double margin = 60.0;
            if (x < margin || y < margin || x > d.width - margin || y > d.height - margin) {
                const double home = std::atan2(d.height / 2.0 - y, d.width / 2.0 - x);
                angle += 0.08 * std::remainder(home - angle, 2.0 * kPi);
            }
            x += std::cos(angle) * 1.5;
            y += std::sin(angle) * 1.5;
            const double age = static_cast<double>(s) / steps;
            const int ix = static_cast<int>(x);
            const int iy = static_cast<int>(y);
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (ix + dx < 0 || iy + dy < 0 || ix + dx >= d.width || iy + dy >= d.height) {
                        continue;
                    }
                    const double w = (dx == 0 && dy == 0) ? 0.6 : 0.15;
                    double& t = trails.Ref(ix + dx, iy + dy);
                    t = std::min(1.0, t + w * (0.15 + 0.85 * age * age));
                }
            }
        }
        bugs.push_back(SBug{x, y, angle});
    }
    canvas.AddMask(trails.Blurred(12.0), 0, 0, Hex(0x1fd08a), 1.8);
    canvas.AddMask(trails.Blurred(2.0), 0, 0, Hex(0x9affd0), 0.9);
    // The beetles: an oval body with a head and six legs, oriented along their last step.
    for (const SBug& bug : bugs) {
        const double ca = std::cos(bug.angle);
        const double sa = std::sin(bug.angle);
        const int r = 26;
        // Bug space is in texels divided by 1.6: the beetles are about 22 texels long.
        const double scale = 1.6;
        for (int y = static_cast<int>(bug.y) - r; y <= static_cast<int>(bug.y) + r; ++y) {
            for (int x = static_cast<int>(bug.x) - r; x <= static_cast<int>(bug.x) + r; ++x) {
                // Bug space: along = forward, side = across.
                const double px = (x + 0.5 - bug.x) / scale;
                const double py = (y + 0.5 - bug.y) / scale;
                const double along = px * ca + py * sa;
                const double side = -px * sa + py * ca;
                const double body = (std::hypot(along / 7.0, side / 4.5) - 1.0) * 4.5;
                const double head = std::hypot(along - 7.5, side) - 2.6;
                double legs = 1e9;
                for (int k = -1; k <= 1; ++k) {
                    for (int s = -1; s <= 1; s += 2) {
                        legs = std::min(legs, SegmentDistance(along, side, k * 3.5, s * 3.0,
                                                              k * 3.5 + 3.0, s * 9.0) -
                                                  0.6);
                    }
                }
                const double shape = std::min(std::min(body, head), legs);
                const SColor shell =
                    Mix(Hex(0xffc040), Hex(0xa04010), SmoothStep(-3.0, 4.0, side - along * 0.3));
                canvas.Blend(x, y, Hex(0x120600), Cover((shape - 0.8) * scale));
                canvas.Blend(x, y, legs < std::min(body, head) ? Hex(0x402010) : shell,
                             Cover(shape * scale));
                // The split between the wing cases.
                if (body < 0.0 && std::fabs(side) < 0.5 && along < 5.0) {
                    canvas.Blend(x, y, Hex(0x301000), 0.8);
                }
            }
        }
    }
    int baseline = 0;
    const CMask title = fonts.serifBold.Render("i crawl", 64, d.Stretch(), 6.0, 24, baseline);
    const double u = kFrameAspect - 0.36;
    const double v = 0.88;
    PlaceCentered(canvas, d, title.Blurred(14.0), u, v, Hex(0x1fd08a), 1.4, true);
    PlaceCentered(canvas, d, title, u, v, Hex(0xe0fff0), 1.0, false);
    return canvas;
}

CCanvas MakeLogo(const SFonts& fonts) {
    // The production's name in hot chrome over a night sky with a glowing horizon grid.
    const SDesign d{1024, 512, kFrameAspect};
    CCanvas canvas(d.width, d.height);
    const double horizon = 0.68;
    auto floor = [&](double u, double v) {
        const double depth = 0.1 / (v - horizon + 0.004);
        const double gx = (u - kFrameAspect / 2.0) * depth * 4.0;
        const double gz = depth * 3.0;
        const double lineX = std::fabs(gx - std::round(gx));
        const double lineZ = std::fabs(gz - std::round(gz));
        const double width = 0.02 * depth + 0.01;
        const double grid =
            std::max(SmoothStep(width * 2.0, 0.0, lineX), SmoothStep(width * 3.0, 0.0, lineZ));
        const double fade = std::exp(-depth * 0.12);
        SColor c = Mix(Hex(0x14041e), Hex(0x05020a), SmoothStep(horizon, 1.0, v));
        c = Add(c, Scale(Hex(0xff2a9a), grid * fade));
        return Add(c, Scale(Hex(0xff4a8a), 0.6 * std::exp(-(v - horizon) * 30.0)));
    };
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const double v = d.V(y);
            SColor c;
            if (v < horizon) {
                const double t = v / horizon;
                c = Mix(Hex(0x05030f), Hex(0x3a0c4a), t * t);
                c = Add(c, Scale(Hex(0xff4a8a), 0.5 * std::exp(-(horizon - v) * 14.0)));
                // Stars, sparser towards the horizon.
                const double star = Hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 77);
                if (star > 0.9975 - 0.002 * (1.0 - t)) {
                    c = Add(c, Scale(Hex(0xffffff), (star - 0.995) * 200.0 * (1.0 - t)));
                }
            } else {
                // A floor grid in perspective, rows bunching up towards the horizon; averaged
                // over 4 x 4 samples a texel, since its far lines are finer than a texel.
                c = SColor();
                for (int sy = 0; sy < 4; ++sy) {
                    for (int sx = 0; sx < 4; ++sx) {
                        c = Add(c,
                                Scale(floor(d.U(x - 0.375 + sx * 0.25), d.V(y - 0.375 + sy * 0.25)),
                                      1.0 / 16.0));
                    }
                }
            }
            canvas.Ref(x, y) = c;
        }
    }
    // A low sun behind the title, cut by stripes, sitting on the horizon.
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const double u = d.U(x);
            const double v = d.V(y);
            if (v > horizon) {
                continue;
            }
            const double sun = CircleDistance(u, v, kFrameAspect / 2.0, horizon, 0.3);
            const double stripe = std::sin((v - horizon) * 120.0);
            const double cut =
                (v > horizon - 0.17 && stripe > 0.3 + (v - horizon) * 4.0) ? 0.0 : 1.0;
            const SColor sunColor = Mix(Hex(0xffe070), Hex(0xff3a7a), SmoothStep(0.35, 0.68, v));
            canvas.Blend(x, y, sunColor, Cover(d.Px(sun)) * cut);
        }
    }
    int baseline = 0;
    const CMask title =
        fonts.bold.RenderFit("brimselzaplex", 170, 900, d.Stretch(), 2.0, 30, baseline);
    const double tu = kFrameAspect / 2.0;
    const double tv = 0.43;
    PlaceCentered(canvas, d, title.Blurred(26.0), tu, tv, Hex(0xff3aa0), 1.8, true);
    PlaceCentered(canvas, d, title.Grown(6.0), tu, tv + 0.012, Hex(0x000000), 0.6, false);
    PlaceCentered(canvas, d, title.Grown(5.0), tu, tv, Hex(0x12021e), 1.0, false);
    const int x0 = static_cast<int>(std::lround(tu / d.aspect * d.width - title.Width() / 2.0));
    const int y0 = static_cast<int>(std::lround(tv * d.height - title.Height() / 2.0));
    // Chrome: pale sky above the baseline's middle, a hard horizon line, warm metal below.
    const int mid = baseline - static_cast<int>(title.Height() * 0.12);
    for (int y = 0; y < title.Height(); ++y) {
        SColor c;
        if (y < mid) {
            c = Mix(Hex(0xffffff), Hex(0x7ad8ff), static_cast<double>(y) / mid);
        } else {
            c = Mix(Hex(0xffb020), Hex(0xff3a8a),
                    static_cast<double>(y - mid) / std::max(1, baseline - mid));
        }
        for (int x = 0; x < title.Width(); ++x) {
            canvas.Blend(x0 + x, y0 + y, c, title.At(x, y));
        }
    }
    const CMask sub =
        fonts.regular.Render("b r i m s e l   0 1", 34, d.Stretch(), 4.0, 10, baseline);
    PlaceCentered(canvas, d, sub.Blurred(6.0), tu, 0.6, Hex(0x4ad8ff), 1.2, true);
    PlaceCentered(canvas, d, sub, tu, 0.6, Hex(0xe8fbff), 1.0, false);
    return canvas;
}

CCanvas MakeCredits(const SFonts& fonts) {
    // Eight bands of 512 x 128 texels, band 0 at the top, each shown on a panel of 8 x 2 units
    // (about 320 x 80 pixels at 1280 x 720). CREDITS steps through bands 0 to 6 in 1.4 s, a
    // title sequence, and holds band 7, which therefore carries every credit. The panel's right
    // eighth lies beyond the frame's edge, so nothing is drawn right of texel 448. The panel is
    // opaque (no alpha is taken from the picture), so each band is a dark card of its own; the
    // text still gets a dark rim, which keeps it apart from the accent rules. The band edges are
    // plain background, so filtering never pulls a neighbour's text onto the panel.
    const int width = 512;
    const int band = 128;
    const int usable = 448;
    CCanvas canvas(width, band * 8);
    for (int k = 0; k < 8; ++k) {
        for (int y = 0; y < band; ++y) {
            for (int x = 0; x < width; ++x) {
                const double t = static_cast<double>(x) / usable;
                canvas.Ref(x, k * band + y) = Mix(Hex(0x0c1030), Hex(0x04050e), Clamp01(t));
            }
        }
    }
    auto accent = [](int k) { return Hsv(0.52 + k * 0.07, 0.75, 1.0); };
    // Text with a soft dark rim, its left edge at x and its baseline at row y of band k.
    auto write = [&](const CFont& font, const char* text, int em, int maxWidth, int k, int x, int y,
                     const SColor& colour) {
        int baseline = 0;
        const int margin = 5;
        const CMask mask = font.RenderFit(text, em, maxWidth, 1.0, 1.0, margin, baseline);
        const int x0 = x - margin;
        const int y0 = k * band + y - baseline;
        canvas.BlendMask(mask.Grown(2.0).Blurred(1.5), x0, y0, Hex(0x000000), 0.9);
        canvas.BlendMask(mask, x0, y0, colour, 1.0);
        return mask.Width() - 2 * margin;
    };
    auto rule = [&](int k, int y, int x0, int x1, const SColor& colour) {
        for (int x = x0; x < x1; ++x) {
            const double fade = 1.0 - static_cast<double>(x - x0) / (x1 - x0);
            for (int r = y; r < y + 2; ++r) {
                canvas.Ref(x, k * band + r) = Mix(canvas.At(x, k * band + r), colour, 0.8 * fade);
            }
        }
    };

    // The title sequence: a rule, the title, the title and what follows, the six tasks in
    // two cards, the crew, and a quiet card that stays under the last one at 5 %.
    rule(0, 63, 20, 200, accent(0));
    write(fonts.bold, "brimselzaplex", 56, 420, 1, 20, 84, Hex(0xffffff));
    write(fonts.bold, "brimselzaplex", 44, 420, 2, 20, 62, Hex(0xffffff));
    write(fonts.regular, "the credits", 30, 420, 2, 22, 104, accent(2));
    rule(2, 72, 20, 420, accent(2));
    write(fonts.bold, "code  graphics  music", 36, 420, 3, 20, 78, accent(3));
    write(fonts.bold, "3d  textures  timeline", 36, 420, 4, 20, 78, accent(4));
    write(fonts.bold, "the crew", 60, 420, 5, 20, 86, Hex(0xffffff));
    rule(5, 100, 20, 300, accent(5));
    for (int row = 0; row < 3; ++row) {
        rule(6, 40 * row + 40, 14, 432, Scale(accent(6), 0.5));
    }

    // The held card: three rows of two credits, each a small role over a large name, so that
    // the names are about 16 pixels tall on a 1280 x 720 frame.
    struct SCredit {
        const char* role;
        const char* name;
    };
    const SCredit credits[6] = {
        {"code", "quillbo"},           {"music", "fnordbert"},     {"graphics", "pixelmurks"},
        {"3d objects", "kantenklaus"}, {"textures", "rauschgold"}, {"timeline", "schnippi"},
    };
    const int columnWidth = 214;
    for (int i = 0; i < 6; ++i) {
        const int column = i % 2;
        const int row = i / 2;
        const int x = 12 + column * (columnWidth + 8);
        const int top = 1 + row * 40;
        write(fonts.regular, credits[i].role, 16, 84, 7, x, top + 14, accent(7 + i));
        write(fonts.bold, credits[i].name, 30, columnWidth - 8, 7, x, top + 38, Hex(0xffffff));
    }
    return canvas;
}

CCanvas MakeGreetings(const SFonts& fonts) {
    // Light text on black for additive drawing. The strip scrolls down, so its bottom comes
    // into view first: a "greetings" banner stands at each end, so that the list opens with one
    // as it enters and is headed by one once it is all in view.
    const char* groups[] = {
        "pixelbrei",   "quaderwerk",  "nullzeiger", "sinusfalle",   "kachelkult",    "brummkreisel",
        "bitflausch",  "moirepost",   "rasterfunk", "polyzwerg",    "schmelzpunkt",  "gurkenglas",
        "vektorsuppe", "texelknecht", "blitzbirne", "fliesentisch", "zeilenflimmer",
    };
    const int count = static_cast<int>(sizeof(groups) / sizeof(groups[0]));
    const int width = 256;
    const int height = 1024;
    CCanvas canvas(width, height);
    const SDesign d{width, height, 0.25};
    int baseline = 0;
    const CMask banner = fonts.bold.RenderFit("greetings", 44, 226, 1.0, 1.0, 16, baseline);
    for (double v : {48.0 / height, 1.0 - 48.0 / height}) {
        PlaceCentered(canvas, d, banner.Blurred(10.0), 0.125, v, Hex(0xff7a1a), 1.6, true);
        PlaceCentered(canvas, d, banner, 0.125, v, Hex(0xffe0a0), 1.0, false);
        for (int x = 24; x < width - 24; ++x) {
            const int y = static_cast<int>(v * height) + (v < 0.5 ? 30 : -34);
            canvas.AddLight(x, y, Hex(0xff9a3a), 0.8 * std::sin(kPi * (x - 24) / (width - 48)));
        }
    }
    const double top = 112.0;
    const double bottom = height - 112.0;
    for (int i = 0; i < count; ++i) {
        const double y = top + (bottom - top) * (i + 0.5) / count;
        const CMask name = fonts.bold.RenderFit(groups[i], 30, 228, 1.0, 0.5, 8, baseline);
        const SColor tint = Hsv(0.5 + 0.06 * (i % 5), 0.25, 1.0);
        PlaceCentered(canvas, d, name.Blurred(5.0), 0.125, y / height, Hsv(0.55, 0.8, 1.0), 0.5,
                      true);
        PlaceCentered(canvas, d, name, 0.125, y / height, tint, 1.0, false);
    }
    return canvas;
}
