// The colour table: 256 colours of 4 bytes each, red in the lowest byte.
#include "shell/uMain.h"

void TForm1::LoadPalette() {
  // The copy is private to this run and goes away on every path, a short table included.
  const auto copy = ExtractTemporary("PALETTA", "Plusi.PAL");
  TBinaryFile f;
  f.ResetReadOnly(copy->Path());
  for (int i = 0; i <= 255; ++i) {
    uint8_t b[4];
    try {
      f.Read(b, 4);
    } catch (EInOutError& e) {
      e.File = "Plusi.PAL";
      if (e.Code == 100)
        e.Failure = "the colour table (archive entry PALETTA) ends after " + std::to_string(i) +
                    " of its 256 colours";
      throw;
    }
    Palette[i] = static_cast<TColor>(b[0]) | static_cast<TColor>(b[1]) << 8 |
                 static_cast<TColor>(b[2]) << 16 | static_cast<TColor>(b[3]) << 24;
  }
  f.Close();
}
