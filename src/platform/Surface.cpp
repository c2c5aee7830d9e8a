// Software surfaces: every operation clips, so no pixel outside a surface is ever touched.
#include "platform/Platform.h"

#include <algorithm>

namespace {

// The largest surface we make: far above anything the game draws, small enough that the pixel
// count never overflows.
constexpr int32_t MaxSide = 16384;

int32_t ClampSide(int32_t v) { return std::clamp(v, 0, MaxSide); }

// Versions are handed out from one counter, so a surface that reuses the memory of another never
// passes for it.
uint64_t NextVersion() {
  static uint64_t counter = 0;
  return ++counter;
}

}  // namespace

TSurface::TSurface(int32_t width, int32_t height) { SetSize(width, height); }

void TSurface::SetSize(int32_t width, int32_t height) {
  Width_ = ClampSide(width);
  Height_ = ClampSide(height);
  Pixels_.assign(static_cast<size_t>(Width_) * static_cast<size_t>(Height_), 0);
  TilesX_ = (Width_ + TileSize - 1) / TileSize;
  TilesY_ = (Height_ + TileSize - 1) / TileSize;
  Tiles_.assign(static_cast<size_t>(TilesX_) * static_cast<size_t>(TilesY_), TileChanged);
  Sources_.assign(Tiles_.size(), TTileSource{});
  FillColour_ = 0;
  AnyPending_ = false;
  Touch();
}

void TSurface::Touch() { Version_ = NextVersion(); }

void TSurface::ForgetSources(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
  for (int32_t ty = top / TileSize; ty <= (bottom - 1) / TileSize; ++ty)
    for (int32_t tx = left / TileSize; tx <= (right - 1) / TileSize; ++tx)
      Sources_[static_cast<size_t>(ty) * TilesX_ + tx] = TTileSource{};
}

TPixel* TSurface::Pixels() {
  Resolve();
  for (uint8_t& t : Tiles_) t = TileDirty | TileChanged;
  for (TTileSource& src : Sources_) src = TTileSource{};
  Touch();
  return Pixels_.data();
}

TPixel TSurface::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= Width_ || y >= Height_) return 0;
  if (Tiles_[static_cast<size_t>(y / TileSize) * TilesX_ + x / TileSize] & TilePending) return FillColour_;
  return Pixels_[static_cast<size_t>(y) * Width_ + x];
}

void TSurface::MarkChanged(int32_t left, int32_t right, int32_t y) const {
  uint8_t* row = &Tiles_[static_cast<size_t>(y / TileSize) * TilesX_];
  for (int32_t tx = left / TileSize; tx <= (right - 1) / TileSize; ++tx) row[tx] |= TileChanged;
}

// Makes a pending tile hold the fill colour for real.
void TSurface::ClearTile(int32_t tx, int32_t ty) const {
  const int32_t left = tx * TileSize, top = ty * TileSize;
  const int32_t right = std::min(left + TileSize, Width_), bottom = std::min(top + TileSize, Height_);
  for (int32_t y = top; y < bottom; ++y) {
    TPixel* row = &Pixels_[static_cast<size_t>(y) * Width_];
    if (std::find_if(row + left, row + right, [this](TPixel p) { return p != FillColour_; }) == row + right)
      continue;
    std::fill(row + left, row + right, FillColour_);
    MarkChanged(left, right, y);
  }
  Tiles_[static_cast<size_t>(ty) * TilesX_ + tx] &= static_cast<uint8_t>(~(TileDirty | TilePending));
  Sources_[static_cast<size_t>(ty) * TilesX_ + tx] = TTileSource{};
  Version_ = NextVersion();
}

void TSurface::Resolve() const {
  if (!AnyPending_) return;
  for (int32_t ty = 0; ty < TilesY_; ++ty)
    for (int32_t tx = 0; tx < TilesX_; ++tx)
      if (Tiles_[static_cast<size_t>(ty) * TilesX_ + tx] & TilePending) ClearTile(tx, ty);
  AnyPending_ = false;
}

// Before a write to the clipped rectangle: a pending tile is cleared first unless the write
// covers it whole; every tile of the rectangle then counts as drawn.
void TSurface::PrepareWrite(int32_t left, int32_t top, int32_t right, int32_t bottom, bool covers) {
  for (int32_t ty = top / TileSize; ty <= (bottom - 1) / TileSize; ++ty) {
    for (int32_t tx = left / TileSize; tx <= (right - 1) / TileSize; ++tx) {
      uint8_t& t = Tiles_[static_cast<size_t>(ty) * TilesX_ + tx];
      if (t & TilePending) {
        Touch();
        const int32_t tl = tx * TileSize, tt = ty * TileSize;
        const int32_t tr = std::min(tl + TileSize, Width_), tb = std::min(tt + TileSize, Height_);
        if (covers && left <= tl && top <= tt && right >= tr && bottom >= tb)
          t &= static_cast<uint8_t>(~TilePending);
        else
          ClearTile(tx, ty);
      }
      t |= TileDirty;
    }
  }
}

void TSurface::Fill(TPixel p) {
  if (p != FillColour_) {
    std::fill(Pixels_.begin(), Pixels_.end(), p);
    FillColour_ = p;
    for (uint8_t& t : Tiles_) t = TileChanged;
    for (TTileSource& src : Sources_) src = TTileSource{};
    AnyPending_ = false;
    Touch();
    return;
  }
  // Tiles nobody drew into since the last fill hold the colour already.
  for (uint8_t& t : Tiles_) {
    if (t & TileDirty) {
      t |= TilePending;
      AnyPending_ = true;
    }
  }
}

void TSurface::FillRect(const TRect& r, TPixel p) {
  const int32_t left = std::max(r.Left, 0), top = std::max(r.Top, 0);
  const int32_t right = std::min(r.Right, Width_), bottom = std::min(r.Bottom, Height_);
  if (left >= right || top >= bottom) return;
  PrepareWrite(left, top, right, bottom, true);
  ForgetSources(left, top, right, bottom);
  Touch();
  for (int32_t y = top; y < bottom; ++y) {
    TPixel* row = &Pixels_[static_cast<size_t>(y) * Width_];
    // Tile by tile, so that only the tiles whose pixels change count as changed.
    for (int32_t a = left; a < right;) {
      const int32_t b = std::min(right, (a / TileSize + 1) * TileSize);
      if (std::find_if(row + a, row + b, [p](TPixel q) { return q != p; }) != row + b) {
        std::fill(row + a, row + b, p);
        MarkChanged(a, b, y);
      }
      a = b;
    }
  }
}

void TSurface::TakeChanged(const std::function<void(const TRect&)>& visit) const {
  Resolve();
  for (int32_t ty = 0; ty < TilesY_; ++ty) {
    uint8_t* row = &Tiles_[static_cast<size_t>(ty) * TilesX_];
    for (int32_t tx = 0; tx < TilesX_;) {
      if (!(row[tx] & TileChanged)) {
        ++tx;
        continue;
      }
      const int32_t first = tx;
      while (tx < TilesX_ && (row[tx] & TileChanged)) row[tx++] &= static_cast<uint8_t>(~TileChanged);
      visit(TRect{first * TileSize, ty * TileSize, std::min(tx * TileSize, Width_),
                  std::min((ty + 1) * TileSize, Height_)});
    }
  }
}

void TSurface::CopyRect(const TSurface& from, const TRect& src, int32_t x, int32_t y, bool useKey,
                        TPixel key) {
  if (&from == this) {
    // A copy within one surface may overlap itself: copy from a snapshot.
    const TSurface snapshot = from;
    CopyRect(snapshot, src, x, y, useKey, key);
    return;
  }
  // Work in 64 bits so that extreme coordinates cannot overflow while clipping.
  int64_t sl = src.Left, st = src.Top, sr = src.Right, sb = src.Bottom;
  int64_t dx = x, dy = y;
  // Clip the source rectangle to the source surface, moving the target corner along.
  if (sl < 0) {
    dx -= sl;
    sl = 0;
  }
  if (st < 0) {
    dy -= st;
    st = 0;
  }
  sr = std::min<int64_t>(sr, from.Width_);
  sb = std::min<int64_t>(sb, from.Height_);
  // Clip the target rectangle to this surface, moving the source corner along.
  if (dx < 0) {
    sl -= dx;
    dx = 0;
  }
  if (dy < 0) {
    st -= dy;
    dy = 0;
  }
  sr = std::min<int64_t>(sr, sl + (Width_ - dx));
  sb = std::min<int64_t>(sb, st + (Height_ - dy));
  if (sl >= sr || st >= sb) return;

  from.Resolve();
  const int64_t w = sr - sl;
  const int32_t left = static_cast<int32_t>(dx), right = static_cast<int32_t>(dx + w);
  PrepareWrite(left, static_cast<int32_t>(dy), right, static_cast<int32_t>(dy + (sb - st)), !useKey);
  const int32_t top = static_cast<int32_t>(dy), bottom = static_cast<int32_t>(dy + (sb - st));
  Touch();
  // Tile by tile: a tile that already holds this very tile of the source is skipped whole, and
  // elsewhere pixels that already hold what is drawn are left alone, so that a picture drawn again
  // at the same place changes nothing and costs little.
  for (int32_t ty = top / TileSize; ty <= (bottom - 1) / TileSize; ++ty) {
    const int32_t tt = ty * TileSize, tb = std::min(tt + TileSize, Height_);
    const int32_t c = std::max(top, tt), d = std::min(bottom, tb);
    for (int32_t tx = left / TileSize; tx <= (right - 1) / TileSize; ++tx) {
      const int32_t tl = tx * TileSize, tr = std::min(tl + TileSize, Width_);
      const int32_t a = std::max(left, tl), b = std::min(right, tr);
      TTileSource& known = Sources_[static_cast<size_t>(ty) * TilesX_ + tx];
      const bool whole = !useKey && a == tl && b == tr && c == tt && d == tb;
      const int32_t sx = static_cast<int32_t>(sl + (tl - dx)), sy = static_cast<int32_t>(st + (tt - dy));
      if (whole && known.Surface == &from && known.X == sx && known.Y == sy && known.Version == from.Version_)
        continue;
      const int32_t n = b - a;
      for (int32_t y = c; y < d; ++y) {
        const TPixel* s = &from.Pixels_[static_cast<size_t>(st + (y - dy)) * from.Width_ + static_cast<size_t>(sl + (a - dx))];
        TPixel* p = &Pixels_[static_cast<size_t>(y) * Width_ + a];
        if (useKey) {
          bool differs = false;
          for (int32_t i = 0; i < n; ++i) differs |= s[i] != key && p[i] != s[i];
          if (differs) {
            // Written as a select rather than a skipped store, so that the compiler can copy
            // whole runs of pixels at once.
            for (int32_t i = 0; i < n; ++i) {
              const TPixel v = s[i];
              p[i] = v != key ? v : p[i];
            }
            MarkChanged(a, b, y);
          }
        } else if (!std::equal(s, s + n, p)) {
          std::copy(s, s + n, p);
          MarkChanged(a, b, y);
        }
      }
      known = whole ? TTileSource{&from, sx, sy, from.Version_} : TTileSource{};
    }
  }
}
