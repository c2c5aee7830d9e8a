// The resource archive: the input is ZOLBA_PC.WAD. The directory is opened, every entry is read
// and extracted by name, and then the whole start-up runs on it (colours, sprites, level 1).
#include <string>
#include <vector>

#include "World.h"

using zxfuzz::World;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TForm1& f = *World().Form;
  f.CloseArchive();
  f.ArchiveCount = 0;
  f.ArchiveDirOffset = 0;
  for (TArchiveEntry& e : f.ArchiveDir) e = TArchiveEntry{};
  zxfuzz::WriteInput(ArchiveFileName, data, size);
  zxfuzz::WriteInput(StartupFileName, nullptr, 0);
  DeleteFile(DefaultLevelFile);

  try {
    f.OpenArchive();
  } catch (const std::exception&) {
  }
  if (f.ArchiveCount < 0 || f.ArchiveCount > ArchiveDirSlots) zxfuzz::Broken("ArchiveCount out of range");

  std::vector<std::string> names;
  for (int32_t k = 1; k <= f.ArchiveCount; ++k) names.push_back(f.ArchiveDir[k].Name);
  for (const std::string& name : names) {
    if (name.size() > 8) zxfuzz::Broken("an entry name longer than 8 bytes");
    try {
      const int32_t n = f.ReadEntry(name);
      if (n < 0 || n > ArchiveBufferSize) zxfuzz::Broken("ReadEntry size out of range");
    } catch (const std::exception&) {
    } catch (const EProgramHalt&) {
    }
    try {
      f.ExtractEntry(name, "entry.out");
    } catch (const std::exception&) {
    } catch (const EProgramHalt&) {
    }
  }

  // The start-up as the window object runs it, on this archive.
  try {
    f.FormCreate();
  } catch (const std::exception&) {
  } catch (const EProgramHalt&) {
  }
  f.Timer1.SetEnabled(false);
  try {
    if (f.LogFile.IsOpen()) f.CloseLog();
  } catch (const std::exception&) {
  }
  f.CloseArchive();
  zxfuzz::ForgetBoxes();
  return 0;
}
