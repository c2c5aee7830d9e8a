// The window's face at a whole scale: which scale fits, where the client area stands, and the
// picture's pixels as blocks.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ClientArea.h"

namespace {

TEST(Screen, TheLargestWholeScaleThatFits) {
  struct TCase {
    int32_t W, H, Want;
  } cases[] = {
      {692, 482, 1},   {691, 482, 1},   {1383, 963, 1},  {1384, 964, 2},      {1920, 1080, 2},
      {2560, 1440, 2}, {2560, 1600, 3}, {3840, 2160, 4}, {100000, 100000, 8}, {640, 400, 1},
  };
  for (const TCase& c : cases) EXPECT_EQ(FittingScale(c.W, c.H), c.Want) << c.W << " x " << c.H;
  // The display alone, as a fullscreen shows it, fits larger: 1920 x 1080 takes it twice (three
  // times would be 1920 x 1200), 2560 x 1440 three times where the client area fits twice.
  const TCase display[] = {{640, 400, 1},   {1279, 800, 1},  {1280, 800, 2},  {1920, 1080, 2},
                           {1920, 1200, 3}, {2560, 1440, 3}, {3840, 2160, 5}, {100, 100, 1}};
  for (const TCase& c : display)
    EXPECT_EQ(FittingScale(c.W, c.H, DisplayArea), c.Want) << c.W << " x " << c.H;
}

TEST(Screen, TheClientAreaIsCentredAndClampedToTheWindow) {
  struct TCase {
    int32_t W, H, Scale, Left, Top;
  } cases[] = {
      {692, 482, 1, 0, 0},      {1384, 964, 2, 0, 0}, {1920, 1080, 2, 268, 58},
      {1024, 768, 1, 166, 143}, {692, 482, 2, 0, 0},  // too large to fit: at the top-left
  };
  for (const TCase& c : cases) {
    const TLayout l = CentredLayout(c.W, c.H, c.Scale);
    EXPECT_EQ(l.Left, c.Left) << c.W << " x " << c.H;
    EXPECT_EQ(l.Top, c.Top) << c.W << " x " << c.H;
  }
}

// A picture whose every pixel differs from its neighbours, shown at each scale in a window with
// room around it: every window pixel inside the display is the picture pixel it covers, the
// face strips and the black around are untouched by the copy, and the changed rectangle is
// exactly the copied one.
TEST(Screen, EveryWindowPixelIsThePicturePixelItCovers) {
  TSurface picture(DisplayWidth, DisplayHeight);
  TPixel* p = picture.Pixels();
  for (int32_t i = 0; i < DisplayWidth * DisplayHeight; ++i) p[i] = static_cast<TPixel>(0x10000 + i * 7);
  // In a window the client area with its face strips; in fullscreen the display alone.
  for (const TArea area : {ClientArea, DisplayArea})
    for (int32_t s : {1, 2, 3}) {
      const int32_t w = area.Width * s + 10, h = area.Height * s + 6;
      std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0xDEADBEEF);
      const TPixelTarget target{pixels.data(), static_cast<size_t>(w)};
      const TLayout l = CentredLayout(w, h, s, area);
      EXPECT_EQ(l.Left, 5);
      EXPECT_EQ(l.Top, 3);
      PaintFrame(target, l);
      const TRect part{30, 20, 95, 61};
      const TRect out = ScaleIntoWindow(target, l, picture, part);
      EXPECT_EQ(out.Left, l.Left + 30 * s);
      EXPECT_EQ(out.Top, l.Top + 20 * s);
      EXPECT_EQ(out.Right, l.Left + 95 * s);
      EXPECT_EQ(out.Bottom, l.Top + 61 * s);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          const int32_t cx = x - l.Left, cy = y - l.Top;
          uint32_t want = 0;
          if (cx >= 0 && cy >= 0 && cx < area.Width * s && cy < area.Height * s) {
            const bool inDisplay = cx < DisplayWidth * s && cy < DisplayHeight * s;
            const bool copied =
                cx >= part.Left * s && cx < part.Right * s && cy >= part.Top * s && cy < part.Bottom * s;
            want = !inDisplay ? FacePixel : copied ? picture.Pixel(cx / s, cy / s) : 0;
          }
          ASSERT_EQ(pixels[static_cast<size_t>(y) * w + x], want)
              << "area " << area.Width << " scale " << s << " at " << x << ", " << y;
        }
    }
}

TEST(Screen, ACopyIsClippedToTheDisplayAndTheWindow) {
  TSurface picture(700, 500);  // larger than the display
  picture.Fill(0x123456);
  std::vector<uint32_t> pixels(100 * 50, 7);
  const TPixelTarget target{pixels.data(), 100};
  TLayout small = CentredLayout(100, 50, 2);  // the window shows only part of the display
  const TRect out = ScaleIntoWindow(target, small, picture, TRect{-10, -10, 800, 800});
  EXPECT_EQ(out.Left, 0);
  EXPECT_EQ(out.Top, 0);
  EXPECT_EQ(out.Right, 100);
  EXPECT_EQ(out.Bottom, 50);
  for (uint32_t v : pixels) ASSERT_EQ(v, 0x123456u);
  const TRect none = ScaleIntoWindow(target, small, picture, TRect{640, 0, 700, 10});
  EXPECT_GE(none.Left, none.Right) << "right of the display nothing is copied";
}

}  // namespace

namespace {

TEST(Screen, RunsOfTileRowsJoinIntoColumns) {
  struct TCase {
    const char* Name;
    std::vector<TRect> In, Want;
  } cases[] = {
      {"nothing", {}, {}},
      {"one run", {{0, 0, 32, 16}}, {{0, 0, 32, 16}}},
      {"a column of three", {{16, 0, 48, 16}, {16, 16, 48, 32}, {16, 32, 48, 48}}, {{16, 0, 48, 48}}},
      {"other edges stay apart", {{16, 0, 48, 16}, {16, 16, 64, 32}}, {{16, 0, 48, 16}, {16, 16, 64, 32}}},
      {"a gap between rows", {{0, 0, 16, 16}, {0, 32, 16, 48}}, {{0, 0, 16, 16}, {0, 32, 16, 48}}},
      {"two columns side by side",
       {{0, 0, 16, 16}, {32, 0, 64, 16}, {0, 16, 16, 32}, {32, 16, 64, 32}, {32, 32, 64, 48}},
       {{0, 0, 16, 32}, {32, 0, 64, 48}}},
  };
  for (TCase& c : cases) {
    JoinColumns(c.In);
    ASSERT_EQ(c.In.size(), c.Want.size()) << c.Name;
    for (size_t i = 0; i < c.Want.size(); ++i) {
      EXPECT_EQ(c.In[i].Left, c.Want[i].Left) << c.Name << " " << i;
      EXPECT_EQ(c.In[i].Top, c.Want[i].Top) << c.Name << " " << i;
      EXPECT_EQ(c.In[i].Right, c.Want[i].Right) << c.Name << " " << i;
      EXPECT_EQ(c.In[i].Bottom, c.Want[i].Bottom) << c.Name << " " << i;
    }
  }
}

}  // namespace

namespace {

bool SameRects(const std::vector<TRect>& a, const std::vector<TRect>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].Left != b[i].Left || a[i].Top != b[i].Top || a[i].Right != b[i].Right ||
        a[i].Bottom != b[i].Bottom)
      return false;
  return true;
}

// The window shows the picture; then single pixels change in a few tiles (at a tile's last
// column and row, so that a look at the top-left pixel of a tile alone would miss them). Of runs
// that cover the changed rows whole, only the changed tiles stay, as runs split where a tile in
// between is unchanged, at every scale.
TEST(Screen, OnlyTheTilesThatDifferFromTheWindowStay) {
  TSurface picture(DisplayWidth, DisplayHeight);
  TPixel* p = picture.Pixels();
  for (int32_t i = 0; i < DisplayWidth * DisplayHeight; ++i) p[i] = static_cast<TPixel>(0x10000 + i * 7);
  for (int32_t s : {1, 2, 3}) {
    const int32_t w = ClientWidth * s, h = ClientHeight * s;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0);
    const TPixelTarget target{pixels.data(), static_cast<size_t>(w)};
    const TLayout l = CentredLayout(w, h, s);
    ScaleIntoWindow(target, l, picture, TRect{0, 0, DisplayWidth, DisplayHeight});
    TSurface next = picture;
    TPixel* q = next.Pixels();
    auto change = [&](int32_t x, int32_t y) { q[static_cast<size_t>(y) * DisplayWidth + x] ^= 0x00FF00; };
    change(3 * 16 + 15, 2 * 16 + 15);  // tile 3 of row 2
    change(5 * 16, 4 * 16 + 7);        // tiles 5, 7 and 8 of row 4, not 6
    change(7 * 16 + 9, 4 * 16);
    change(8 * 16 + 15, 4 * 16 + 15);
    const std::vector<TRect> runs{{0, 32, DisplayWidth, 48}, {0, 48, DisplayWidth, 64}, {64, 64, 160, 80}};
    std::vector<TRect> kept{{1, 2, 3, 4}};  // whatever was there goes
    KeepChangedTiles(runs, kept, target, l, next);
    const std::vector<TRect> want{{48, 32, 64, 48}, {80, 64, 96, 80}, {112, 64, 144, 80}};
    EXPECT_TRUE(SameRects(kept, want)) << "scale " << s << ": " << kept.size() << " runs";
    // Once the window shows the new picture, nothing differs.
    for (const TRect& r : kept) ScaleIntoWindow(target, l, next, r);
    KeepChangedTiles(runs, kept, target, l, next);
    EXPECT_TRUE(kept.empty()) << "scale " << s;
  }
}

}  // namespace
