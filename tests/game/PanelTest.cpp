// The status panel: its texts and box colours, the running score climbing the high-score table,
// and the name colours rotating every fifth call.
#include <string>
#include <utility>

#include "RulesFixture.h"
#include "formats/Font.h"

namespace zxtest {
namespace {

// Colours of our own, all different, for the entries the panel uses.
constexpr TColor LabelColour = 0x00102030, ValueColour = 0x00405060;
// Each colour differs from the others, so a name drawn with the neighbour's colour fails the
// comparison instead of passing by chance.
constexpr TColor NameColours[8] = {0x00000011, 0x00002200, 0x00330000, 0x00004444,
                                   0x00550055, 0x00666600, 0x00777777, 0x00881188};

using Rows = std::vector<std::pair<std::string, int>>;

// Text cells are 16 by 16 pixels, with columns counted from 0 and rows from 1: cell (34, 1) begins
// at pixel (544, 0) and cell (33, 12) at (528, 176).
class PanelTest : public RulesTest {
 protected:
  void SetUp() override {
    Start();
    LoadFont();
    // A fatal failure in SetUp keeps the test body from running, so CellShows reads glyph pixels
    // only once a font is there.
    ASSERT_TRUE(Form->FontLoaded());
    F().Palette[ColourLabelBox] = LabelColour;
    F().Palette[ColourValueBox] = ValueColour;
    // The eight name colours lie 16 palette entries apart: 3, 19, 35 and so on up to 115.
    for (int k = 0; k < 8; ++k) F().Palette[3 + 16 * k] = NameColours[k];
  }
  // Play on a wall with no bricks, so that nothing but the panel stands right of the field.
  void QuietPlay() {
    BeginPlay();
    ClearWall();
    F().RemoveCapsule();
  }
  // Whether text cell (column, row) shows the glyph of ch on the box colour (a plain box for a
  // character the font does not have).
  bool CellShows(int column, int row, char ch, TColor box) {
    // A character missing from the alphabet gives npos, which has to be tested before g is used as
    // a row of the font picture.
    const size_t g = std::string(FontAlphabet).find(ch);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // The glyphs stand one below the other in the font picture, so glyph 2 takes its rows 32
        // to 47. White there means background.
        const TPixel font = g == std::string::npos
                                ? 0xFFFFFF
                                : Form->FontBitmap().Surface().Pixel(x, 16 * static_cast<int>(g) + y);
        // White gives way to the box colour, while any other font pixel must reach the screen
        // unchanged.
        const TPixel want = font == 0xFFFFFF ? ColorToPixel(box) : font;
        if (ScreenPixel(16 * column + x, 16 * (row - 1) + y) != want) return false;
      }
    return true;
  }
  ::testing::AssertionResult TextAt(int column, int row, const std::string& text, TColor box) {
    // The cells are checked from left to right and the first wrong one is reported by its index.
    // Nothing is checked beyond the last character, so the tests look at the cell after a text
    // separately.
    for (size_t i = 0; i < text.size(); ++i)
      if (!CellShows(column + static_cast<int>(i), row, text[i], box))
        return ::testing::AssertionFailure()
               << "\"" << text << "\" at (" << column << ", " << row << "): cell " << i << " differs";
    return ::testing::AssertionSuccess();
  }
  bool CellBlack(int column, int row) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (ScreenPixel(16 * column + x, 16 * (row - 1) + y) != 0) return false;
    return true;
  }
  Rows Table() {
    Rows r;
    // The high-score rows are counted from 1, as NewScoreSlot is.
    for (int i = 1; i <= 8; ++i) r.emplace_back(F().HighScores[i].Name, F().HighScores[i].Points);
    return r;
  }
  static std::string Six(int points) {
    const std::string s = std::to_string(points);
    // 1234 gets two zeros and becomes "001234". The size test comes first because 6 - s.size() is
    // unsigned and would wrap round for a longer number.
    return std::string(s.size() < 6 ? 6 - s.size() : 0, '0') + s;
  }
};

// Row 8 is the running player's own, starting at 0 points. Names are filled up to six characters,
// so that TextAt also checks the blanks as plain boxes.
const Rows StartTable = {{"VIRK  ", 7000}, {"VIRK  ", 6000}, {"VIRK  ", 5000}, {"VIRK  ", 4000},
                         {"VIRK  ", 3000}, {"VIRK  ", 2000}, {"VIRK  ", 1000}, {"PLAYER", 0}};

TEST_F(PanelTest, EveryTextStandsInItsCellOnItsBoxColour) {
  QuietPlay();
  F().Score = 1234;
  F().Lives = 3;
  F().LevelName = "AB";
  // One frame both draws the panel and lets the score climb a row: 1234 beats the 1000 in row 7,
  // and the picture already shows the player there.
  Frame();
  EXPECT_TRUE(TextAt(34, 1, "SCORE", LabelColour));
  EXPECT_TRUE(TextAt(34, 4, "LEVEL", LabelColour));
  EXPECT_TRUE(TextAt(34, 9, "BONUS", LabelColour));
  EXPECT_TRUE(TextAt(33, 2, "001234", ValueColour));
  EXPECT_TRUE(TextAt(34, 5, "   AB", ValueColour)) << "the level name padded with blanks to 5";
  EXPECT_TRUE(TextAt(36, 7, "=", ValueColour));
  EXPECT_TRUE(TextAt(38, 7, "3", ValueColour));
  EXPECT_TRUE(TextAt(35, 10, "0000", ValueColour)) << "the bonus never counts";
  // The score has climbed one row: rows 1 to 6 as at the start, then the player.
  for (int i = 1; i <= 7; ++i) {
    SCOPED_TRACE(i);
    const std::string name = i == 7 ? "PLAYER" : "VIRK  ";
    EXPECT_TRUE(TextAt(33, 2 * i + 10, name, NameColours[i - 1]));
    // Row i of the table has its name on text row 2i + 10 and its points just below: row 1 on 12
    // and 13, row 7 on 24 and 25. The start points are 8000 - 1000i, so 7000 for row 1 and 2000
    // for row 6.
    EXPECT_TRUE(TextAt(33, 2 * i + 11, Six(i == 7 ? 1234 : 8000 - 1000 * i), ValueColour));
  }
  // Around the texts the panel stays black.
  const std::pair<int, int> black[] = {{33, 1}, {39, 1},  {32, 2},  {39, 2},  {33, 3},  {33, 4},
                                       {39, 4}, {33, 5},  {39, 5},  {37, 7},  {39, 7},  {33, 9},
                                       {39, 9}, {34, 10}, {39, 10}, {33, 11}, {39, 12}, {39, 25}};
  for (const auto& [column, row] : black) EXPECT_TRUE(CellBlack(column, row)) << column << ", " << row;
}

TEST_F(PanelTest, TheLivesIconStandsAt528And96) {
  QuietPlay();
  Frame();
  EXPECT_TRUE(SpriteAt("eletekszama", 528, 96));
  // One pixel off in either direction must fail, which shows that the match above is exact.
  EXPECT_FALSE(SpriteAt("eletekszama", 529, 96));
  EXPECT_FALSE(SpriteAt("eletekszama", 528, 97));
}

TEST_F(PanelTest, NumbersAndNamesArePaddedOrDrawnWhole) {
  struct Case {
    int score;
    std::string scoreText;
    std::string levelName, levelText;
    int lives;
    std::string livesText;
  };
  // Short level names are filled with blanks on the left up to five, while one of six is drawn
  // whole. Of the lives only two characters appear, so 100 shows as "10".
  const std::vector<Case> cases = {
      {0, "000000", "", "     ", 5, "5"},          {7, "000007", "x1", "   x1", 1, "1"},
      {65535, "065535", "ABCDE", "ABCDE", 9, "9"}, {999, "000999", "LONGER", "LONGER", 12, "12"},
      {54321, "054321", "Q", "    Q", 100, "10"},
  };
  QuietPlay();
  // The cases share one running game, so their order matters: "    Q" follows "LONGER", and column
  // 39 has to be black again after the longer name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scoreText);
    F().Score = static_cast<uint16_t>(c.score);
    F().LevelName = c.levelName;
    F().Lives = static_cast<uint8_t>(c.lives);
    Frame();
    EXPECT_TRUE(TextAt(33, 2, c.scoreText, ValueColour));
    EXPECT_TRUE(TextAt(34, 5, c.levelText, ValueColour));
    EXPECT_TRUE(TextAt(38, 7, c.livesText, ValueColour));
    // A five-character level text ends in column 38 and leaves 39 black. "LONGER" fills column 39
    // itself, so there is nothing to check.
    if (c.levelText.size() < 6) {
      EXPECT_TRUE(CellBlack(34 + static_cast<int>(c.levelText.size()), 5));
    }
    if (c.livesText.size() < 2) {
      EXPECT_TRUE(CellBlack(39, 7));
    }
  }
}

// The start table with the running score in row slot, the rows from there on moved down one.
Rows Climbed(int slot, int score) {
  // With slot 7 and 1001 points the first six start rows stay, the player comes seventh and the
  // old row 7 with 1000 moves to row 8. The loop ends at eight rows, which drops the start table's
  // own player row.
  Rows r(StartTable.begin(), StartTable.begin() + (slot - 1));
  r.emplace_back("PLAYER", score);
  for (int i = slot; r.size() < 8; ++i) r.push_back(StartTable[static_cast<size_t>(i - 1)]);
  return r;
}

TEST_F(PanelTest, TheRunningScoreClimbsOneRowPerCallPastStrictlyLowerScores) {
  struct Case {
    const char* what;
    std::vector<int> scores;  // the score at each call
    int slot;
  };
  // The player starts in row 8. 3500 passes 1000, 2000 and 3000 in three calls, reaches row 5 and
  // stops under 4000. 65535 needs seven calls to get from row 8 to row 1.
  const std::vector<Case> cases = {
      {"1000 equals the lowest row", {1000}, 8},
      {"1001 beats it", {1001}, 7},
      {"3500 after one call", {3500}, 7},
      {"3500 after two calls", {3500, 3500}, 6},
      {"3500 after three calls", {3500, 3500, 3500}, 5},
      {"3500 stops below 4000", {3500, 3500, 3500, 3500, 3500}, 5},
      {"an equal score stays below", {1001, 2000, 2000, 2000}, 7},
      {"65535 reaches the top after seven calls", std::vector<int>(7, 65535), 1},
      {"and stays there", std::vector<int>(9, 65535), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case counts its calls from the start table with the player in row 8, so the climb of
    // the case before must be undone.
    F().NewGame();
    for (int s : c.scores) {
      F().Score = static_cast<uint16_t>(s);
      Frame();
    }
    EXPECT_EQ(F().NewScoreSlot, c.slot);
    // The player's row holds the score of the last call, even when that call moved nothing: after
    // 1001 and then 2000 it is still row 7, but with 2000 points.
    EXPECT_EQ(Table(), Climbed(c.slot, c.scores.back()));
  }
}

TEST_F(PanelTest, Score1001ShowsThePlayerInRowSevenAndHidesTheDisplacedRow) {
  QuietPlay();
  // 1000 only equals row 7, so the player stays in row 8, which the panel does not show.
  F().Score = 1000;
  Frame();
  EXPECT_TRUE(TextAt(33, 24, "VIRK  ", NameColours[6]));
  EXPECT_TRUE(TextAt(33, 25, "001000", ValueColour));
  F().Score = 1001;
  Frame();
  EXPECT_TRUE(TextAt(33, 24, "PLAYER", NameColours[6]));
  EXPECT_TRUE(TextAt(33, 25, "001001", ValueColour));
  EXPECT_TRUE(TextAt(33, 23, "002000", ValueColour));
  EXPECT_EQ(F().NewScoreSlot, 7);
  EXPECT_EQ(Table(), Climbed(7, 1001));
}

TEST_F(PanelTest, AScoreOf7001FromRowTwoTakesTheTopAndThenOnlyRewritesIt) {
  // The player is put straight into row 2 with 6500. The 7001 then beats the 7000 above, and the
  // two rows change places.
  F().HighScores[2] = {"PLAYER", 6500};
  F().NewScoreSlot = 2;
  F().Score = 7001;
  Frame();
  EXPECT_EQ(F().NewScoreSlot, 1);
  Rows want = {{"PLAYER", 7001}, {"VIRK  ", 7000}, {"VIRK  ", 5000}, {"VIRK  ", 4000},
               {"VIRK  ", 3000}, {"VIRK  ", 2000}, {"VIRK  ", 1000}, {"PLAYER", 0}};
  EXPECT_EQ(Table(), want);
  EXPECT_TRUE(TextAt(33, 12, "PLAYER", NameColours[0]));
  EXPECT_TRUE(TextAt(33, 13, "007001", ValueColour));
  EXPECT_TRUE(TextAt(33, 15, "007000", ValueColour));
  F().Score = 7100;
  // In row 1 there is no row left to climb past, so further calls only renew the points.
  Frames(2);
  EXPECT_EQ(F().NewScoreSlot, 1);
  want[0].second = 7100;
  EXPECT_EQ(Table(), want);
}

TEST_F(PanelTest, TheNameColoursMoveUpOneRowAfterEveryFifthCall) {
  struct Case {
    int call;
    int shift;  // the rotation the picture of that call shows
  };
  // The picture of call n shows rotation (n - 1) / 5, taken modulo 8: call 6 gives 1, call 36
  // gives 7, and call 41 gives 8, which is 0 again.
  const Case cases[] = {{1, 0}, {5, 0}, {6, 1}, {10, 1}, {11, 2}, {35, 6}, {36, 7}, {40, 7}, {41, 0}};
  int calls = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "call " << c.call);
    // The calls run on from case to case, so the cases must stay in rising order.
    while (calls < c.call) {
      Frame();
      ++calls;
    }
    for (int i = 1; i <= 7; ++i)
      EXPECT_TRUE(TextAt(33, 2 * i + 10, "VIRK  ", NameColours[(c.shift + i - 1) % 8])) << "row " << i;
    // The counter gains 7 a call and returns to 0 at 35, which makes five calls a step. After call
    // 6 it holds 42 - 35 = 7.
    EXPECT_EQ(F().ScoreColourTicks, (7 * c.call) % 35);
  }
  // At rotation 2 the last row has come round to the first colour.
  F().NewGame();
  Frames(11);
  // Row 7 at rotation 2 takes colour (2 + 6) % 8 = 0, palette entry 3. Row 1 takes colour 2,
  // palette entry 3 + 16 * 2 = 35.
  EXPECT_TRUE(TextAt(33, 24, "VIRK  ", Form->Colour(3)));
  EXPECT_TRUE(TextAt(33, 12, "VIRK  ", Form->Colour(35)));
}

TEST_F(PanelTest, TheColoursRotateOnTheTitleScreenInPlayAndInPause) {
  Frames(4);
  EXPECT_EQ(F().ScoreColourShift, 0);
  EXPECT_EQ(F().ScoreColourTicks, 28);
  BeginPlay();  // the fifth call
  EXPECT_EQ(F().ScoreColourShift, 1);
  EXPECT_EQ(F().ScoreColourTicks, 0);
  Frames(2);
  EXPECT_EQ(F().ScoreColourTicks, 14);
  Key(VkP, true);
  Frame();  // pauses in the middle of a play frame, whose panel is still drawn
  ASSERT_EQ(Form->Mode(), ModePause);
  // The counter stood at 14 before the pausing frame and at 21 after it. These two frames bring it
  // to 28 and then 35, which turns the rotation to 2.
  Frames(2);
  EXPECT_EQ(F().ScoreColourShift, 2);
  EXPECT_EQ(F().ScoreColourTicks, 0);
  EXPECT_TRUE(TextAt(33, 12, "VIRK  ", NameColours[1])) << "the advance comes after the last row";
}

}  // namespace
}  // namespace zxtest
