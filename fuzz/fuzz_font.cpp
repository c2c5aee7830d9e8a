// The font bitmap: decoded, loaded into the font display, and used for text the way the game
// draws it, whatever size the picture turned out to have.
#include <string>

#include "World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TForm1& f = *zxfuzz::World().Form;
  try {
    const TSurface s = DecodeBmp(data, size);
    if (s.Width() < 1 || s.Height() < 1) zxfuzz::Broken("a decoded bitmap has no pixels");
  } catch (const std::exception&) {
  }
  f.CharsetLoaded = false;
  try {
    f.DxCharSet.LoadSurfaceFromBmp(data, size);
  } catch (const std::exception&) {
    return 0;
  }
  f.CharsetLoaded = true;
  f.DrawText(0, 1, "FPS = 60", 0x00FF00);
  f.DrawText(33, 2, "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ=", 0x123456);
  f.DrawText(39, 25, "PAUSE", 0);
  f.CharsetLoaded = false;
  return 0;
}
