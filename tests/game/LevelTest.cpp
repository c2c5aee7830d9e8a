// The level file: the text reader's line rules, the header, the cell codes, HitsLeft, the
// extraction and deletion of the default file, and level files with any bytes at all.
#include <random>

#include "CaseName.h"
#include "RulesFixture.h"
#include "formats/Strings.h"

namespace zxtest {
namespace {

// ---------------------------------------------------------------------------------------------
// Line rules of the text reader.

struct LineCase {
  const char* What;
  std::string Bytes;
  std::vector<std::string> Lines;  // the lines the text holds; every later read gives ""
};

class LevelTextReader : public ::testing::TestWithParam<LineCase> {
 protected:
  TempDir Dir;
};

TEST_P(LevelTextReader, ReadsTheLinesAndThenEmptyLines) {
  const LineCase& c = GetParam();
  WriteFileBytes("Text.DAT", c.Bytes);
  TTextReader r;
  r.Reset("Text.DAT");
  for (size_t i = 0; i < c.Lines.size(); ++i) EXPECT_EQ(r.ReadLine(), c.Lines[i]) << "line " << i + 1;
  // The end is reported as soon as the last line is read, whether or not that line had an end of
  // its own.
  EXPECT_TRUE(r.Eof());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.ReadLine(), "") << "read past the end";
  EXPECT_TRUE(r.Eof());
  r.Close();
}

// The reader keeps at most 255 characters of a line and drops the rest up to the line end.
const std::string X255(255, 'x');
// A CR LF split over the reader's 16384-byte chunks.
const std::string Chunk = std::string(16383, 'a') + "\r\nb";

// CR ends a line and swallows one LF right after it; any other LF is an ordinary character. So CR
// CR LF gives an empty line in between, and CR LF LF puts the second LF at the start of the next
// line. In Chunk the CR is byte 16384, the last of the first chunk, and its LF the first of the
// second. Literals are split after \x1A because a hex escape would otherwise take in the letters a
// to f that follow, and texts holding a zero byte need their length given.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelTextReader,
    ::testing::Values(
        LineCase{"CR", "a\rb\rc", {"a", "b", "c"}}, LineCase{"CR LF", "a\r\nb\r\n", {"a", "b"}},
        LineCase{"lone LF is a character", "a\nb\rc", {"a\nb", "c"}},
        LineCase{"LF CR", "a\n\rb", {"a\n", "b"}}, LineCase{"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        LineCase{"CR LF LF", "a\r\n\nb", {"a", "\nb"}},
        LineCase{"only LFs", "1,X,D\n111\n222\n", {"1,X,D\n111\n222\n"}},
        LineCase{"byte 26 ends the text",
                 std::string("ab\x1A"
                             "cd\ref"),
                 {"ab"}},
        LineCase{"byte 26 between CR and LF", std::string("a\r\x1A\nb"), {"a"}},
        LineCase{"byte 26 first",
                 std::string("\x1A"
                             "abc"),
                 {}},
        LineCase{"empty file", "", {}}, LineCase{"last line without an end", "a\r\nb", {"a", "b"}},
        LineCase{"other bytes are characters", std::string("\0\xFF\t \r", 5), {std::string("\0\xFF\t ", 4)}},
        LineCase{"a 300-character line keeps 255", std::string(300, 'x') + "\r\nnext", {X255, "next"}},
        LineCase{"exactly 255 characters", X255 + "\ry", {X255, "y"}},
        LineCase{"CR LF across a chunk", Chunk, {std::string(255, 'a'), "b"}},
        LineCase{"byte 26 after a chunk", std::string(16384, 'a') + "\x1A\rz", {std::string(255, 'a')}}),
    ByWhat());

// Whether the text holds a line feed the rules make part of a line (and the game warns of).
struct LoneLineFeedCase {
  const char* What;
  std::string Bytes;
  bool Lone;
};

class LevelLoneLineFeed : public ::testing::TestWithParam<LoneLineFeedCase> {};

TEST_P(LevelLoneLineFeed, IsFoundOnlyWhereNoCarriageReturnComesFirst) {
  const LoneLineFeedCase& c = GetParam();
  EXPECT_EQ(HasLoneLineFeed(std::vector<uint8_t>(c.Bytes.begin(), c.Bytes.end())), c.Lone);
}

// Only the byte directly before an LF counts, and the search ends at byte 26, just as the text
// does. The 40000-byte cases put the deciding bytes far beyond the reader's first 16384-byte
// chunk.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelLoneLineFeed,
    ::testing::Values(
        LoneLineFeedCase{"empty", "", false}, LoneLineFeedCase{"no line ends", "abc", false},
        LoneLineFeedCase{"CR LF only", "a\r\nb\r\n", false}, LoneLineFeedCase{"LF first", "\nab\r\n", true},
        LoneLineFeedCase{"LF alone", "\n", true}, LoneLineFeedCase{"LF after CR LF", "a\r\n\nb", true},
        LoneLineFeedCase{"LF last", "a\r\nb\n", true}, LoneLineFeedCase{"LF CR", "a\n\rb", true},
        LoneLineFeedCase{"LF after byte 26", std::string("a\r\n\x1A\nb\n"), false},
        LoneLineFeedCase{"byte 26 between CR and LF", std::string("a\r\x1A\n"), false},
        LoneLineFeedCase{"LF before byte 26", std::string("a\nb\x1A"), true},
        LoneLineFeedCase{"CR LF after many CR LF", std::string(40000, '\r') + "\n", false},
        LoneLineFeedCase{"LF far on", std::string(40000, 'a') + "\r\n\n", true}),
    ByWhat());

// ---------------------------------------------------------------------------------------------
// Loading levels.

// The 17 lines of one level: the header and 16 rows, missing rows empty.
std::vector<std::string> LevelLines(const std::string& header, std::vector<std::string> rows = {}) {
  // Pads with empty rows and also cuts surplus ones, so a level always takes exactly 17 lines. One
  // line more or less would shift the start of every level joined after it.
  rows.resize(16);
  rows.insert(rows.begin(), header);
  return rows;
}

// The last line gets an end too, so joined texts can be put one after another without running two
// lines together.
std::string Join(const std::vector<std::string>& lines, const std::string& eol = "\r\n") {
  std::string s;
  for (const std::string& l : lines) s += l + eol;
  return s;
}

// The cell as the code it was loaded from: "F", "." or the digit of its hits.
char CodeOf(const TTegla& t) {
  // The state is asked first because unbreakable and empty cells both have zero hits and could not
  // be told apart by them.
  if (t.State == CellUnbreakable) return 'F';
  if (t.State == CellEmpty) return '.';
  return static_cast<char>('0' + t.Hits);
}

// Rows count from 1 to 16 in bands of four: row 4 gives (4 - 1) / 4 = 0 and row 5 gives 1. Any
// other row would read outside the four names.
const char* BandSprite(int row) {
  static const char* const names[4] = {"t_sarga", "t_zold", "t_piros", "t_kek"};
  return names[(row - 1) / 4];
}

// Tests write a level text, load it through the game's own LoadLevel() and read the wall back as
// codes. ExpectSoundWall() adds the rules that hold for any text, good or bad, so tests of odd
// input call it as well.
class LevelTest : public RulesTest {
 protected:
  void SetUp() override { Start(); }
  // Replaces any earlier Levels.DAT, so a test can load several texts in turn. The name must be
  // set before LoadLevel(), which opens the file it names.
  void Load(const std::string& text, int n = 1) {
    WriteFileBytes("Levels.DAT", text);
    F().LevelFileName = "Levels.DAT";
    F().LoadLevel(static_cast<uint8_t>(n));
  }
  // Bricks is indexed by column first, then row, both counted from 1.
  std::string Row(int r) {
    std::string s;
    for (int c = 1; c <= WallColumns; ++c) s += CodeOf(F().Bricks[c][r]);
    return s;
  }
  // Every cell in one of the three states with hits and image to match, at its place, with no
  // shine running, and HitsLeft their sum; the wall can be drawn.
  void ExpectSoundWall() {
    unsigned sum = 0;
    for (int c = 1; c <= WallColumns; ++c)
      for (int r = 1; r <= WallRows; ++r) {
        const TTegla& t = F().Bricks[c][r];
        SCOPED_TRACE(testing::Message() << "cell " << c << "," << r);
        // Cells are 32 by 16 pixels: column 14 lies at x = 448 and row 16 at y = 16 * 18 = 288.
        EXPECT_EQ(t.X, 32 * c);
        EXPECT_EQ(t.Y, 16 * (r + 2));
        EXPECT_EQ(t.ShineFrame, NoShine);
        EXPECT_EQ(t.ShineTicks, 0);
        switch (t.State) {
          // An unbreakable cell has zero hits, so it adds nothing to the sum and a level can be
          // cleared with it still standing.
          case CellUnbreakable:
            EXPECT_EQ(t.Hits, 0);
            EXPECT_EQ(t.Sprite, "t_fekete");
            break;
          case CellEmpty:
            EXPECT_EQ(t.Hits, 0);
            EXPECT_EQ(t.Sprite, "");
            break;
          case CellBreakable:
            EXPECT_GE(t.Hits, 1);
            EXPECT_LE(t.Hits, 9);
            // Only a brick with one hit left shows the colour of its row; those needing more share
            // one image.
            EXPECT_EQ(t.Sprite, t.Hits == 1 ? BandSprite(r) : "t_szurke");
            break;
          // A state outside the three would otherwise pass unnoticed.
          default: ADD_FAILURE() << "state " << int(t.State);
        }
        sum += t.Hits;
      }
    // Compared with a sum made from the cells themselves, so a stale or doubly counted total shows
    // up.
    EXPECT_EQ(Form->HitsToClear(), sum);
    // Drawing looks the images up by name, so a cell with an unknown name would throw here.
    EXPECT_NO_THROW(Form->DrawBricks());
  }
};

// --- Header -------------------------------------------------------------------------------

struct HeaderCase {
  std::string Header;
  std::string Name;
  int Enemy;  // with EnemyKind 2 before the load
};

class LevelHeader : public LevelTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(LevelHeader, GivesNameAndEnemy) {
  const HeaderCase& c = GetParam();
  // Gives the enemy a known value, so that a header with no valid letter can be seen to leave it
  // alone.
  F().EnemyKind = 2;
  Load(Join(LevelLines(c.Header)));
  EXPECT_EQ(Form->CurrentLevelName(), c.Name);
  EXPECT_EQ(F().EnemyKind, c.Enemy);
}

// N, D, C and T stand for enemy kinds 0 to 3. The letter must be a capital and alone in its field
// once spaces are trimmed; a tab is not trimmed, so "\tD" does not match. Spaces inside a name
// stay: "  Big  Wall  " becomes "Big  Wall". When a field is missing, the whole line takes its
// place, so "1,D" is named D but its third field is "1,D", which is no letter.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelHeader,
    ::testing::Values(HeaderCase{"1,START,N", "START", 0}, HeaderCase{"1,START,D", "START", 1},
                      HeaderCase{"1,START,C", "START", 2}, HeaderCase{"1,START,T", "START", 3},
                      HeaderCase{"7,  Big  Wall  ,  T  ", "Big  Wall", 3},
                      HeaderCase{"1,A,D,ignored,N", "A", 1}, HeaderCase{"1,,N", "", 0},
                      // No match leaves the enemy as it was.
                      HeaderCase{"1,A,d", "A", 2}, HeaderCase{"1,A,n", "A", 2}, HeaderCase{"1,A,DC", "A", 2},
                      HeaderCase{"1,A,\tD", "A", 2}, HeaderCase{"1,A,", "A", 2}, HeaderCase{"1,A,X", "A", 2},
                      // No comma: name and enemy letter are the whole trimmed line.
                      HeaderCase{"  NO COMMA  ", "NO COMMA", 2}, HeaderCase{" D ", "D", 1},
                      // One comma: field 3 is the whole line.
                      HeaderCase{"1,D", "D", 2}, HeaderCase{"", "", 2}),
    [](const auto& info) { return CaseName(info.param.Header); });

TEST_F(LevelTest, HeaderFieldsBeyondTheFirst255CharactersAreNotSeen) {
  // The enemy letter stands past character 255, so the header has only two fields.
  const std::string header = "1,LONG" + std::string(260, ' ') + ",D";
  // "1,LONG" and 260 spaces make 266 characters before the second comma, so the cut at 255 removes
  // both the comma and the D. With D read, the kind would become 1 instead of staying 3.
  F().EnemyKind = 3;
  Load(Join(LevelLines(header)) + Join(LevelLines("2,SECOND,C")));
  EXPECT_EQ(Form->CurrentLevelName(), "LONG");
  EXPECT_EQ(F().EnemyKind, 3);
  // The long line is still one line: level 2 starts at line 18.
  F().LoadLevel(2);
  EXPECT_EQ(Form->CurrentLevelName(), "SECOND");
  EXPECT_EQ(F().EnemyKind, 2);
}

// --- Level numbers ------------------------------------------------------------------------

struct NumberCase {
  const char* What;
  std::string Text;
  int N;
  std::string Name;
  int HitsLeft;
  int Enemy;  // with EnemyKind 2 before the load
};

class LevelNumber : public LevelTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(LevelNumber, StartsAtLine17TimesNMinus16AndPastTheTextIsEmpty) {
  const NumberCase& c = GetParam();
  // A full wall first: a level past the text must not keep any of it.
  Load(Join(LevelLines("1,NINES,N", std::vector<std::string>(16, "99999999999999"))));
  // Set only now, because the N in the header loaded above has just changed the enemy to 0.
  F().EnemyKind = 2;
  Load(c.Text, c.N);
  EXPECT_EQ(Form->CurrentLevelName(), c.Name);
  EXPECT_EQ(Form->HitsToClear(), c.HitsLeft);
  EXPECT_EQ(F().EnemyKind, c.Enemy);
  ExpectSoundWall();
}

// Expected sums follow from the rows: "1" is one hit and "22" is four.
const std::string TwoLevels = Join(LevelLines("1,ONE,D", {"1"})) + Join(LevelLines("2,TWO,T", {"22"}));
const std::string LevelThree = Join(LevelLines("3,THREE,N", {"", "333"}));
// Must stay below the two texts it joins: globals of one source file are initialised in the order
// of their definition, and the table below reads all three.
const std::string ThreeLevels = TwoLevels + LevelThree;

INSTANTIATE_TEST_SUITE_P(
    Table, LevelNumber,
    ::testing::Values(
        NumberCase{"the first", ThreeLevels, 1, "ONE", 1, 1},
        NumberCase{"the second", ThreeLevels, 2, "TWO", 4, 3},
        NumberCase{"the last", ThreeLevels, 3, "THREE", 9, 0},
        NumberCase{"one past the last", ThreeLevels, 4, "", 0, 2},
        NumberCase{"level 255", ThreeLevels, 255, "", 0, 2},
        NumberCase{"the last without its final line end", ThreeLevels.substr(0, ThreeLevels.size() - 2), 3,
                   "THREE", 9, 0},
        NumberCase{"after a byte 26 in the level before", std::string("1,ONE,D\x1A\r\n") + ThreeLevels, 2, "",
                   0, 2},
        NumberCase{"byte 26 right after the levels before", TwoLevels + "\x1A" + LevelThree, 3, "", 0, 2},
        NumberCase{"lone line feeds run the levels together", "1,A,D\n1\n2,B,T\n22\n", 2, "", 0, 2}),
    ByWhat());

// --- Cell codes ---------------------------------------------------------------------------

struct CellCase {
  int Row;
  std::string Line;
  std::string Codes;  // the 14 cells read back
};

class LevelCells : public LevelTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(LevelCells, ReadsTheCodesOfTheTrimmedRow) {
  const CellCase& c = GetParam();
  std::vector<std::string> rows(16);
  // Row counts from 1, while the vector starts at 0.
  rows[static_cast<size_t>(c.Row - 1)] = c.Line;
  Load(Join(LevelLines("1,CELLS,N", rows)));
  EXPECT_EQ(Row(c.Row), c.Codes);
  ExpectSoundWall();
}

// Only spaces at the ends of a row are trimmed; one inside, as in "1 1", is an empty cell, and so
// is a leading tab, which pushes the 1 of "\t1" to column 2. Unknown characters, a small f and 0
// included, also give empty cells but keep their place: in "xf0#a-\t1Z" the 1 is the eighth
// character and lands in column 8. Whatever follows the 14th character after trimming is ignored,
// and short rows are filled up with empty cells.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelCells,
    ::testing::Values(CellCase{1, "F.123456789F..", "F.123456789F.."}, CellCase{2, "1", "1............."},
                      CellCase{3, "   11  ", "11............"}, CellCase{4, "1 1", "1.1..........."},
                      CellCase{5, "11111111111111999", "11111111111111"},
                      CellCase{6, "  ..............F", ".............."},
                      CellCase{8, "xf0#a-\t1Z", ".......1......"}, CellCase{12, "\t1", ".1............"},
                      CellCase{16, "", ".............."}, CellCase{16, "99999999999999", "99999999999999"}),
    [](const auto& info) { return CaseName("row", info.param.Row) + "_" + CaseName(info.param.Line); });

TEST_F(LevelTest, SingleHitBricksTakeTheColourOfTheirRowBand) {
  Load(Join(LevelLines("1,BANDS,N", std::vector<std::string>(16, "11111111111111"))));
  // The first and the last row of each band of four, where a wrong division would show.
  const struct {
    int Row;
    const char* Sprite;
  } bands[] = {{1, "t_sarga"}, {4, "t_sarga"},  {5, "t_zold"}, {8, "t_zold"},
               {9, "t_piros"}, {12, "t_piros"}, {13, "t_kek"}, {16, "t_kek"}};
  for (const auto& b : bands)
    for (int c = 1; c <= WallColumns; ++c)
      EXPECT_EQ(F().Bricks[c][b.Row].Sprite, b.Sprite) << "row " << b.Row;
  ExpectSoundWall();
  // And they are drawn there.
  Form->Display().Fill(0);
  Form->DrawBricks();
  // One brick of each colour is looked for, at column 1, 2 or 14. x = 448 is 32 * 14, the last
  // column.
  EXPECT_TRUE(SpriteAt("t_sarga", 32, 48));
  EXPECT_TRUE(SpriteAt("t_zold", 64, 16 * (5 + 2)));
  EXPECT_TRUE(SpriteAt("t_piros", 448, 16 * (12 + 2)));
  EXPECT_TRUE(SpriteAt("t_kek", 448, 288));
}

// --- HitsLeft -----------------------------------------------------------------------------

struct HitsCase {
  const char* What;
  std::vector<std::string> Rows;
  int HitsLeft;
};

class LevelHitsLeft : public LevelTest, public ::testing::WithParamInterface<HitsCase> {};

// The total must be built anew at each load. If it were added to the old one, "one of each digit"
// would give 2016 + 45 instead of 45.
TEST_P(LevelHitsLeft, IsTheSumOfTheCellsHits) {
  // Level 1, loaded first, is a full wall of nines: nothing of it may be counted again.
  Load(Join(LevelLines("1,NINES,N", std::vector<std::string>(16, "99999999999999"))) +
       Join(LevelLines("2,CASE,N", GetParam().Rows)));
  // 14 columns * 16 rows * 9 hits. Asserted, since the check after the second load means little
  // unless the first wall was full.
  ASSERT_EQ(Form->HitsToClear(), 2016);
  F().LoadLevel(2);
  EXPECT_EQ(Form->HitsToClear(), GetParam().HitsLeft);
  ExpectSoundWall();
}

// Sums by hand: the digits 1 to 9 make 45, and 16 rows of "91" make 16 * 10 = 160. F, 0 and
// unknown letters count nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelHitsLeft,
    ::testing::Values(HitsCase{"nothing", {}, 0},
                      HitsCase{"only F and .", std::vector<std::string>(16, "F.F.F.F.F.F.F."), 0},
                      HitsCase{"one of each digit", {"123456789"}, 45},
                      HitsCase{"short rows", std::vector<std::string>(16, "91"), 160},
                      HitsCase{"unknown codes", std::vector<std::string>(16, "abcdefghijklm0"), 0}),
    ByWhat());

TEST_F(LevelTest, WallOfNinesNeeds2016Hits) {
  Load(Join(LevelLines("1,NINES,N", std::vector<std::string>(16, "99999999999999"))));
  EXPECT_EQ(Form->HitsToClear(), 2016);
  EXPECT_EQ(Row(16), "99999999999999");
  // The last cell of the wall, column 14 of row 16. It needs nine hits, so it has the shared image
  // and not the colour of its band.
  EXPECT_EQ(F().Bricks[14][16].Sprite, "t_szurke");
}

// --- Level numbers and line ends ---------------------------------------------------------

class LevelNumbers : public LevelTest, public ::testing::WithParamInterface<std::string> {};

// Every level differs from its neighbours in name, enemy and brick place, so a start that is off
// by even one line is noticed. Level 17, for example, has its brick at column 17 % 14 + 1 = 4, row
// 17 % 16 + 1 = 2, and the enemy letter D.
TEST_P(LevelNumbers, LevelNStartsAtLine17NMinus16) {
  // Level n has the name Ln and one single-hit brick at column n mod 14 + 1, row n mod 16 + 1.
  std::vector<std::string> lines;
  for (int n = 1; n <= 32; ++n) {
    std::vector<std::string> rows(16);
    std::string row(14, '.');
    row[static_cast<size_t>(n % 14)] = '1';
    rows[static_cast<size_t>(n % 16)] = row;
    // The place of each letter in "NDCT" is the enemy kind it stands for, so n % 4 gives both the
    // letter here and the kind expected below.
    const auto level = LevelLines("n,L" + std::to_string(n) + "," + "NDCT"[n % 4], rows);
    lines.insert(lines.end(), level.begin(), level.end());
  }
  const std::string text = Join(lines, GetParam());
  for (int n : {0, 1, 2, 17, 31, 32}) {
    // Level 0 is loaded as level 1.
    const int level = n == 0 ? 1 : n;
    Load(text, n);
    SCOPED_TRACE(n);
    EXPECT_EQ(Form->CurrentLevelName(), "L" + std::to_string(level));
    EXPECT_EQ(F().EnemyKind, level % 4);
    EXPECT_EQ(Form->HitsToClear(), 1);
    EXPECT_EQ(F().Bricks[level % 14 + 1][level % 16 + 1].Hits, 1);
  }
  // Past the last level every line reads empty: no name, the enemy kept, an empty wall.
  F().EnemyKind = 3;
  Load(text, 33);
  EXPECT_EQ(Form->CurrentLevelName(), "");
  EXPECT_EQ(F().EnemyKind, 3);
  for (int r = 1; r <= WallRows; ++r) EXPECT_EQ(Row(r), "..............");
  ExpectSoundWall();
}

INSTANTIATE_TEST_SUITE_P(LineEnds, LevelNumbers, ::testing::Values("\r", "\r\n"),
                         [](const auto& info) { return info.param == "\r" ? "CR" : "CRLF"; });

TEST_F(LevelTest, LineFeedsAloneMakeOneHeaderLine) {
  // Differs from the 2 that the C in the header would give if it were read as a letter.
  F().EnemyKind = 1;
  Load(Join(LevelLines("1,START,C", std::vector<std::string>(16, "11111111111111")), "\n"));
  // Field 3 runs to the end of the file, so it is no letter.
  EXPECT_EQ(Form->CurrentLevelName(), "START");
  EXPECT_EQ(F().EnemyKind, 1);
  // The first read takes the whole text, so all 16 rows read as empty even though the text is full
  // of ones.
  EXPECT_EQ(Form->HitsToClear(), 0);
  ExpectSoundWall();
}

// --- Level files with any bytes at all ---------------------------------------------------

struct BadCase {
  const char* What;
  std::string Bytes;
};

// A fixed seed gives the same bytes on every run, so a failure can be repeated. The standard lays
// down the numbers of mt19937 but not those of its distributions, which is why the low byte is
// taken directly.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

std::string Repeat(const std::string& s, size_t times) {
  std::string r;
  for (size_t i = 0; i < times; ++i) r += s;
  return r;
}

class LevelBadFile : public LevelTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(LevelBadFile, LoadsEveryLevelWithoutHarm) {
  for (int n : {1, 2, 3, 16, 32, 0, 255}) {
    SCOPED_TRACE(n);
    ASSERT_NO_THROW(Load(GetParam().Bytes, n));
    ExpectSoundWall();
  }
}

// Each file bends a different rule. In very_long_lines 255 of 5000 nines are kept and 14 of them
// used; in long_blank_lines the 9 stands behind 1000 spaces, so the part that is kept is blank and
// the row is empty. no_line_ends is a single line of 180000 characters.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelBadFile,
    ::testing::Values(BadCase{"binary", RandomBytes(40000, 1)},
                      BadCase{"binary_with_line_ends", Repeat(RandomBytes(37, 2) + "\r\n", 700)},
                      BadCase{"no_line_ends", Repeat("1,A,D9F.1", 20000)},
                      BadCase{"only_line_feeds", Repeat("1,A,D\n99999999999999\n", 1000)},
                      BadCase{"very_long_lines", Repeat(std::string(5000, '9') + "\r", 600)},
                      BadCase{"long_blank_lines", Repeat(std::string(1000, ' ') + "9\r\n", 600)},
                      BadCase{"fewer_levels", Join(LevelLines("1,ONE,D", {"99"}))},
                      BadCase{"only_carriage_returns", std::string(3000, '\r')}, BadCase{"empty", ""},
                      BadCase{"ctrl_z", "\x1A\r\n99999\r\n"}),
    ByWhat());

// The two leading spaces are trimmed after the cut, which still leaves far more than 14
// characters. Each row therefore gives a 1, an F and twelve nines.
TEST_F(LevelTest, LongRowsCountBy255CharactersAndStillGiveTheirFirst14Cells) {
  std::vector<std::string> lines =
      LevelLines("1,LONG,N", std::vector<std::string>(16, "  1F" + std::string(400, '9')));
  const auto second = LevelLines("2,NEXT,D", {"2"});
  lines.insert(lines.end(), second.begin(), second.end());
  Load(Join(lines));
  EXPECT_EQ(Row(1), "1F999999999999");
  // 1 + 12 * 9 = 109 hits a row, 1744 in all; the F counts nothing.
  EXPECT_EQ(Form->HitsToClear(), 16 * (1 + 12 * 9));
  // Level 2 is found only if the cut-off rest of a long line is skipped and not counted as further
  // lines.
  F().LoadLevel(2);
  EXPECT_EQ(Form->CurrentLevelName(), "NEXT");
  EXPECT_EQ(Row(1), "2.............");
}

// --- Extraction and deletion of the default file -----------------------------------------

std::string FirstLevelName(const std::string& text) {
  // Up to the first CR, or the whole text when there is none.
  const std::string header = text.substr(0, text.find('\r'));
  return TrimBlanks(FieldOf(header, ",", 2));
}

TEST_F(LevelTest, StartUpReadsTheBuiltInLevelsAndLeavesNoCopy) {
  EXPECT_GT(Form->HitsToClear(), 0);
  EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "PALYAK.DAT"));
}

struct ExtractCase {
  std::string Name;
  // Whether the extracted copy is gone again once the level is loaded.
  bool Deleted;
};

class LevelExtraction : public LevelTest, public ::testing::WithParamInterface<ExtractCase> {};

// A deleted copy has to be extracted anew for each of the three loads, while a kept one is
// extracted once and then read. Going back to level 1 at the end shows that the repeated load
// still finds the right text.
TEST_P(LevelExtraction, ExtractsTheEntryWhenNoFileHasTheName) {
  const ExtractCase& c = GetParam();
  const std::string entry = RealEntry("PALYAK");
  F().LevelFileName = c.Name;
  for (int n : {1, 2, 1}) {
    SCOPED_TRACE(n);
    F().LoadLevel(static_cast<uint8_t>(n));
    EXPECT_EQ(std::filesystem::exists(Dir.Path() / c.Name), !c.Deleted);
    if (n == 1) {
      EXPECT_EQ(Form->CurrentLevelName(), FirstLevelName(entry));
    }
  }
  if (!c.Deleted) {
    // The kept copy equals the archive entry byte for byte.
    EXPECT_EQ(ReadFileBytes(Dir.Path() / c.Name), entry);
    // The copy is what later loads read: it is not extracted again.
    WriteFileBytes(Dir.Path() / c.Name, Join(LevelLines("1,MINE,N")));
    F().LoadLevel(1);
    EXPECT_EQ(Form->CurrentLevelName(), "MINE");
  }
}

// The copy is deleted only under the default name, in capitals or small letters alike. Names that
// merely contain it, or lack its last letter, are kept.
INSTANTIATE_TEST_SUITE_P(Table, LevelExtraction,
                         ::testing::Values(ExtractCase{"PALYAK.DAT", true}, ExtractCase{"Palyak.DAT", true},
                                           ExtractCase{"palyak.dat", true}, ExtractCase{"PaLyAk.DaT", true},
                                           ExtractCase{"Levels.DAT", false}, ExtractCase{"PALYAK.DA", false},
                                           ExtractCase{"PALYAK.DAT.TXT", false},
                                           ExtractCase{"XPALYAK.DAT", false}),
                         [](const auto& info) { return CaseName(info.param.Name); });

class LevelOwnFile : public LevelTest, public ::testing::WithParamInterface<std::string> {};

// The default names are the telling cases: a copy extracted under them is deleted after the load,
// but a file that was there before must survive. It is compared after each load, so a change to
// its content is caught as well.
TEST_P(LevelOwnFile, AFileThatExistsIsReadAndNeverDeleted) {
  const std::string text = Join(LevelLines("1,OWN,D", {"1"})) + Join(LevelLines("2,OWN2,C", {"22"}));
  WriteFileBytes(Dir.Path() / GetParam(), text);
  F().LevelFileName = GetParam();
  for (int n : {1, 2, 1}) {
    F().LoadLevel(static_cast<uint8_t>(n));
    EXPECT_EQ(Form->CurrentLevelName(), n == 1 ? "OWN" : "OWN2");
    EXPECT_EQ(ReadFileBytes(Dir.Path() / GetParam()), text);
  }
}

INSTANTIATE_TEST_SUITE_P(Names, LevelOwnFile, ::testing::Values("PALYAK.DAT", "Palyak.DAT", "Levels.DAT"),
                         [](const auto& info) {
                           // googletest allows only letters, digits and underscores in the names
                           // of cases, so the file names with their dots cannot be used as they
                           // are.
                           return info.param == "PALYAK.DAT"   ? "Default"
                                  : info.param == "Palyak.DAT" ? "DefaultMixedCase"
                                                               : "Other";
                         });

TEST_F(LevelTest, AnOwnDefaultFileIsUsedFromTheFirstLevelStart) {
  // Placed before start-up: the game reads it and leaves it alone.
  Form.reset();
  const std::string text = Join(LevelLines("1,BESIDE,N", {"F1"}));
  WriteFileBytes(Dir.Path() / "PALYAK.DAT", text);
  Start();
  BeginPlay();
  EXPECT_EQ(Form->CurrentLevelName(), "BESIDE");
  EXPECT_EQ(Form->HitsToClear(), 1);
  EXPECT_EQ(ReadFileBytes(Dir.Path() / "PALYAK.DAT"), text);
}

// --- A level file that cannot be read ----------------------------------------------------

TEST_F(LevelTest, AnUnusableLevelFileGivesTheFileErrorAndTheGameGoesOn) {
  BeginPlay();
  QuietField();
  // A folder under the level file's name exists but cannot be opened as a file, so the load fails
  // instead of falling back to the extracted entry.
  std::filesystem::create_directory(Dir.Path() / "Levels.DAT");
  F().LevelFileName = "Levels.DAT";
  // Any place but the starting one, so the return to 207 shows that the paddle was set up before
  // the load failed.
  F().Paddle.X = 301;
  Key(VkAdd, true);
  // The key moves the game on to level 2, and loading that level is what fails within this frame.
  GuardedFrame();
  Key(VkAdd, false);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], FileBox("File access denied.", "Levels.DAT"));
  // The level start stopped at the load: balls, bullets and paddle are set up.
  EXPECT_EQ(Form->CurrentLevel(), 2);
  EXPECT_EQ(F().BallsInPlay, 1);
  EXPECT_EQ(F().Balls[1].X, 333);
  EXPECT_EQ(F().Paddle.X, 207);
  // The failed load does not throw the game back to the title.
  EXPECT_EQ(Form->Mode(), ModePlay);
  const int presents = Backend().Presents;
  // The key is up again, so this frame starts no level and no second box may appear.
  Frame();
  EXPECT_EQ(Backend().Presents, presents + 1) << "the next frame runs normally";
  EXPECT_EQ(Boxes().size(), 1u);
}

}  // namespace
}  // namespace zxtest
