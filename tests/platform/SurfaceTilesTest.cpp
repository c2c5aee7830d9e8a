// The tile bookkeeping of surfaces never shows: after any sequence of fills, boxes and copies a
// surface holds exactly the pixels a plain pixel array would, and a presenter that copies only
// the changed tiles keeps an exact picture.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../game/CaseName.h"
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

// With byPixel each pixel is also read alone, which looks at every tile; without it the surface
// is read only as a whole, as a presenter reads it, so that the tiles the frame left alone stay
// as they were for the next frame.
void ExpectSame(const TSurface& s, const Plain& m, const char* when, bool byPixel = true) {
  if (byPixel) {
    for (int y = 0; y < m.h; ++y)
      for (int x = 0; x < m.w; ++x)
        ASSERT_EQ(s.Pixel(x, y), m.px[static_cast<size_t>(y) * m.w + x]) << when << " at " << x << "," << y;
  }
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

// The same kind of source as an indexed picture, its colour table holding each colour twice, so
// that a tile of one colour may be drawn with two indexes.
TSurface MakeIndexedSource(std::mt19937& rng, int w, int h) {
  const TPixel colours[] = {0, 1, 2, 3, 0, 1, 2, 3};
  std::vector<uint8_t> indexes(static_cast<size_t>(w) * h);
  for (int ty = 0; ty < (h + 15) / 16; ++ty)
    for (int tx = 0; tx < (w + 15) / 16; ++tx) {
      const bool uniform = rng() % 2 == 0;
      const uint8_t base = static_cast<uint8_t>(rng() % 4);
      for (int y = ty * 16; y < std::min(h, ty * 16 + 16); ++y)
        for (int x = tx * 16; x < std::min(w, tx * 16 + 16); ++x)
          indexes[static_cast<size_t>(y) * w + x] =
              static_cast<uint8_t>(uniform ? base + 4 * static_cast<int>(rng() % 2) : rng() % 8);
    }
  TSurface s;
  s.SetIndexed(w, h, std::move(indexes), std::vector<TPixel>(std::begin(colours), std::end(colours)));
  return s;
}

TEST(SurfaceTiles, AnySequenceOfDrawingGivesThePlainPixels) {
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    int w = 40 + static_cast<int>(rng() % 90), h = 30 + static_cast<int>(rng() % 70);
    if (round % 2 == 0) {
      // Whole tiles only, as the game's screen: its fill settles whole tiles without their pixels.
      w = (w + 15) / 16 * 16;
      h = (h + 15) / 16 * 16;
    }
    TSurface s(w, h);
    Plain m(w, h);
    std::vector<TSurface> sources;
    sources.push_back(MakeSource(rng, 64, 48));
    sources.push_back(MakeSource(rng, 16, 64));
    sources.push_back(MakeIndexedSource(rng, 48, 40));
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
      // Every other frame the surface is only read as a whole, as a presenter reads it.
      const bool byPixel = frame % 2 == 0;
      ExpectSame(s, m, "after a frame", byPixel);
      std::vector<TRect> runs;
      s.TakeChanged(runs);
      for (const TRect& r : runs) shown.CopyRect(s, r, r.Left, r.Top, false, 0);
      const TSurface& whole = s;
      for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx)
          ASSERT_EQ(shown.Pixel(xx, yy),
                    byPixel ? s.Pixel(xx, yy) : whole.Pixels()[static_cast<size_t>(yy) * w + xx])
              << "the presented picture";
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

// A sprite kept as colour indexes draws exactly what the same picture in 32-bit pixels draws,
// whichever way the copy goes: keyed or not, over whole tiles (waiting in the tile) or across
// their edges, clipped to either surface; and a frame drawn again changes the same tiles: none,
// where what is drawn settles in the tiles (whole tiles, keyed copies over one colour).
// The picture is 48 x 40, so its bottom row of tiles is cut. Its colour table holds A twice
// (indexes 1 and 3): its first tile is A in both, its second A but for its last pixel; the first
// tile of its second row is all C.
constexpr TPixel Key = 0xFF00FF, A = 0x102030, B = 0x405060, C = 0x708090;
const TPixel SpriteColours[] = {Key, A, B, A, C};

std::vector<uint8_t> SpriteIndexes() {
  std::vector<uint8_t> ix(48 * 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 48; ++x) {
      uint8_t& i = ix[static_cast<size_t>(y) * 48 + x];
      if (y < 16 && x < 16) i = (x + y) % 2 == 0 ? 1 : 3;
      else if (y < 16 && x < 32) i = x == 31 && y == 15 ? 2 : 3;
      else if (y < 16) i = (x + y) % 3 == 0 ? 0 : 4;
      else if (y < 32 && x < 16) i = 4;
      else i = static_cast<uint8_t>((x * 7 + y * 3) % 5);
    }
  return ix;
}

struct TIndexedCase {
  const char* What;
  TPixel Fill;   // the target's fill at the start of every frame
  bool Settles;  // the same frame again changes no tile
  std::function<void(TSurface& target, const TSurface& sprite)> Draw;
};

class IndexedSprite : public ::testing::TestWithParam<TIndexedCase> {};

TEST_P(IndexedSprite, DrawsWhatThe32BitPictureDraws) {
  const TIndexedCase& c = GetParam();
  TSurface indexed;
  indexed.SetIndexed(48, 40, SpriteIndexes(),
                     std::vector<TPixel>(std::begin(SpriteColours), std::end(SpriteColours)));
  ASSERT_TRUE(indexed.Indexed());
  TSurface direct(48, 40);
  TPixel* p = direct.Pixels();
  const std::vector<uint8_t> ix = SpriteIndexes();
  for (size_t i = 0; i < ix.size(); ++i) p[i] = SpriteColours[ix[i]];
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 48; ++x) ASSERT_EQ(indexed.Pixel(x, y), direct.Pixel(x, y)) << x << "," << y;

  TSurface fromIndexed(80, 64), fromDirect(80, 64);
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    for (TSurface* t : {&fromIndexed, &fromDirect}) t->Fill(c.Fill);
    c.Draw(fromIndexed, indexed);
    c.Draw(fromDirect, direct);
    // Read tile by tile first, so that what waits in a tile is written as a reader finds it.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 80; ++x)
        ASSERT_EQ(fromIndexed.Pixel(x, y), fromDirect.Pixel(x, y)) << x << "," << y;
    std::vector<TRect> changedIndexed, changedDirect;
    fromIndexed.TakeChanged(changedIndexed);
    fromDirect.TakeChanged(changedDirect);
    ASSERT_EQ(changedIndexed.size(), changedDirect.size());
    for (size_t i = 0; i < changedIndexed.size(); ++i) {
      EXPECT_EQ(changedIndexed[i].Left, changedDirect[i].Left);
      EXPECT_EQ(changedIndexed[i].Top, changedDirect[i].Top);
      EXPECT_EQ(changedIndexed[i].Right, changedDirect[i].Right);
      EXPECT_EQ(changedIndexed[i].Bottom, changedDirect[i].Bottom);
    }
    if (frame > 0 && c.Settles) {
      EXPECT_TRUE(changedIndexed.empty()) << "the same frame again";
    }
    const TSurface &a = fromIndexed, &b = fromDirect;
    ASSERT_EQ(std::memcmp(a.Pixels(), b.Pixels(), 80 * 64 * sizeof(TPixel)), 0);
  }
  EXPECT_TRUE(indexed.Indexed()) << "drawing from the picture keeps it indexed";
}

const TRect WholeSprite{0, 0, 48, 40};

INSTANTIATE_TEST_SUITE_P(
    Surface, IndexedSprite,
    ::testing::Values(
        TIndexedCase{"whole tiles copied", 0, true,
                     [](TSurface& t, const TSurface& s) {
                       t.CopyRect(s, {0, 0, 48, 32}, 16, 16, false, 0);
                     }},
        TIndexedCase{"whole tiles keyed over a fill", B, true,
                     [](TSurface& t, const TSurface& s) {
                       t.CopyRect(s, {0, 0, 48, 32}, 16, 16, true, Key);
                     }},
        TIndexedCase{"keyed over a box and a copy", C, false,
                     [](TSurface& t, const TSurface& s) {
                       t.CopyRect(s, {16, 16, 48, 32}, 0, 0, false, 0);
                       t.FillRect({32, 0, 48, 16}, B);
                       t.CopyRect(s, {0, 0, 48, 16}, 0, 0, true, Key);
                     }},
        TIndexedCase{"keyed across tile edges", A, true,
                     [](TSurface& t, const TSurface& s) { t.CopyRect(s, WholeSprite, 5, 7, true, Key); }},
        TIndexedCase{"copied across tile edges", 0, false,
                     [](TSurface& t, const TSurface& s) { t.CopyRect(s, WholeSprite, 5, 7, false, 0); }},
        TIndexedCase{"the cut tiles at the picture's bottom", 0, true,
                     [](TSurface& t, const TSurface& s) {
                       t.CopyRect(s, {0, 32, 48, 40}, 16, 48, true, Key);
                     }},
        TIndexedCase{"clipped at the target's corners", B, false,
                     [](TSurface& t, const TSurface& s) {
                       t.CopyRect(s, WholeSprite, -9, -3, true, Key);
                       t.CopyRect(s, WholeSprite, 70, 50, false, 0);
                     }},
        TIndexedCase{"clipped to the picture", 0, true,
                     [](TSurface& t, const TSurface& s) {
                       t.CopyRect(s, {-8, 20, 60, 50}, 16, 0, true, Key);
                     }},
        TIndexedCase{"a tile of one colour in two indexes", A, true,
                     [](TSurface& t, const TSurface& s) {
                       t.CopyRect(s, {0, 0, 32, 16}, 32, 32, false, 0);
                       t.CopyRect(s, {0, 0, 32, 16}, 0, 16, false, 0);
                       t.CopyRect(s, {32, 0, 48, 16}, 0, 16, true, Key);
                     }},
        TIndexedCase{"keyed with a colour of two indexes", C, true,
                     [](TSurface& t, const TSurface& s) { t.CopyRect(s, WholeSprite, 16, 16, true, A); }}),
    zxtest::ByWhat());

// Whatever writes into an indexed picture, or wants its 32-bit pixels, finds the picture's pixels,
// and a copy of it waiting in another surface's tile still shows the picture as it was drawn.
TEST(Surface, AnIndexedPictureWrittenIntoIsAnOrdinarySurface) {
  const std::pair<const char*, std::function<void(TSurface&)>> cases[] = {
      {"a box over part of a tile",
       [](TSurface& s) {
         s.FillRect({3, 3, 19, 18}, C);
       }},
      {"a copy into it",
       [](TSurface& s) {
         const TSurface other = s;
         s.CopyRect(other, {0, 0, 16, 16}, 5, 20, true, Key);
       }},
      {"a copy within it",
       [](TSurface& s) {
         s.CopyRect(s, {0, 0, 16, 16}, 8, 8, false, 0);
       }},
      {"a fill", [](TSurface& s) { s.Fill(B); }},
      {"pixels written directly", [](TSurface& s) { s.Pixels()[48 * 17 + 19] = 7; }},
      {"its pixels read", [](TSurface& s) { (void)static_cast<const TSurface&>(s).Pixels(); }},
      {"a new indexed picture",
       [](TSurface& s) {
         s.SetIndexed(48, 40, std::vector<uint8_t>(48 * 40, 4), {0, C, B, A, B});
       }},
  };
  for (const auto& [what, change] : cases) {
    SCOPED_TRACE(what);
    TSurface indexed, direct(48, 40);
    indexed.SetIndexed(48, 40, SpriteIndexes(),
                       std::vector<TPixel>(std::begin(SpriteColours), std::end(SpriteColours)));
    TPixel* p = direct.Pixels();
    const std::vector<uint8_t> ix = SpriteIndexes();
    for (size_t i = 0; i < ix.size(); ++i) p[i] = SpriteColours[ix[i]];
    // The copies wait in whole tiles of the targets.
    TSurface fromIndexed(48, 48), fromDirect(48, 48);
    fromIndexed.CopyRect(indexed, {0, 0, 48, 32}, 0, 16, false, 0);
    fromDirect.CopyRect(direct, {0, 0, 48, 32}, 0, 16, false, 0);
    change(indexed);
    change(direct);
    EXPECT_EQ(indexed.Indexed(), std::string(what) == "a new indexed picture");
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 48; ++x) ASSERT_EQ(indexed.Pixel(x, y), direct.Pixel(x, y)) << x << "," << y;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        ASSERT_EQ(fromIndexed.Pixel(x, y), fromDirect.Pixel(x, y)) << x << "," << y;
        if (y >= 16) {
          ASSERT_EQ(fromIndexed.Pixel(x, y), SpriteColours[ix[static_cast<size_t>(y - 16) * 48 + x]]);
        }
      }
  }
}

// An indexed picture made from too few indexes, or with indexes past its colour table, reads
// black there, and one of no pixels is empty; copied and moved it stays indexed.
TEST(Surface, AnIndexedPictureKeepsToItsSize) {
  TSurface s;
  s.SetIndexed(3, 2, {0, 1, 9, 1}, {A, B});
  const TPixel want[] = {A, B, 0, B, A, A};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s.Pixel(i % 3, i / 3), want[i]) << i;
  EXPECT_EQ(s.Pixel(3, 0), 0u);
  EXPECT_EQ(s.Pixel(-1, 0), 0u);
  TSurface copy = s;
  const TSurface moved = std::move(copy);
  EXPECT_TRUE(moved.Indexed());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(moved.Pixel(i % 3, i / 3), want[i]) << i;
  TSurface empty;
  empty.SetIndexed(0, 5, {1, 2, 3}, {A});
  EXPECT_EQ(empty.Width(), 0);
  EXPECT_FALSE(empty.Indexed());
  TSurface target(4, 4);
  target.CopyRect(empty, {0, 0, 4, 4}, 0, 0, false, 0);
  EXPECT_EQ(target.Pixel(0, 0), 0u);
}

}  // namespace
