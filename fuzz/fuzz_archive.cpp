// The resource archive: the input is ZOLBA_PC.WAD, read from memory. The directory is opened,
// entries are read by name, and the entries the start-up loads go through the game's loaders
// (colours, sprites, font, level 1) the way start-up feeds them.
#include <string>
#include <vector>

#include "World.h"

using zxfuzz::World;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TForm1& f = *World().Form;
  if (f.ArchiveFile.IsOpen()) f.CloseArchive();
  f.ArchiveCount = 0;
  f.ArchiveDirOffset = 0;
  for (TArchiveEntry& e : f.ArchiveDir) e = TArchiveEntry{};

  try {
    f.OpenArchiveBytes(std::vector<uint8_t>(data, data + size));
  } catch (const std::exception&) {
  }
  if (f.ArchiveCount < 0 || f.ArchiveCount > ArchiveDirSlots) zxfuzz::Broken("ArchiveCount out of range");

  // A look-up walks the whole directory: the first few names and the last one are enough.
  std::vector<std::string> names;
  for (int32_t k = 1; k <= f.ArchiveCount; ++k)
    if (k <= 8 || k == f.ArchiveCount) names.push_back(f.ArchiveDir[k].Name);
  for (const std::string& name : names) {
    if (name.size() > 8) zxfuzz::Broken("an entry name longer than 8 bytes");
    try {
      const int32_t n = f.ReadEntry(name);
      if (n < 0 || n > ArchiveBufferSize) zxfuzz::Broken("ReadEntry size out of range");
    } catch (const std::exception&) {
    } catch (const EProgramHalt&) {
    }
  }

  // The loaders of start-up, each on its entry as ReadEntry leaves it in the buffer.
  const auto entry = [&f](const char* name, auto load) {
    try {
      const int32_t n = f.ReadEntry(name);
      load(f.ArchiveBuffer.data(), static_cast<size_t>(n));
    } catch (const std::exception&) {
    } catch (const EProgramHalt&) {
    }
  };
  entry("PALETTA", [&f](const uint8_t* p, size_t n) { f.LoadPaletteBytes(p, n); });
  entry("SPRITES", [&f](const uint8_t* p, size_t n) { f.LoadSpriteBytes(p, n); });
  entry("CHARSET", [&f](const uint8_t* p, size_t n) { f.LoadCharsetBytes(p, n); });
  entry("PALYAK", [&f](const uint8_t* p, size_t n) { f.ReadLevel(1, std::vector<uint8_t>(p, p + n)); });
  f.CharsetLoaded = false;
  if (f.ArchiveFile.IsOpen()) f.CloseArchive();
  if (TemporaryFileCount() != 0) zxfuzz::Broken("a temporary file outlived its load");
  zxfuzz::ForgetBoxes();
  return 0;
}
