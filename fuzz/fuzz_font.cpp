// The font as the game loads it: the input is the archive entry CHARSET; LoadCharset extracts it
// from an archive held in memory to its private copy, loads it into the font display and the
// text is drawn with it, whatever the picture turned out to be.
#include <string>

#include "World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TForm1& f = *zxfuzz::World().Form;
  if (!f.FontBitmap().CanDraw()) f.FontBitmap().Initialize();
  f.CharsetLoaded = false;
  // One input in eight takes the whole way of the game, through the archive and the private copy
  // on disk; the others load the same bytes from memory, which is all the rest of the load does,
  // and need no archive.
  const bool wholeWay = size % 8 == 0;
  if (wholeWay) {
    if (f.ArchiveFile.IsOpen()) f.CloseArchive();
    f.OpenArchiveBytes(zxfuzz::Archive({{"CHARSET", std::vector<uint8_t>(data, data + size)}}));
  }
  try {
    if (wholeWay) f.LoadCharset();
    else f.LoadCharsetBytes(data, size);
  } catch (const std::exception&) {
  }
  if (TemporaryFileCount() != 0) zxfuzz::Broken("the font's copy outlived the load");
  // The font display holds the decoded bitmap whenever it could be decoded (a bitmap of the
  // wrong size too), and the black surface made for the font otherwise.
  const TSurface& s = f.FontBitmap().Surface();
  if (s.Width() < 1 || s.Height() < 1) zxfuzz::Broken("a decoded bitmap has no pixels");
  if (f.CharsetLoaded) {
    if (s.Width() != 16 || s.Height() != 608) zxfuzz::Broken("a font of the wrong size was taken");
    f.DrawText(0, 1, "FPS = 60", 0x00FF00);
    f.DrawText(33, 2, "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ=", 0x123456);
    f.DrawText(39, 25, "PAUSE", 0);
  }
  f.CharsetLoaded = false;
  if (f.ArchiveFile.IsOpen()) f.CloseArchive();
  return 0;
}
