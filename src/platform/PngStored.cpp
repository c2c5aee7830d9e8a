// PNG files without libpng, for the browser build: each row under the filter that suits it,
// compressed by a small deflate of our own (the fixed codes and a hash of repeats), since
// emscripten's zlib would have to be downloaded. A screenshot of the game is then a few tens of
// kilobytes, near what libpng makes of it natively.
#include <array>
#include <cstring>

#include "base/Errors.h"
#include "platform/Png.h"

namespace {

const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// One chunk: length, type, data, and the CRC of type and data.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  const size_t from = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = from; i < out.size(); ++i) crc = CrcTable()[(crc ^ out[i]) & 0xFF] ^ (crc >> 8);
  PutBig32(out, crc ^ 0xFFFFFFFFu);
}

// Bits into bytes, the lowest first, as deflate packs them.
class TBitWriter {
 public:
  explicit TBitWriter(std::vector<uint8_t>& out) : Out(out) {}
  void Put(uint32_t bits, int count) {
    Acc |= static_cast<uint64_t>(bits) << Used;
    Used += count;
    while (Used >= 8) {
      Out.push_back(static_cast<uint8_t>(Acc));
      Acc >>= 8;
      Used -= 8;
    }
  }
  // A Huffman code goes in from its highest bit.
  void PutCode(uint32_t code, int length) {
    uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
    Put(reversed, length);
  }
  void Flush() {
    if (Used > 0) Out.push_back(static_cast<uint8_t>(Acc));
    Acc = 0;
    Used = 0;
  }

 private:
  std::vector<uint8_t>& Out;
  uint64_t Acc = 0;
  int Used = 0;
};

// The fixed Huffman code of a literal or length symbol (0 to 287).
void PutSymbol(TBitWriter& bits, int symbol) {
  if (symbol < 144) {
    bits.PutCode(0x30 + symbol, 8);
  } else if (symbol < 256) {
    bits.PutCode(0x190 + symbol - 144, 9);
  } else if (symbol < 280) {
    bits.PutCode(symbol - 256, 7);
  } else {
    bits.PutCode(0xC0 + symbol - 280, 8);
  }
}

constexpr std::array<uint16_t, 29> LengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                              31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> LengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> DistanceBase{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> DistanceExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void PutMatch(TBitWriter& bits, int length, int distance) {
  int l = 28;
  while (LengthBase[l] > length) --l;
  PutSymbol(bits, 257 + l);
  bits.Put(static_cast<uint32_t>(length - LengthBase[l]), LengthExtra[l]);
  int d = 29;
  while (DistanceBase[d] > distance) --d;
  bits.PutCode(static_cast<uint32_t>(d), 5);
  bits.Put(static_cast<uint32_t>(distance - DistanceBase[d]), DistanceExtra[d]);
}

// The zlib stream of these bytes: one deflate block with the fixed codes, repeats found by a
// hash of three bytes over the last 32 KB (a chain of at most 64 places tried for each). The
// game's pictures are mostly runs and repeated rows, which this takes down to a few percent.
std::vector<uint8_t> DeflateZlib(const std::vector<uint8_t>& raw) {
  constexpr int Window = 32768, MaxLength = 258, MinLength = 3, MaxChain = 64;
  constexpr uint32_t HashBits = 15;
  std::vector<uint8_t> z{0x78, 0x01};
  TBitWriter bits(z);
  bits.Put(1, 1);  // the last block
  bits.Put(1, 2);  // fixed codes
  std::vector<int32_t> head(size_t{1} << HashBits, -1), previous(Window, -1);
  const auto hash = [&](size_t i) {
    return ((static_cast<uint32_t>(raw[i]) << 16 | static_cast<uint32_t>(raw[i + 1]) << 8 | raw[i + 2]) *
            2654435761u) >>
           (32 - HashBits);
  };
  const auto insert = [&](size_t i) {
    if (i + MinLength > raw.size()) return;
    const uint32_t h = hash(i);
    previous[i % Window] = head[h];
    head[h] = static_cast<int32_t>(i);
  };
  size_t i = 0;
  while (i < raw.size()) {
    int bestLength = 0, bestDistance = 0;
    if (i + MinLength <= raw.size()) {
      const size_t limit = std::min<size_t>(MaxLength, raw.size() - i);
      int32_t candidate = head[hash(i)];
      for (int chain = 0; candidate >= 0 && chain < MaxChain; ++chain) {
        const size_t from = static_cast<size_t>(candidate);
        if (i - from > Window - 1) break;
        size_t n = 0;
        while (n < limit && raw[from + n] == raw[i + n]) ++n;
        if (static_cast<int>(n) > bestLength) {
          bestLength = static_cast<int>(n);
          bestDistance = static_cast<int>(i - from);
          if (n == limit) break;
        }
        const int32_t next = previous[from % Window];
        if (next >= candidate) break;  // a slot the window has since reused
        candidate = next;
      }
    }
    if (bestLength >= MinLength) {
      PutMatch(bits, bestLength, bestDistance);
      for (int k = 0; k < bestLength; ++k) insert(i + static_cast<size_t>(k));
      i += static_cast<size_t>(bestLength);
    } else {
      PutSymbol(bits, raw[i]);
      insert(i);
      ++i;
    }
  }
  PutSymbol(bits, 256);  // the block's end
  bits.Flush();
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutBig32(z, (b << 16) | a);
  return z;
}

// A row under the filter of the three that leaves the smallest sum of its bytes taken as signed
// (the usual guess at what compresses best): none, the left neighbour, the one above.
void PutFilteredRow(std::vector<uint8_t>& raw, const uint8_t* row, const uint8_t* above, size_t rowBytes,
                    size_t pixelBytes) {
  std::array<std::vector<uint8_t>, 3> tried;
  std::array<uint64_t, 3> cost{};
  for (size_t f = 0; f < tried.size(); ++f) {
    tried[f].resize(rowBytes);
    for (size_t x = 0; x < rowBytes; ++x) {
      const uint8_t left = x >= pixelBytes ? row[x - pixelBytes] : 0;
      const uint8_t up = above ? above[x] : 0;
      const uint8_t v = static_cast<uint8_t>(row[x] - (f == 0 ? 0 : f == 1 ? left : up));
      tried[f][x] = v;
      cost[f] += v < 128 ? v : 256 - v;
    }
  }
  size_t best = 0;
  for (size_t f = 1; f < tried.size(); ++f)
    if (cost[f] < cost[best]) best = f;
  raw.push_back(static_cast<uint8_t>(best));
  raw.insert(raw.end(), tried[best].begin(), tried[best].end());
}

}  // namespace

std::vector<uint8_t> EncodePng(const TPngImage& image) {
  const size_t rowBytes = static_cast<size_t>(image.Width) * (image.Alpha ? 4 : 3);
  if (image.Width <= 0 || image.Height <= 0 ||
      image.Bytes.size() != rowBytes * static_cast<size_t>(image.Height))
    throw Exception("PNG: the image is empty or its pixels do not match its size");
  std::vector<uint8_t> raw;
  raw.reserve((rowBytes + 1) * static_cast<size_t>(image.Height));
  const size_t pixelBytes = image.Alpha ? 4 : 3;
  for (int32_t y = 0; y < image.Height; ++y) {
    const uint8_t* row = image.Bytes.data() + rowBytes * static_cast<size_t>(y);
    PutFilteredRow(raw, row, y > 0 ? row - rowBytes : nullptr, rowBytes, pixelBytes);
  }
  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig32(header, static_cast<uint32_t>(image.Width));
  PutBig32(header, static_cast<uint32_t>(image.Height));
  header.insert(header.end(), {8, static_cast<uint8_t>(image.Alpha ? 6 : 2), 0, 0, 0});
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", DeflateZlib(raw));
  PutChunk(out, "IEND", {});
  return out;
}
