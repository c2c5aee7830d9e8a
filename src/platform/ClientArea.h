// The window's face: the 692 x 482 client area with the 640 x 400 display at its top-left, shown
// N times larger (nearest neighbour) and, in fullscreen, centred on black. Plain pixel work,
// shared by every way the window is presented; no SDL or X types here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Surface.h"

constexpr int32_t ClientWidth = 692, ClientHeight = 482;
constexpr int32_t DisplayWidth = 640, DisplayHeight = 400;
constexpr int32_t MaxScale = 8;
// The classic light grey of a dialog's face, as a pixel.
constexpr TPixel FacePixel = 0xD4D0C8;

// What a window shows of the game: its client area (the display and the face strips) in a window,
// the display alone in fullscreen, where there is no window to have strips.
struct TArea {
  int32_t Width = ClientWidth, Height = ClientHeight;
};
constexpr TArea ClientArea{ClientWidth, ClientHeight}, DisplayArea{DisplayWidth, DisplayHeight};

// Where the area shown stands in a window (or on a screen) of Width x Height pixels.
struct TLayout {
  int32_t Scale = 1;
  int32_t Left = 0, Top = 0;                           // the area's top-left corner, which is the display's
  int32_t Width = ClientWidth, Height = ClientHeight;  // the whole window
  TArea Area = ClientArea;
};

// The largest whole scale, 1 to MaxScale, at which the area fits in width x height; 1 when even
// that does not fit.
int32_t FittingScale(int32_t width, int32_t height, TArea area = ClientArea);

// The area at this scale, centred in a window of width x height (at the top-left when it does not
// fit).
TLayout CentredLayout(int32_t width, int32_t height, int32_t scale, TArea area = ClientArea);

// A 32-bit xRGB pixel buffer of a whole window: Stride pixels from one row to the next.
struct TPixelTarget {
  uint32_t* Pixels = nullptr;
  size_t Stride = 0;
};

// Joins rectangles that stand one on top of the other with the same left and right edges (as the
// runs of changed tiles of consecutive tile rows often do), so that fewer go to the window. The
// rectangles come in rows from the top; the joined ones keep that order of their tops.
void JoinColumns(std::vector<TRect>& rects);

// Puts into kept the tiles of runs (runs of tiles along a tile row, as TSurface::TakeChanged
// gives them) whose pixels in the picture differ from what the window shows at their place, as
// runs again (a run split where it must); the window must hold the previous picture (at any
// scale). A tile that lies wholly outside the window is left out too.
void KeepChangedTiles(const std::vector<TRect>& runs, std::vector<TRect>& kept, const TPixelTarget& target,
                      const TLayout& layout, const TSurface& picture);

// Paints the whole window: black around the area, the face colour over the rest of the client
// area, the display black. Returns the window's rectangle.
TRect PaintFrame(const TPixelTarget& target, const TLayout& layout);

// Copies width x height pixels (srcStride pixels from one row to the next) to dst (dstStride
// apart), each pixel as a scale x scale block: the core of ScaleIntoWindow.
void ScaleBlock(const TPixel* src, size_t srcStride, int32_t width, int32_t height, uint32_t* dst,
                size_t dstStride, int32_t scale);

// Copies the rectangle r of the picture (clipped to the display) into the window, each pixel as
// a Scale x Scale block. Returns the window's rectangle that changed (empty when r was).
TRect ScaleIntoWindow(const TPixelTarget& target, const TLayout& layout, const TSurface& picture,
                      const TRect& r);
