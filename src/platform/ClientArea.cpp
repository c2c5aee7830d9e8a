// The window's face at any whole scale.
#include "platform/ClientArea.h"

#include <algorithm>
#include <cstring>

namespace {

// These functions carry the game's picture into a window's pixel buffer at a whole scale, keeping
// no state beyond the buffers and layouts passed in. CentredLayout decides where the area stands,
// PaintFrame lays the background there, and ScaleIntoWindow copies rectangles of the picture over
// it. KeepChangedTiles compares the picture with that same buffer, so it has to run before the new
// pixels are copied in. JoinColumns merges rectangles and touches no pixels.
void FillBox(const TPixelTarget& t, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t p) {
  for (int32_t y = top; y < bottom; ++y)
    std::fill_n(t.Pixels + static_cast<size_t>(y) * t.Stride + left, right - left, p);
}

}  // namespace

int32_t FittingScale(int32_t width, int32_t height, TArea area) {
  // Division rounds down, so the tighter side decides: the 640 x 400 display in 2560 x 1440 gives
  // min(4, 3) = 3. A window smaller than the area gives 0, which the clamp lifts to 1.
  return std::clamp(std::min(width / area.Width, height / area.Height), 1, MaxScale);
}

TLayout CentredLayout(int32_t width, int32_t height, int32_t scale, TArea area) {
  TLayout l;
  l.Scale = std::clamp(scale, 1, MaxScale);
  l.Width = width;
  l.Height = height;
  l.Area = area;
  // The display at scale 2 in 1920 x 1080 gets Left 320 and Top 140. The floor of 0 keeps an
  // oversized area from starting before the buffer.
  l.Left = std::max(0, (width - area.Width * l.Scale) / 2);
  l.Top = std::max(0, (height - area.Height * l.Scale) / 2);
  return l;
}

void JoinColumns(std::vector<TRect>& rects) {
  // The list is compacted in place: kept never passes i, so no rectangle is overwritten before it
  // is read.
  size_t kept = 0;
  for (size_t i = 0; i < rects.size(); ++i) {
    const TRect r = rects[i];
    bool joined = false;
    // Only the rectangles kept so far can lie above it.
    for (size_t k = kept; k-- > 0;) {
      TRect& above = rects[k];
      // The edges must match exactly: {0, 0, 32, 16} and {0, 16, 32, 32} become {0, 0, 32, 32},
      // which a third rectangle starting at 32 can extend again.
      if (above.Bottom == r.Top && above.Left == r.Left && above.Right == r.Right) {
        above.Bottom = r.Bottom;
        joined = true;
        break;
      }
    }
    if (!joined) rects[kept++] = r;
  }
  rects.resize(kept);
}

namespace {

// The part of r that ScaleIntoWindow would copy, in picture pixels; empty when none.
TRect VisiblePart(const TLayout& l, const TSurface& picture, const TRect& r) {
  const int32_t s = l.Scale;
  TRect v{std::max(r.Left, 0), std::max(r.Top, 0), std::min({r.Right, DisplayWidth, picture.Width()}),
          std::min({r.Bottom, DisplayHeight, picture.Height()})};
  // Only whole blocks count: 1000 window pixels at scale 3 show 333 columns, and the pixel left
  // over is not used. Right may end up below Left, so callers test for an empty result.
  v.Right = std::min(v.Right, (l.Width - l.Left) / s);
  v.Bottom = std::min(v.Bottom, (l.Height - l.Top) / s);
  return v;
}

// Whether the window shows the picture's pixels of r (visible, in picture pixels) already.
bool ShowsAlready(const TPixelTarget& t, const TLayout& l, const TPixel* src, size_t srcStride,
                  const TRect& r) {
  const int32_t s = l.Scale;
  const int32_t n = r.Right - r.Left;
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    const TPixel* from = src + static_cast<size_t>(y) * srcStride + r.Left;
    const uint32_t* row =
        t.Pixels + static_cast<size_t>(l.Top + y * s) * t.Stride + l.Left + static_cast<size_t>(r.Left) * s;
    if (s == 1) {
      if (std::memcmp(row, from, static_cast<size_t>(n) * sizeof(uint32_t)) != 0) return false;
      continue;
    }
    // The first pixel of each block stands for the block: the window's blocks are only ever
    // written whole.
    bool differs = false;
    // Only the top row of each block is read: at scale 3, neighbouring picture pixels are compared
    // 3 window pixels apart.
    for (int32_t x = 0; x < n; ++x) differs |= row[static_cast<size_t>(x) * s] != from[x];
    if (differs) return false;
  }
  return true;
}

}  // namespace

void KeepChangedTiles(const std::vector<TRect>& runs, std::vector<TRect>& kept, const TPixelTarget& target,
                      const TLayout& layout, const TSurface& picture) {
  // Cleared before runs is read, so the two must be different vectors.
  kept.clear();
  const TPixel* src = picture.Pixels();
  const size_t srcStride = static_cast<size_t>(picture.Width());
  constexpr int32_t tile = TSurface::TileSize;
  for (const TRect& run : runs) {
    int32_t start = -1;  // the left edge of the piece being gathered
    for (int32_t x = run.Left; x < run.Right; x += tile) {
      const TRect t{x, run.Top, std::min(x + tile, run.Right), run.Bottom};
      const TRect v = VisiblePart(layout, picture, t);
      // The emptiness tests come first because ShowsAlready turns the width into a byte count,
      // which a negative width would make huge.
      const bool send =
          v.Left < v.Right && v.Top < v.Bottom && !ShowsAlready(target, layout, src, srcStride, v);
      if (send && start < 0) start = x;
      // An unchanged tile closes the open piece at its own left edge. Of four tiles with only the
      // second unchanged, the first makes one piece and the last two another.
      if (!send && start >= 0) {
        kept.push_back(TRect{start, run.Top, x, run.Bottom});
        start = -1;
      }
    }
    if (start >= 0) kept.push_back(TRect{start, run.Top, run.Right, run.Bottom});
  }
}

TRect PaintFrame(const TPixelTarget& t, const TLayout& l) {
  // The fills run from the outside in, each covering part of the one before. When the area is the
  // display alone, the last fill hides the face colour completely.
  FillBox(t, 0, 0, l.Width, l.Height, 0);
  const int32_t right = std::min(l.Width, l.Left + l.Area.Width * l.Scale);
  const int32_t bottom = std::min(l.Height, l.Top + l.Area.Height * l.Scale);
  FillBox(t, l.Left, l.Top, right, bottom, FacePixel);
  FillBox(t, l.Left, l.Top, std::min(right, l.Left + DisplayWidth * l.Scale),
          std::min(bottom, l.Top + DisplayHeight * l.Scale), 0);
  return TRect{0, 0, l.Width, l.Height};
}

// Nothing is clipped here: dst needs room for width x scale pixels on each of height x scale rows,
// and must not overlap src. At scale 2 a row A B becomes A A B B, written twice.
void ScaleBlock(const TPixel* src, size_t srcStride, int32_t width, int32_t height, uint32_t* dst,
                size_t dstStride, int32_t scale) {
  for (int32_t y = 0; y < height; ++y) {
    const TPixel* from = src + static_cast<size_t>(y) * srcStride;
    uint32_t* row = dst + static_cast<size_t>(y) * scale * dstStride;
    if (scale == 1) {
      std::memcpy(row, from, static_cast<size_t>(width) * sizeof(uint32_t));
      continue;
    }
    uint32_t* out = row;
    for (int32_t x = 0; x < width; ++x, out += scale) std::fill_n(out, scale, from[x]);
    // The other rows of the block are copies of the first.
    for (int32_t k = 1; k < scale; ++k)
      std::memcpy(row + static_cast<size_t>(k) * dstStride, row,
                  static_cast<size_t>(width) * scale * sizeof(uint32_t));
  }
}

TRect ScaleIntoWindow(const TPixelTarget& t, const TLayout& l, const TSurface& picture, const TRect& r) {
  const int32_t s = l.Scale;
  // Clipped to the display, the picture and the window.
  const int32_t left = std::max(r.Left, 0), top = std::max(r.Top, 0);
  int32_t right = std::min({r.Right, DisplayWidth, picture.Width()});
  int32_t bottom = std::min({r.Bottom, DisplayHeight, picture.Height()});
  // The same limits as in VisiblePart, so the tiles compared are the pixels copied. Cutting to
  // whole blocks also keeps true what ShowsAlready relies on when it reads one pixel per block.
  right = std::min(right, (l.Width - l.Left) / s);
  bottom = std::min(bottom, (l.Height - l.Top) / s);
  if (left >= right || top >= bottom) return TRect{0, 0, 0, 0};
  const size_t srcStride = static_cast<size_t>(picture.Width());
  ScaleBlock(
      picture.Pixels() + static_cast<size_t>(top) * srcStride + left, srcStride, right - left, bottom - top,
      t.Pixels + static_cast<size_t>(l.Top + top * s) * t.Stride + l.Left + static_cast<size_t>(left) * s,
      t.Stride, s);
  // In window pixels: with scale 2, Left 320 and Top 140, the picture's {0, 0, 16, 16} returns
  // {320, 140, 352, 172}.
  return TRect{l.Left + left * s, l.Top + top * s, l.Left + right * s, l.Top + bottom * s};
}
