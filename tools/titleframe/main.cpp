// The picture the off-screen platform shows after a given number of pictures: the whole
// 692 x 482 client area (the face colour around the display) as a binary PPM file. The browser
// test compares the page's canvas with it after as many pictures. With spaceAt, Space is held
// from that picture on (a game starts on the next one), with a level file beside the game when
// one is given.
//
//   titleframe <ZOLBA_PC.WAD> <StartUp.Ini> <pictures> <out.ppm> [<spaceAt> [<PALYAK.DAT>]]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Harness.h"
#include "platform/ClientArea.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 5 || argc > 7) {
    std::fprintf(
        stderr,
        "usage: titleframe <ZOLBA_PC.WAD> <StartUp.Ini> <pictures> <out.ppm> [<spaceAt> [<PALYAK.DAT>]]\n");
    return 2;
  }
  const fs::path wad = fs::absolute(argv[1]), out = fs::absolute(argv[4]);
  std::ifstream ini(argv[2], std::ios::binary);
  const std::string settings((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
  const int pictures = std::atoi(argv[3]);
  const int spaceAt = argc > 5 ? std::atoi(argv[5]) : -1;
  const fs::path levels = argc > 6 ? fs::absolute(argv[6]) : fs::path();
  zxharness::TWorkDir work("titleframe");
  zxharness::PutGameFiles(wad, settings);
  if (!levels.empty()) fs::copy_file(levels, "PALYAK.DAT");
  zxharness::TOffscreenGame game;
  if (!game.Start() || game.Form->FailedToStart()) {
    std::fprintf(stderr, "titleframe: the game did not start\n");
    return 1;
  }
  // The clock goes a millisecond at a time: each frame comes when it is due, and the font's
  // one-second timer fires on the same clock.
  while (game.Off->Presents < pictures) {
    const int before = game.Off->Presents;
    if (before == spaceAt) game.Off->SetKey(VkSpace, true);
    while (game.Off->Presents == before) {
      game.Off->Clock += 1;
      if (!game.App->ProcessOnce()) {
        std::fprintf(stderr, "titleframe: the program ended after %d pictures\n", before);
        return 1;
      }
    }
  }
  const TSurface& display = game.Off->LastPicture;
  std::ofstream file(out, std::ios::binary);
  file << "P6\n" << ClientWidth << ' ' << ClientHeight << "\n255\n";
  for (int32_t y = 0; y < ClientHeight; ++y) {
    for (int32_t x = 0; x < ClientWidth; ++x) {
      const bool shown = x < display.Width() && y < display.Height();
      const TPixel p = shown ? display.Pixel(x, y) : FacePixel;
      const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
      file.write(rgb, 3);
    }
  }
  return file ? 0 : 1;
}
