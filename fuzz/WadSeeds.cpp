// Writes seed inputs for the fuzz targets from the real archive:
//
//   wad_seeds ZOLBA_PC.WAD OUTDIR
//
// OUTDIR/archive: the archive itself and smaller archives rebuilt from some of its entries;
// OUTDIR/sprites: SPRITES; OUTDIR/font: CHARSET; OUTDIR/level: PALYAK behind a few level numbers;
// OUTDIR/levelcheck, leveldiff: PALYAK as the checker's targets take it; OUTDIR/faults: PALETTA.
// OUTDIR/sound: two of the sound effects.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Wad.h"
#include "formats/ArchiveFormat.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::string Build(const std::vector<std::pair<std::string, std::string>>& entries) {
  zxharness::WadBuilder wad;
  for (const auto& e : entries) wad.Add(e.first, e.second);
  return wad.Build();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: wad_seeds ZOLBA_PC.WAD OUTDIR\n";
    return 2;
  }
  try {
    const std::string wad = ReadAll(argv[1]);
    const fs::path out = argv[2];
    std::vector<TArchiveEntry> dir;
    if (!ReadArchiveDirectory(reinterpret_cast<const uint8_t*>(wad.data()), wad.size(), dir))
      throw std::runtime_error("the archive's directory is damaged");
    std::map<std::string, std::string> entries;
    std::vector<std::string> order;
    for (const TArchiveEntry& e : dir) {
      if (!ArchiveEntryFits(e, wad.size()))
        throw std::runtime_error("entry " + e.Name + " runs past the end");
      entries[e.Name] = wad.substr(static_cast<size_t>(e.Offset), static_cast<size_t>(e.Size));
      order.push_back(e.Name);
    }
    auto need = [&](const std::string& n) -> const std::string& {
      auto it = entries.find(n);
      if (it == entries.end()) throw std::runtime_error("no entry " + n);
      return it->second;
    };

    WriteAll(out / "archive" / "real.wad", wad);
    std::vector<std::pair<std::string, std::string>> noSprites, small;
    for (const std::string& n : order) {
      if (n != "SPRITES") noSprites.emplace_back(n, entries[n]);
      if (n == "PALETTA" || n == "PALYAK") small.emplace_back(n, entries[n]);
    }
    WriteAll(out / "archive" / "without-sprites.wad", Build(noSprites));
    WriteAll(out / "archive" / "colours-and-levels.wad", Build(small));

    WriteAll(out / "sprites" / "real.zspr", need("SPRITES"));
    WriteAll(out / "font" / "real.bmp", need("CHARSET"));
    // The sound target starts from the two shortest effects (an archive without them: none).
    for (const char* fx : {"FXWALL", "FXBULLET"})
      if (entries.count(fx)) WriteAll(out / "sound" / (std::string(fx) + ".wav"), entries[fx]);
    const std::string& levels = need("PALYAK");
    for (int n : {0, 1, 2, 16, 31, 32, 33, 255})
      WriteAll(out / "level" / ("real-" + std::to_string(n)), std::string(1, static_cast<char>(n)) + levels);
    for (int n : {0, 15, 31})
      WriteAll(out / "leveldiff" / ("real-" + std::to_string(n + 1)),
               std::string(1, static_cast<char>(n)) + levels);
    WriteAll(out / "levelcheck" / "real-crlf", std::string(1, '\0') + levels);
    // The same levels with LF line ends, as a player's editor might save them.
    std::string lf;
    for (char c : levels)
      if (c != '\r') lf += c;
    WriteAll(out / "levelcheck" / "real-lf", std::string(1, '\0') + lf);
    WriteAll(out / "levelcheck" / "real-lf-option", std::string(1, '\1') + lf);
    WriteAll(out / "faults" / "colours-disk-full", std::string("\0\x1c\0\0\x02", 5) + need("PALETTA"));
  } catch (const std::exception& e) {
    std::cerr << "wad_seeds: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
