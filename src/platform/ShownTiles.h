// What a window shows, remembered per 16 x 16 tile of the display by a 64-bit hash of the tile's
// pixels rather than by the pixels themselves (1,000 tiles: 9 KB instead of a window-sized
// image), and the plan that packs the tiles to send, in vertical runs, into a small staging
// image. Plain pixel work, no SDL or X types.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Screen.h"
#include "platform/Surface.h"

constexpr int32_t DisplayTilesX = DisplayWidth / TSurface::TileSize;   // 40
constexpr int32_t DisplayTilesY = DisplayHeight / TSurface::TileSize;  // 25
static_assert(DisplayTilesX * TSurface::TileSize == DisplayWidth &&
              DisplayTilesY * TSurface::TileSize == DisplayHeight && DisplayTilesY < 32);

// A 64-bit hash of width x height pixels (stride pixels from one row to the next): rounds of
// multiply and rotate over 64-bit words (two pixels each) in four lanes, mixed together and
// finished with an avalanche, so that every bit of every pixel reaches every bit of the hash. A
// change within one 64-bit word (a pixel, or two side by side) always changes the hash; any
// other change leaves it the same with a chance of about 1 in 2^64.
uint64_t HashPixels(const TPixel* pixels, size_t stride, int32_t width, int32_t height);

// A vertical run of tiles of the display: rows Top to Bottom - 1 of tile column Column.
struct TTileRun {
  int32_t Column, Top, Bottom;
  bool operator==(const TTileRun&) const = default;
};

// The hashes of the tiles a window shows, and which tiles it must be sent.
class TShownTiles {
 public:
  // Nothing counts as shown: the next Compare takes the whole display.
  void Forget();
  // Marks for sending each tile of these rectangles (in display pixels, as TSurface::TakeChanged
  // gives them; after Forget, the whole display) whose hash in picture differs from the one
  // remembered or has none, and remembers the new hash. Only tiles of the first columns x rows
  // (those the window shows) are looked at; the others count as not shown. A tile the picture
  // covers only partly is hashed over what it covers; one it does not cover is left out.
  void Compare(const std::vector<TRect>& rects, const TSurface& picture, int32_t columns, int32_t rows);
  // Appends the marked tiles to runs as vertical runs, column by column from the left, each
  // column from the top, and clears the marks.
  void TakeRuns(std::vector<TTileRun>& runs);

 private:
  void CompareTile(int32_t tx, int32_t ty, const TSurface& picture);

  static constexpr size_t Count = static_cast<size_t>(DisplayTilesX) * DisplayTilesY;
  std::array<uint64_t, Count> Hash{};
  std::array<bool, Count> Known{};
  // The tiles to send: one bit a tile row, one word a tile column.
  std::array<uint32_t, DisplayTilesX> Marked{};
  bool Whole = true;
};

// One put of a staging plan: the tiles of a run, written into the staging image from tile row
// Slot down, then sent. Wait: the staging image is full after this put, and the puts that follow
// write it again from the top, so the server must have read it first.
struct TStagedRun {
  TTileRun Run;
  int32_t Slot;
  bool Wait;
  bool operator==(const TStagedRun&) const = default;
};

// Packs the runs one after another into a staging image of capacity tile rows (capacity > 0),
// in their order; a run that does not fit in what is left is split there and goes on from the
// top after the wait.
void PlanStaging(const std::vector<TTileRun>& runs, int32_t capacity, std::vector<TStagedRun>& plan);
