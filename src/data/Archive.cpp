// The resource archive: its directory is read once; entries are looked up by exact name and
// read into ArchiveBuffer, or written out to a file.
#include <cstring>

#include "shell/uMain.h"

namespace {
int32_t ReadInt32(TBinaryFile& f) {
  uint8_t b[4];
  f.Read(b, 4);
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}
}  // namespace

void TForm1::OpenArchive() {
  // The archive is only read: a read-only file or medium will do.
  ArchiveFile.ResetReadOnly(ArchiveFileName);
  ReadDirectory();
}

void TForm1::OpenArchiveBytes(std::vector<uint8_t> bytes) {
  ArchiveFile.OpenBytes(std::move(bytes), ArchiveFileName);
  ReadDirectory();
}

void TForm1::ReadDirectory() {
  uint8_t identification[4];
  // The count is kept only once the directory is known to fit: a header cut short after it
  // must not leave a count that indexes past the directory.
  ArchiveCount = 0;
  int32_t count = 0;
  try {
    ArchiveFile.Read(identification, 4);  // any four bytes will do
    count = ReadInt32(ArchiveFile);
    ArchiveDirOffset = ReadInt32(ArchiveFile);
  } catch (EInOutError& e) {
    if (e.Code == IoReadBeyondEnd) e.Failure = "the 12-byte header is cut short";
    throw;
  }
  if (count < 0 || count > ArchiveDirSlots) {
    throw Exception("The archive " + std::string(ArchiveFileName) + " is damaged: its directory claims " +
                    std::to_string(count) + " entries, and it can hold 0 to " +
                    std::to_string(ArchiveDirSlots));
  }
  ArchiveCount = count;
  try {
    ArchiveFile.Seek(ArchiveDirOffset);
  } catch (EInOutError& e) {
    e.Failure = "the directory lies outside the file (offset " + std::to_string(ArchiveDirOffset) + ")";
    throw;
  }
  try {
    ReadRecords();
  } catch (EInOutError& e) {
    if (e.Code == IoReadBeyondEnd)
      e.Failure = "the directory of " + std::to_string(count) + " entries at offset " +
                  std::to_string(ArchiveDirOffset) + " runs past the end of the file (" +
                  std::to_string(ArchiveFile.Size()) + " bytes)";
    throw;
  }
}

void TForm1::ReadRecords() {
  for (int32_t k = 1; k <= ArchiveCount; ++k) {
    TArchiveEntry& e = ArchiveDir[k];
    e.Offset = ReadInt32(ArchiveFile);
    e.Size = ReadInt32(ArchiveFile);
    uint8_t name[8];
    ArchiveFile.Read(name, 8);
    // A NUL byte is skipped; it does not end the name.
    e.Name.clear();
    for (uint8_t c : name)
      if (c != 0) e.Name.push_back(static_cast<char>(c));
  }
}

int32_t TForm1::ReadEntry(const std::string& name) {
  // The last entry of the name is the one read.
  int32_t offset = 0, size = 0;
  for (int32_t k = ArchiveCount; k >= 1; --k) {
    if (ArchiveDir[k].Name == name) {
      offset = ArchiveDir[k].Offset;
      size = ArchiveDir[k].Size;
      break;
    }
  }
  if (offset == 0 && size == 0) MissingEntry(name);
  if (size < 0 || size > ArchiveBufferSize)
    throw Exception("The archive " + std::string(ArchiveFileName) + " is damaged: its entry " + name +
                    " claims " + std::to_string(size) + " bytes, and an entry can hold 0 to " +
                    std::to_string(ArchiveBufferSize));
  try {
    ArchiveFile.Seek(offset);
    if (ArchiveBuffer.size() < static_cast<size_t>(size)) ArchiveBuffer.resize(static_cast<size_t>(size));
    ArchiveFile.Read(ArchiveBuffer.data(), static_cast<size_t>(size));
  } catch (EInOutError& e) {
    if (e.Code == IoReadBeyondEnd || e.Code == IoBadSeek)
      e.Failure = "entry " + name + " lies outside the file (offset " + std::to_string(offset) + ", " +
                  std::to_string(size) + " bytes, in a file of " + std::to_string(ArchiveFile.Size()) + ")";
    throw;
  }
  return size;
}

void TForm1::ExtractEntry(const std::string& entry, const std::string& fileName) {
  const int32_t n = ReadEntry(entry);
  WriteWholeFile(fileName, ArchiveBuffer.data(), static_cast<size_t>(n), false);
}

std::unique_ptr<TTempCopy> TForm1::ExtractTemporary(const std::string& entry, const std::string& shownName) {
  const int32_t n = ReadEntry(entry);
  return std::make_unique<TTempCopy>(shownName, ArchiveBuffer.data(), static_cast<size_t>(n));
}

void TForm1::CloseArchive() {
  if (ArchiveFile.IsOpen()) ArchiveFile.Close();
}
