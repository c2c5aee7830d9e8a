// The colour table: 256 colours of 4 bytes each, red in the lowest byte.
#include "base/Bytes.h"
#include "game/uMain.h"

void TForm1::LoadPalette() {
  // The copy is private to this run and goes away on every path, a short table included.
  const auto copy = ExtractTemporary("PALETTA", "Plusi.PAL");
  const std::vector<uint8_t> bytes = ReadWholeFile(copy->Path(), ArchiveBufferSize);
  LoadPaletteBytes(bytes.data(), bytes.size());
}

void TForm1::LoadPaletteBytes(const uint8_t* data, size_t size) {
  for (int i = 0; i <= 255; ++i) {
    const size_t at = static_cast<size_t>(i) * 4;
    // A short table keeps the colours read before the end.
    if (at + 4 > size)
      RaiseInOutError(
          IoReadBeyondEnd, "Plusi.PAL",
          "the colour table (archive entry PALETTA) ends after " + std::to_string(i) + " of its 256 colours");
    Palette[i] = static_cast<TColor>(Le32(data + at));
  }
}
