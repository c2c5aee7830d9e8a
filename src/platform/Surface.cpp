// Software surfaces: every operation clips, so no pixel outside a surface is ever touched.
#include "platform/Platform.h"

#include <algorithm>

namespace {

// The largest surface we make: far above anything the game draws, small enough that the pixel
// count never overflows.
constexpr int32_t MaxSide = 16384;

int32_t ClampSide(int32_t v) { return std::clamp(v, 0, MaxSide); }

}  // namespace

TSurface::TSurface(int32_t width, int32_t height) { SetSize(width, height); }

void TSurface::SetSize(int32_t width, int32_t height) {
  Width_ = ClampSide(width);
  Height_ = ClampSide(height);
  Pixels_.assign(static_cast<size_t>(Width_) * static_cast<size_t>(Height_), 0);
}

TPixel TSurface::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= Width_ || y >= Height_) return 0;
  return Pixels_[static_cast<size_t>(y) * Width_ + x];
}

void TSurface::Fill(TPixel p) { std::fill(Pixels_.begin(), Pixels_.end(), p); }

void TSurface::FillRect(const TRect& r, TPixel p) {
  const int32_t left = std::max(r.Left, 0), top = std::max(r.Top, 0);
  const int32_t right = std::min(r.Right, Width_), bottom = std::min(r.Bottom, Height_);
  if (left >= right || top >= bottom) return;
  for (int32_t y = top; y < bottom; ++y) {
    TPixel* row = &Pixels_[static_cast<size_t>(y) * Width_];
    std::fill(row + left, row + right, p);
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

  const int64_t w = sr - sl;
  for (int64_t row = 0; row < sb - st; ++row) {
    const TPixel* s = &from.Pixels_[static_cast<size_t>((st + row) * from.Width_ + sl)];
    TPixel* d = &Pixels_[static_cast<size_t>((dy + row) * Width_ + dx)];
    if (useKey) {
      // Written as a select rather than a skipped store, so that the compiler can copy whole
      // runs of pixels at once.
      for (int64_t i = 0; i < w; ++i) {
        const TPixel v = s[i];
        d[i] = v != key ? v : d[i];
      }
    } else {
      std::copy(s, s + w, d);
    }
  }
}
