// The picture hash and the archive's digest.
#include "formats/Digests.h"

#include <cstring>

#include "formats/ArchiveFormat.h"

namespace replay {

namespace {

// The digest takes the entries in this order, so reordering or renaming them changes the digest of
// every archive that has a full header.
constexpr const char* EntriesTheGameReads[4] = {"PALETTA", "PALYAK", "CHARSET", "SPRITES"};

// Hashes a number as its 4 little-endian bytes, whatever the machine's byte order.
uint64_t Fnv1aLe32(uint64_t h, uint32_t v) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                            static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  return Fnv1a(h, bytes, sizeof bytes);
}

}  // namespace

// The count is in pixels, not bytes. The hash runs on from pixel to pixel, so the order matters,
// and no pixels at all give FnvBasis.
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
  // The result can be ignored: on failure the directory is left empty, and each look-up below then
  // finds nothing.
  ReadArchiveDirectory(wad.data(), wad.size(), dir);
  for (const char* wanted : EntriesTheGameReads) {
    const size_t wantedLength = std::strlen(wanted);
    const TArchiveEntry* entry = FindArchiveEntry(dir.data(), dir.size(), wanted);
    // The extra byte is the name's closing NUL, which marks where the name ends in the hashed
    // bytes.
    h = Fnv1a(h, wanted, wantedLength + 1);
    // Passing this test means that offset and size are not negative and lie within the archive,
    // which the cast and the pointer below rely on.
    if (!entry || !ArchiveEntryFits(*entry, wad.size())) {
      // A missing entry and one that reaches outside the archive count alike, as a single 0xFF. An
      // entry of size 0 differs from both, as it adds four zero bytes for its length.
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

// The padding is made up while each block is filled, so the message is never copied whole, and
// with size 0 the data pointer is not read.
std::string Sha256Hex(const uint8_t* data, size_t size) {
  static constexpr uint32_t K[64] = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
      0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
      0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
      0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
      0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
      0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
      0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
  uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  // The count has to be 1 to 31, since a shift by 32 would be undefined.
  const auto rotr = [](uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
  // The message, its closing 0x80, zeros, and its length in bits, in 64-byte blocks.
  const uint64_t bits = static_cast<uint64_t>(size) * 8;
  // The 9 covers the 0x80 byte and the 8 length bytes. 55 bytes still fit one block (127 / 64 =
  // 1), while 56 need two (128 / 64 = 2).
  const size_t total = (size + 9 + 63) / 64 * 64;
  uint8_t block[64];
  for (size_t at = 0; at < total; at += 64) {
    for (size_t i = 0; i < 64; ++i) {
      const size_t k = at + i;
      // The length goes in with its highest byte first: the shift is 56 at total - 8 and 0 at the
      // last byte. As total is at least size + 9, the 0x80 never falls among these bytes.
      if (k < size) block[i] = data[k];
      else if (k == size) block[i] = 0x80;
      else if (k >= total - 8) block[i] = static_cast<uint8_t>(bits >> (8 * (total - 1 - k)));
      else block[i] = 0;
    }
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
      w[i] = static_cast<uint32_t>(block[4 * i]) << 24 | static_cast<uint32_t>(block[4 * i + 1]) << 16 |
             static_cast<uint32_t>(block[4 * i + 2]) << 8 | block[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
      const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // The rounds work on copies, because the state from before the block is added to their result
    // at the end.
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int i = 0; i < 64; ++i) {
      const uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
      const uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      // The values move up from the last to the first, so each is read before it is overwritten.
      hh = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += hh;
  }
  std::string hex;
  static constexpr char Digits[] = "0123456789abcdef";
  for (uint32_t v : h)
    for (int shift = 28; shift >= 0; shift -= 4) hex.push_back(Digits[(v >> shift) & 15]);
  return hex;
}

}  // namespace replay
