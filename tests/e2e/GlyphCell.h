// Reading the game's text off a picture: which glyph of the font a 16 x 16 text cell shows.
#pragma once

#include "platform/Platform.h"

// The glyph cell g shows at (x, y), or -1. The blank glyph is a cell of one colour.
inline int ReadGlyphCell(const TSurface& font, const TSurface& shot, int x, int y) {
  for (int g = 1; g < 38; ++g) {
    bool all = true;
    TPixel box = 0;
    bool haveBox = false;
    for (int py = 0; py < 16 && all; ++py)
      for (int px = 0; px < 16 && all; ++px) {
        const TPixel ink = font.Pixel(px, 16 * g + py), seen = shot.Pixel(x + px, y + py);
        if (ink != 0xFFFFFF) {
          all = seen == ink;
        } else if (!haveBox) {
          box = seen;
          haveBox = true;
        } else {
          all = seen == box;
        }
      }
    if (all) return g;
  }
  const TPixel first = shot.Pixel(x, y);
  for (int py = 0; py < 16; ++py)
    for (int px = 0; px < 16; ++px)
      if (shot.Pixel(x + px, y + py) != first) return -1;
  return 0;
}
