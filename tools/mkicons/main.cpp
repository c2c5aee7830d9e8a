// mkicons: draws the desktop icons from the game's own sprite art.
//
//   mkicons <assets-dir> <output-dir>
//
// A 128 x 128 picture is put together from the sprites as the game draws them (three rows of
// bricks, the ball, the paddle) on a rounded dark field, then written as zolbarix-N.png at
// N = 32, 48, 64, 128 and 256 pixels: larger sizes keep the sprite pixels sharp, smaller ones
// average them.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "Art.h"
#include "Formats.h"
#include "platform/Png.h"

namespace fs = std::filesystem;

namespace {

constexpr int Master = 128;

// Premultiplied RGBA in 0..1.
struct TRgba {
  float R = 0, G = 0, B = 0, A = 0;
};
using TPicture = std::vector<TRgba>;  // Master x Master, or the size being made

// The field: a rounded square that darkens downwards, with a thin light rim.
TPicture Field() {
  TPicture p(Master * Master);
  const float radius = 18, half = Master / 2.f;
  for (int y = 0; y < Master; ++y)
    for (int x = 0; x < Master; ++x) {
      // 4 x 4 samples a pixel for smooth corners.
      float cover = 0, rim = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          const float px = x + (sx + 0.5f) / 4 - half, py = y + (sy + 0.5f) / 4 - half;
          const float qx = std::max(std::abs(px) - (half - radius), 0.f);
          const float qy = std::max(std::abs(py) - (half - radius), 0.f);
          const float d = std::sqrt(qx * qx + qy * qy) - radius;  // < 0 inside
          if (d < 0) cover += 1 / 16.f;
          if (d < 0 && d > -2.5f) rim += 1 / 16.f;
        }
      const float t = y / float(Master - 1);
      const float r = 0.09f + 0.06f * (1 - t), g = 0.10f + 0.07f * (1 - t), b = 0.16f + 0.10f * (1 - t);
      const float lit = 0.55f * rim / std::max(cover, 1e-6f);
      TRgba& o = p[y * Master + x];
      o.R = (r + (0.75f - r) * lit) * cover;
      o.G = (g + (0.78f - g) * lit) * cover;
      o.B = (b + (0.85f - b) * lit) * cover;
      o.A = cover;
    }
  return p;
}

// A sprite drawn over the picture at (x, y), its left-out pixels left out.
void Put(TPicture& p, const mkwad::Picture& s, int x, int y) {
  for (int sy = 0; sy < s.height; ++sy)
    for (int sx = 0; sx < s.width; ++sx) {
      const int tx = x + sx, ty = y + sy;
      if (tx < 0 || ty < 0 || tx >= Master || ty >= Master) continue;
      if (!s.opaque[std::size_t(sy) * s.width + sx]) continue;
      TRgba& o = p[ty * Master + tx];
      if (o.A <= 0) continue;  // outside the rounded field
      const mkwad::Rgb& c = s.At(sx, sy);
      o = {c.r / 255.f * o.A, c.g / 255.f * o.A, c.b / 255.f * o.A, o.A};
    }
}

TPicture Compose(const std::map<std::string, mkwad::Picture>& sprites) {
  TPicture p = Field();
  const char* rows[3][3] = {{"t_piros", "t_sarga", "t_zold"},
                            {"t_kek", "t_szurke", "t_piros"},
                            {"t_sarga", "t_zold", ""}};  // one brick already broken
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (*rows[r][c]) Put(p, sprites.at(rows[r][c]), 16 + 32 * c, 18 + 16 * r);
  Put(p, sprites.at("Labda"), 84, 70);
  Put(p, sprites.at("u_normal"), 40, 100);
  return p;
}

// The picture at size n: whole-pixel enlargement above the master size, the average of the
// covered area below it.
TPicture Resize(const TPicture& p, int n) {
  TPicture out(std::size_t(n) * n);
  const float step = Master / float(n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      TRgba sum;
      const float x0 = x * step, x1 = x0 + step, y0 = y * step, y1 = y0 + step;
      for (int sy = int(y0); sy < int(std::ceil(y1)) && sy < Master; ++sy)
        for (int sx = int(x0); sx < int(std::ceil(x1)) && sx < Master; ++sx) {
          const float w = (std::min(x1, sx + 1.f) - std::max(x0, float(sx))) *
                          (std::min(y1, sy + 1.f) - std::max(y0, float(sy)));
          const TRgba& s = p[sy * Master + sx];
          sum.R += s.R * w;
          sum.G += s.G * w;
          sum.B += s.B * w;
          sum.A += s.A * w;
        }
      const float area = step * step;
      out[std::size_t(y) * n + x] = {sum.R / area, sum.G / area, sum.B / area, sum.A / area};
    }
  return out;
}

TPngImage ToImage(const TPicture& p, int n) {
  TPngImage image;
  image.Width = image.Height = n;
  image.Alpha = true;
  auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
  for (const TRgba& c : p) {
    const float a = c.A > 0 ? c.A : 1;  // back from premultiplied
    image.Bytes.push_back(byte(c.R / a));
    image.Bytes.push_back(byte(c.G / a));
    image.Bytes.push_back(byte(c.B / a));
    image.Bytes.push_back(byte(c.A));
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mkicons <assets-dir> <output-dir>\n";
    return 2;
  }
  try {
    std::ifstream in(fs::path(argv[1]) / "font.txt", std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1] + "/font.txt");
    std::ostringstream text;
    text << in.rdbuf();
    std::map<std::string, mkwad::Picture> sprites;
    for (auto& [name, picture] : mkwad::DrawSprites(mkwad::ParseFont(text.str()))) sprites[name] = picture;
    const TPicture master = Compose(sprites);
    fs::create_directories(argv[2]);
    for (int n : {32, 48, 64, 128, 256}) {
      const std::vector<uint8_t> png = EncodePng(ToImage(Resize(master, n), n));
      const fs::path file = fs::path(argv[2]) / ("zolbarix-" + std::to_string(n) + ".png");
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
      if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
    }
  } catch (const std::exception& e) {
    std::cerr << "mkicons: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
