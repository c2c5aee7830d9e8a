// The resource archive: its directory is read once; entries are looked up by exact name and
// read into ArchiveBuffer, or written out to a file.
#include <cstring>

#include "game/uMain.h"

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
  // The count is kept only once the directory is known to fit: a header cut short after it
  // must not leave a count that indexes past the directory.
  ArchiveCount = 0;
  uint8_t header[ArchiveHeaderSize];
  try {
    ArchiveFile.Read(header, sizeof header);
  } catch (EInOutError& e) {
    if (e.Code == IoReadBeyondEnd) e.Failure = "the 12-byte header is cut short";
    throw;
  }
  const TArchiveHeader h = DecodeArchiveHeader(header);
  const int32_t count = h.Count;
  ArchiveDirOffset = h.DirOffset;
  if (!h.CountFits()) {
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
  uint8_t record[ArchiveRecordSize];
  for (int32_t k = 1; k <= ArchiveCount; ++k) {
    ArchiveFile.Read(record, sizeof record);
    ArchiveDir[k] = DecodeArchiveRecord(record);
  }
}

const TArchiveEntry* TForm1::FindEntry(const std::string& name) const {
  return FindArchiveEntry(ArchiveDir.Items.data(), static_cast<size_t>(ArchiveCount), name);
}

std::vector<uint8_t> TForm1::ArchiveEntry(const std::string& name) {
  const int32_t n = ReadEntry(name);
  return std::vector<uint8_t>(ArchiveBuffer.begin(), ArchiveBuffer.begin() + n);
}

int32_t TForm1::ReadEntry(const std::string& name) {
  const TArchiveEntry* entry = FindEntry(name);
  const int32_t offset = entry ? entry->Offset : 0, size = entry ? entry->Size : 0;
  // An entry at position 0 of no bytes counts as missing too.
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
  ForgetLargeEntry();
}

std::unique_ptr<TTempCopy> TForm1::ExtractTemporary(const std::string& entry, const std::string& shownName) {
  const int32_t n = ReadEntry(entry);
  auto copy = std::make_unique<TTempCopy>(shownName, ArchiveBuffer.data(), static_cast<size_t>(n));
  ForgetLargeEntry();
  return copy;
}

void TForm1::ForgetLargeEntry() {
  // The sprites are read once, at start-up, and are by far the largest entry: once they are in
  // their file the buffer would only hold their bytes for the rest of the run.
  if (ArchiveBuffer.capacity() > ArchiveBufferKept) std::vector<uint8_t>().swap(ArchiveBuffer);
}

void TForm1::CloseArchive() {
  if (ArchiveFile.IsOpen()) ArchiveFile.Close();
}
