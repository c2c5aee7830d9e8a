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
  // Only the records the last directory claimed can have been written since they were cleared.
  for (int32_t k = 1; k <= f.ArchiveCount; ++k) f.ArchiveDir[k] = TArchiveEntry{};
  f.ArchiveCount = 0;
  f.ArchiveDirOffset = 0;

  bool opened = false;
  try {
    f.OpenArchiveBytes(std::vector<uint8_t>(data, data + size));
    opened = true;
  } catch (const std::exception&) {
  }
  if (f.ArchiveCount < 0 || f.ArchiveCount > ArchiveDirSlots) zxfuzz::Broken("ArchiveCount out of range");
  // The directory read from memory (the replay's digest of the archive) is the one the game read.
  std::vector<TArchiveEntry> dir;
  if (ReadArchiveDirectory(data, size, dir) != opened)
    zxfuzz::Broken("the directory in memory opens otherwise");
  if (opened) {
    if (dir.size() != static_cast<size_t>(f.ArchiveCount))
      zxfuzz::Broken("the directory in memory has another count");
    for (int32_t k = 1; k <= f.ArchiveCount; ++k) {
      const TArchiveEntry& e = dir[static_cast<size_t>(k - 1)];
      if (e.Name != f.ArchiveDir[k].Name || e.Size != f.ArchiveDir[k].Size ||
          e.Offset != f.ArchiveDir[k].Offset)
        zxfuzz::Broken("the directory in memory has another entry");
    }
  }

  // A look-up walks the whole directory: the first few names and the last one are enough. A
  // name met twice reads the same entry again (the last of the name), so it is read once.
  struct TRead {
    std::string Name;
    bool Failed;
  };
  std::vector<TRead> reads;
  const auto readBefore = [&reads](const std::string& name) -> const TRead* {
    for (const TRead& r : reads)
      if (r.Name == name) return &r;
    return nullptr;
  };
  for (int32_t k = 1; k <= f.ArchiveCount; ++k) {
    if (k > 8 && k != f.ArchiveCount) continue;
    const std::string& name = f.ArchiveDir[k].Name;
    if (name.size() > 8) zxfuzz::Broken("an entry name longer than 8 bytes");
    if (readBefore(name)) continue;
    bool failed = true;
    try {
      const int32_t n = f.ReadEntry(name);
      if (n < 0 || n > ArchiveBufferSize) zxfuzz::Broken("ReadEntry size out of range");
      failed = false;
    } catch (const std::exception&) {
    } catch (const EProgramHalt&) {
    }
    reads.push_back({name, failed});
  }

  // The loaders of start-up, each on its entry as ReadEntry leaves it in the buffer. An entry that
  // failed to read above fails the same way again, and one the directory lacks ends the game the
  // same way whichever it is: the first lacking one is looked up, the others are not.
  bool lackingSeen = false;
  const auto entry = [&](const char* name, auto load) {
    const TRead* r = readBefore(name);
    if (r && r->Failed) return;
    if (!r && !f.FindEntry(name)) {
      if (lackingSeen) return;
      lackingSeen = true;
    }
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
