// Bitmap text: one box fill per text, then glyph copies keyed on white, clipped to the display.
#include "Fixture.h"

namespace zxtest {
namespace {

constexpr TColor BoxColour = 0x00336699;  // red 0x99, green 0x66, blue 0x33
// BoxColour with red and blue changed places: a TColor keeps red in its low byte, a TPixel in its
// high one.
constexpr TPixel BoxPixel = 0x996633;
constexpr TPixel Probe = 0x123456;

class TextTest : public GameTest {
 protected:
  void SetUp() override {
    Start();
    LoadFont();
    ASSERT_TRUE(Form->FontLoaded());
    // Comes last, to wipe what the start drew; the tests then call DrawText without running a
    // frame, so a pixel that is not Probe was written by the text.
    Form->Display().Surface().Fill(Probe);
  }
  // The font's own pixel of glyph g.
  TPixel Glyph(int g, int x, int y) { return Form->FontBitmap().Surface().Pixel(x, 16 * g + y); }
  // Whether cell (column, row) shows glyph g on the box colour.
  bool CellShows(int column, int row, int g) {
    // Columns count from 0 but rows from 1, so cell (3, 5) has its top left pixel at (48, 64).
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const TPixel font = Glyph(g, x, y);
        const TPixel want = font == 0xFFFFFF ? BoxPixel : font;
        if (ScreenPixel(16 * column + x, 16 * (row - 1) + y) != want) return false;
      }
    return true;
  }
  bool CellIsPlainBox(int column, int row) { return CellShows(column, row, 0) && AllBox(column, row); }
  bool AllBox(int column, int row) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (ScreenPixel(16 * column + x, 16 * (row - 1) + y) != BoxPixel) return false;
    return true;
  }
};

TEST_F(TextTest, TheFontHasVisibleGlyphsOnWhite) {
  int white = 0, ink = 0;
  // 38 glyphs of 16 rows make the 608 lines. Of the 9728 pixels more than 2432, a quarter, must be
  // white, and more than 380 ink, ten a glyph on average.
  for (int y = 0; y < 608; ++y)
    for (int x = 0; x < 16; ++x) (Form->FontBitmap().Surface().Pixel(x, y) == 0xFFFFFF ? white : ink)++;
  EXPECT_GT(white, 38 * 16 * 4) << "glyphs stand on white";
  EXPECT_GT(ink, 38 * 10);
  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 16; ++y) EXPECT_EQ(Glyph(0, x, y), 0xFFFFFFu) << "glyph 0 is the blank";
}

TEST_F(TextTest, TheFrameRateLineFillsItsCellsWithGlyphsInAlphabetOrder) {
  Form->DrawText(0, 1, "FPS = 60", BoxColour);
  // The blank is 0, letters count from A = 1, the equals sign is 27 and digits start at 28: F is
  // 6, P 16, S 19, and the digit 6 is 28 + 6 = 34.
  const int glyphs[] = {6, 16, 19, 0, 27, 0, 34, 28};
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(CellShows(i, 1, glyphs[i])) << "cell " << i;
  EXPECT_EQ(ScreenPixel(8 * 16, 0), Probe) << "nothing beyond the text";
  EXPECT_EQ(ScreenPixel(0, 16), Probe) << "nothing below the row";
}

TEST_F(TextTest, CharactersOutsideTheAlphabetShowThePlainBox) {
  Form->DrawText(3, 5, "Abcd", BoxColour);
  EXPECT_TRUE(CellShows(3, 5, 1));
  for (int c = 4; c <= 6; ++c) EXPECT_TRUE(AllBox(c, 5)) << c;
}

TEST_F(TextTest, TheBoxColourNeverTintsTheGlyphs) {
  Form->DrawText(10, 10, "Z", 0x00FF00FF);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (Glyph(26, x, y) != 0xFFFFFF) {
        EXPECT_EQ(ScreenPixel(160 + x, 144 + y), Glyph(26, x, y));
      }
}

TEST_F(TextTest, TextIsClippedToTheDisplay) {
  struct Case {
    uint8_t column, row;
    const char* text;
  };
  // Nothing of these may be drawn beyond the display, and the parts inside are drawn whole.
  for (const Case& c : {Case{38, 3, "ABCDE"}, Case{0, 0, "ROW ZERO"}, Case{39, 25, "XY"}, Case{40, 2, "OUT"},
                        Case{200, 200, "FAR"}}) {
    SCOPED_TRACE(c.text);
    Form->Display().Surface().Fill(Probe);
    Form->DrawText(c.column, c.row, c.text, BoxColour);
    int changed = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 640; ++x) changed += ScreenPixel(x, y) != Probe;
    // The display has 40 columns and 25 rows. ABCDE at column 38 has two characters inside, XY at
    // column 39 one, and the other texts none, so those must change no pixel.
    int inside = 0;
    for (size_t i = 0; i < std::string(c.text).size(); ++i)
      if (c.column + i < 40 && c.row >= 1 && c.row <= 25) ++inside;
    EXPECT_EQ(changed > 0, inside > 0);
    if (c.column == 38) {
      EXPECT_TRUE(CellShows(38, 3, 1));
      EXPECT_TRUE(CellShows(39, 3, 2));
    }
  }
}

TEST_F(TextTest, AnEmptyTextDrawsNothing) {
  Form->DrawText(5, 5, "", BoxColour);
  EXPECT_EQ(ScreenPixel(80, 64), Probe);
}

// Built on GameTest and not on TextTest, whose SetUp would load the font first.
class TextBeforeFontTest : public GameTest {};

TEST_F(TextBeforeFontTest, BoxesStandAloneUntilTheFontHasLoaded) {
  Start();
  Form->Display().Surface().Fill(Probe);
  Form->DrawText(2, 2, "AB", BoxColour);
  // Columns 2 and 3 of row 2 cover x 32 to 63 and y 16 to 31.
  for (int y = 16; y < 32; ++y)
    for (int x = 32; x < 64; ++x) ASSERT_EQ(ScreenPixel(x, y), BoxPixel);
}

}  // namespace
}  // namespace zxtest
