// The digests a replay checks a run against: the picture hash and the archive's digest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace replay {

// 64-bit FNV-1a.
constexpr uint64_t FnvBasis = 0xcbf29ce484222325ull;
inline uint64_t Fnv1a(uint64_t h, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}
// The picture hash: FNV-1a over the 32-bit pixels (0x00RRGGBB, little-endian) row by row.
uint64_t PictureHash(const uint32_t* pixels, size_t count);

// The digest of what the game takes from an archive: the four entries it reads, each as the game
// finds it (by exact name, the last of a name winning), name, length and bytes. Two archives that
// differ only in what the game never reads have the same digest. A damaged archive gets the
// digest of what can be read of it.
uint64_t ArchiveDigest(const std::vector<uint8_t>& wad);

// SHA-256 of the bytes, as 64 lower-case hex digits: how a player's level file is named where a
// run is inspected (a digest others can recompute from the file with any tool).
std::string Sha256Hex(const uint8_t* data, size_t size);

}  // namespace replay
