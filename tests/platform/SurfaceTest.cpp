/*
 * Draws on small TSurface objects and compares the result, turned into rows of characters, with
 * the picture expected. Numbered gives sources whose pixels can be told apart, so a copy that is
 * shifted or clipped wrongly shows up as the wrong digit. The cases cover sizing, filling, copying
 * with and without a key colour, and filling through a TCanvas, with rectangles that reach past
 * the edges.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Platform.h"

namespace {

// A surface as rows of characters: '.' for 0, otherwise the pixel's value as a digit or letter.
std::vector<std::string> Picture(const TSurface& s) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < s.Height(); ++y) {
    std::string row;
    for (int32_t x = 0; x < s.Width(); ++x) {
      const TPixel p = s.Pixel(x, y);
      // 10 becomes 'a' and 35 becomes 'z'. Larger values leave the letters and in the end wrap
      // round, 215 giving '.' again, so exact comparisons should keep to small values.
      row += p == 0 ? '.' : static_cast<char>(p < 10 ? '0' + p : 'a' + (p - 10));
    }
    rows.push_back(row);
  }
  return rows;
}

// A source with a distinct value in every pixel: 1 2 3 / 4 5 6.
TSurface Numbered(int32_t w, int32_t h) {
  TSurface s(w, h);
  // Rows follow one another without a gap, so pixel (x, y) gets y * w + x + 1. Counting from 1
  // keeps every source pixel distinct from the black of a new surface.
  for (int32_t i = 0; i < w * h; ++i) s.Pixels()[i] = static_cast<TPixel>(i + 1);
  return s;
}

TEST(Surface, StartsBlackAndReadsZeroOutside) {
  TSurface s(3, 2);
  s.Fill(7);
  EXPECT_EQ(s.Pixel(2, 1), 7u);
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {-100000, 100000}})
    EXPECT_EQ(s.Pixel(x, y), 0u) << x << "," << y;
  // The surface was full of 7s, so this shows that a new size discards the old pixels instead of
  // keeping the part that still fits.
  s.SetSize(2, 2);
  EXPECT_EQ(Picture(s), (std::vector<std::string>{"..", ".."}));
  // A negative width counts as 0, and the Fill after it has to cope with a surface without pixels.
  s.SetSize(-5, 3);
  EXPECT_EQ(s.Width(), 0);
  s.Fill(1);  // nothing to fill, nothing touched
}

TEST(Surface, MadeAgainAtItsOwnSizeItIsAllBlack) {
  // Whatever was drawn, and however the tiles hold it (a fill not yet written, pixels written
  // directly, a keyed copy, colour indexes), re-creating the surface at the size it has leaves only black.
  const std::pair<const char*, std::function<void(TSurface&)>> cases[] = {
      {"a fill over whole tiles", [](TSurface& s) { s.Fill(5); }},
      {"a box over part of a tile",
       [](TSurface& s) {
         // Right and bottom are exclusive: columns 3 to 18 and rows 3 to 17 are filled, leaving
         // column 19 black.
         s.FillRect({3, 3, 19, 18}, 6);
       }},
      {"pixels written directly", [](TSurface& s) { s.Pixels()[20 * 17 + 19] = 7; }},
      {"an indexed picture",
       [](TSurface& s) {
         // Every pixel has index 1, which stands for colour 5; index 0 would have been black from
         // the start.
         s.SetIndexed(20, 18, std::vector<uint8_t>(20 * 18, 1), {0, 5});
       }},
      {"a keyed copy",
       [](TSurface& s) {
         // Only the pixel with the value 3, at (2, 0), is skipped.
         s.CopyRect(Numbered(20, 18), {0, 0, 20, 18}, 0, 0, true, 3);
       }},
  };
  const std::vector<std::string> black(18, std::string(20, '.'));
  for (const auto& [what, draw] : cases) {
    SCOPED_TRACE(what);
    TSurface s(20, 18);
    draw(s);
    // Makes sure the case drew something; otherwise the check for black after SetSize would prove
    // nothing.
    EXPECT_NE(Picture(s), black);
    s.SetSize(20, 18);
    EXPECT_EQ(s.Width(), 20);
    EXPECT_EQ(s.Height(), 18);
    EXPECT_EQ(Picture(s), black);
    // Reads the values themselves, not their characters: the first and last rows, columns on both
    // sides of a multiple of 16, and the last column.
    for (int32_t y : {0, 17})
      for (int32_t x : {0, 15, 16, 19}) EXPECT_EQ(s.Pixel(x, y), 0u) << x << "," << y;
  }
}

TEST(Surface, FillRectIsClippedToTheSurface) {
  struct Case {
    TRect r;
    std::vector<std::string> expected;
  };
  // The widest rectangle spans 4294967294 pixels, more than an int32_t holds, so its edges have to
  // be clipped before a width is taken from them.
  const Case cases[] = {
      {{1, 1, 3, 2}, {"....", ".11.", "...."}},
      {{-5, -5, 2, 1}, {"11..", "....", "...."}},
      {{3, 2, 100, 100}, {"....", "....", "...1"}},
      {{-2147483647, -2147483647, 2147483647, 2147483647}, {"1111", "1111", "1111"}},
      {{2, 1, 2, 3}, {"....", "....", "...."}},   // empty
      {{3, 2, 1, 0}, {"....", "....", "...."}},   // inverted
      {{4, 0, 9, 3}, {"....", "....", "...."}},   // right of the surface
      {{0, -3, 4, 0}, {"....", "....", "...."}},  // above it
  };
  for (const Case& c : cases) {
    TSurface s(4, 3);
    s.FillRect(c.r, 1);
    EXPECT_EQ(Picture(s), c.expected) << c.r.Left << "," << c.r.Top << "," << c.r.Right << "," << c.r.Bottom;
  }
}

TEST(Surface, CopyRectClipsSourceAndTarget) {
  struct Case {
    const char* what;
    TRect src;
    int32_t x, y;
    std::vector<std::string> expected;
  };
  // What is clipped off the source also moves the target: with the rectangle starting at (-1, -1),
  // source pixel (0, 0) lands at (1, 1), not (0, 0). At (-2, -1) only the 6 from (2, 1) is left,
  // at the corner. In the far case y plus the height would overflow an int32_t.
  const Case cases[] = {
      {"inside", {0, 0, 3, 2}, 1, 1, {"....", ".123", ".456"}},
      {"part of the source", {1, 1, 3, 2}, 0, 0, {"56..", "....", "...."}},
      {"left and above the target", {0, 0, 3, 2}, -2, -1, {"6...", "....", "...."}},
      {"past the target's corner", {0, 0, 3, 2}, 3, 2, {"....", "....", "...1"}},
      {"source rectangle larger than the source", {-1, -1, 9, 9}, 0, 0, {"....", ".123", ".456"}},
      {"entirely outside the target", {0, 0, 3, 2}, 4, 0, {"....", "....", "...."}},
      {"far outside", {0, 0, 3, 2}, -2147483647, 2147483647, {"....", "....", "...."}},
      {"empty source rectangle", {2, 0, 2, 2}, 0, 0, {"....", "....", "...."}},
  };
  const TSurface from = Numbered(3, 2);
  for (const Case& c : cases) {
    TSurface to(4, 3);
    to.CopyRect(from, c.src, c.x, c.y, false, 0);
    EXPECT_EQ(Picture(to), c.expected) << c.what;
  }
}

TEST(Surface, KeyedCopySkipsTheKeyColour) {
  TSurface from = Numbered(3, 2);
  from.Pixels()[1] = 9;  // 1 9 3 / 4 5 6, key 9
  TSurface to(3, 2);
  to.Fill(7);
  to.CopyRect(from, {0, 0, 3, 2}, 0, 0, true, 9);
  EXPECT_EQ(Picture(to), (std::vector<std::string>{"173", "456"}));
  // The key is still 9, yet the 9 is copied: the flag decides, not the value of the key.
  to.CopyRect(from, {0, 0, 3, 2}, 0, 0, false, 9);
  EXPECT_EQ(Picture(to), (std::vector<std::string>{"193", "456"}));
}

TEST(Surface, CopyWithinOneSurfaceReadsTheOriginalPixels) {
  TSurface s = Numbered(4, 1);  // 1 2 3 4
  // Source and target overlap by two pixels. Copying one by one from the left would read pixels
  // already overwritten and give 1111.
  s.CopyRect(s, {0, 0, 3, 1}, 1, 0, false, 0);
  EXPECT_EQ(Picture(s), std::vector<std::string>{"1123"});
}

TEST(Surface, CanvasFillsWithTheBrushColourAsAPixel) {
  TSurface s(2, 1);
  TCanvas canvas(s);
  canvas.Brush.Color = 0xAA112233;  // byte 3 is ignored; red 0x33, green 0x22, blue 0x11
  // The rectangle reaches past the 2 x 1 surface and is clipped to its second pixel.
  canvas.FillRect({1, 0, 5, 5});
  EXPECT_EQ(s.Pixel(0, 0), 0u);
  EXPECT_EQ(s.Pixel(1, 0), 0x332211u);
}

}  // namespace
