// The level editor on the off-screen platform: painting with the mouse and the keys, undo and
// redo, saving to the exact bytes, test play and back, the checker's findings on screen.
#include <array>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <algorithm>
#include <csignal>
#include <ctime>
#include <set>

#include <cstring>

#include "CaseName.h"
#include "GlyphCell.h"
#include "RulesFixture.h"
#include "base/Files.h"
#include "editor/Editor.h"
#include "formats/Font.h"
#include "levelcheck/LevelCheck.h"
#include "platform/Offscreen.h"
#include "platform/Pad.h"
#include "screens/Screens.h"
#include "shell/Options.h"

namespace zxtest {
namespace {

constexpr int VkCtrl = 17, VkPageUp = 33, VkPageDown = 34, VkLeft = 37, VkUp = 38, VkRight = 39, VkDown = 40,
              VkReturn = 13, VkBack = 8;

std::string Rows(const std::string& row, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += row + "\r\n";
  return out;
}

// Three levels with the oddities a hand-written file has: a header with more than three fields,
// blanks around a name, a line ended by CR alone, a row with a remark after its cells, and text
// after a byte 26 at the end.
const std::string Level1 =
    "x7,ONE,N,extra,stuff\r\n" + Rows("..............", 1) + "11111111111111\r" + Rows("..............", 14);
const std::string Level2 =
    "2, TWO ,C\r" + Rows("..............", 5) + "22222222222222 remark\r\n" + Rows("..............", 10);
const std::string Level3 = "3,THREE,T\r\n" + Rows("..3.......F...", 15) + "..............";
const std::string Tail = "\x1A after the end";
const std::string Quirky = Level1 + Level2 + Level3 + Tail;

class EditorTest : public ::testing::Test {
 protected:
  EditorTest() {
    std::filesystem::copy_file(ZX_WAD_PATH, Dir.Path() / "ZOLBA_PC.WAD");
    WriteFileBytes(Dir.Path() / "StartUp.Ini", "");
  }
  ~EditorTest() override {
    try {
      Editor.reset();
    } catch (const EProgramHalt&) {
    }
  }

  void Open(const std::string& file = "PALYAK.DAT", bool sound = false) {
    auto backend = std::make_unique<TOffscreenBackend>();
    Off = backend.get();
    App = std::make_unique<TApplication>(std::move(backend), "zolbarix");
    if (sound) App->RequestSound(60);
    if (Clock) App->WallClock = Clock;
    Editor = std::make_unique<TEditor>(*App, file);
    ASSERT_FALSE(Editor->Failed());
    ASSERT_TRUE(App->ShowMainForm(EditorCaption));
    E().Game.LoadFontNow();  // the font now, not a second after start
    Frame();
  }
  TEditor& E() { return *Editor; }
  void Frame() { E().Frame(); }
  void Press(int vk) {
    Off->SetKey(vk, true);
    Frame();
    Off->SetKey(vk, false);
    Frame();
  }
  void Ctrl(int vk) {
    Off->SetKey(VkCtrl, true);
    Press(vk);
    Off->SetKey(VkCtrl, false);
    Frame();
  }
  static int CellX(int column) { return 32 * column + 16; }
  static int CellY(int row) { return 16 * (row + 2) + 8; }
  // A stroke of the mouse from cell to cell, one frame per point, then the button released.
  void Stroke(std::initializer_list<std::pair<int, int>> cells, bool left = true) {
    for (auto [c, r] : cells) {
      Off->SetMouse(CellX(c), CellY(r), left, !left);
      Frame();
    }
    Off->SetMouse(Off->Mouse.X, Off->Mouse.Y);
    Frame();
  }
  // Whether the sprite shows somewhere along the paddle's line.
  bool ShownSprite(const std::string& name) {
    const TPictureCollectionItem& item = E().Game.Sprites().Items.Find(name);
    for (int x = 31; x < 480; ++x) {
      bool all = true;
      for (int py = 0; py < item.Picture.Height() && all; ++py)
        for (int px = 0; px < item.Picture.Width() && all; ++px) {
          const TPixel p = item.Picture.Pixel(px, py);
          all = (item.Transparent && p == item.TransparentColor) ||
                Off->LastPicture.Pixel(x + px, 383 + py) == p;
        }
      if (all) return true;
    }
    return false;
  }
  std::string Row(int level, int row) { return E().Doc.Level(level).Rows[static_cast<size_t>(row - 1)]; }

  // The text shown in cells (column, row) onwards, read with the game's font: each cell is the
  // glyph whose ink all matches on a box of one colour, '?' for none.
  std::string ShownText(int column, int row, int length) {
    const char* Alphabet = FontAlphabet;
    const TSurface& font = E().Game.FontBitmap().Surface();
    std::string out;
    for (int i = 0; i < length; ++i) {
      const int x = 16 * (column + i), y = 16 * (row - 1);
      const int g = ReadGlyphCell(font, Off->LastPicture, x, y);
      const char seen = g < 0 ? '?' : Alphabet[g];
      out += seen;
    }
    return out;
  }

  TempDir Dir;
  // The application's wall clock, when a test sets one.
  std::function<std::time_t()> Clock;
  TOffscreenBackend* Off = nullptr;
  std::unique_ptr<TApplication> App;
  std::unique_ptr<TEditor> Editor;
};

TEST_F(EditorTest, TheMouseDragPaintsEveryCellOnItsWayAndTheRightButtonEmpties) {
  WriteFileBytes("PALYAK.DAT", Quirky);
  Open();
  Press('5');
  // Two frames far apart: the cells between are painted too.
  Stroke({{2, 16}, {9, 16}});
  EXPECT_EQ(Row(1, 16), ".55555555.....");
  Stroke({{1, 10}, {5, 14}});
  EXPECT_EQ(Row(1, 10), "5.............");
  EXPECT_EQ(Row(1, 12), "..5...........");
  EXPECT_EQ(Row(1, 14), "....5.........");
  Stroke({{3, 2}, {4, 2}}, false);
  EXPECT_EQ(Row(1, 2), "11..1111111111");
  EXPECT_EQ(E().Undo.size(), 3u) << "one undo step per stroke";
  // The wall shows the painted cells with the game's own sprites.
  const auto& grey = E().Game.Sprites().Items.Find("t_szurke");
  for (int c = 2; c <= 9; ++c)
    for (int y = 0; y < 16; ++y)
      ASSERT_EQ(Off->LastPicture.Pixel(32 * c + 8, 16 * 18 + y), grey.Picture.Pixel(8, y)) << "column " << c;
  // A press outside the wall paints nothing, even when the pointer then moves onto it.
  Off->SetMouse(600, 300, true);
  Frame();
  Off->SetMouse(CellX(1), CellY(1), true);
  Frame();
  Off->SetMouse(CellX(1), CellY(1));
  Frame();
  EXPECT_EQ(Row(1, 1), "..............");
}

// F1 opens the help in the editor too; the keys pressed on it stay its own: the Escape that
// closes it never reaches the editor, which would end.
TEST_F(EditorTest, TheHelpOpensOnF1AndTheEscapeThatClosesItStaysItsOwn) {
  Open("MY.DAT");
  TScreenSettings settings;
  settings.HelpAnywhere = true;
  TScreens screens(*App, E().Game, settings);
  screens.Attach();
  const auto tap = [this](int vk) {
    Off->SetKey(vk, true);
    E().Game.FrameTimer().OnTimer(1);
    Off->SetKey(vk, false);
    E().Game.FrameTimer().OnTimer(1);
  };
  tap(HelpKeyCode);
  ASSERT_EQ(screens.Page(), TScreens::TPage::Help);
  tap(39);
  EXPECT_EQ(screens.HelpPage(), 1);
  tap(VkEscape);
  EXPECT_EQ(screens.Page(), TScreens::TPage::None);
  for (int i = 0; i < 5; ++i) E().Game.FrameTimer().OnTimer(1);
  EXPECT_FALSE(App->Terminated()) << "the editor took the help's Escape";
  EXPECT_EQ(E().CursorColumn, 1) << "the editor took the help's Right";
}

TEST_F(EditorTest, TheKeysChooseTheCodeMoveTheCursorAndPaint) {
  WriteFileBytes("PALYAK.DAT", Quirky);
  Open();
  struct Case {
    int Key;
    char Code;
  };
  const Case cases[] = {{'1', '1'}, {'9', '9'}, {'F', 'F'}, {190, '.'}, {103, '7'}, {110, '.'}, {'3', '3'}};
  for (const Case& k : cases) {
    Press(k.Key);
    EXPECT_EQ(E().Code, k.Code) << "key " << k.Key;
  }
  // From the top-left cell: right twice, down three times, and the edges hold the cursor.
  Press(VkLeft);
  Press(VkUp);
  Press(VkRight);
  Press(VkRight);
  for (int i = 0; i < 3; ++i) Press(VkDown);
  Press(VkSpace);
  EXPECT_EQ(Row(1, 4), "..3...........");
  Press('F');
  Press(VkDown);
  Press(VkSpace);
  EXPECT_EQ(Row(1, 5), "..F...........");
  Press(46);  // Delete
  EXPECT_EQ(Row(1, 5), "..............");
  // A held arrow key moves on by itself after a while.
  Off->SetKey(VkRight, true);
  for (int i = 0; i < 60; ++i) Frame();
  Off->SetKey(VkRight, false);
  Frame();
  EXPECT_EQ(E().CursorColumn, 14);
}

// Presses too short for any frame to see the key down, several in one frame: each acts, in the
// order they came, with the Ctrl that was held at its own press.
TEST_F(EditorTest, EveryPressActsInItsOrderHoweverShortAndManyAFrameHolds) {
  WriteFileBytes("PALYAK.DAT", Quirky);
  Open();
  for (int i = 0; i < 20; ++i) {
    // A change and Ctrl+S, all between two frames.
    Off->PressKey(i % 2 ? '2' : '3');
    Off->PressKey(VkSpace);
    Off->SetKey(VkCtrl, true);
    Off->PressKey('S');
    Off->SetKey(VkCtrl, false);
    Frame();
    ASSERT_EQ(E().Status, "SAVED") << "press " << i;
    EXPECT_EQ(ReadFileBytes("PALYAK.DAT"), E().Doc.Bytes()) << "press " << i;
    EXPECT_EQ(Row(1, 1)[0], i % 2 ? '2' : '3');
  }
  // Three arrows and a digit in one frame.
  for (int vk : {VkRight, VkRight, VkDown, int{'7'}}) Off->PressKey(vk);
  Frame();
  EXPECT_EQ(E().CursorColumn, 3);
  EXPECT_EQ(E().CursorRow, 2);
  EXPECT_EQ(E().Code, '7');
}

// In a name every key that types is a letter: M (the sound's key elsewhere) and the keys of the
// editor's commands (N, E, T, the digits that choose a code) among them.
TEST_F(EditorTest, InANameMAndTheCommandsKeysAreLetters) {
  WriteFileBytes("PALYAK.DAT", Quirky);
  Open("PALYAK.DAT", true);
  ASSERT_TRUE(App->SoundOpen());
  Press('N');
  ASSERT_TRUE(E().EditingName);
  for (int i = 0; i < 5; ++i) Press(VkBack);
  for (int vk : {'M', 'A', 'Z', 'E'}) Off->PressKey(vk);
  Frame();
  EXPECT_EQ(E().Doc.Level(1).Name, "MAZE");
  EXPECT_FALSE(App->SoundMuted());
  Press(VkReturn);
  Press('N');
  for (int i = 0; i < 5; ++i) Press(VkBack);
  for (int vk : {'T', 'E', 'N', '1'}) Press(vk);
  EXPECT_EQ(E().Doc.Level(1).Name, "TEN1");
  EXPECT_EQ(E().Code, '1') << "the digit typed, it chose no code";
  EXPECT_FALSE(E().Testing);
  Press(VkReturn);
  // Outside a name M is the sound's again, and only that.
  Press('M');
  EXPECT_TRUE(App->SoundMuted());
  EXPECT_EQ(E().Doc.Level(1).Name, "TEN1");
}

// The pad in the editor: the d-pad moves the cursor, A paints, Back asks to quit when changes
// are unsaved, Back says no and Start says yes.
TEST_F(EditorTest, ThePadMovesTheCursorPaintsAndAnswers) {
  WriteFileBytes("PALYAK.DAT", Quirky);
  Open();
  Off->Pad.Attached = true;
  const auto tap = [this](int b) {
    Off->Pad.Buttons[b] = true;
    Frame();
    Off->Pad.Buttons[b] = false;
    Frame();
  };
  Press('5');
  tap(PadDpRight);
  tap(PadDpRight);
  tap(PadDpDown);
  tap(PadDpDown);
  tap(PadDpLeft);
  EXPECT_EQ(E().CursorColumn, 2);
  EXPECT_EQ(E().CursorRow, 3);
  tap(PadA);
  EXPECT_EQ(Row(1, 3), ".5............");
  tap(PadBack);
  ASSERT_TRUE(E().AskingToQuit);
  tap(PadBack);
  EXPECT_FALSE(E().AskingToQuit);
  EXPECT_FALSE(App->Terminated());
  tap(PadBack);
  tap(PadStart);
  EXPECT_TRUE(App->Terminated());
}

TEST_F(EditorTest, UndoAndRedoRetraceEveryStepAcrossLevels) {
  WriteFileBytes("PALYAK.DAT", Quirky);
  Open();
  const std::string original = E().Doc.Bytes();
  ASSERT_EQ(original, Quirky) << "an unedited file comes out as it went in";
  std::vector<std::string> states{original};
  Press('4');
  for (int i = 1; i <= 14; ++i) {
    E().Paint(i, 7, '4');
    states.push_back(E().Doc.Bytes());
  }
  Press(VkPageUp);
  E().CycleEnemy();
  states.push_back(E().Doc.Bytes());
  Stroke({{1, 1}, {14, 1}});
  states.push_back(E().Doc.Bytes());
  for (size_t i = states.size() - 1; i > 0; --i) {
    Ctrl('Z');
    ASSERT_EQ(E().Doc.Bytes(), states[i - 1]) << "undo to state " << i - 1;
  }
  EXPECT_FALSE(E().Doc.Changed());
  EXPECT_EQ(E().LevelNo, 1) << "undo shows the level it changes";
  Ctrl('Z');
  EXPECT_EQ(E().Doc.Bytes(), original) << "nothing more to undo";
  for (size_t i = 1; i < states.size(); ++i) {
    Ctrl('Y');
    ASSERT_EQ(E().Doc.Bytes(), states[i]) << "redo to state " << i;
  }
  EXPECT_EQ(E().LevelNo, 2);
  // A new edit after an undo drops what could have been redone.
  Ctrl('Z');
  E().Paint(5, 5, '9');
  Ctrl('Y');
  EXPECT_EQ(Row(2, 1), "..............");
  EXPECT_EQ(Row(2, 5), "....9.........");
}

TEST_F(EditorTest, SavingRewritesOnlyTheEditedLevelAndKeepsThePreviousFile) {
  WriteFileBytes("PALYAK.DAT", Quirky);
  Open();
  Press('5');
  Stroke({{2, 16}});
  // The name and the enemy: the first header field and the fields after the enemy stay.
  Press('N');
  for (int i = 0; i < 3; ++i) Press(VkBack);
  for (int vk : {int{'A'}, int{'B'}, 187, int{'1'}, int{'2'}, int{'3'}, int{'4'}}) Press(vk);
  Press(VkReturn);
  Press('E');
  EXPECT_EQ(E().Doc.Level(1).Name, "AB=12") << "five characters at the most";
  Ctrl('S');
  // The status line shows what the font can draw, whole (a file name's dot it cannot).
  EXPECT_EQ(ShownText(2, 20, 28), "SAVED" + std::string(23, ' '));
  EXPECT_FALSE(E().Doc.Changed());

  const std::string edited = "x7,AB=12,D,extra,stuff\r\n" + Rows("..............", 1) + "11111111111111\r\n" +
                             Rows("..............", 13) + ".5............\r\n";
  EXPECT_EQ(ReadFileBytes("PALYAK.DAT"), edited + Level2 + Level3 + Tail);
  EXPECT_EQ(ReadFileBytes("PALYAK.DAT.bak"), Quirky);
  EXPECT_FALSE(std::filesystem::exists("PALYAK.DAT.tmp"));

  // The checker passes the saved level, and the game loads exactly the painted cells.
  const levelcheck::FileReport report = levelcheck::CheckLevelText(ReadFileBytes("PALYAK.DAT"));
  EXPECT_TRUE(report.levels[0].problems.empty()) << levelcheck::FormatReport(report);
  TApplication gameApp(std::make_unique<TOffscreenBackend>(), "zolbarix");
  TForm1 game(gameApp);
  ASSERT_FALSE(game.StartupFailed);
  game.LoadLevel(1);
  EXPECT_EQ(game.LevelName, "AB=12");
  EXPECT_EQ(game.EnemyKind, 1);
  for (int r = 1; r <= 16; ++r)
    for (int c = 1; c <= 14; ++c) {
      const char code = E().Doc.Level(1).Cell(c, r);
      const TTegla& cell = game.Bricks[c][r];
      ASSERT_EQ(cell.State, code == '.' ? CellEmpty : CellBreakable) << c << "," << r;
      ASSERT_EQ(cell.Hits, code == '.' ? 0 : code - '0') << c << "," << r;
    }
  EXPECT_EQ(game.Bricks[2][16].Sprite, "t_szurke");
}

TEST(LevelDoc, ARenamedLevelKeepsWhatItCanOfItsHeader) {
  struct Case {
    std::string Header, Saved;
  };
  const Case cases[] = {
      {"x7,ONE,N,extra,stuff", "x7,AB,N,extra,stuff"},
      {"x7 , ONE , D", "x7 ,AB,D"},
      // One comma: the game takes the whole header as the enemy field, which is no enemy.
      {"RT,N", "RT,AB,"},
      // No comma: the whole header is the name and the enemy field; it was no header.
      {"garbage", "1,AB,garbage"},
      // A first field that would push the name out of the 255 characters the game reads (it
      // sees the name "A" and no enemy here).
      {std::string(252, 'x') + ",A,C", "1,AB,"},
  };
  for (const Case& k : cases) {
    TLevelDoc doc;
    doc.Load(k.Header + "\r\n" + Rows("..............", 15) + "11111111111111\r\n");
    TDocLevel level = doc.Level(1);
    level.Name = "AB";
    doc.SetLevel(1, level);
    const std::string saved = doc.Bytes();
    EXPECT_EQ(saved.substr(0, saved.find('\r')), k.Saved) << k.Header.substr(0, 20);
    TLevelDoc again;
    again.Load(saved);
    EXPECT_EQ(again.Level(1).Name, "AB");
  }
}

TEST_F(EditorTest, ANewFileStartsFromTheBuiltInLevelsAndLevelsAreAddedPastTheLast) {
  std::filesystem::remove("StartUp.Ini");  // the editor needs no settings
  Open("MY.DAT");
  EXPECT_EQ(E().Doc.Bytes(), RealEntry("PALYAK"));
  EXPECT_EQ(ShownText(33, 14, 7), "NEW    ");
  Ctrl('S');
  EXPECT_EQ(ReadFileBytes("MY.DAT"), RealEntry("PALYAK")) << "saved unedited: the built-in levels";
  EXPECT_FALSE(std::filesystem::exists("MY.DAT.bak")) << "no previous version to keep";
  EXPECT_EQ(ShownText(33, 14, 7), "SAVED  ");

  // A file of one level: Page Up shows a new level 2, but no level 3 until level 2 holds a brick.
  WriteFileBytes("ONE.DAT", Level1);
  Editor.reset();
  Open("ONE.DAT");
  Press(VkPageUp);
  Press(VkPageUp);
  EXPECT_EQ(E().LevelNo, 2);
  EXPECT_EQ(ShownText(8, 21, 11), "A NEW LEVEL");
  Press(107);  // keypad +
  EXPECT_EQ(E().LevelNo, 2);
  E().Paint(1, 16, '1');
  Press(107);
  EXPECT_EQ(E().LevelNo, 3);
  Press(VkPageDown);
  Press(109);  // keypad -
  Press(109);
  EXPECT_EQ(E().LevelNo, 1);
  Ctrl('S');
  EXPECT_EQ(ReadFileBytes("ONE.DAT"),
            Level1 + "2,,N\r\n" + Rows("..............", 15) + "1.............\r\n");
}

TEST_F(EditorTest, TestPlayPlaysTheLevelAsItStandsAndEscapeComesBackToItUnchanged) {
  WriteFileBytes("PALYAK.DAT", Quirky);
  Open();
  E().Paint(7, 12, '9');
  const TDocLevel before = E().Doc.Level(1);
  const size_t steps = E().Undo.size();
  Press('T');
  ASSERT_TRUE(E().Testing);
  TForm1& f = Rules(E().Game);
  EXPECT_EQ(f.GameMode, ModePlay);
  EXPECT_TRUE(f.UnlimitedLives);
  EXPECT_EQ(f.Bricks[7][12].Hits, 9) << "the unsaved edit is played";
  EXPECT_EQ(f.HitsLeft, 14 + 9);
  for (int i = 0; i < 5; ++i) Frame();
  // Bricks broken in play ...
  f.HitBrick(1, 2);
  f.HitBrick(7, 12);
  Frame();
  ASSERT_TRUE(E().Testing);
  EXPECT_TRUE(ShownSprite("u_normal") || ShownSprite("u_fire") || ShownSprite("u_szeles"));
  Press(VkEscape);
  EXPECT_FALSE(E().Testing);
  EXPECT_FALSE(App->Terminated()) << "the Escape of the test does not leave the editor";
  // ... are back, and the level, its history and the file are as they were.
  EXPECT_EQ(E().Doc.Level(1), before);
  EXPECT_EQ(E().Undo.size(), steps);
  EXPECT_EQ(f.Bricks[1][2].State, CellBreakable);
  EXPECT_EQ(f.Bricks[7][12].Hits, 9);
  EXPECT_EQ(ReadFileBytes("PALYAK.DAT"), Quirky);
  EXPECT_EQ(ShownText(34, 1, 5), "LEVEL");
  Frame();
  EXPECT_FALSE(App->Terminated());

  // Clearing the level ends the test too.
  Press('T');
  for (int c = 1; c <= 14; ++c) f.HitBrick(c, 2);
  for (int i = 0; i < 9; ++i) f.HitBrick(7, 12);
  Frame();
  EXPECT_FALSE(E().Testing);
  EXPECT_EQ(E().Status, "LEVEL CLEARED");
  EXPECT_EQ(E().LevelNo, 1);
}

TEST_F(EditorTest, TheCheckersFindingsShowAsYouEdit) {
  WriteFileBytes("PALYAK.DAT", "1,BAD,x\r\n" + Rows("..............", 7) + "......1.......\r\n" +
                                   Rows("..............", 8));
  Open();
  EXPECT_EQ(ShownText(2, 21, 15), "CHECK 1 PROBLEM");
  EXPECT_EQ(ShownText(2, 22, 24), "NO ENEMY LETTER  PRESS E");
  Press('E');
  EXPECT_EQ(ShownText(2, 21, 8), "CHECK OK");
  // Walled in by unbreakable bricks: the finding, and the cell marked on the wall.
  Press('F');
  for (auto [c, r] : {std::pair{6, 8}, {8, 8}, {7, 7}, {7, 9}}) E().Paint(c, r, 'F');
  ASSERT_EQ(E().Report.problems.size(), 1u);
  EXPECT_EQ(E().Report.problems[0].kind, levelcheck::ProblemKind::WalledOff);
  EXPECT_EQ(E().WalledOff, (std::vector<std::pair<int, int>>{{7, 8}}));
  Frame();
  EXPECT_EQ(ShownText(2, 22, 20), "1 BRICK WALLED OFF  ");
  EXPECT_EQ(Off->LastPicture.Pixel(32 * 7 + 4, 16 * 10 + 4), 0xFF3030u);
  Ctrl('Z');
  EXPECT_EQ(ShownText(2, 21, 8), "CHECK OK");
  Stroke({{7, 8}}, false);
  EXPECT_EQ(ShownText(2, 22, 16), "NOTHING TO BREAK");
  EXPECT_EQ(ShownText(34, 17, 5), "    0");
}

TEST_F(EditorTest, LeavingWithUnsavedChangesAsksAndTheCloseBoxKeepsThem) {
  WriteFileBytes("PALYAK.DAT", Quirky);
  Open();
  E().Paint(1, 1, '2');
  Press(VkEscape);
  EXPECT_TRUE(E().AskingToQuit);
  EXPECT_FALSE(App->Terminated());
  // The whole question, Y and N included, fits on the line under the wall.
  EXPECT_EQ(ShownText(2, 20, 28), "NOT SAVED  QUIT  Y OR N     ");
  Press('N');
  EXPECT_FALSE(E().AskingToQuit);
  Press(VkEscape);
  Press('Y');
  EXPECT_TRUE(App->Terminated());
  E().Finish();
  EXPECT_FALSE(std::filesystem::exists("PALYAK.DAT.unsaved")) << "the player chose to drop them";

  Editor.reset();
  Open();
  E().Paint(1, 1, '2');
  const std::string changed = E().Doc.Bytes();
  Off->CloseBoxPressed = true;
  EXPECT_FALSE(App->ProcessOnce());
  E().Finish();
  EXPECT_EQ(ReadFileBytes("PALYAK.DAT"), Quirky);
  EXPECT_EQ(ReadFileBytes("PALYAK.DAT.unsaved"), changed);

  // Nothing changed: Escape leaves at once.
  Editor.reset();
  Open();
  Press(VkEscape);
  EXPECT_TRUE(App->Terminated());
}

TEST_F(EditorTest, CtrlQAsksAsEscapeDoesFromTheEditorAndFromTestPlay) {
  WriteFileBytes("PALYAK.DAT", Quirky);
  Open();
  E().Paint(1, 1, '2');
  Off->QuitPresses = 1;
  EXPECT_TRUE(App->ProcessOnce());
  EXPECT_TRUE(E().AskingToQuit);
  EXPECT_FALSE(App->Terminated());
  Press('N');
  EXPECT_FALSE(E().AskingToQuit);
  // In test play it comes back to the editor with the level as it was, and asks.
  Press('T');
  ASSERT_TRUE(E().Testing);
  Off->QuitPresses = 1;
  EXPECT_TRUE(App->ProcessOnce());
  EXPECT_FALSE(E().Testing);
  EXPECT_TRUE(E().AskingToQuit);
  Frame();
  EXPECT_EQ(ShownText(2, 20, 28), "NOT SAVED  QUIT  Y OR N     ");
  Press('Y');
  EXPECT_TRUE(App->Terminated());

  // Nothing changed: Ctrl+Q leaves at once.
  Editor.reset();
  Open();
  Off->QuitPresses = 1;
  EXPECT_FALSE(App->ProcessOnce());
  EXPECT_TRUE(App->Terminated());
}

TEST_F(EditorTest, AFailedSaveNamesTheFileAndKeepsTheChanges) {
  std::filesystem::create_directory("LOCKED");
  WriteFileBytes("LOCKED/L.DAT", Quirky);
  Open("LOCKED/L.DAT");
  E().Paint(3, 3, '3');
  std::filesystem::permissions("LOCKED",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool canWriteAnyway = ::access("LOCKED", W_OK) == 0;  // root writes anyway
  if (!canWriteAnyway) {
    Ctrl('S');
    ASSERT_EQ(Off->BoxTexts.size(), 1u);
    EXPECT_NE(Off->BoxTexts[0].find("Cannot save LOCKED/L.DAT: "), std::string::npos) << Off->BoxTexts[0];
    EXPECT_TRUE(E().Doc.Changed());
    EXPECT_EQ(ReadFileBytes("LOCKED/L.DAT"), Quirky);
  }
  std::filesystem::permissions("LOCKED", std::filesystem::perms::owner_all);
  // A file that is a directory cannot be saved either, and the editor says which.
  std::filesystem::create_directory("DIR.DAT");
  E().FileName = "DIR.DAT";
  EXPECT_FALSE(E().Save());
  EXPECT_NE(Off->BoxTexts.back().find("Cannot save DIR.DAT: Is a directory"), std::string::npos);
  EXPECT_TRUE(E().Doc.Changed());
  E().FileName = "LOCKED/L.DAT";
  EXPECT_TRUE(E().Save());
  EXPECT_EQ(ReadFileBytes("LOCKED/L.DAT.bak"), Quirky);
}

#ifndef _WIN32
// In a folder where no file may be renamed or removed (chattr +a) the save writes in place: the
// backup first, then the file. A disk that fills while the file is written leaves it cut, and the
// backup is then the last whole version: a retry never makes the backup from the cut file.
TEST_F(EditorTest, AnAppendOnlyFolderSavesInPlaceAndAFailedSaveKeepsTheLastWholeVersion) {
  std::filesystem::create_directory("AO");
  WriteFileBytes("AO/L.DAT", Quirky);
  zxharness::TAppendOnlyFolder appendOnly(Dir.Path() / "AO");
  if (!appendOnly.Set())
    GTEST_SKIP() << "cannot make an append-only folder here (needs root and a file system with chattr +a)";
  Open("AO/L.DAT");
  const auto folder = [] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("AO"))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  E().Paint(1, 1, '2');
  ASSERT_TRUE(E().Save()) << Off->BoxTexts.back();
  const std::string first = E().Doc.Bytes();
  EXPECT_EQ(ReadFileBytes("AO/L.DAT"), first);
  EXPECT_EQ(ReadFileBytes("AO/L.DAT.bak"), Quirky);
  EXPECT_EQ(folder(), (std::vector<std::string>{"L.DAT", "L.DAT.bak"})) << "no temporary stays";
  E().Paint(2, 1, '3');
  const std::string second = E().Doc.Bytes();
  // The backup is written whole, then the disk is full 100 bytes into the file.
  InjectFileFault(TFileOp::Write, ENOSPC, first.size() + 100);
  EXPECT_FALSE(E().Save());
  EXPECT_EQ(ReadFileBytes("AO/L.DAT.bak"), first);
  EXPECT_EQ(ReadFileBytes("AO/L.DAT").size(), 100u);
  // Retried on the full disk, and again once there is room.
  InjectFileFault(TFileOp::Write, ENOSPC, 50);
  EXPECT_FALSE(E().Save());
  EXPECT_EQ(ReadFileBytes("AO/L.DAT.bak"), first) << "the backup was made from the cut file";
  ClearFileFault();
  ASSERT_TRUE(E().Save()) << Off->BoxTexts.back();
  EXPECT_EQ(ReadFileBytes("AO/L.DAT"), second);
  EXPECT_EQ(ReadFileBytes("AO/L.DAT.bak"), first);
  // The next save has a whole file to keep again.
  E().Paint(3, 1, '4');
  ASSERT_TRUE(E().Save());
  EXPECT_EQ(ReadFileBytes("AO/L.DAT.bak"), second);
  EXPECT_EQ(folder(), (std::vector<std::string>{"L.DAT", "L.DAT.bak"}));
}

// The temporaries a killed run left (a save killed in the middle) go at the next start of the
// editor, beside the file it edits and in the game's folder; those of a run still going, and
// those too young to be sure no other machine's copy is saving through them, stay.
TEST_F(EditorTest, TheTemporariesOfKilledRunsGoAtTheNextStart) {
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = ".zolbarix-" + std::to_string(gone) + "-3.tmp";
  const std::string alive = ".zolbarix-" + std::to_string(::getppid()) + "-4.tmp";
  std::filesystem::create_directory("LEVELS");
  for (const std::string& name : {dead, alive, std::string(".zolbarix-x-3.tmp"), dead + ".mine"}) {
    WriteFileBytes(name, "part of a save");
    WriteFileBytes("LEVELS/" + name, "part of a save");
  }
  WriteFileBytes("LEVELS/L.DAT", Quirky);
  const auto names = [](const std::string& in) {
    std::set<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(in))
      if (e.path().filename().string().rfind(".zolbarix-", 0) == 0)
        found.insert(e.path().filename().string());
    return found;
  };
  const std::set<std::string> kept = {alive, ".zolbarix-x-3.tmp", dead + ".mine"};
  const std::time_t now = std::time(nullptr);
  Clock = [now] { return now + StaleTemporaryAge - 60; };
  Open("LEVELS/L.DAT");
  EXPECT_EQ(names("LEVELS").count(dead), 1u) << "a temporary younger than a quarter of an hour went";
  Editor.reset();
  Clock = [now] { return now + StaleTemporaryAge + 60; };
  Open("LEVELS/L.DAT");
  EXPECT_EQ(names("LEVELS"), kept);
  EXPECT_EQ(names("."), kept);
}
#endif

TEST_F(EditorTest, AnUnreadableFileStopsTheEditorWithItsName) {
  std::filesystem::create_directory("A.DAT");
  auto backend = std::make_unique<TOffscreenBackend>();
  TOffscreenBackend* off = backend.get();
  TApplication app(std::move(backend), "zolbarix");
  TEditor editor(app, "A.DAT");
  EXPECT_TRUE(editor.Failed());
  ASSERT_EQ(off->BoxTexts.size(), 1u);
  EXPECT_EQ(off->BoxTexts[0], "Cannot read A.DAT: Is a directory.");
}

// A file with LF line ends: the warning names it, and the editor says its rows were not read.
TEST_F(EditorTest, AFileOfLoneLineFeedsIsNamedAndSaidOnScreen) {
  WriteFileBytes("LF.DAT", "1,LF,N\n" + Rows(std::string(14, '1'), 1).substr(0, 14) + "\n");
  testing::internal::CaptureStderr();
  Open("LF.DAT");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("zolbarix: LF.DAT: holds line feeds without a carriage return"), std::string::npos)
      << err;
  EXPECT_EQ(err.find("PALYAK.DAT"), std::string::npos) << err;
  EXPECT_EQ(ShownText(2, 20, 27), "LF LINE ENDS  ROWS NOT READ");
  EXPECT_EQ(ShownText(33, 14, 7), "LF ENDS");
}

// --- What the editor leaves alone, keeps and refuses -----------------------------------------

// The names in the folder, sorted.
std::vector<std::string> FolderNames() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("."))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A name beside the level file that an editor once wrote to, holding something of the player's.
struct PlayersThing {
  const char* Name;
  enum { LinkOutside, OwnFile, Folder } Kind;
};

class EditorLeavesThePlayersThings : public EditorTest, public ::testing::WithParamInterface<PlayersThing> {
 protected:
  void SetUp() override {
    WriteFileBytes("PALYAK.DAT", Quirky);
    Outside = Dir.Path().parent_path() / ("zolbarix-victim-" + std::to_string(::getpid()));
    WriteFileBytes(Outside, "outside");
    switch (GetParam().Kind) {
      case PlayersThing::LinkOutside: {
        std::error_code noLinks;
        std::filesystem::create_symlink(Outside, GetParam().Name, noLinks);
        if (noLinks) GTEST_SKIP() << "this system's runtime makes no links";
        break;
      }
      case PlayersThing::OwnFile: WriteFileBytes(GetParam().Name, "mine"); break;
      case PlayersThing::Folder: std::filesystem::create_directory(GetParam().Name); break;
    }
  }
  void TearDown() override { std::filesystem::remove(Outside); }
  void ExpectLeftAlone() {
    const std::string name = GetParam().Name;
    EXPECT_EQ(ReadFileBytes(Outside), "outside");
    switch (GetParam().Kind) {
      case PlayersThing::LinkOutside: EXPECT_EQ(std::filesystem::read_symlink(name), Outside); break;
      case PlayersThing::OwnFile: EXPECT_EQ(ReadFileBytes(name), "mine"); break;
      case PlayersThing::Folder: EXPECT_TRUE(std::filesystem::is_directory(name)); break;
    }
  }
  std::filesystem::path Outside;
};

TEST_P(EditorLeavesThePlayersThings, ASaveAndTheCloseBoxWriteBesideThem) {
  Open();
  E().Paint(1, 1, '2');
  const std::string changed = E().Doc.Bytes();
  const std::string name = GetParam().Name;
  std::vector<std::string> expected = {"LOG_FILE.TXT", "PALYAK.DAT", "StartUp.Ini", "ZOLBA_PC.WAD", name};
  if (name == "PALYAK.DAT.unsaved") {
    // The close box with unsaved changes: they go under the next free name, said on stderr.
    Off->CloseBoxPressed = true;
    EXPECT_FALSE(App->ProcessOnce());
    testing::internal::CaptureStderr();
    E().Finish();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zolbarix: the changes that were not saved are in PALYAK.DAT.unsaved-2\n");
    EXPECT_EQ(ReadFileBytes("PALYAK.DAT.unsaved-2"), changed);
    EXPECT_EQ(ReadFileBytes("PALYAK.DAT"), Quirky);
    expected.push_back("PALYAK.DAT.unsaved-2");
  } else {
    Ctrl('S');
    EXPECT_EQ(E().Status, "SAVED");
    EXPECT_EQ(ReadFileBytes("PALYAK.DAT"), changed);
    EXPECT_EQ(ReadFileBytes("PALYAK.DAT.bak"), Quirky);
    EXPECT_FALSE(std::filesystem::is_symlink("PALYAK.DAT"));
    EXPECT_FALSE(std::filesystem::is_symlink("PALYAK.DAT.bak"));
    expected.push_back("PALYAK.DAT.bak");
  }
  EXPECT_TRUE(Off->BoxTexts.empty()) << Off->BoxTexts[0];
  ExpectLeftAlone();
  // Nothing else: the temporaries went.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderNames(), expected);
}

std::string PlayersThingName(const ::testing::TestParamInfo<PlayersThing>& info) {
  static const char* const kinds[] = {"LinkOutside", "OwnFile", "Folder"};
  return CaseName(info.param.Name) + "_" + kinds[info.param.Kind];
}

INSTANTIATE_TEST_SUITE_P(Names, EditorLeavesThePlayersThings,
                         ::testing::Values(PlayersThing{"PALYAK.DAT.tmp", PlayersThing::LinkOutside},
                                           PlayersThing{"PALYAK.DAT.bak.tmp", PlayersThing::LinkOutside},
                                           PlayersThing{"PALYAK.DAT.tmp", PlayersThing::OwnFile},
                                           PlayersThing{"PALYAK.DAT.tmp", PlayersThing::Folder},
                                           PlayersThing{"PALYAK.DAT.unsaved", PlayersThing::OwnFile},
                                           PlayersThing{"PALYAK.DAT.unsaved", PlayersThing::LinkOutside},
                                           PlayersThing{"PALYAK.DAT.unsaved", PlayersThing::Folder}),
                         PlayersThingName);

// POSIX permission bits (Windows keeps one read-only bit: tests/windows/WindowsFilesTest.cpp).
#ifndef _WIN32
class EditorKeepsTheMode : public EditorTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(EditorKeepsTheMode, OfTheSavedFileAndItsBackup) {
  WriteFileBytes("PALYAK.DAT", Quirky);
  const auto mode = static_cast<std::filesystem::perms>(GetParam());
  std::filesystem::permissions("PALYAK.DAT", mode);
  Open();
  E().Paint(1, 1, '2');
  EXPECT_TRUE(E().Save());
  EXPECT_EQ(std::filesystem::status("PALYAK.DAT").permissions(), mode);
  EXPECT_EQ(std::filesystem::status("PALYAK.DAT.bak").permissions(), mode);
  // Saved again from a file of another mode: the backup takes the old file's.
  std::filesystem::permissions("PALYAK.DAT",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  E().Paint(1, 1, '3');
  EXPECT_TRUE(E().Save());
  EXPECT_EQ(std::filesystem::status("PALYAK.DAT.bak").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

INSTANTIATE_TEST_SUITE_P(Modes, EditorKeepsTheMode, ::testing::Values(0444u, 0600u, 0640u, 0755u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                           char name[16];
                           std::snprintf(name, sizeof name, "mode%04o", info.param);
                           return std::string(name);
                         });
#endif

// A level file that is no regular file, or larger than the game reads, is refused at once.
struct OddLevelFile {
  const char* What;
  std::function<void()> Make;
  const char* Said;
};

class EditorRefusesTheLevelFile : public EditorTest, public ::testing::WithParamInterface<OddLevelFile> {};

TEST_P(EditorRefusesTheLevelFile, AtOnceNamingItAndWhy) {
  GetParam().Make();
  auto backend = std::make_unique<TOffscreenBackend>();
  TOffscreenBackend* off = backend.get();
  TApplication app(std::move(backend), "zolbarix");
  TEditor editor(app, "PALYAK.DAT");
  EXPECT_TRUE(editor.Failed());
  ASSERT_EQ(off->BoxTexts.size(), 1u);
  EXPECT_EQ(off->BoxTexts[0].rfind(std::string("Cannot read PALYAK.DAT: ") + GetParam().Said, 0), 0u)
      << off->BoxTexts[0];
  EXPECT_FALSE(std::filesystem::exists("PALYAK.DAT.unsaved"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EditorRefusesTheLevelFile,
    ::testing::Values(
#ifndef _WIN32  // no FIFOs, and no links the runtime can make
        OddLevelFile{"Fifo", [] { ASSERT_EQ(::mkfifo("PALYAK.DAT", 0600), 0); }, "is a FIFO"},
        OddLevelFile{"LinkToDevZero", [] { std::filesystem::create_symlink("/dev/zero", "PALYAK.DAT"); },
                     "is a character device"},
#endif
        OddLevelFile{"Folder", [] { std::filesystem::create_directory("PALYAK.DAT"); }, "Is a directory"},
        OddLevelFile{"SparseOverTheLimit",
                     [] {
                       std::filesystem::resize_file((WriteFileBytes("PALYAK.DAT", ""), "PALYAK.DAT"),
                                                    MaxTextFileSize + 1);
                     },
                     "holds 67108865 bytes"}),
    [](const ::testing::TestParamInfo<OddLevelFile>& info) { return std::string(info.param.What); });

// A signal while changes are not saved: they are kept as the close box keeps them, and the
// program ends by the signal. A signal in the middle of a save leaves no temporary behind.
// (POSIX signals in a forked copy: not in the Windows build.)
#ifndef _WIN32
struct EditorSignal {
  const char* What;
  int Signal;
  bool DuringSave;
  // The signals that follow the first at once (a desktop session's end, a double Ctrl+C).
  std::vector<int> Then = {};
  // Another window has the focus: the frame timer stands still.
  bool InTheBackground = false;
};

class EditorSignals : public EditorTest, public ::testing::WithParamInterface<EditorSignal> {};

TEST_P(EditorSignals, KeepTheChangesAndLeaveNoTemporary) {
  WriteFileBytes("PALYAK.DAT", Quirky);
  Open();
  E().Paint(1, 1, '2');
  const std::string changed = E().Doc.Bytes();
  const EditorSignal c = GetParam();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    InstallSignalCleanup();
    Off->Focused = !c.InTheBackground;
    if (c.DuringSave) {
      InjectFileSignal(TFileOp::Sync, c.Signal);
      E().Save();
    } else {
      ::raise(c.Signal);
      for (int sig : c.Then) ::raise(sig);
    }
    // A second of the off-screen clock runs through the application's loop.
    for (int n = 0; n < 200 && Off->Clock < 1000; ++n) App->ProcessOnce();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.Signal) << "status " << status;
  std::vector<std::string> expected = {"LOG_FILE.TXT", "PALYAK.DAT", "StartUp.Ini", "ZOLBA_PC.WAD"};
  if (c.DuringSave) {
    // The save in progress ends first; then nothing is left unsaved.
    EXPECT_EQ(ReadFileBytes("PALYAK.DAT"), changed);
    EXPECT_EQ(ReadFileBytes("PALYAK.DAT.bak"), Quirky);
    expected.push_back("PALYAK.DAT.bak");
  } else {
    EXPECT_EQ(ReadFileBytes("PALYAK.DAT"), Quirky);
    EXPECT_EQ(ReadFileBytes("PALYAK.DAT.unsaved"), changed);
    expected.push_back("PALYAK.DAT.unsaved");
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderNames(), expected);
}

INSTANTIATE_TEST_SUITE_P(Signals, EditorSignals,
                         ::testing::Values(EditorSignal{"Term", SIGTERM, false},
                                           EditorSignal{"Hangup", SIGHUP, false},
                                           EditorSignal{"Interrupt", SIGINT, false},
                                           EditorSignal{"TermDuringTheSync", SIGTERM, true},
                                           EditorSignal{"HangupDuringTheSync", SIGHUP, true},
                                           EditorSignal{"TermInTheBackground", SIGTERM, false, {}, true},
                                           EditorSignal{"HangupInTheBackground", SIGHUP, false, {}, true},
                                           EditorSignal{"TermContHangup", SIGTERM, false, {SIGCONT, SIGHUP}},
                                           EditorSignal{"InterruptTwice", SIGINT, false, {SIGINT}},
                                           EditorSignal{"HangupThenTerm", SIGHUP, false, {SIGTERM}}),
                         [](const ::testing::TestParamInfo<EditorSignal>& info) {
                           return std::string(info.param.What);
                         });
#endif

TEST(EditOption, TheFileArgumentIsOptional) {
  struct Case {
    std::vector<std::string> Args;
    bool Ok;
    std::string File;
  };
  const Case cases[] = {
      {{"--edit"}, true, "PALYAK.DAT"},
      {{"--edit", "MY.DAT"}, true, "MY.DAT"},
      {{"--edit=MY.DAT"}, true, "MY.DAT"},
      {{"--edit", "--help"}, true, "PALYAK.DAT"},
      {{"--edit="}, false, ""},
      {{"--edit", "--record", "R"}, false, ""},
  };
  for (const Case& k : cases) {
    TOptions o;
    std::string error;
    EXPECT_EQ(ParseOptions(k.Args, o, error), k.Ok) << k.Args[0] << " " << error;
    if (k.Ok) {
      EXPECT_TRUE(o.Edit);
      EXPECT_EQ(o.EditFile, k.File);
    }
  }
  EXPECT_NE(UsageText().find("--edit [FILE]"), std::string::npos);
}

}  // namespace
}  // namespace zxtest
