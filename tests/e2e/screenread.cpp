// Reads what a player sees off a screenshot of the window, with the game's own font, colours
// and sprites taken from the archive.
//
//   screenread ZOLBA_PC.WAD SHOT.ppm text COLUMN ROW LENGTH   prints the text in those cells
//   screenread ZOLBA_PC.WAD SHOT.ppm find SPRITE Y            prints the X where SPRITE stands at Y
//   screenread ZOLBA_PC.WAD SHOT.ppm boxes COLUMN ROW LENGTH  prints "glyphs", "plain" or "none"
//
// A text cell is read as the glyph whose ink pixels all match the cell, on one box colour.
// '?' stands for a cell that shows no glyph of the font.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GlyphCell.h"
#include "formats/ArchiveFormat.h"
#include "formats/Font.h"
#include "platform/Platform.h"

namespace {

[[noreturn]] void Die(const std::string& why) {
  std::fprintf(stderr, "screenread: %s\n", why.c_str());
  std::exit(2);
}

std::vector<uint8_t> Slurp(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) Die("cannot read " + file);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> Entry(const std::vector<uint8_t>& wad, const std::string& name) {
  std::vector<TArchiveEntry> dir;
  if (!ReadArchiveDirectory(wad.data(), wad.size(), dir)) Die("the archive's directory is damaged");
  const TArchiveEntry* e = FindArchiveEntry(dir.data(), dir.size(), name);
  if (!e) Die("no entry " + name);
  if (!ArchiveEntryFits(*e, wad.size())) Die("entry " + name + " runs past the archive");
  return std::vector<uint8_t>(wad.begin() + e->Offset, wad.begin() + e->Offset + e->Size);
}

// A binary PPM (P6, maxval 255) as ImageMagick writes it.
TSurface ReadPpm(const std::string& file) {
  const std::vector<uint8_t> b = Slurp(file);
  size_t pos = 0;
  auto token = [&] {
    std::string t;
    while (pos < b.size()) {
      if (b[pos] == '#') {
        while (pos < b.size() && b[pos] != '\n') ++pos;
      } else if (std::isspace(b[pos])) {
        if (!t.empty()) break;
        ++pos;
      } else {
        t.push_back(static_cast<char>(b[pos++]));
      }
    }
    return t;
  };
  if (token() != "P6") Die(file + " is no binary PPM");
  const int w = std::atoi(token().c_str()), h = std::atoi(token().c_str());
  if (std::atoi(token().c_str()) != 255 || w <= 0 || h <= 0) Die(file + ": unexpected PPM header");
  ++pos;
  if (pos + static_cast<size_t>(w) * h * 3 > b.size()) Die(file + " is cut short");
  TSurface s(w, h);
  TPixel* out = s.Pixels();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &b[pos + (static_cast<size_t>(y) * w + x) * 3];
      out[static_cast<size_t>(y) * w + x] = static_cast<TPixel>(p[0]) << 16 | p[1] << 8 | p[2];
    }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) Die("usage: screenread WAD SHOT.ppm text|boxes COLUMN ROW LENGTH | find SPRITE Y");
  const std::vector<uint8_t> wad = Slurp(argv[1]);
  const TSurface shot = ReadPpm(argv[2]);
  const std::string what = argv[3];
  try {
    if (what == "text" || what == "boxes") {
      if (argc < 7) Die("text needs COLUMN ROW LENGTH");
      const std::vector<uint8_t> bmp = Entry(wad, "CHARSET");
      const TSurface font = DecodeBmp(bmp.data(), bmp.size());
      const int column = std::atoi(argv[4]), row = std::atoi(argv[5]), length = std::atoi(argv[6]);
      std::string text;
      bool anyGlyph = false, anyCell = false;
      for (int i = 0; i < length; ++i) {
        const int g = ReadGlyphCell(font, shot, 16 * (column + i), 16 * (row - 1));
        text.push_back(g < 0 ? '?' : FontAlphabet[g]);
        anyGlyph = anyGlyph || g > 0;
        anyCell = anyCell || g >= 0;
      }
      if (what == "text") {
        std::printf("%s\n", text.c_str());
      } else {
        std::printf("%s\n", anyGlyph ? "glyphs" : anyCell ? "plain" : "none");
      }
      return 0;
    }
    if (what == "find") {
      const std::vector<uint8_t> sprites = Entry(wad, "SPRITES");
      TPictureCollection items;
      items.LoadFromBytes(sprites.data(), sprites.size());
      const TPictureCollectionItem& item = items.Find(argv[4]);
      const int y = std::atoi(argv[5]);
      for (int x = -item.Picture.Width(); x < shot.Width(); ++x) {
        bool all = true;
        int opaque = 0;
        for (int py = 0; py < item.Picture.Height() && all; ++py)
          for (int px = 0; px < item.Picture.Width() && all; ++px) {
            const TPixel p = item.Picture.Pixel(px, py);
            if (item.Transparent && p == item.TransparentColor) continue;
            if (x + px < 0 || x + px >= 640 || y + py >= 400) continue;
            ++opaque;
            all = shot.Pixel(x + px, y + py) == p;
          }
        if (all && opaque > 0) {
          std::printf("%d\n", x);
          return 0;
        }
      }
      std::printf("none\n");
      return 1;
    }
  } catch (const std::exception& e) {
    Die(e.what());
  }
  Die("unknown request " + what);
}
