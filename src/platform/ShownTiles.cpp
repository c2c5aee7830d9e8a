// The tiles a window shows, by their hashes, and the staging plan (see ShownTiles.h).
#include "platform/ShownTiles.h"

#include <algorithm>
#include <bit>

namespace {

constexpr uint64_t K1 = 0x9E3779B185EBCA87ull, K2 = 0xC2B2AE3D27D4EB4Full, K3 = 0x165667B19E3779F9ull,
                   K4 = 0x85EBCA77C2B2AE63ull;

constexpr uint64_t Rotate(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// One word into a lane. For a given lane the result is a one-to-one function of the word, and for
// a given word one of the lane: a lane that differs once stays different.
constexpr uint64_t Round(uint64_t lane, uint64_t word) { return Rotate(lane + word * K2, 31) * K1; }

}  // namespace

uint64_t HashPixels(const TPixel* pixels, size_t stride, int32_t width, int32_t height) {
  // Word i of the pixels, row by row, goes into lane i % 4.
  uint64_t lane[4] = {K1 + K2, K2, 0, 0 - K1};
  auto word = [](const TPixel* p) { return p[0] | static_cast<uint64_t>(p[1]) << 32; };
  if (width == TSurface::TileSize) {
    // A whole tile's row is eight words: the lanes stay in registers.
    uint64_t a = lane[0], b = lane[1], c = lane[2], d = lane[3];
    for (int32_t y = 0; y < height; ++y) {
      const TPixel* row = pixels + static_cast<size_t>(y) * stride;
      for (int32_t x = 0; x < TSurface::TileSize; x += 8) {
        a = Round(a, word(row + x));
        b = Round(b, word(row + x + 2));
        c = Round(c, word(row + x + 4));
        d = Round(d, word(row + x + 6));
      }
    }
    lane[0] = a, lane[1] = b, lane[2] = c, lane[3] = d;
  } else {
    unsigned next = 0;
    for (int32_t y = 0; y < height; ++y) {
      const TPixel* row = pixels + static_cast<size_t>(y) * stride;
      int32_t x = 0;
      for (; x + 1 < width; x += 2, next = (next + 1) & 3) lane[next] = Round(lane[next], word(row + x));
      if (x < width) {
        lane[next] = Round(lane[next], row[x]);
        next = (next + 1) & 3;
      }
    }
  }
  // The lanes one after another into the hash, each step one-to-one in the hash so far: when a
  // single lane differs, so does the hash.
  uint64_t h = static_cast<uint64_t>(width) << 32 ^ static_cast<uint64_t>(height) ^ K3;
  for (const uint64_t l : lane) h = Rotate(h ^ Round(0, l), 27) * K1 + K4;
  // The avalanche: every bit of h reaches every bit of the result.
  h ^= h >> 33;
  h *= K2;
  h ^= h >> 29;
  h *= K3;
  h ^= h >> 32;
  return h;
}

void TShownTiles::Forget() { Whole = true; }

void TShownTiles::CompareTile(int32_t tx, int32_t ty, const TSurface& picture) {
  const size_t i = static_cast<size_t>(ty) * DisplayTilesX + tx;
  constexpr int32_t tile = TSurface::TileSize;
  const int32_t left = tx * tile, top = ty * tile;
  const int32_t right = std::min(left + tile, picture.Width()),
                bottom = std::min(top + tile, picture.Height());
  if (left >= right || top >= bottom) {
    Known[i] = false;
    return;
  }
  const size_t stride = static_cast<size_t>(picture.Width());
  const uint64_t h = HashPixels(picture.Pixels() + static_cast<size_t>(top) * stride + left, stride,
                                right - left, bottom - top);
  if (Known[i] && Hash[i] == h) return;
  Hash[i] = h;
  Known[i] = true;
  Marked[tx] |= uint32_t{1} << ty;
}

void TShownTiles::Compare(const std::vector<TRect>& rects, const TSurface& picture, int32_t columns,
                          int32_t rows) {
  columns = std::clamp(columns, 0, DisplayTilesX);
  rows = std::clamp(rows, 0, DisplayTilesY);
  constexpr int32_t tile = TSurface::TileSize;
  if (Whole) {
    Whole = false;
    Known.fill(false);
    for (int32_t ty = 0; ty < rows; ++ty)
      for (int32_t tx = 0; tx < columns; ++tx) CompareTile(tx, ty, picture);
    return;
  }
  for (const TRect& r : rects) {
    const int32_t tx0 = std::max(r.Left, 0) / tile, ty0 = std::max(r.Top, 0) / tile;
    const int32_t tx1 = std::min(columns, (r.Right + tile - 1) / tile);
    const int32_t ty1 = std::min(rows, (r.Bottom + tile - 1) / tile);
    for (int32_t ty = ty0; ty < ty1; ++ty)
      for (int32_t tx = tx0; tx < tx1; ++tx) CompareTile(tx, ty, picture);
  }
}

void TShownTiles::TakeRuns(std::vector<TTileRun>& runs) {
  for (int32_t tx = 0; tx < DisplayTilesX; ++tx) {
    uint32_t rows = Marked[tx];
    Marked[tx] = 0;
    while (rows != 0) {
      const int32_t top = std::countr_zero(rows);
      const int32_t n = std::countr_one(rows >> top);
      runs.push_back(TTileRun{tx, top, top + n});
      rows &= ~(((uint32_t{1} << n) - 1) << top);
    }
  }
}

void PlanStaging(const std::vector<TTileRun>& runs, int32_t capacity, int32_t& cursor,
                 std::vector<TStagedRun>& plan) {
  plan.clear();
  const int32_t middle = capacity / 2;
  if (cursor < 0 || cursor >= capacity) cursor = 0;
  for (const TTileRun& run : runs) {
    for (int32_t top = run.Top; top < run.Bottom;) {
      const int32_t start = cursor < middle ? 0 : middle, end = cursor < middle ? middle : capacity;
      const int32_t n = std::min(run.Bottom - top, end - cursor);
      plan.push_back(
          TStagedRun{TTileRun{run.Column, top, top + n}, cursor, cursor == start, cursor + n == end});
      cursor = cursor + n == capacity ? 0 : cursor + n;
      top += n;
    }
  }
}
