/*
 * Builds BMP files in memory and checks what DecodeBmp makes of them. A BmpLayout describes the
 * image, MakeBmp writes its headers, colour table and rows, and Decode hands the bytes to the
 * decoder. True-colour pixels come from Expected, which the tests call again to compare, while
 * paletted pixels come from the layout's Index function and Palette. The refusal tests shorten or
 * overwrite the built bytes and expect an Exception.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Bytes.h"
#include "platform/Platform.h"

namespace {

// The pixel the tests paint at (x, y): distinct in every channel.
TPixel Expected(int32_t x, int32_t y) {
  // Red follows x, green follows y and blue both, so swapped channels or axes show up. Pixel (2,
  // 1) is 12, 21, 33, or 0x0C1521. The channels do not overlap as long as x and y stay below 16.
  return (static_cast<TPixel>(10 + x) << 16) | (static_cast<TPixel>(20 + y) << 8) |
         static_cast<TPixel>(x * 16 + y);
}

struct BmpLayout {
  int32_t Width = 3, Height = 2;
  uint16_t Bpp = 24;
  bool TopDown = false;
  uint32_t HeaderSize = 40;
  std::vector<TPixel> Palette;  // for 1/4/8 bits
  // The colour index stored at (x, y) for paletted images.
  std::function<uint32_t(int32_t, int32_t)> Index = [](int32_t x, int32_t y) {
    return static_cast<uint32_t>(x + y);
  };
};

// Layout: file header (14), info header, colour table, pixel rows; offsets as the real thing.
Bytes MakeBmp(const BmpLayout& layout) {
  // Rows are rounded up to whole 32-bit words. Five pixels at 24 bits are 120 bits, and (120 + 31)
  // / 32 = 4 words, so 16 bytes with one of padding.
  const uint32_t stride = ((layout.Width * layout.Bpp + 31) / 32) * 4;
  const uint32_t tableBytes = static_cast<uint32_t>(layout.Palette.size()) * 4;
  const uint32_t offset = 14 + layout.HeaderSize + tableBytes;
  const uint32_t fileSize = offset + stride * layout.Height;
  Bytes b;
  PutText(b, "BM");
  Put32(b, fileSize);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, layout.HeaderSize);
  Put32(b, layout.Width);
  // A negative height is how the format marks rows stored from the top down.
  Put32(b, static_cast<uint32_t>(layout.TopDown ? -layout.Height : layout.Height));
  Put16(b, 1);
  Put16(b, layout.Bpp);
  Put32(b, 0);  // BI_RGB
  Put32(b, stride * layout.Height);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, static_cast<uint32_t>(layout.Palette.size()));
  Put32(b, 0);
  // The fields so far fill 14 + 40 bytes. A longer header gets zeros up to its stated size, which
  // also puts the colour table where offset expects it.
  b.resize(14 + layout.HeaderSize, 0);
  for (TPixel p : layout.Palette) {
    // Table entries are stored blue, green, red and a zero byte.
    Put8(b, p);
    Put8(b, p >> 8);
    Put8(b, p >> 16);
    Put8(b, 0);
  }
  for (int32_t row = 0; row < layout.Height; ++row) {
    // Turns the stored row into a picture row. Bottom-up with height 3, stored row 0 is y = 2.
    const int32_t y = layout.TopDown ? row : layout.Height - 1 - row;
    Bytes line(stride, 0);
    for (int32_t x = 0; x < layout.Width; ++x) {
      const TPixel p = Expected(x, y);
      switch (layout.Bpp) {
        case 24:
        case 32: {
          const int bytes = layout.Bpp / 8;
          // At 32 bits the fourth byte of the pixel keeps the zero that line was filled with.
          line[x * bytes] = static_cast<uint8_t>(p);
          line[x * bytes + 1] = static_cast<uint8_t>(p >> 8);
          line[x * bytes + 2] = static_cast<uint8_t>(p >> 16);
          break;
        }
        default: {
          const uint32_t bit = x * layout.Bpp;
          // The leftmost pixel takes the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1 by
          // 0, so both share byte 0, hence the |=. The index must fit in Bpp bits, or it would
          // spill into its neighbours.
          line[bit / 8] |= static_cast<uint8_t>(layout.Index(x, y) << (8 - layout.Bpp - bit % 8));
        }
      }
    }
    b.insert(b.end(), line.begin(), line.end());
  }
  return b;
}

TSurface Decode(const Bytes& b) { return DecodeBmp(b.data(), b.size()); }

TEST(DecodeBmp, ReadsTrueColourRowsInEitherOrder) {
  struct Case {
    uint16_t bpp;
    bool topDown;
    uint32_t headerSize;
  };
  // The 108 and 124 byte headers move the pixels further back, so a decoder that assumed 40 bytes
  // would read the wrong place.
  for (const Case& c : {Case{24, false, 40}, Case{24, true, 40}, Case{32, false, 40}, Case{32, true, 124},
                        Case{24, false, 108}}) {
    SCOPED_TRACE(testing::Message() << c.bpp << " bits, top-down " << c.topDown << ", header "
                                    << c.headerSize);
    BmpLayout layout;
    layout.Width = 5;  // 15 bytes a row at 24 bits: padded
    layout.Height = 3;
    layout.Bpp = c.bpp;
    layout.TopDown = c.topDown;
    layout.HeaderSize = c.headerSize;
    const TSurface s = Decode(MakeBmp(layout));
    // Checked with ASSERT so that no pixel is read from a surface of the wrong size.
    ASSERT_EQ(s.Width(), 5);
    ASSERT_EQ(s.Height(), 3);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(s.Pixel(x, y), Expected(x, y)) << x << "," << y;
  }
}

TEST(DecodeBmp, ReadsPalettedImagesThroughTheirColourTable) {
  for (uint16_t bpp : {1, 4, 8}) {
    SCOPED_TRACE(testing::Message() << bpp << " bits");
    BmpLayout layout;
    layout.Width = 11;
    layout.Height = 4;
    layout.Bpp = bpp;
    const uint32_t colours = 1u << bpp;
    for (uint32_t i = 0; i < colours; ++i) layout.Palette.push_back(0x010203u * (i + 1));
    // The remainder keeps the index inside the table at each depth. The largest sum is 10 * 3 + 3
    // = 33, which at 8 bits picks colour 0x010203 * 34 = 0x224466.
    layout.Index = [colours](int32_t x, int32_t y) { return (x * 3 + y) % colours; };
    const TSurface s = Decode(MakeBmp(layout));
    ASSERT_EQ(s.Width(), 11);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 11; ++x)
        EXPECT_EQ(s.Pixel(x, y), 0x010203u * ((x * 3 + y) % colours + 1)) << x << "," << y;
  }
}

TEST(DecodeBmp, RefusesEveryCutShortFile) {
  BmpLayout layout;
  layout.Bpp = 8;
  layout.Palette = {0x112233, 0x445566, 0x778899, 0xAABBCC};
  const Bytes good = MakeBmp(layout);
  // The whole file must decode, so the failures below are due to the cut alone.
  ASSERT_NO_THROW(Decode(good));
  // The file has 14 + 40 + 16 + 2 * 4 = 78 bytes. Lengths 0 to 77 are tried, and the last one
  // lacks only a padding byte, yet it is refused too.
  for (size_t n = 0; n < good.size(); ++n) {
    const Bytes cut(good.begin(), good.begin() + n);
    EXPECT_THROW(Decode(cut), Exception) << n << " bytes";
  }
  EXPECT_THROW(DecodeBmp(nullptr, 0), Exception);
}

TEST(DecodeBmp, RefusesDamagedHeadersWithOneMessage) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  };
  // Field offsets: 2 file size, 10 pixel offset, 14 header size, 18 width, 22 height,
  // 26 planes, 28 bits per pixel, 30 compression, 46 colours used.
  const Case cases[] = {
      {"not BM", [](Bytes& b) { b[1] = 'A'; }},
      {"file size beyond the bytes", [](Bytes& b) { Poke32(b, 2, b.size() + 1); }},
      {"pixels start past the end", [](Bytes& b) { Poke32(b, 10, b.size()); }},
      {"pixels start inside the header", [](Bytes& b) { Poke32(b, 10, 20); }},
      {"pixel offset wraps", [](Bytes& b) { Poke32(b, 10, 0xFFFFFFF0u); }},
      {"core header", [](Bytes& b) { Poke32(b, 14, 12); }},
      {"header larger than the file", [](Bytes& b) { Poke32(b, 14, 124); }},
      {"width 0", [](Bytes& b) { Poke32(b, 18, 0); }},
      {"negative width", [](Bytes& b) { Poke32(b, 18, static_cast<uint32_t>(-3)); }},
      {"height 0", [](Bytes& b) { Poke32(b, 22, 0); }},
      {"most negative height", [](Bytes& b) { Poke32(b, 22, 0x80000000u); }},
      {"width too large", [](Bytes& b) { Poke32(b, 18, 5000); }},
      {"taller than the pixel rows", [](Bytes& b) { Poke32(b, 22, 3); }},
      {"two planes", [](Bytes& b) { Poke16(b, 26, 2); }},
      {"7 bits per pixel", [](Bytes& b) { Poke16(b, 28, 7); }},
      {"run-length compressed", [](Bytes& b) { Poke32(b, 30, 1); }},
      {"JPEG inside", [](Bytes& b) { Poke32(b, 30, 4); }},
      {"more colours than 8 bits hold", [](Bytes& b) { Poke32(b, 46, 257); }},
      {"colour table past the end", [](Bytes& b) { Poke32(b, 46, 200); }},
      {"index beyond the colour table", [](Bytes& b) { b.back() = 4; }},
  };
  BmpLayout layout;
  layout.Bpp = 8;
  layout.Width = 4;  // no row padding: the last byte is the last pixel
  layout.Palette = {0x112233, 0x445566, 0x778899, 0xAABBCC};
  for (const Case& c : cases) {
    // Built anew for each case, so one case's damage does not carry over into the next.
    Bytes b = MakeBmp(layout);
    c.damage(b);
    try {
      Decode(b);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const Exception& e) {
      // Callers see the same text whatever the damage was; c.what only tells the cases apart in
      // the test output.
      EXPECT_STREQ(e.what(), "Bitmap image is not valid") << c.what;
    }
  }
}

}  // namespace
