// Windows BMP reader for the font bitmap. Every field is checked against the bytes at hand before
// it is used, so a damaged file is refused instead of read past its end.
#include <algorithm>
#include <array>

#include "base/Bytes.h"
#include "base/Errors.h"
#include "platform/Surface.h"

namespace {

// DecodeBmp turns a BMP held in memory into a TSurface whose pixels carry red in bits 16 to 23,
// green below it and blue lowest. It settles the headers first, then the channel masks or the
// colour table, then the extent of the pixel rows, and creates the surface only once these have
// passed. The row loop then has one check left, the palette index. Every refusal goes through
// Invalid, which throws, so the caller gets a whole picture or none.
constexpr int64_t MaxSide = 4096;
constexpr uint32_t BiRgb = 0, BiBitfields = 3;

[[noreturn]] void Invalid() { throw Exception("Bitmap image is not valid"); }

// One channel of a bit-field pixel: where its bits are, and how to widen them to 8 bits.
struct TChannel {
  uint32_t Mask = 0;
  int Shift = 0;
  int Bits = 0;

  explicit TChannel(uint32_t mask = 0) : Mask(mask) {
    // A zero mask has no lowest set bit for the loop below to stop at; Bits stays 0 and Take gives
    // 0. Mask 0x03E0 ends with Shift 5 and Bits 5.
    if (mask == 0) return;
    while (!((mask >> Shift) & 1u)) ++Shift;
    uint32_t m = mask >> Shift;
    while (m & 1u) {
      ++Bits;
      m >>= 1;
    }
    if (m != 0) Invalid();  // the mask's bits are not in one run
  }
  uint32_t Take(uint32_t v) const {
    if (Bits == 0) return 0;
    const uint32_t raw = (v & Mask) >> Shift;
    // Wide channels keep their top 8 bits. Narrower ones are scaled with rounding so that the full
    // value reaches 255: with 5 bits, 31 gives 255 and 16 gives (4080 + 15) / 31 = 132.
    if (Bits >= 8) return raw >> (Bits - 8);
    const uint32_t max = (1u << Bits) - 1;
    return (raw * 255u + max / 2) / max;
  }
};

}  // namespace

TSurface DecodeBmp(const uint8_t* data, size_t size) {
  if (data == nullptr || size < 14 + 40) Invalid();
  if (data[0] != 'B' || data[1] != 'M') Invalid();
  const uint32_t fileSize = Le32(data + 2);
  const uint32_t pixelOffset = Le32(data + 10);
  if (fileSize != 0 && fileSize > size) Invalid();  // the file was cut short

  const uint8_t* info = data + 14;
  const uint32_t headerSize = Le32(info);
  if (headerSize != 40 && headerSize != 108 && headerSize != 124) Invalid();
  if (14 + static_cast<size_t>(headerSize) > size) Invalid();
  // Held in 64 bits so that negating the lowest 32-bit height below cannot overflow.
  const int64_t width = LeInt32(info + 4);
  const int64_t rawHeight = LeInt32(info + 8);
  const uint16_t planes = Le16(info + 12);
  const uint16_t bpp = Le16(info + 14);
  const uint32_t compression = Le32(info + 16);
  const uint32_t colorsUsed = Le32(info + 32);

  if (planes != 1) Invalid();
  const bool topDown = rawHeight < 0;
  const int64_t height = topDown ? -rawHeight : rawHeight;
  if (width <= 0 || width > MaxSide || height <= 0 || height > MaxSide) Invalid();

  size_t tableStart = 14 + headerSize;
  TChannel red, green, blue;
  if (compression == BiBitfields) {
    if (bpp != 16 && bpp != 32) Invalid();
    // Offset 40 serves every header size: the longer headers hold the masks inside themselves, so
    // only the 40-byte one needs the extra length check and a later tableStart.
    const uint8_t* masks = info + 40;
    if (headerSize == 40) {  // the three masks follow the header
      if (tableStart + 12 > size) Invalid();
      tableStart += 12;
    }
    red = TChannel(Le32(masks));
    green = TChannel(Le32(masks + 4));
    blue = TChannel(Le32(masks + 8));
  } else if (compression == BiRgb) {
    if (bpp == 16) {
      red = TChannel(0x7C00);
      green = TChannel(0x03E0);
      blue = TChannel(0x001F);
    } else if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) {
      Invalid();
    }
  } else {
    Invalid();
  }

  // The colour table of a paletted image.
  std::array<TPixel, 256> table{};
  uint32_t tableCount = 0;
  if (bpp <= 8) {
    const uint32_t full = 1u << bpp;
    // Zero means a full table, 16 entries at 4 bits per pixel. The count also bounds the indexes
    // in the pixel loop, since a shorter table is allowed.
    tableCount = colorsUsed == 0 ? full : colorsUsed;
    if (tableCount > full) Invalid();
    if (tableStart + static_cast<size_t>(tableCount) * 4 > size) Invalid();
    for (uint32_t i = 0; i < tableCount; ++i) {
      const uint8_t* e = data + tableStart + i * 4;
      table[i] = (static_cast<TPixel>(e[2]) << 16) | (static_cast<TPixel>(e[1]) << 8) | e[0];
    }
    tableStart += static_cast<size_t>(tableCount) * 4;
  }

  // The pixel rows: each padded to four bytes; the last one needs only its own bytes.
  if (pixelOffset < tableStart) Invalid();
  // Three pixels at 24 bits take 9 bytes but stand 12 apart.
  const size_t stride = static_cast<size_t>((width * bpp + 31) / 32) * 4;
  const size_t rowBytes = static_cast<size_t>((width * bpp + 7) / 8);
  // Must come before the subtraction, which would wrap round for an offset past the end.
  if (pixelOffset > size) Invalid();
  const size_t available = size - pixelOffset;
  if (stride * static_cast<size_t>(height - 1) + rowBytes > available) Invalid();

  TSurface out(static_cast<int32_t>(width), static_cast<int32_t>(height));
  TPixel* pixels = out.Pixels();
  for (int64_t y = 0; y < height; ++y) {
    // A positive height stores the bottom row first: with three rows, output row 0 reads file row
    // 2.
    const int64_t fileRow = topDown ? y : height - 1 - y;
    const uint8_t* row = data + pixelOffset + stride * static_cast<size_t>(fileRow);
    TPixel* dst = pixels + static_cast<size_t>(y * width);
    for (int64_t x = 0; x < width; ++x) {
      TPixel p = 0;
      switch (bpp) {
        case 1:
        case 4:
        case 8: {
          const int64_t bit = x * bpp;
          const uint32_t byte = row[bit / 8];
          // The leftmost pixel sits in the highest bits. At 1 bit per pixel, x = 10 reads byte 1
          // shifted right by 8 - 1 - 2 = 5.
          const uint32_t index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
          if (index >= tableCount) Invalid();
          p = table[index];
          break;
        }
        case 16: {
          const uint32_t v = Le16(row + x * 2);
          p = (red.Take(v) << 16) | (green.Take(v) << 8) | blue.Take(v);
          break;
        }
        case 24: {
          const uint8_t* s = row + x * 3;
          p = (static_cast<TPixel>(s[2]) << 16) | (static_cast<TPixel>(s[1]) << 8) | s[0];
          break;
        }
        case 32: {
          const uint8_t* s = row + x * 4;
          if (compression == BiBitfields) {
            const uint32_t v = Le32(s);
            p = (red.Take(v) << 16) | (green.Take(v) << 8) | blue.Take(v);
          } else {
            p = (static_cast<TPixel>(s[2]) << 16) | (static_cast<TPixel>(s[1]) << 8) | s[0];
          }
          break;
        }
      }
      dst[x] = p;
    }
  }
  return out;
}
