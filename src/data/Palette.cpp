// The colour table: 256 colours of 4 bytes each, red in the lowest byte.
#include "shell/uMain.h"

void TForm1::LoadPalette() {
  ExtractEntry("PALETTA", "Plusi.PAL");
  TBinaryFile f;
  f.Reset("Plusi.PAL");
  for (int i = 0; i <= 255; ++i) {
    uint8_t b[4];
    f.Read(b, 4);
    Palette[i] = static_cast<TColor>(b[0]) | static_cast<TColor>(b[1]) << 8 |
                 static_cast<TColor>(b[2]) << 16 | static_cast<TColor>(b[3]) << 24;
  }
  f.Close();
  DeleteFile("Plusi.PAL");
}
