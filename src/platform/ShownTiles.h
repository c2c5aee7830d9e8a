// What a window shows, remembered per 16 x 16 tile of the display by a 64-bit hash of the tile's
// pixels rather than by the pixels themselves (1,000 tiles: 9 KB instead of a window-sized
// image), and the plan that packs the tiles to send, in vertical runs, into a small staging
// image. Plain pixel work, no SDL or X types.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ClientArea.h"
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
// Slot down, then sent. The staging image is a ring of two halves that the pictures fill one
// after another, so that the server is asked to tell it has read one only every few pictures.
// Enters: the first put into its half since the ring last left it, so the server must have read
// what was put from that half before (the put that Ended it). Ends: the last put into its half
// before the ring goes on to the other one; the server is asked to tell once it has read it.
struct TStagedRun {
  TTileRun Run;
  int32_t Slot;
  bool Enters, Ends;
  bool operator==(const TStagedRun&) const = default;
};

// Packs the runs one after another, in their order, into a ring of capacity tile rows (at least
// one) halved at capacity / 2 (a ring of one row is a single half), from tile row cursor on, and
// leaves cursor after the last; a run is split where it reaches the end of a half.
void PlanStaging(const std::vector<TTileRun>& runs, int32_t capacity, int32_t& cursor,
                 std::vector<TStagedRun>& plan);
