// What a window shows, remembered by the hashes of its tiles: the hash tells changed tiles from
// unchanged ones, only the tiles whose pixels changed are marked, and the staging plan packs their
// runs into a small image and waits where it must be written again.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ShownTiles.h"

namespace {

constexpr int32_t Tile = TSurface::TileSize;
using TTile = std::vector<TPixel>;  // 16 x 16, row by row

TTile VariedTile() {
  TTile t(Tile * Tile);
  uint32_t v = 12345;
  for (TPixel& p : t) p = (v = v * 1103515245u + 12345u) >> 8;
  return t;
}

uint64_t HashOf(const TTile& t) { return HashPixels(t.data(), Tile, Tile, Tile); }
TPixel& At(TTile& t, int32_t x, int32_t y) { return t[static_cast<size_t>(y) * Tile + x]; }

struct THashCase {
  const char* What;
  void (*Change)(TTile&);
};

class TileHashTest : public ::testing::TestWithParam<THashCase> {};

// Changes that keep a sum of the pixels, or move pixels about, or change every pixel alike: a
// linear checksum would miss several of them.
TEST_P(TileHashTest, AChangedTileHasAnotherHash) {
  const TTile before = VariedTile();
  TTile after = before;
  GetParam().Change(after);
  ASSERT_NE(after, before);
  EXPECT_NE(HashOf(after), HashOf(before));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TileHashTest,
    testing::Values(
        THashCase{"OneBitOfOnePixel", [](TTile& t) { At(t, 5, 7) ^= 1; }},
        THashCase{"TheTwoPixelsOfAWordSwapped", [](TTile& t) { std::swap(At(t, 2, 2), At(t, 3, 2)); }},
        THashCase{"NeighboursOfTwoWordsSwapped", [](TTile& t) { std::swap(At(t, 3, 2), At(t, 4, 2)); }},
        THashCase{"FarPixelsSwapped", [](TTile& t) { std::swap(At(t, 0, 0), At(t, 15, 15)); }},
        THashCase{"OneUpOneDown",
                  [](TTile& t) {
                    At(t, 1, 1) += 0x10;
                    At(t, 9, 12) -= 0x10;
                  }},
        THashCase{"RowsSwapped",
                  [](TTile& t) {
                    for (int32_t x = 0; x < Tile; ++x) std::swap(At(t, x, 3), At(t, x, 9));
                  }},
        THashCase{"ColumnsSwapped",
                  [](TTile& t) {
                    for (int32_t y = 0; y < Tile; ++y) std::swap(At(t, 4, y), At(t, 12, y));
                  }},
        THashCase{"EveryRowShiftedRight",
                  [](TTile& t) {
                    for (int32_t y = 0; y < Tile; ++y) {
                      const TPixel last = At(t, Tile - 1, y);
                      for (int32_t x = Tile - 1; x > 0; --x) At(t, x, y) = At(t, x - 1, y);
                      At(t, 0, y) = last;
                    }
                  }},
        THashCase{"Transposed",
                  [](TTile& t) {
                    for (int32_t y = 0; y < Tile; ++y)
                      for (int32_t x = y + 1; x < Tile; ++x) std::swap(At(t, x, y), At(t, y, x));
                  }},
        THashCase{"EveryPixelOneMore",
                  [](TTile& t) {
                    for (TPixel& p : t) ++p;
                  }},
        THashCase{"EveryPixelWithTheSameBitsFlipped",
                  [](TTile& t) {
                    for (TPixel& p : t) p ^= 0x00808080;
                  }}),
    [](const testing::TestParamInfo<THashCase>& info) { return std::string(info.param.What); });

// Every one-bit change of the tile gives a hash of its own, and so does every plain colour of
// the tile (a wall, a box) in 16 bits of its channels.
TEST(TileHash, SmallChangesAndPlainTilesAllHashApart) {
  const TTile before = VariedTile();
  std::set<uint64_t> seen{HashOf(before)};
  for (size_t i = 0; i < before.size(); ++i)
    for (int bit = 0; bit < 32; ++bit) {
      TTile t = before;
      t[i] ^= 1u << bit;
      EXPECT_TRUE(seen.insert(HashOf(t)).second) << "pixel " << i << ", bit " << bit;
    }
  for (uint32_t c = 0; c < 0x10000; ++c) {
    const TTile plain(Tile * Tile, (c & 0xFF) | (c & 0xFF00) << 8);
    EXPECT_TRUE(seen.insert(HashOf(plain)).second) << "colour " << c;
  }
}

// A picture whose every pixel differs from its neighbours.
TSurface VariedPicture(int32_t w = DisplayWidth, int32_t h = DisplayHeight) {
  TSurface s(w, h);
  TPixel* p = s.Pixels();
  for (int32_t i = 0; i < w * h; ++i) p[i] = static_cast<TPixel>(0x10000 + i * 7);
  return s;
}

std::vector<TTileRun> TakeRuns(TShownTiles& tiles) {
  std::vector<TTileRun> runs;
  tiles.TakeRuns(runs);
  return runs;
}

// The first look takes every tile the window shows, each column as one run, and nothing
// beyond them; the next looks only what changed in the rectangles looked at.
TEST(ShownTiles, OnlyTheTilesWhosePixelsChangedAreMarked) {
  TSurface picture = VariedPicture();
  const std::vector<TRect> all{TRect{0, 0, DisplayWidth, DisplayHeight}};
  TShownTiles tiles;
  tiles.Compare({}, picture, 3, 2);
  EXPECT_EQ(TakeRuns(tiles), (std::vector<TTileRun>{{0, 0, 2}, {1, 0, 2}, {2, 0, 2}}));
  tiles.Forget();
  tiles.Compare({}, picture, DisplayTilesX, DisplayTilesY);
  std::vector<TTileRun> runs = TakeRuns(tiles);
  ASSERT_EQ(runs.size(), static_cast<size_t>(DisplayTilesX));
  for (int32_t c = 0; c < DisplayTilesX; ++c) EXPECT_EQ(runs[c], (TTileRun{c, 0, DisplayTilesY}));

  // Drawn again as it was: nothing.
  tiles.Compare(all, picture, DisplayTilesX, DisplayTilesY);
  EXPECT_TRUE(TakeRuns(tiles).empty());
  // Tiles (2, 3), (2, 4) and (2, 6), a pixel of (5, 0), and a box over (9, 9) to (10, 10).
  picture.FillRect(TRect{2 * Tile + 3, 3 * Tile + 5, 2 * Tile + 9, 4 * Tile + 2}, 0xFF0000);
  picture.FillRect(TRect{2 * Tile, 6 * Tile, 2 * Tile + 1, 6 * Tile + 1}, 0x00FF00);
  picture.FillRect(TRect{5 * Tile + 15, 15, 5 * Tile + 16, 16}, 0x0000FF);
  picture.FillRect(TRect{9 * Tile, 9 * Tile, 11 * Tile, 11 * Tile}, 0x123456);
  tiles.Compare(all, picture, DisplayTilesX, DisplayTilesY);
  tiles.Compare(all, picture, DisplayTilesX, DisplayTilesY);  // no tile twice
  EXPECT_EQ(TakeRuns(tiles),
            (std::vector<TTileRun>{{2, 3, 5}, {2, 6, 7}, {5, 0, 1}, {9, 9, 11}, {10, 9, 11}}));
  // The box drawn again as it was, but for one pixel.
  picture.FillRect(TRect{9 * Tile, 9 * Tile, 11 * Tile, 11 * Tile}, 0x123456);
  picture.FillRect(TRect{9 * Tile, 9 * Tile, 9 * Tile + 1, 9 * Tile + 1}, 0x654321);
  tiles.Compare(all, picture, DisplayTilesX, DisplayTilesY);
  EXPECT_EQ(TakeRuns(tiles), (std::vector<TTileRun>{{9, 9, 10}}));

  // Only the rectangles given are looked at: the surface tells which tiles were drawn.
  picture.FillRect(TRect{0, 0, DisplayWidth, DisplayHeight}, 0x777777);
  tiles.Compare({TRect{7 * Tile, 8 * Tile, 9 * Tile, 9 * Tile}}, picture, DisplayTilesX, DisplayTilesY);
  EXPECT_EQ(TakeRuns(tiles), (std::vector<TTileRun>{{7, 8, 9}, {8, 8, 9}}));
  // Tiles the window does not show are never marked, and count as not shown.
  tiles.Compare(all, picture, 4, 2);
  EXPECT_EQ(TakeRuns(tiles), (std::vector<TTileRun>{{0, 0, 2}, {1, 0, 2}, {2, 0, 2}, {3, 0, 2}}));
  // After Forget all of them again.
  tiles.Forget();
  tiles.Compare({}, picture, 1, DisplayTilesY);
  EXPECT_EQ(TakeRuns(tiles), (std::vector<TTileRun>{{0, 0, DisplayTilesY}}));
}

// A picture smaller than the display: its tiles at the edge are hashed over what it covers, and
// the tiles beyond it are left out.
TEST(ShownTiles, APictureSmallerThanTheDisplayCoversItsTilesOnly) {
  TSurface picture = VariedPicture(100, 40);
  TShownTiles tiles;
  tiles.Compare({}, picture, DisplayTilesX, DisplayTilesY);
  std::vector<TTileRun> want;
  for (int32_t c = 0; c < 7; ++c) want.push_back(TTileRun{c, 0, 3});
  EXPECT_EQ(TakeRuns(tiles), want);
  picture.FillRect(TRect{99, 39, 100, 40}, 0xABCDEF);
  tiles.Compare({TRect{0, 0, DisplayWidth, DisplayHeight}}, picture, DisplayTilesX, DisplayTilesY);
  EXPECT_EQ(TakeRuns(tiles), (std::vector<TTileRun>{{6, 2, 3}}));
}

struct TPlanCase {
  const char* What;
  std::vector<TTileRun> Runs;
  int32_t Capacity, Cursor;
  std::vector<TStagedRun> Want;
  int32_t CursorAfter;
};

class StagingPlanTest : public ::testing::TestWithParam<TPlanCase> {};

TEST_P(StagingPlanTest, RunsGoRoundTheRingHalfByHalf) {
  const TPlanCase& c = GetParam();
  std::vector<TStagedRun> plan{TStagedRun{{9, 9, 9}, 9, true, true}};  // whatever was there goes
  int32_t cursor = c.Cursor;
  PlanStaging(c.Runs, c.Capacity, cursor, plan);
  ASSERT_EQ(plan.size(), c.Want.size());
  for (size_t i = 0; i < plan.size(); ++i) {
    const TStagedRun& p = plan[i];
    EXPECT_EQ(p, c.Want[i]) << "put " << i << ": column " << p.Run.Column << " rows " << p.Run.Top << " to "
                            << p.Run.Bottom << " at slot " << p.Slot << (p.Enters ? ", enters its half" : "")
                            << (p.Ends ? ", ends its half" : "");
  }
  EXPECT_EQ(cursor, c.CursorAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StagingPlanTest,
    testing::Values(
        TPlanCase{"Nothing", {}, 8, 3, {}, 3},
        TPlanCase{"OneRun", {{3, 2, 5}}, 8, 0, {{{3, 2, 5}, 0, true, false}}, 3},
        // The second half begins at slot 4: a run that reaches it is split there.
        TPlanCase{"RunsOneAfterAnother",
                  {{0, 0, 2}, {1, 5, 6}, {4, 1, 4}},
                  8,
                  0,
                  {{{0, 0, 2}, 0, true, false},
                   {{1, 5, 6}, 2, false, false},
                   {{4, 1, 2}, 3, false, true},
                   {{4, 2, 4}, 4, true, false}},
                  6},
        // A picture goes on where the one before stopped, and round to the top.
        TPlanCase{"FromTheCursorRound",
                  {{2, 0, 5}},
                  8,
                  6,
                  {{{2, 0, 2}, 6, false, true}, {{2, 2, 5}, 0, true, false}},
                  3},
        TPlanCase{"ExactlyAHalf", {{0, 0, 4}}, 8, 0, {{{0, 0, 4}, 0, true, true}}, 4},
        TPlanCase{"ARunOverManyHalves",
                  {{6, 0, 13}},
                  8,
                  0,
                  {{{6, 0, 4}, 0, true, true},
                   {{6, 4, 8}, 4, true, true},
                   {{6, 8, 12}, 0, true, true},
                   {{6, 12, 13}, 4, true, false}},
                  5},
        // An odd ring: halves of 2 and 3 tiles.
        TPlanCase{
            "OddCapacity", {{1, 0, 4}}, 5, 0, {{{1, 0, 2}, 0, true, true}, {{1, 2, 4}, 2, true, false}}, 4},
        TPlanCase{"HalvesOfOneTile",
                  {{0, 0, 3}},
                  2,
                  1,
                  {{{0, 0, 1}, 1, true, true}, {{0, 1, 2}, 0, true, true}, {{0, 2, 3}, 1, true, true}},
                  0},
        // A cursor left from a larger ring starts again at the top.
        TPlanCase{"ACursorBeyondTheRing", {{0, 0, 1}}, 8, 9, {{{0, 0, 1}, 0, true, false}}, 1}),
    [](const testing::TestParamInfo<TPlanCase>& info) { return std::string(info.param.What); });

}  // namespace
