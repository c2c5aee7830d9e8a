// Failed writes and system errors: the input picks an operation to fail, the system's error
// number and after how many bytes a write fails, then the bytes to write. Whatever fails, a file
// is there whole or not at all, no temporary copy remains, and the error is the game's own for
// the errors it knows and "I/O error N" for the others, never one of the game's texts. The
// editor's save goes the same way: the level file old or new, its backup the old one, its mode
// kept; and so does the editor's copy of unsaved changes under a free name.
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "World.h"
#include "base/Bytes.h"

namespace {
void CheckError(const EInOutError& e) {
  if (e.SystemError != 0 && InOutCodeOfErrno(e.SystemError) == 0) {
    if (std::string(e.what()) != "I/O error " + std::to_string(e.SystemError))
      zxfuzz::Broken("an unknown system error shows as one of the game's texts");
  } else if (std::string(e.what()) != InOutErrorMessage(e.Code)) {
    zxfuzz::Broken("an error's message is not its code's");
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  TForm1& f = *zxfuzz::World().Form;
  const auto op = static_cast<TFileOp>(data[0] % 5);
  const bool replace = data[0] & 4;
  const int err = 1 + Le16(data + 1) % 140;
  const size_t after = Le16(data + 3);
  const std::vector<uint8_t> payload(data + 5, data + size);
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  // The file this process wrote, holding "old", before every input. When the last input left it
  // so, it is so already.
  static bool holdsOld = false;
  if (!holdsOld) WriteWholeFile("out.bin", old.data(), old.size(), true);
  holdsOld = false;

  InjectFileFault(op, err, after);
  try {
    WriteWholeFile("out.bin", payload.data(), payload.size(), replace);
  } catch (const EInOutError& e) {
    CheckError(e);
  }
  try {
    const TTempCopy copy("copy.bin", payload.data(), payload.size());
  } catch (const EInOutError& e) {
    CheckError(e);
  }
  try {
    ReadWholeFile("out.bin");
  } catch (const EInOutError& e) {
    CheckError(e);
  }
  // The colour table, the sprites and the level through their private copies.
  if (f.ArchiveFile.IsOpen()) f.CloseArchive();
  f.OpenArchiveBytes(zxfuzz::Archive({{"PALETTA", payload}, {"SPRITES", payload}, {"PALYAK", payload}}));
  for (int step = 0; step < 3; ++step) {
    try {
      if (step == 0) f.LoadPalette();
      if (step == 1) f.LoadSprites();
      if (step == 2) f.LoadLevel(1);
    } catch (const EInOutError& e) {
      CheckError(e);
    } catch (const std::exception&) {
    }
  }
  // The editor's save of a level file of mode 0640, and its unsaved copy beside a taken name.
  static bool levelReady = false;
  ClearFileFault();
  if (!levelReady) {
    WriteWholeFile("lev.dat", old.data(), old.size(), true);
    ::chmod("lev.dat", 0640);
    DeleteFile("lev.dat.bak");
    WriteWholeFile("lev.dat.unsaved", old.data(), old.size(), true);
  }
  levelReady = false;
  InjectFileFault(op, err, after);
  bool saved = false;
  try {
    WriteWholeFile("lev.dat", payload.data(), payload.size(), EditedFileOptions());
    saved = true;
  } catch (const EInOutError& e) {
    CheckError(e);
  }
  std::string unsaved;
  try {
    unsaved = WriteFreshFile(
        [](int n) {
          return n == 1 ? std::string("lev.dat.unsaved") : "lev.dat.unsaved-" + std::to_string(n);
        },
        3, payload.data(), payload.size(), EditedFileOptions());
  } catch (const EInOutError& e) {
    CheckError(e);
  }
  ClearFileFault();
  f.CloseArchive();

  const std::vector<uint8_t> level = ReadWholeFile("lev.dat");
  if (level != old && level != payload) zxfuzz::Broken("a failed save left a partial level file");
  if (saved && level != payload) zxfuzz::Broken("a save that said so did not write the file");
  struct stat st {};
  if (::stat("lev.dat", &st) != 0 || (st.st_mode & 0777) != 0640)
    zxfuzz::Broken("a save changed the file's mode");
  if (FileExists("lev.dat.bak") && ReadWholeFile("lev.dat.bak") != old)
    zxfuzz::Broken("the backup is not the previous version");
  if (ReadWholeFile("lev.dat.unsaved") != old) zxfuzz::Broken("the unsaved copy replaced a file");
  if (!unsaved.empty()) {
    if (unsaved == "lev.dat.unsaved" || ReadWholeFile(unsaved) != payload)
      zxfuzz::Broken("the unsaved copy is not whole");
    DeleteFile(unsaved);
  }
  // Back to the old level file for the next input, unless it is so already.
  if (level == old && !FileExists("lev.dat.bak")) levelReady = true;
  else DeleteFile("lev.dat.bak");

  const std::vector<uint8_t> now = ReadWholeFile("out.bin");
  if (now != old && now != payload) zxfuzz::Broken("a failed write left a partial file");
  holdsOld = now == old;
  if (TemporaryFileCount() != 0) zxfuzz::Broken("a temporary file outlived a failure");
  zxfuzz::ForgetBoxes();
  return 0;
}
