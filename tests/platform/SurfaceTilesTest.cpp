// The tile bookkeeping of surfaces never shows: after any sequence of fills, boxes and copies a
// surface holds exactly the pixels a plain pixel array would, and a presenter that copies only
// the changed tiles keeps an exact picture.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/Platform.h"

namespace {

// The plain model: every operation on every pixel, no bookkeeping.
struct Plain {
  int w, h;
  std::vector<TPixel> px;
  Plain(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height, 0) {}
  void Fill(TPixel p) { std::fill(px.begin(), px.end(), p); }
  void FillRect(TRect r, TPixel p) {
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, h); ++y)
      for (int x = std::max(r.Left, 0); x < std::min(r.Right, w); ++x) px[static_cast<size_t>(y) * w + x] = p;
  }
  void Copy(const TSurface& from, TRect s, int dx, int dy, bool useKey, TPixel key) {
    for (int y = s.Top; y < s.Bottom; ++y)
      for (int x = s.Left; x < s.Right; ++x) {
        if (x < 0 || y < 0 || x >= from.Width() || y >= from.Height()) continue;
        const int tx = dx + x - s.Left, ty = dy + y - s.Top;
        if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
        const TPixel v = from.Pixel(x, y);
        if (!useKey || v != key) px[static_cast<size_t>(ty) * w + tx] = v;
      }
  }
};

void ExpectSame(const TSurface& s, const Plain& m, const char* when) {
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      ASSERT_EQ(s.Pixel(x, y), m.px[static_cast<size_t>(y) * m.w + x]) << when << " at " << x << "," << y;
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      ASSERT_EQ(s.Pixels()[static_cast<size_t>(y) * m.w + x], m.px[static_cast<size_t>(y) * m.w + x]) << when;
}

// Sources: a picture with tiles of one colour and tiles of many, and a keyed glyph sheet.
TSurface MakeSource(std::mt19937& rng, int w, int h) {
  TSurface s(w, h);
  TPixel* p = s.Pixels();
  for (int ty = 0; ty < (h + 15) / 16; ++ty)
    for (int tx = 0; tx < (w + 15) / 16; ++tx) {
      const bool uniform = rng() % 2 == 0;
      const TPixel base = rng() % 4;  // few colours, so that keys and repeats happen
      for (int y = ty * 16; y < std::min(h, ty * 16 + 16); ++y)
        for (int x = tx * 16; x < std::min(w, tx * 16 + 16); ++x)
          p[static_cast<size_t>(y) * w + x] = uniform ? base : static_cast<TPixel>(rng() % 4);
    }
  return s;
}

TEST(SurfaceTiles, AnySequenceOfDrawingGivesThePlainPixels) {
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    const int w = 40 + static_cast<int>(rng() % 90), h = 30 + static_cast<int>(rng() % 70);
    TSurface s(w, h);
    Plain m(w, h);
    std::vector<TSurface> sources;
    sources.push_back(MakeSource(rng, 64, 48));
    sources.push_back(MakeSource(rng, 16, 64));
    TSurface shown(w, h);  // what a presenter copying only changed tiles would show
    for (int frame = 0; frame < 12; ++frame) {
      // A frame: a fill, then the same kind of drawing as the frame before, mostly at the
      // same places, as the game does.
      const TPixel fill = rng() % 5 == 0 ? 3 : 0;
      s.Fill(fill);
      m.Fill(fill);
      std::mt19937 frameRng(static_cast<uint32_t>(round * 100 + (rng() % 3 == 0 ? frame : 0)));
      const int ops = 1 + static_cast<int>(frameRng() % 12);
      for (int i = 0; i < ops; ++i) {
        const int kind = static_cast<int>(frameRng() % 3);
        const bool aligned = frameRng() % 2 == 0;
        int x = static_cast<int>(frameRng() % (w + 20)) - 10,
            y = static_cast<int>(frameRng() % (h + 20)) - 10;
        if (aligned) {
          x = x / 16 * 16;
          y = y / 16 * 16;
        }
        if (kind == 0) {
          const TRect r{x, y, x + 1 + static_cast<int>(frameRng() % 40),
                        y + 1 + static_cast<int>(frameRng() % 40)};
          const TPixel p = frameRng() % 4;
          s.FillRect(r, p);
          m.FillRect(r, p);
        } else {
          const TSurface& from = sources[frameRng() % sources.size()];
          int sx = static_cast<int>(frameRng() % from.Width()),
              sy = static_cast<int>(frameRng() % from.Height());
          if (aligned) {
            sx = sx / 16 * 16;
            sy = sy / 16 * 16;
          }
          const TRect src{sx, sy, sx + 1 + static_cast<int>(frameRng() % 40),
                          sy + 1 + static_cast<int>(frameRng() % 40)};
          const bool keyed = kind == 2;
          const TPixel key = frameRng() % 4;
          s.CopyRect(from, src, x, y, keyed, key);
          m.Copy(from, src, x, y, keyed, key);
        }
      }
      if (frame == 6) {
        // A source that changes must be copied afresh.
        sources[0].Pixels()[5] ^= 1;
      }
      // A source drawn into, replaced, or moved (the list grows) while the surface's tiles may
      // still stand for copies of it: they must show what the source held when they were drawn.
      switch (frameRng() % 4) {
        case 0: sources[frameRng() % sources.size()].FillRect({0, 0, 20, 20}, frameRng() % 4); break;
        case 1: sources[1] = MakeSource(rng, 16, 64); break;
        case 2:
          if (sources.size() < 6) sources.push_back(MakeSource(rng, 32, 32));
          break;
        default: break;
      }
      ExpectSame(s, m, "after a frame");
      std::vector<TRect> runs;
      s.TakeChanged(runs);
      for (const TRect& r : runs) shown.CopyRect(s, r, r.Left, r.Top, false, 0);
      for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx)
          ASSERT_EQ(shown.Pixel(xx, yy), s.Pixel(xx, yy)) << "the presented picture";
      if (HasFatalFailure()) return;
    }
  }
}

// Text over a wall, as the frame rate is drawn over the top wall: every frame the surface is
// filled, the wall drawn with its key, a box filled over it and a glyph drawn with its key. The
// same frame again changes no tile; the pixels are the last drawing's.
TEST(SurfaceTiles, TextOverAWallDrawnAgainChangesNoTile) {
  TSurface wall(32, 16), glyphs(16, 16);
  TPixel* w = wall.Pixels();
  for (int i = 0; i < 32 * 16; ++i) w[i] = i % 7 == 0 ? 0 : 0x404040 + static_cast<TPixel>(i);
  TPixel* g = glyphs.Pixels();
  for (int i = 0; i < 16 * 16; ++i) g[i] = i % 3 == 0 ? 0xFFFFFF : 0xAA5500;
  TSurface s(64, 32);
  auto frame = [&] {
    s.Fill(0);
    s.CopyRect(wall, {0, 0, 32, 16}, 0, 0, true, 0);
    s.CopyRect(wall, {0, 0, 32, 16}, 32, 0, true, 0);
    s.FillRect({16, 0, 48, 16}, 0x0000FF);
    s.CopyRect(glyphs, {0, 0, 16, 16}, 16, 0, true, 0xFFFFFF);
    s.CopyRect(glyphs, {0, 0, 16, 16}, 32, 0, true, 0xFFFFFF);
  };
  auto changed = [&] {
    std::vector<TRect> runs;
    s.TakeChanged(runs);
    return runs.size();
  };
  frame();
  changed();
  frame();
  EXPECT_EQ(changed(), 0u) << "the same frame again";
  EXPECT_EQ(s.Pixel(16, 0), 0x0000FFu) << "the box shows through the glyph's key";
  EXPECT_EQ(s.Pixel(17, 0), 0xAA5500u) << "a glyph pixel";
  EXPECT_EQ(s.Pixel(1, 0), 0x404041u) << "the wall beside the text";
  EXPECT_EQ(s.Pixel(0, 0), 0u) << "the black under the wall's key";
}

// A still sprite across tile rows and columns, as the paddle stands: filled, then drawn with its
// key, every frame. The same frame again changes no tile; moved by a pixel, only its tiles.
TEST(SurfaceTiles, AStillSpriteAcrossTilesDrawnAgainChangesNoTile) {
  TSurface paddle(40, 16);
  TPixel* q = paddle.Pixels();
  for (int i = 0; i < 40 * 16; ++i) q[i] = i % 5 == 0 ? 0xFF00FF : 0x203040 + static_cast<TPixel>(i);
  TSurface s(96, 48);
  auto frame = [&](int32_t x) {
    s.Fill(0x000010);
    s.CopyRect(paddle, {0, 0, 40, 16}, x, 20, true, 0xFF00FF);
  };
  auto changed = [&] {
    std::vector<TRect> runs;
    s.TakeChanged(runs);
    return runs;
  };
  frame(21);
  changed();
  frame(21);
  EXPECT_TRUE(changed().empty()) << "the same frame again";
  EXPECT_EQ(s.Pixel(22, 20), 0x203041u) << "a sprite pixel";
  EXPECT_EQ(s.Pixel(21, 20), 0x000010u) << "the fill under the key";
  EXPECT_EQ(s.Pixel(21, 19), 0x000010u) << "above the sprite";
  frame(22);
  size_t tiles = 0;
  for (const TRect& r : changed()) tiles += static_cast<size_t>((r.Right - r.Left) / 16);
  EXPECT_EQ(tiles, 6u) << "the sprite's three tiles on each of two tile rows";
  EXPECT_EQ(s.Pixel(23, 20), 0x203041u) << "the sprite a pixel on";
}

TEST(SurfaceTiles, AFrameDrawnAgainChangesNoTile) {
  TSurface glyphs(16, 32);
  TPixel* g = glyphs.Pixels();
  for (int i = 0; i < 16 * 32; ++i) g[i] = i % 3 == 0 ? 0xFFFFFF : 0x112233;
  TSurface title(64, 48);
  TPixel* t = title.Pixels();
  for (int i = 0; i < 64 * 48; ++i) t[i] = static_cast<TPixel>(i % 64 < 48 ? i : 0);  // right strip plain
  TSurface s(64, 48);
  auto frame = [&](TPixel box) {
    s.Fill(0);
    s.CopyRect(title, {0, 0, 64, 48}, 0, 0, false, 0);
    s.FillRect({48, 16, 64, 32}, box);
    s.CopyRect(glyphs, {0, 16, 16, 32}, 48, 16, true, 0xFFFFFF);
  };
  auto changed = [&] {
    std::vector<TRect> runs;
    s.TakeChanged(runs);
    return runs;
  };
  frame(0x0000FF);
  EXPECT_FALSE(changed().empty());
  frame(0x0000FF);
  EXPECT_TRUE(changed().empty()) << "the same picture again";
  frame(0x00FF00);
  const std::vector<TRect> runs = changed();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].Left, 48);
  EXPECT_EQ(runs[0].Top, 16);
  EXPECT_EQ(runs[0].Right, 64);
  EXPECT_EQ(runs[0].Bottom, 32);
  EXPECT_EQ(s.Pixel(48, 16), 0x112233u) << "a glyph pixel";
  EXPECT_EQ(s.Pixel(50, 16), 0x00FF00u) << "the box shows through the key";
  EXPECT_EQ(s.Pixel(10, 10), static_cast<TPixel>(10 * 64 + 10));
}

}  // namespace
