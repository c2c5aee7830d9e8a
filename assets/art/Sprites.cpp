// Zolbarix sprite art. Every picture of the sprite collection is drawn here
// from a few shapes and colours; mkwad reduces each one to at most 256
// colours and packs it. Change a colour or a size below and rebuild.
//
// The look: a dark field, bright bevelled bricks lit from the top left,
// metal parts with a cool sheen, clear dark outlines.

#include <cmath>
#include <numbers>
#include <string>

#include "Art.h"
#include "Draw.h"

namespace mkwad {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// ------------------------------------------------------------ colours

constexpr Colour kYellow = Hex(0xF2C20E);
constexpr Colour kGreen = Hex(0x22B430);
constexpr Colour kRed = Hex(0xD8221E);
constexpr Colour kBlue = Hex(0x2456E0);
constexpr Colour kSteel = Hex(0x8C94A6);     // grey multi-hit brick
constexpr Colour kWall = Hex(0x2C3140);      // walls and unbreakable bricks
constexpr Colour kEnemyBox = Hex(0x1E3A94);  // colour 50 of the colour table, behind the enemy
constexpr Colour kBlack = Hex(0x000000);
constexpr Colour kWhite = Hex(0xFFFFFF);

// Light comes from the top left, slightly towards the viewer.
float Lambert(float nx, float ny, float nz) {
    const float lx = -0.45f, ly = -0.6f, lz = 0.66f;
    return std::max(0.f, nx * lx + ny * ly + nz * lz);
}
float Specular(float nx, float ny, float nz, float power) {
    // half vector between the light and the viewer
    float hx = -0.45f, hy = -0.6f, hz = 1.66f;
    float l = std::sqrt(hx * hx + hy * hy + hz * hz);
    float d = std::max(0.f, (nx * hx + ny * hy + nz * hz) / l);
    return std::pow(d, power);
}

// ------------------------------------------------------------ bricks

// A 32 x 16 brick: two-step bevel, a face that darkens downwards and a
// glossy band across its upper half.
Canvas Brick(Colour base, float gloss = 0.35f) {
    Canvas c(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            float t = y / 15.f;
            Colour face = Mix(Scale(base, 1.12f), Scale(base, 0.78f), t);
            if (y >= 2 && y <= 6) face = Mix(face, kWhite, gloss * (1 - std::abs(y - 3.5f) / 3.5f));
            Colour px = face;
            if (y == 15 || x == 31) px = Scale(base, 0.28f);
            else if (y == 0 || x == 0) px = Scale(base, 1.55f);
            else if (y == 14 || x == 30) px = Scale(base, 0.55f);
            else if (y == 1 || x == 1) px = Scale(base, 1.3f);
            c.Blend(x, y, px);
        }
    // a small glint in the top-left corner
    c.Blend(3, 2, kWhite, 0.9f);
    c.Blend(4, 2, kWhite, 0.6f);
    c.Blend(2, 3, kWhite, 0.5f);
    return c;
}

void Rivet(Canvas& c, float cx, float cy, Colour metal) {
    c.Disc(cx, cy, 1.6f, [&](float x, float y) {
        float nx = (x - cx) / 1.6f, ny = (y - cy) / 1.6f;
        float nz = std::sqrt(std::max(0.f, 1 - nx * nx - ny * ny));
        return Scale(metal, 0.5f + 1.1f * Lambert(nx, ny, nz));
    });
}

// Walls and unbreakable bricks: dark gunmetal with a sharp bevel and four
// rivets, so the frame of the field stands out on the black.
Canvas WallBrick() {
    Canvas c(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            float t = y / 15.f;
            Colour px = Mix(Scale(kWall, 1.15f), Scale(kWall, 0.8f), t);
            if (y == 15 || x == 31) px = Hex(0x07080B);
            else if (y == 0 || x == 0) px = Hex(0x7C8498);
            else if (y == 14 || x == 30) px = Hex(0x15181F);
            else if (y == 1 || x == 1) px = Hex(0x505668);
            c.Blend(x, y, px);
        }
    for (float x : {5.f, 27.f})
        for (float y : {4.5f, 11.5f}) Rivet(c, x, y, Hex(0x6A7286));
    return c;
}

// The grey brick needs several hits: heavy steel with a deep bevel and an
// inset plate. `sweep` >= 0 lays the shine across it at that x position.
Canvas SteelBrick(float sweep = -100) {
    Canvas c(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            float t = y / 15.f;
            Colour px = Mix(Scale(kSteel, 1.1f), Scale(kSteel, 0.72f), t);
            // brushed metal: faint horizontal streaks
            px = Scale(px, 1.f + 0.04f * std::sin(y * 2.3f + x * 0.05f));
            bool inset = x >= 4 && x <= 27 && y >= 4 && y <= 11;
            bool insetTop = (y == 4 && x >= 4 && x <= 27) || (x == 4 && y >= 4 && y <= 11);
            bool insetBottom = (y == 11 && x >= 4 && x <= 27) || (x == 27 && y >= 4 && y <= 11);
            if (inset) px = Scale(px, 0.9f);
            if (insetTop) px = Scale(kSteel, 0.45f);
            if (insetBottom) px = Scale(kSteel, 1.35f);
            if (y == 15 || x == 31) px = Hex(0x1E2128);
            else if (y == 0 || x == 0) px = Hex(0xF2F4F8);
            else if (y == 14 || x == 30) px = Hex(0x444A56);
            else if (y == 1 || x == 1) px = Hex(0xC8CDD8);
            else if (y == 13 || x == 29) px = Scale(px, 0.8f);
            else if (y == 2 || x == 2) px = Scale(px, 1.15f);
            if (sweep > -50) {
                // a diagonal band of light, leaning right
                float d = std::abs((x - sweep) + (y - 8) * 0.6f);
                float k = 1 - SmoothStep(1.5f, 5.5f, d);
                px = Mix(px, kWhite, 0.85f * k);
            }
            c.Blend(x, y, px);
        }
    return c;
}

// ------------------------------------------------------------ ball

Canvas Ball() {
    Canvas c(16, 16);
    const float cx = 8, cy = 8, r = 7.5f;
    c.Disc(cx, cy, r, [&](float x, float y) {
        float nx = (x - cx) / r, ny = (y - cy) / r;
        float nz = std::sqrt(std::max(0.f, 1 - nx * nx - ny * ny));
        Colour base = Hex(0xC8D4E6);
        Colour col = Scale(base, 0.18f + 0.9f * Lambert(nx, ny, nz));
        // a cool reflection of the field along the lower rim
        col = Mix(col, Hex(0x3A6AD0), 0.35f * SmoothStep(0.35f, 0.95f, ny) * (1 - nz));
        col = Mix(col, kWhite, Clamp01(Specular(nx, ny, nz, 40) * 1.2f));
        // darker rim so the ball keeps its outline over bright bricks
        col = Scale(col, 1 - 0.45f * SmoothStep(0.8f, 1.f, std::sqrt(nx * nx + ny * ny)));
        return col;
    });
    return c;
}

// ------------------------------------------------------------ paddles

constexpr int kPaddleHeight = 14;

// A rounded bar with cylindrical shading. `body(x)` gives the colour at x
// along the bar before shading.
template <class BodyFn>
Canvas Bar(int width, int top, BodyFn body) {
    Canvas c(width, kPaddleHeight);
    const float h = float(kPaddleHeight - top), r = h / 2, cy = top + r;
    auto inside = [=](float x, float y) {
        if (y < top || y > kPaddleHeight) return false;
        float ex = x < r ? r - x : x > width - r ? x - (width - r) : 0;
        float ey = y - cy;
        return ex * ex + ey * ey <= r * r;
    };
    c.Shape(inside, [=](float x, float y) {
        float ny = (y - cy) / r;
        float ex = x < r ? (x - r) / r : x > width - r ? (x - (width - r)) / r : 0;
        float nz = std::sqrt(std::max(0.f, 1 - ny * ny - ex * ex));
        Colour base = body(x);
        Colour col = Scale(base, 0.25f + 0.95f * Lambert(ex, ny, nz));
        col = Mix(col, kWhite, Clamp01(Specular(ex, ny, nz, 18)));
        return col;
    });
    return c;
}

Canvas NormalPaddle() {
    return Bar(64, 0, [](float x) {
        if (x < 10 || x > 54) return Hex(0xD4202A);  // red end caps
        if (x < 13 || x > 51) return Hex(0x30343C);  // dark joints
        if (x > 24 && x < 40) return Hex(0x2A9CF0);  // blue centre band
        return Hex(0xC4CCD8);                        // silver
    });
}

Canvas WidePaddle() {
    Canvas c = Bar(96, 0, [](float x) {
        if (x < 10 || x > 86) return Hex(0xD4202A);
        if (x < 13 || x > 83) return Hex(0x30343C);
        if ((x > 30 && x < 33) || (x > 63 && x < 66)) return Hex(0x30343C);  // extension joints
        if (x > 40 && x < 56) return Hex(0x2AD060);                          // green centre band
        return Hex(0xE4B830);                                                // gold
    });
    return c;
}

Canvas FirePaddle() {
    // The body sits 4 pixels lower; two gun barrels stand on it where the
    // bullets leave, 28 and 38 pixels from the left edge.
    Canvas c = Bar(64, 4, [](float x) {
        if (x < 10 || x > 54) return Hex(0x30343C);
        if (x < 13 || x > 51) return Hex(0xFFB020);
        // hazard stripes under the guns
        int s = int(std::floor((x - 13) / 3));
        if (x > 22 && x < 48) return s % 2 ? Hex(0x2A2A2A) : Hex(0xF0C020);
        return Hex(0xE03A18);
    });
    for (int gx : {28, 38}) {
        for (int y = 0; y < 8; ++y)
            for (int x = gx - 1; x <= gx + 4; ++x) {
                float t = (x - (gx - 1)) / 5.f;
                Colour metal = Mix(Hex(0xD0D6E0), Hex(0x30343C), t);
                if (x == gx - 1 || x == gx + 4) metal = Hex(0x101216);
                if (y == 0)
                    metal = x == gx - 1 || x == gx + 4 ? Hex(0x101216) : Hex(0xFFE060);  // glowing muzzle
                if (y == 1 && x > gx - 1 && x < gx + 4) metal = Hex(0xFF8A20);
                c.Blend(x, y, metal);
            }
    }
    return c;
}

Canvas Bullet() {
    Canvas c(4, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 4; ++x) {
            bool core = x == 1 || x == 2;
            if (y == 0 && !core) continue;  // pointed tip
            Colour col =
                core ? Mix(kWhite, Hex(0xFFE040), y / 11.f) : Mix(Hex(0xFFC020), Hex(0xE03010), y / 11.f);
            if (y >= 9) col = Mix(col, Hex(0xA01808), (y - 8) / 4.f);
            c.Blend(x, y, col);
        }
    return c;
}

// ------------------------------------------------------------ capsules

enum class Power { Fire, Balls, Wide };

// A pill that rolls towards the player: its stripes move down a step each
// frame, and its glow pulses.
Canvas Capsule(Power power, int frame) {
    Canvas c(16, 16);
    Colour base = power == Power::Fire    ? Hex(0xE02818)
                  : power == Power::Balls ? Hex(0x2A6AF0)
                                          : Hex(0x20B040);
    const float top = 3, bottom = 13, r = 5, cy = 8;
    auto inside = [=](float x, float y) {
        if (y < top || y > bottom) return false;
        float ex = x < 1 + r ? (1 + r) - x : x > 15 - r ? x - (15 - r) : 0;
        return ex * ex + (y - cy) * (y - cy) <= r * r;
    };
    const float phase = frame * kPi / 2;
    c.Shape(inside, [=](float x, float y) {
        float ny = (y - cy) / r;
        float ex = x < 1 + r ? (x - 1 - r) / r : x > 15 - r ? (x - 15 + r) / r : 0;
        float nz = std::sqrt(std::max(0.f, 1 - ny * ny - ex * ex));
        // angle around the pill's long axis: stripes wrap around it
        float a = std::asin(std::max(-1.f, std::min(1.f, ny))) + phase;
        float stripe = 0.5f + 0.5f * std::cos(a * 2);
        stripe = stripe * stripe * stripe;
        Colour col = Mix(Scale(base, 0.6f), Scale(base, 1.45f), stripe);
        col = Scale(col, 0.3f + 0.95f * Lambert(ex, ny, nz));
        col = Mix(col, kWhite, Clamp01(Specular(ex, ny, nz, 14)));
        float rim = std::sqrt(ny * ny + ex * ex);
        col = Scale(col, 1 - 0.5f * SmoothStep(0.85f, 1.f, rim));
        return col;
    });
    const float glow = 0.7f + 0.3f * std::cos(phase);
    const Colour ink = Mix(Hex(0xFFF4C0), kWhite, glow - 0.7f);
    const Colour dark = Hex(0x100808);
    switch (power) {
        case Power::Fire: {  // a flame
            // a teardrop standing on its round end, its tip leaning with the wind
            auto flame = [](float x, float y) {
                const float cx = 8, cy = 10, r = 2.6f, tip = 4.2f;
                float dx = x - cx, dy = y - cy;
                if (dx * dx + dy * dy <= r * r) return true;
                if (y < tip || y > cy) return false;
                float t = (y - tip) / (cy - tip);
                return std::abs(dx - 0.8f * (1 - t)) <= r * std::pow(t, 0.7f);
            };
            c.Shape(
                [&](float x, float y) {
                    return flame(x - 0.6f, y) || flame(x + 0.6f, y) || flame(x, y - 0.6f) ||
                           flame(x, y + 0.6f);
                },
                [&](float, float) { return dark; });
            c.Shape(flame, [&](float, float y) { return Mix(ink, Hex(0xFFA020), Clamp01((y - 5) / 7)); });
            break;
        }
        case Power::Balls:  // three balls
            for (float bx : {4.5f, 8.f, 11.5f}) c.Disc(bx, 8.5f, 2.4f, [&](float, float) { return dark; });
            for (float bx : {4.5f, 8.f, 11.5f})
                c.Disc(bx, 8.5f, 1.6f, [&](float x, float y) {
                    return Mix(ink, Hex(0xB0C8FF), Clamp01((x - bx + y - 8.5f) / 3 + 0.5f));
                });
            break;
        case Power::Wide:  // arrows pointing out to both sides
            c.Line(3.5f, 8.5f, 12.5f, 8.5f, 3.4f, dark);
            c.Line(3.f, 8.5f, 6.f, 5.5f, 3.f, dark);
            c.Line(3.f, 8.5f, 6.f, 11.5f, 3.f, dark);
            c.Line(13.f, 8.5f, 10.f, 5.5f, 3.f, dark);
            c.Line(13.f, 8.5f, 10.f, 11.5f, 3.f, dark);
            c.Line(4.f, 8.5f, 12.f, 8.5f, 1.4f, ink);
            c.Line(3.5f, 8.5f, 6.f, 6.f, 1.3f, ink);
            c.Line(3.5f, 8.5f, 6.f, 11.f, 1.3f, ink);
            c.Line(12.5f, 8.5f, 10.f, 6.f, 1.3f, ink);
            c.Line(12.5f, 8.5f, 10.f, 11.f, 1.3f, ink);
            break;
    }
    // a ring of light around the pill that brightens and fades
    c.Shape(
        [&](float x, float y) {
            float ex = x < 1 + r ? (1 + r) - x : x > 15 - r ? x - (15 - r) : 0;
            float d = std::sqrt(ex * ex + (y - cy) * (y - cy));
            return d > r && d <= r + 1.1f && y >= 1;
        },
        [&](float, float) { return Scale(base, 0.9f + 0.5f * glow); });
    return c;
}

// ------------------------------------------------------------ enemies

enum class Wheel { Fire, Cog, Star };

// A 32 x 32 wheel on the enemy's blue box; each frame turns it a quarter
// of the way to where it looks the same again.
Canvas EnemyWheel(Wheel kind, int frame) {
    Canvas c(32, 32);
    const float cx = 16, cy = 16;
    const int spokes = kind == Wheel::Fire ? 6 : kind == Wheel::Cog ? 8 : 5;
    const float turn = frame * (2 * kPi / spokes) / 4;
    auto polar = [&](float x, float y, float& rad, float& ang) {
        float dx = x - cx, dy = y - cy;
        rad = std::sqrt(dx * dx + dy * dy);
        ang = std::atan2(dy, dx) - turn;
    };
    // the angle to the nearest spoke, in radians
    auto spokeOffset = [&](float ang) {
        float period = 2 * kPi / spokes;
        float a = std::fmod(ang, period);
        if (a < 0) a += period;
        return a > period / 2 ? a - period : a;
    };
    const Colour outline = Hex(0x0A0810);
    switch (kind) {
        case Wheel::Fire: {
            // a ring of fire with six flame tongues licking outwards
            auto shape = [&](float x, float y, float grow) {
                float rad, ang;
                polar(x, y, rad, ang);
                float off = spokeOffset(ang + 0.25f * rad / 15);  // tongues curl
                float reach = 9.5f + 5.5f * std::max(0.f, 1 - std::abs(off) / 0.42f);
                return rad <= reach + grow;
            };
            c.Shape([&](float x, float y) { return shape(x, y, 1.2f); },
                    [&](float, float) { return outline; });
            c.Shape([&](float x, float y) { return shape(x, y, 0); },
                    [&](float x, float y) {
                        float rad, ang;
                        polar(x, y, rad, ang);
                        return Mix(Hex(0xFFF0A0), Hex(0xE02810), SmoothStep(4, 14.5f, rad));
                    });
            // hub
            c.Disc(cx, cy, 5.2f, [&](float, float) { return outline; });
            c.Disc(cx, cy, 4.2f, [&](float x, float y) {
                float nx = (x - cx) / 4.2f, ny = (y - cy) / 4.2f;
                float nz = std::sqrt(std::max(0.f, 1 - nx * nx - ny * ny));
                return Mix(Scale(Hex(0xB02010), 0.4f + Lambert(nx, ny, nz)), kWhite,
                           Specular(nx, ny, nz, 20));
            });
            break;
        }
        case Wheel::Cog: {
            // a steel cog with eight teeth and four round holes
            auto cog = [&](float x, float y, float grow) {
                float rad, ang;
                polar(x, y, rad, ang);
                float off = std::abs(spokeOffset(ang));
                float reach = off < 0.2f ? 14.5f : 11.f;
                return rad <= reach + grow;
            };
            auto hole = [&](float x, float y) {
                float rad, ang;
                polar(x, y, rad, ang);
                if (rad < 3.2f) return true;
                float period = 2 * kPi / 4;
                float a = std::fmod(ang + period / 2 + 4 * kPi, period) - period / 2;
                float hx = rad * std::cos(a) - 7.f, hy = rad * std::sin(a);
                return hx * hx + hy * hy < 2.3f * 2.3f;
            };
            c.Shape([&](float x, float y) { return cog(x, y, 1.2f); }, [&](float, float) { return outline; });
            c.Shape([&](float x, float y) { return cog(x, y, 0) && !hole(x, y); },
                    [&](float x, float y) {
                        float rad, ang;
                        polar(x, y, rad, ang);
                        // a conical face: light on the upper left slope
                        float nx = (x - cx) / 16, ny = (y - cy) / 16;
                        Colour base = rad > 10.5f ? Hex(0x38D8E0) : Hex(0x9AE8EE);
                        return Scale(base,
                                     0.55f + 0.7f * Lambert(-nx, -ny, 0.8f) + 0.15f * std::cos(ang * 2));
                    });
            // hole rims
            c.Shape([&](float x, float y) { return hole(x, y) && !hole(x - 0.9f, y - 0.9f); },
                    [&](float, float) { return Hex(0x0E5A66); });
            // punch the holes through, so the blue box shows
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    if (hole(x + 0.5f, y + 0.5f) && hole(x - 0.5f, y - 0.5f) && hole(x + 1.5f, y + 1.5f))
                        c.Clear(x, y);
            break;
        }
        case Wheel::Star: {
            // a golden pinwheel of five curved blades around a red jewel
            auto blade = [&](float x, float y, float grow) {
                float rad, ang;
                polar(x, y, rad, ang);
                if (rad > 15 + grow * 0.5f) return false;
                float off = spokeOffset(ang - 0.07f * rad);  // blades sweep back
                float halfWidth = 0.55f * (1 - rad / 17.f) + grow / std::max(rad, 2.f);
                return off > -halfWidth * 0.4f && off < halfWidth * 1.6f;
            };
            c.Shape([&](float x, float y) { return blade(x, y, 1.2f); },
                    [&](float, float) { return outline; });
            c.Shape([&](float x, float y) { return blade(x, y, 0); },
                    [&](float x, float y) {
                        float rad, ang;
                        polar(x, y, rad, ang);
                        float off = spokeOffset(ang - 0.07f * rad);
                        Colour lit = Mix(Hex(0xFFF2A0), Hex(0xE09A10), SmoothStep(2, 15, rad));
                        return off < 0.1f ? lit : Scale(lit, 0.72f);  // the leading edge catches the light
                    });
            c.Disc(cx, cy, 4.8f, [&](float, float) { return outline; });
            c.Disc(cx, cy, 3.8f, [&](float x, float y) {
                float nx = (x - cx) / 3.8f, ny = (y - cy) / 3.8f;
                float nz = std::sqrt(std::max(0.f, 1 - nx * nx - ny * ny));
                return Mix(Scale(Hex(0xE0204A), 0.35f + Lambert(nx, ny, nz)), kWhite,
                           Specular(nx, ny, nz, 24));
            });
            break;
        }
    }
    return c;
}

// ------------------------------------------------------------ lives icon

// A small paddle with a ball resting on it, 48 x 16, left of the "=".
Canvas LivesIcon() {
    Canvas c(48, 16);
    Canvas bar = NormalPaddle();
    // the normal paddle shrunk to 40 x 7 by sampling
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 40; ++x) {
            float sx = (x + 0.5f) * 64 / 40.f, sy = (y + 0.5f) * kPaddleHeight / 7.f;
            int ix = int(sx), iy = int(sy);
            if (bar.Coverage(ix, iy) > 0.3f) c.Blend(x + 4, y + 9, bar.Get(ix, iy), bar.Coverage(ix, iy));
        }
    c.Disc(24, 4.5f, 4.3f, [&](float x, float y) {
        float nx = (x - 24) / 4.3f, ny = (y - 4.5f) / 4.3f;
        float nz = std::sqrt(std::max(0.f, 1 - nx * nx - ny * ny));
        Colour col = Scale(Hex(0xC8D4E6), 0.2f + 0.9f * Lambert(nx, ny, nz));
        return Mix(col, kWhite, Clamp01(Specular(nx, ny, nz, 30)));
    });
    return c;
}

// ------------------------------------------------------------ title picture

// A key cap with a label drawn by `label` inside (x, y, w, h).
template <class LabelFn>
void KeyCap(Canvas& c, int x, int y, int w, LabelFn label) {
    const int h = 22;
    c.FillRect(x - 1, y - 1, w + 2, h + 3, Hex(0x05060A));  // outline and drop shadow
    c.Bevel(x, y, w, h, Hex(0x596174), 2, 0.55f);
    c.FillRect(x + 3, y + 3, w - 6, h - 7, Hex(0x6A7388));
    label(x, y, w, h);
}

void KeyText(Canvas& c, const Font& f, int x, int y, int w, std::string_view text) {
    int tw = Canvas::TextWidth(text, 1, 0);
    c.Text(f, x + (w - tw) / 2, y + 2, text, 1);
}

// An arrow or sign for a key cap, drawn in the font's colours.
void KeySymbol(Canvas& c, int x, int y, int w, char symbol) {
    const float mx = x + w / 2.f, my = y + 10.f;
    const Colour ink = Hex(0xFFE98A), dark = Hex(0x140A04);
    for (int pass = 0; pass < 2; ++pass) {
        Colour col = pass ? ink : dark;
        float t = pass ? 2.2f : 4.4f;
        switch (symbol) {
            case '<':
            case '>': {
                float s = symbol == '<' ? -1 : 1;
                c.Line(mx - 5 * s, my, mx + 5 * s, my, t, col);
                c.Line(mx + 5 * s, my, mx + 1 * s, my - 4, t, col);
                c.Line(mx + 5 * s, my, mx + 1 * s, my + 4, t, col);
                break;
            }
            case '+':
                c.Line(mx - 5, my, mx + 5, my, t, col);
                c.Line(mx, my - 5, mx, my + 5, t, col);
                break;
            case '-': c.Line(mx - 5, my, mx + 5, my, t, col); break;
        }
    }
}

Canvas TitlePicture(const Font& font) {
    Canvas c(640, 400);
    // Night-blue backdrop over the play area, fading to black at the
    // bottom, with a faint grid; the right strip under the panel stays black.
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) {
            Colour col = kBlack;
            if (x < 512) {
                float t = y / 399.f;
                col = Mix(Hex(0x0C1430), Hex(0x020308), t);
                bool grid = (x % 32 == 0) || ((y + 8) % 32 == 0);
                if (grid) col = Mix(col, Hex(0x2A3A70), 0.35f * (1 - t));
            }
            c.Blend(x, y, col);
        }
    // a steel frame around the play area, made of the wall bricks
    Canvas wall = WallBrick();
    auto stamp = [&](const Canvas& s, int px, int py) {
        for (int y = 0; y < s.Height(); ++y)
            for (int x = 0; x < s.Width(); ++x)
                if (s.Coverage(x, y) > 0) c.Blend(px + x, py + y, s.Get(x, y), s.Coverage(x, y));
    };
    for (int i = 0; i < 16; ++i) stamp(wall, 32 * i, 0);
    for (int j = 0; j < 25; ++j) {
        stamp(wall, 0, 16 * j);
        stamp(wall, 480, 16 * j);
    }
    // a band of bricks under the name, in the four colours and steel
    const Colour bands[] = {kYellow, kGreen, kRed, kBlue};
    for (int i = 1; i < 15; ++i) {
        stamp(i % 5 == 0 ? SteelBrick() : Brick(bands[(i - 1) % 4]), 32 * i, 128);
    }

    // The name: large lettering with a chrome-and-fire fill and a shadow.
    const std::string_view name = "ZOLBARIX";
    const int scale = 3, spacing = -3;
    int w = Canvas::TextWidth(name, scale, spacing);
    int nx = 256 - w / 2;
    c.TextTinted(font, nx + 4, 40 + 4, name, scale, spacing, Hex(0x000000), Hex(0x000000), Hex(0x000000));
    c.TextTinted(font, nx, 40, name, scale, spacing, Hex(0x0A0A14), Hex(0xFFFFFF), Hex(0xFF7A10));
    // a bright line through the middle of the letters, as on polished metal
    for (int y = 40; y < 88; ++y)
        for (int x = nx; x < nx + w; ++x) {
            Colour p = c.Get(x, y);
            bool ink = p.r + p.g + p.b > 0.6f;  // not outline, shadow or backdrop
            if (ink && (y == 63 || y == 64)) c.Blend(x, y, kWhite, 0.7f);
        }
    const std::string_view sub = "FOR PC";
    int sw = Canvas::TextWidth(sub, 2, -2);
    c.TextTinted(font, 256 - sw / 2 + 2, 94 + 2, sub, 2, -2, kBlack, kBlack, kBlack);
    c.TextTinted(font, 256 - sw / 2, 94, sub, 2, -2, Hex(0x0A0A14), Hex(0xE0F4FF), Hex(0x3A8CF0));

    // How to start.
    {
        const int y = 160;
        int x =
            256 - (Canvas::TextWidth("PRESS", 1, 0) + 8 + 96 + 8 + Canvas::TextWidth("TO START", 1, 0)) / 2;
        x += c.Text(font, x, y + 3, "PRESS", 1) + 8;
        KeyCap(c, x, y, 96, [&](int kx, int ky, int kw, int) { KeyText(c, font, kx, ky, kw, "SPACE"); });
        x += 96 + 8;
        c.Text(font, x, y + 3, "TO START", 1);
    }

    // The keys, in a table: caps on the left, what they do on the right. The play keys act in
    // play only (Escape does nothing on this screen); Ctrl+Q quits on every screen.
    struct Key {
        std::string_view label;  // text on the cap, or one of < > + -
        int width;
    };
    struct Row {
        std::vector<Key> keys;
        std::string_view action;
        int y;
    };
    const int top = 218, step = 25;
    const std::vector<Row> rows = {
        {{{"H", 26}, {"L", 26}, {"<", 26}, {">", 26}}, "MOVE", top},
        {{{"SPACE", 96}}, "FIRE", top + step},
        {{{"P", 26}}, "PAUSE", top + 2 * step},
        {{{"+", 26}, {"-", 26}}, "LEVEL", top + 3 * step},
        {{{"ESC", 56}}, "QUIT", top + 4 * step},
        {{{"CTRL", 72}, {"Q", 26}}, "QUIT", top + 5 * step + 21},
    };
    // a dark plate under the table, with a heading over each part
    c.FillRect(72, 194, 368, 202, Hex(0x05060A));
    c.Bevel(73, 195, 366, 200, Hex(0x141A2C), 2, 0.6f);
    const Colour headingTop = Hex(0xB8C8EC), headingBottom = Hex(0x5C78B8), headingOutline = Hex(0x0A0A14);
    c.TextTinted(font, 96, top - 20, "IN PLAY", 1, 0, headingOutline, headingTop, headingBottom);
    c.TextTinted(font, 96, top + 5 * step + 3, "ON EVERY SCREEN", 1, 0, headingOutline, headingTop,
                 headingBottom);
    for (const Row& row : rows) {
        const int y = row.y;
        int x = 96;
        for (const Key& k : row.keys) {
            KeyCap(c, x, y, k.width, [&](int kx, int ky, int kw, int) {
                if (k.label.size() == 1 &&
                    std::string_view("<>+-").find(k.label[0]) != std::string_view::npos)
                    KeySymbol(c, kx, ky, kw, k.label[0]);
                else KeyText(c, font, kx, ky, kw, k.label);
            });
            x += k.width + 6;
        }
        // "MOVE" sits right of the widest set of caps
        c.Text(font, 272, y + 3, row.action, 1);
    }
    // the level keys are the ones on the keypad
    c.Text(font, 96 + 2 * (26 + 6) + 4, top + 3 * step + 3, "KEYPAD", 1);
    return c;
}

}  // namespace

std::vector<NamedPicture> DrawSprites(const Font& font) {
    std::vector<NamedPicture> out;
    auto add = [&](std::string name, const Canvas& c, Colour matte = kBlack) {
        out.push_back({std::move(name), c.ToPicture(matte)});
    };
    add("nyitokep", TitlePicture(font));
    add("t_fekete", WallBrick());
    add("t_sarga", Brick(kYellow));
    add("t_zold", Brick(kGreen));
    add("t_piros", Brick(kRed));
    add("t_kek", Brick(kBlue, 0.45f));
    add("t_szurke", SteelBrick());
    for (int k = 1; k <= 8; ++k) {
        // the shine enters at the left edge and leaves at the right
        float x = 1 + (k - 1) * (30.f / 7);
        add("t_sz_0" + std::to_string(k), SteelBrick(x));
    }
    add("Labda", Ball());
    add("u_normal", NormalPaddle());
    add("u_fire", FirePaddle());
    add("u_szeles", WidePaddle());
    add("lovedek", Bullet());
    const std::pair<const char*, Power> capsules[] = {
        {"hordo_p", Power::Fire}, {"hordo_l", Power::Balls}, {"hordo_k", Power::Wide}};
    for (const auto& [prefix, power] : capsules)
        for (int f = 1; f <= 4; ++f) add(prefix + std::to_string(f), Capsule(power, f - 1));
    const std::pair<const char*, Wheel> wheels[] = {
        {"Tk_p_", Wheel::Fire}, {"Tk_c_", Wheel::Cog}, {"Tk_t_", Wheel::Star}};
    for (const auto& [prefix, wheel] : wheels)
        for (int f = 1; f <= 4; ++f) add(prefix + std::to_string(f), EnemyWheel(wheel, f - 1), kEnemyBox);
    add("eletekszama", LivesIcon());
    return out;
}

}  // namespace mkwad
