// Small drawing kit for the sprite art in assets/art: a floating-point
// canvas with coverage, shapes sampled 4 x 4 per pixel for smooth edges, and
// the game's own font for lettering.
#pragma once

#include <cmath>
#include <functional>
#include <string_view>
#include <vector>

#include "Formats.h"

namespace mkwad {

struct Colour {
    float r = 0, g = 0, b = 0;
};
// 0xRRGGBB
constexpr Colour Hex(unsigned v) {
    return {float((v >> 16) & 255) / 255.f, float((v >> 8) & 255) / 255.f, float(v & 255) / 255.f};
}
Colour Mix(Colour a, Colour b, float t);  // a at t = 0, b at t = 1
Colour Scale(Colour a, float k);          // brighter when k > 1
float Clamp01(float v);
float SmoothStep(float a, float b, float x);

class Canvas {
public:
    Canvas(int width, int height);
    int Width() const { return w_; }
    int Height() const { return h_; }

    // Coverage-weighted paint of one pixel.
    void Blend(int x, int y, Colour c, float coverage = 1.f);
    Colour Get(int x, int y) const;
    float Coverage(int x, int y) const;
    void Clear(int x, int y);  // back to not drawn

    void FillRect(int x, int y, int w, int h, Colour c);
    // Paints every pixel whose sub-samples fall inside `inside`; `paint`
    // gives the colour at the pixel centre. Coordinates are pixel units,
    // pixel (x, y) spans x..x+1.
    void Shape(const std::function<bool(float, float)>& inside,
               const std::function<Colour(float, float)>& paint);
    // Raised box: light top-left edges, dark bottom-right, face from `face`.
    void Bevel(int x, int y, int w, int h, Colour face, int edge = 2, float depth = 0.45f);
    void Disc(float cx, float cy, float r, const std::function<Colour(float, float)>& paint);
    void Line(float x0, float y0, float x1, float y1, float width, Colour c);
    // Text in the game's font, each font pixel drawn as `scale` x `scale`.
    // Returns the width drawn. Characters outside the font are skipped.
    static int TextWidth(std::string_view text, int scale, int spacing);
    int Text(const Font& font, int x, int y, std::string_view text, int scale, int spacing = 0);
    // Same, but glyph colours replaced: dark pixels by `outline`, the rest by
    // a vertical blend from `top` to `bottom`.
    int TextTinted(const Font& font, int x, int y, std::string_view text, int scale, int spacing,
                   Colour outline, Colour top, Colour bottom);

    // Pixels with coverage of at least `threshold` become opaque; partly
    // covered ones are blended over `matte` (what they will stand on).
    Picture ToPicture(Colour matte = {0, 0, 0}, float threshold = 0.3f) const;

private:
    int w_, h_;
    std::vector<Colour> c_;
    std::vector<float> a_;
};

}  // namespace mkwad
