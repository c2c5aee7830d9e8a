// Text in the bitmap font: 16 x 16 glyphs on filled boxes, in text cells of 16 x 16 pixels.
#include <array>

#include "formats/Font.h"
#include "game/uMain.h"

namespace {
constexpr int32_t FontWidth = 16, FontHeight = 608;
constexpr TPixel FontKey = 0xFFFFFF;

// Glyph number of every byte, -1 for the characters the font does not have.
const std::array<int8_t, 256>& GlyphTable() {
  static const std::array<int8_t, 256> table = [] {
    std::array<int8_t, 256> t{};
    t.fill(-1);
    for (int g = 0; FontAlphabet[g] != '\0'; ++g)
      t[static_cast<uint8_t>(FontAlphabet[g])] = static_cast<int8_t>(g);
    return t;
  }();
  return table;
}
}  // namespace

void TForm1::LoadCharset() {
  // The copy is private to this run and goes away on every path.
  const auto copy = ExtractTemporary("CHARSET", "CHARSET.BMP");
  if (!DxCharSet.CanDraw()) return;  // no message, no retry
  const std::vector<uint8_t> bytes = ReadWholeFile(copy->Path(), ArchiveBufferSize);
  LoadCharsetBytes(bytes.data(), bytes.size());
}

void TForm1::LoadCharsetBytes(const uint8_t* data, size_t size) {
  DxCharSet.SetSurfaceHeight(FontHeight);
  DxCharSet.SetSurfaceWidth(FontWidth);
  try {
    DxCharSet.LoadSurfaceFromBmp(data, size);
  } catch (Exception& e) {
    e.File = "CHARSET.BMP";
    throw;
  }
  if (DxCharSet.Surface().Width() != FontWidth || DxCharSet.Surface().Height() != FontHeight)
    throw Exception("The font bitmap CHARSET.BMP must be 16 x 608 pixels, not " +
                    std::to_string(DxCharSet.Surface().Width()) + " x " +
                    std::to_string(DxCharSet.Surface().Height()));
  DxCharSet.Canvas.Release();
  DxCharSet.Flip();
  CharsetLoaded = true;
}

void TForm1::DrawText(uint8_t column, uint8_t row, const std::string& text, TColor colour) {
  const int32_t n = static_cast<int32_t>(text.size() < 255 ? text.size() : 255);
  if (n == 0) return;
  const int32_t x = 16 * column, y = 16 * (row - 1);
  DXScreen.Canvas.Brush.Color = colour;
  DXScreen.Canvas.FillRect({x, y, 16 * (column + n), 16 * row});
  DXScreen.Canvas.Release();
  // Until the font has loaded the boxes stand alone.
  if (!CharsetLoaded) return;
  const TSurface& font = DxCharSet.Surface();
  TSurface& screen = DXScreen.Surface();
  const auto& glyphs = GlyphTable();
  for (int32_t i = 0; i < n; ++i) {
    const int g = glyphs[static_cast<uint8_t>(text[static_cast<size_t>(i)])];
    if (g < 0) continue;
    screen.CopyRect(font, {0, 16 * g, 16, 16 * g + 16}, x + 16 * i, y, true, FontKey);
  }
}
