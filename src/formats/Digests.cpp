// The picture hash and the archive's digest.
#include "formats/Digests.h"

#include <cstring>

#include "formats/ArchiveFormat.h"

namespace replay {

namespace {

constexpr const char* EntriesTheGameReads[4] = {"PALETTA", "PALYAK", "CHARSET", "SPRITES"};

// Hashes a number as its 4 little-endian bytes, whatever the machine's byte order.
uint64_t Fnv1aLe32(uint64_t h, uint32_t v) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                            static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  return Fnv1a(h, bytes, sizeof bytes);
}

}  // namespace

uint64_t PictureHash(const uint32_t* pixels, size_t count) {
  uint64_t h = FnvBasis;
  for (size_t i = 0; i < count; ++i) h = Fnv1aLe32(h, pixels[i]);
  return h;
}

uint64_t ArchiveDigest(const std::vector<uint8_t>& wad) {
  uint64_t h = FnvBasis;
  if (wad.size() < ArchiveHeaderSize) return h;
  // An archive the game cannot open has none of its entries.
  std::vector<TArchiveEntry> dir;
  ReadArchiveDirectory(wad.data(), wad.size(), dir);
  for (const char* wanted : EntriesTheGameReads) {
    const size_t wantedLength = std::strlen(wanted);
    const TArchiveEntry* entry = FindArchiveEntry(dir.data(), dir.size(), wanted);
    h = Fnv1a(h, wanted, wantedLength + 1);
    if (!entry || !ArchiveEntryFits(*entry, wad.size())) {
      const uint8_t absent = 0xFF;
      h = Fnv1a(h, &absent, 1);
      continue;
    }
    const uint32_t size = static_cast<uint32_t>(entry->Size);
    h = Fnv1aLe32(h, size);
    h = Fnv1a(h, wad.data() + entry->Offset, size);
  }
  return h;
}

}  // namespace replay
