// The resource archive "ZOLBA_PC.WAD": a 12-byte header, the entries' bytes and a directory of
// 16-byte records (position, length, name of up to 8 characters).
#pragma once

#include <cstdint>
#include <string>

struct TArchiveEntry {
  std::string Name;  // at most 8 characters
  int32_t Size = 0;
  int32_t Offset = 0;
};

constexpr int32_t ArchiveDirSlots = 300;
constexpr int32_t ArchiveBufferSize = 0xFFFFF;  // 1,048,575 bytes
constexpr const char* ArchiveFileName = "ZOLBA_PC.WAD";
