// Failed writes and system errors: the input picks an operation to fail, the system's error
// number and after how many bytes a write fails, then the bytes to write. Whatever fails, a file
// is there whole or not at all, no temporary copy remains, and the error is the game's own for
// the errors it knows and "I/O error N" for the others, never one of the game's texts.
#include <cerrno>
#include <string>

#include "World.h"
#include "data/Bytes.h"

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
  const auto op = static_cast<TFileOp>(data[0] % 4);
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
  ClearFileFault();
  f.CloseArchive();

  const std::vector<uint8_t> now = ReadWholeFile("out.bin");
  if (now != old && now != payload) zxfuzz::Broken("a failed write left a partial file");
  holdsOld = now == old;
  if (TemporaryFileCount() != 0) zxfuzz::Broken("a temporary file outlived a failure");
  zxfuzz::ForgetBoxes();
  return 0;
}
