/*
 * Keeps a colour and a coverage value for each pixel while art is painted, then turns both into an
 * 8-bit picture with opaque flags. Rectangles, bevels, sampled shapes and lettering all end in
 * Blend, so clipping and the coverage sum are handled there. Discs and lines are shapes with their
 * own inside test. Order matters: later paint mixes over earlier paint, and ToPicture reads the
 * result without changing the canvas.
 */
#include "Draw.h"

#include <algorithm>

namespace mkwad {

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
// Divides by b - a, so the two must differ; a > b gives a falling ramp. A quarter of the way in, t
// = 0.25 gives 0.0625 * 2.5 = 0.156.
float SmoothStep(float a, float b, float x) {
    float t = Clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}
Colour Mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Colour Scale(Colour a, float k) {
    if (k <= 1) return {a.r * k, a.g * k, a.b * k};
    // Brightening heads towards white instead of clipping one channel.
    float t = Clamp01(k - 1);
    // With k = 1.45 a channel of 0.2 becomes 0.2 + 0.8 * 0.45 = 0.56; from k = 2 on the result is
    // plain white.
    return Mix(a, {1, 1, 1}, t);
}

Canvas::Canvas(int width, int height)
    : w_(width), h_(height), c_(std::size_t(width) * height), a_(std::size_t(width) * height, 0.f) {}

void Canvas::Blend(int x, int y, Colour c, float cov) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || cov <= 0) return;
    std::size_t i = std::size_t(y) * w_ + x;
    cov = Clamp01(cov);
    // The first paint on an empty pixel takes the colour whole, since nothing lies under it to mix
    // with. Its soft edge survives in the coverage alone, which ToPicture later uses against the
    // matte.
    c_[i] = a_[i] <= 0 ? c : Mix(c_[i], c, cov);
    // Coverage builds up without passing 1: two paints of 0.5 give 0.5 + 0.5 * 0.5 = 0.75.
    a_[i] = a_[i] + cov * (1 - a_[i]);
}

Colour Canvas::Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return {};
    return c_[std::size_t(y) * w_ + x];
}
float Canvas::Coverage(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
    return a_[std::size_t(y) * w_ + x];
}
void Canvas::Clear(int x, int y) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    // Zero coverage is enough: the next Blend then replaces the old colour instead of mixing with
    // it.
    a_[std::size_t(y) * w_ + x] = 0;
}

void Canvas::FillRect(int x, int y, int w, int h, Colour c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) Blend(i, j, c, 1);
}

void Canvas::Shape(const std::function<bool(float, float)>& inside,
                   const std::function<Colour(float, float)>& paint) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            // Eight of the 16 samples inside give a coverage of 0.5. The colour is asked for once,
            // at the pixel centre, which may itself lie outside the shape, so `paint` must cope
            // with such points.
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4)) ++hits;
            if (hits) Blend(x, y, paint(x + 0.5f, y + 0.5f), hits / 16.f);
        }
}

void Canvas::Bevel(int x, int y, int w, int h, Colour face, int edge, float depth) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // distance to each side decides which edge a pixel belongs to
            int dl = i, dt = j, dr = w - 1 - i, db = h - 1 - j;
            Colour c = face;
            int m = std::min(std::min(dl, dt), std::min(dr, db));
            if (m < edge) {
                // Ties on the bottom-left and top-right diagonals go to the light side. The two
                // exclusions matter in thin boxes: with h = 3 and edge = 2 the middle row is
                // equally near top and bottom, and away from the ends it turns dark.
                bool light = (dl == m || dt == m) && !(db == m && db < dl) && !(dr == m && dr < dt);
                c = light ? Scale(face, 1 + depth) : Scale(face, 1 - depth);
            }
            Blend(x + i, y + j, c, 1);
        }
}

void Canvas::Disc(float cx, float cy, float r, const std::function<Colour(float, float)>& paint) {
    Shape([=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }, paint);
}

void Canvas::Line(float x0, float y0, float x1, float y1, float width, Colour c) {
    const float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    const float hw = width / 2;
    Shape(
        [=](float x, float y) {
            // Finds the nearest point of the segment. Clamping t rounds the ends, and a line of no
            // length becomes a dot of diameter `width`.
            float t = len2 > 0 ? Clamp01(((x - x0) * dx + (y - y0) * dy) / len2) : 0;
            float px = x0 + t * dx - x, py = y0 + t * dy - y;
            return px * px + py * py <= hw * hw;
        },
        [=](float, float) { return c; });
}

int Canvas::TextWidth(std::string_view text, int scale, int spacing) {
    int n = static_cast<int>(text.size());
    return n == 0 ? 0 : n * Font::kSize * scale + (n - 1) * spacing;
}

namespace {

// Calls draw(cx, i, j, p) for each opaque pixel p (column i, row j) of each glyph of TEXT in turn,
// cx the left edge of its glyph; gives the width the text takes.
template <class Draw>
int EachGlyphPixel(const Font& font, int x, std::string_view text, int scale, int spacing, Draw draw) {
    int cx = x;
    for (char ch : text) {
        int g = Font::GlyphOf(ch);
        // Glyph 0 and characters outside the font (-1) draw nothing, but cx still moves on, so the
        // width agrees with TextWidth.
        if (g > 0)
            for (int j = 0; j < Font::kSize; ++j)
                for (int i = 0; i < Font::kSize; ++i) {
                    // Glyphs are stacked downwards: glyph 2, row 3, column 5 is pixel (2 * 16 + 3)
                    // * 16 + 5 = 565.
                    std::size_t k = std::size_t(g * Font::kSize + j) * Font::kSize + i;
                    if (font.bitmap.opaque[k]) draw(cx, i, j, font.bitmap.pixels[k]);
                }
        cx += Font::kSize * scale + spacing;
    }
    return cx - x - (text.empty() ? 0 : spacing);
}

}  // namespace

int Canvas::Text(const Font& font, int x, int y, std::string_view text, int scale, int spacing) {
    return EachGlyphPixel(font, x, text, scale, spacing, [&](int cx, int i, int j, const Rgb& p) {
        FillRect(cx + i * scale, y + j * scale, scale, scale, {p.r / 255.f, p.g / 255.f, p.b / 255.f});
    });
}

int Canvas::TextTinted(const Font& font, int x, int y, std::string_view text, int scale, int spacing,
                       Colour outline, Colour top, Colour bottom) {
    const float span = float(Font::kSize * scale);
    return EachGlyphPixel(font, x, text, scale, spacing, [&](int cx, int i, int j, const Rgb& p) {
        // The channel sum decides: (60, 60, 60) gives 180 and takes the outline, (70, 70, 70)
        // gives 210 and takes the blend.
        const bool dark = p.r + p.g + p.b < 200;
        for (int sy = 0; sy < scale; ++sy) {
            Colour c = dark ? outline : Mix(top, bottom, (j * scale + sy) / span);
            for (int sx = 0; sx < scale; ++sx) Blend(cx + i * scale + sx, y + j * scale + sy, c, 1);
        }
    });
}

Picture Canvas::ToPicture(Colour matte, float threshold) const {
    Picture p(w_, h_);
    auto to8 = [](float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255)); };
    for (std::size_t i = 0; i < c_.size(); ++i) {
        float a = a_[i];
        // At the default threshold of 0.3, five of 16 samples (0.3125) make a pixel opaque and
        // four (0.25) do not.
        p.opaque[i] = a >= threshold;
        // The 0.999 leaves room for float rounding, so a fully painted pixel takes no tint from
        // the matte.
        Colour c = a >= 0.999f ? c_[i] : Mix(matte, c_[i], a);
        p.pixels[i] = {to8(c.r), to8(c.g), to8(c.b)};
    }
    return p;
}

}  // namespace mkwad
