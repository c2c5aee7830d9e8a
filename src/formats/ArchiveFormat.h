// The resource archive "ZOLBA_PC.WAD": a 12-byte header (four bytes of identification, the number
// of entries, the directory's position), the entries' bytes and a directory of 16-byte records
// (position, length, name of up to 8 characters). The directory is walked only here: the game's
// look-up, the sound loader, the replay's digest of the archive and the tools all read it
// through these few functions, so they agree on every archive, a damaged one too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.h"

struct TArchiveEntry {
  std::string Name;  // at most 8 characters
  int32_t Size = 0;
  int32_t Offset = 0;
};

constexpr int32_t ArchiveDirSlots = 300;
constexpr int32_t ArchiveBufferSize = 0xFFFFF;  // 1,048,575 bytes
constexpr const char* ArchiveFileName = "ZOLBA_PC.WAD";
constexpr size_t ArchiveHeaderSize = 12;
constexpr size_t ArchiveRecordSize = 16;

struct TArchiveHeader {
  int32_t Count = 0;
  int32_t DirOffset = 0;
  // Whether the directory fits the game's slots.
  bool CountFits() const { return Count >= 0 && Count <= ArchiveDirSlots; }
};

// The 12 bytes of the header; any four bytes of identification will do.
inline TArchiveHeader DecodeArchiveHeader(const uint8_t* header) {
  return {LeInt32(header + 4), LeInt32(header + 8)};
}

// One 16-byte record of the directory. A NUL byte of the name is skipped; it does not end it.
inline TArchiveEntry DecodeArchiveRecord(const uint8_t* record) {
  TArchiveEntry e;
  e.Offset = LeInt32(record);
  e.Size = LeInt32(record + 4);
  for (size_t i = 8; i < ArchiveRecordSize; ++i)
    if (record[i] != 0) e.Name.push_back(static_cast<char>(record[i]));
  return e;
}

// The entry a name reads: the last of the directory's entries of that name, or null.
inline const TArchiveEntry* FindArchiveEntry(const TArchiveEntry* entries, size_t count,
                                             std::string_view name) {
  for (size_t k = count; k-- > 0;)
    if (entries[k].Name == name) return &entries[k];
  return nullptr;
}

// Whether the entry's bytes lie inside an archive of this size.
inline bool ArchiveEntryFits(const TArchiveEntry& e, size_t size) {
  return e.Offset >= 0 && e.Size >= 0 && static_cast<size_t>(e.Offset) <= size &&
         static_cast<size_t>(e.Size) <= size - static_cast<size_t>(e.Offset);
}

// The directory of a whole archive in memory, by the rules the game opens it with: false, and no
// entries, when the header is cut short, the count does not fit the slots, or the directory lies
// before the start or runs past the end.
inline bool ReadArchiveDirectory(const uint8_t* wad, size_t size, std::vector<TArchiveEntry>& entries) {
  entries.clear();
  if (size < ArchiveHeaderSize) return false;
  const TArchiveHeader h = DecodeArchiveHeader(wad);
  if (!h.CountFits() || h.DirOffset < 0) return false;
  const size_t dir = static_cast<size_t>(h.DirOffset);
  const size_t count = static_cast<size_t>(h.Count);
  // The position is only sought: past the end it is refused once a record is to be read there.
  if (count > (dir > size ? 0 : (size - dir) / ArchiveRecordSize)) return false;
  for (size_t k = 0; k < count; ++k)
    entries.push_back(DecodeArchiveRecord(wad + dir + ArchiveRecordSize * k));
  return true;
}
