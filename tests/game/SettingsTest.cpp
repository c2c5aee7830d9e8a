// "StartUp.Ini": the word grammar, the values it stores, the line rules of the file, and the
// file errors at start-up and at a later game over.
#include <filesystem>
#include <random>

#include "RulesFixture.h"

namespace zxtest {
namespace {

namespace fs = std::filesystem;

// The tests reach the settings in two ways. The table tests hand single lines to ParseLine, while
// the others write a whole StartUp.Ini with Settings, then Start the game and often lose the last
// ball so that the file is read once more. An entry of the settings table remembers the last
// number it accepted, so the order of lines and of cases matters unless the table is made fresh.
class SettingsTest : public RulesTest {
 protected:
  // A fresh settings table and game values that no line of the tables below sets by chance.
  void FreshValues(bool unlimited) {
    // Puts the remembered number of the lives entry back to 5. Without it, a "lives 7" of one case
    // would turn the 5 expected from "lives x" in the next into 7.
    F().InitCommands();
    // No case in the tables expects 2, so a 2 read back proves that the line left the lives alone.
    F().Lives = 2;
    F().UnlimitedLives = unlimited;
    F().LevelFileName = "before.dat";
  }
  // The window object made again, so that a close request of one case does not reach the next.
  void Restart() {
    Form.reset();
    Start();
  }
  // Play on level 1 with one life left; the next frame loses the only ball, which ends the game.
  void PlayOnLastLife() {
    BeginPlay();
    F().Lives = 1;
    // An earlier settings file may have turned unlimited lives on, and then losing the ball would
    // not end the game.
    F().UnlimitedLives = false;
    F().Balls[1].X = 100;
    F().Balls[1].Y = 390;
  }
};

// What a line leaves behind: -1 and nullptr mean "as before the line".
struct LineCase {
  // The text given to ParseLine as it stands, without a line end.
  const char* line;
  int lives;
  int unlimited;
  const char* levelFile;
};

// Cannot clash with a real result, since lives stay within 1 to 9 and the unlimited flag is 0 or
// 1.
constexpr int Same = -1;

// Every line runs twice, with unlimited lives off and then on beforehand. One run could not tell
// "switched off" from "left alone": "unlim_lives OFF" must change true to false, while
// "unlim_lives" by itself must keep both values.
TEST_F(SettingsTest, EachLineSetsExactlyWhatItsGrammarAccepts) {
  // The number is converted first and limited afterwards: "$a" is hexadecimal 10 and ends as 9,
  // and "-4" ends as 1. "$80000000" does not fit a signed 32-bit number, so it counts as no number
  // and gives 5. The count of words decides before any of this: "lives  3" holds an empty word
  // between its two blanks, so it has three words and sets nothing.
  const std::vector<LineCase> cases = {
      // Keywords in any letter case, numbers limited to 1..9.
      {"lives 3", 3, Same, nullptr},
      {"LIVES 3", 3, Same, nullptr},
      {"LiVeS 4", 4, Same, nullptr},
      {"lives 0", 1, Same, nullptr},
      {"lives 12", 9, Same, nullptr},
      {"lives -4", 1, Same, nullptr},
      {"lives +6", 6, Same, nullptr},
      {"lives 007", 7, Same, nullptr},
      {"lives $7", 7, Same, nullptr},
      {"lives $a", 9, Same, nullptr},
      {"lives $08", 8, Same, nullptr},
      {"lives 2147483647", 9, Same, nullptr},
      {"lives -2147483648", 1, Same, nullptr},
      {"lives $7FFFFFFF", 9, Same, nullptr},
      // A word that is no 32-bit number takes the entry's number, 5 in a fresh table.
      {"lives x", 5, Same, nullptr},
      {"lives 3x", 5, Same, nullptr},
      {"lives $", 5, Same, nullptr},
      {"lives -", 5, Same, nullptr},
      {"lives -$7", 5, Same, nullptr},
      {"lives 2147483648", 5, Same, nullptr},
      {"lives -2147483649", 5, Same, nullptr},
      {"lives $80000000", 5, Same, nullptr},
      {"lives 3\t", 5, Same, nullptr},
      {"lives 3;", 5, Same, nullptr},
      {"lives \"\"", 5, Same, nullptr},
      // Quotes are dropped wherever they stand, except as the first character of the line.
      {"lives \"3\"", 3, Same, nullptr},
      {"li\"ves 3\"", 3, Same, nullptr},
      {"\"lives 3\"", Same, Same, nullptr},
      // Blanks at the ends go, every blank inside starts a word.
      {"   lives 3   ", 3, Same, nullptr},
      {"lives  3", Same, Same, nullptr},
      {"lives\t3", Same, Same, nullptr},
      {"lives 3 4", Same, Same, nullptr},
      {"lives", Same, Same, nullptr},
      {"lives ", Same, Same, nullptr},
      {"lives 3 ; three lives", Same, Same, nullptr},
      {"; lives 3", Same, Same, nullptr},
      {"   ; lives 3", Same, Same, nullptr},
      {"", Same, Same, nullptr},
      {"     ", Same, Same, nullptr},
      {"life 3", Same, Same, nullptr},
      {"lives 3 a b c d e f g h i", Same, Same, nullptr},
      {"lives 3 a b c d e f g h i j k l m n o p q r s t u v w x y z", Same, Same, nullptr},
      // Unlimited lives: on only for ON in any letter case.
      {"unlim_lives on", Same, 1, nullptr},
      {"unlim_lives ON", Same, 1, nullptr},
      {"unlim_lives On", Same, 1, nullptr},
      {"unlim_lives oN", Same, 1, nullptr},
      {"UNLIM_LIVES on", Same, 1, nullptr},
      {"unlim_lives \"ON\"", Same, 1, nullptr},
      {"unlim_lives 1", Same, 0, nullptr},
      {"unlim_lives OFF", Same, 0, nullptr},
      {"unlim_lives ONE", Same, 0, nullptr},
      {"unlim_lives \"\"", Same, 0, nullptr},
      {"unlim_lives", Same, Same, nullptr},
      {"unlim_lives on off", Same, Same, nullptr},
      {"unlim_lives\ton", Same, Same, nullptr},
      // The level file keeps its letter case; its keyword does not.
      {"level_file_name MyLevels.Dat", Same, Same, "MyLevels.Dat"},
      {"level_file_name \"MyLevels.Dat\"", Same, Same, "MyLevels.Dat"},
      {"LEVEL_FILE_NAME Other.TXT", Same, Same, "Other.TXT"},
      {"level_file_name My Levels.dat", Same, Same, nullptr},
      {"level_file_name", Same, Same, nullptr},
      // The command takes no word after it.
      {"quit now", Same, Same, nullptr},
  };
  // One start serves all the cases because none of these lines may end the program, which the loop
  // checks after each line.
  Start();
  for (const LineCase& c : cases) {
    for (bool unlimitedBefore : {false, true}) {
      SCOPED_TRACE(testing::Message() << "line \"" << c.line << "\", unlimited before " << unlimitedBefore);
      FreshValues(unlimitedBefore);
      F().ParseLine(c.line);
      EXPECT_EQ(Form->LivesLeft(), c.lives == Same ? 2 : c.lives);
      // An expected 1 means on and 0 means off; for Same the flag must still hold the value this
      // round began with.
      EXPECT_EQ(Form->HasUnlimitedLives(), c.unlimited == Same ? unlimitedBefore : c.unlimited == 1);
      EXPECT_EQ(Form->LevelFile(), c.levelFile ? c.levelFile : "before.dat");
      EXPECT_FALSE(App->Terminated());
      EXPECT_TRUE(Boxes().empty());
    }
  }
}

// The number is remembered after limiting, so "lives 12" followed by "lives x" gives 9. A line
// refused for its word count, such as "lives 3 4", leaves the remembered 4 in place, and so does a
// line for another entry.
TEST_F(SettingsTest, AWordThatIsNoNumberFallsBackToTheLastNumberTheEntryAccepted) {
  struct Case {
    std::vector<const char*> lines;
    int lives;
  };
  const std::vector<Case> cases = {
      {{"lives x"}, 5},
      {{"lives 7", "lives x"}, 7},
      {{"lives 12", "lives x"}, 9},
      {{"lives 0", "lives y"}, 1},
      {{"lives 4", "lives 3 4", "lives x"}, 4},
      {{"lives 6", "unlim_lives on", "lives $"}, 6},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    // Called once per case and not once per line, because the remembered number has to last from
    // one line to the next.
    FreshValues(false);
    for (const char* line : c.lines) F().ParseLine(line);
    EXPECT_EQ(Form->LivesLeft(), c.lives);
  }
}

TEST_F(SettingsTest, QuitEndsTheProgramOnlyAlone) {
  struct Case {
    const char* line;
    bool ends;
  };
  // Blanks at either end are dropped, so "quit  " still stands alone. A tab is no blank: it stays
  // part of the word, and "quit\t" is not the command.
  for (const Case& c :
       {Case{"quit", true}, Case{"QUIT", true}, Case{"  Quit  ", true}, Case{"quit now", false},
        Case{"quit 0", false}, Case{"quit  ", true}, Case{"quit\t", false}, Case{"; quit", false}}) {
    SCOPED_TRACE(c.line);
    Restart();
    F().ParseLine(c.line);
    EXPECT_EQ(App->Terminated(), c.ends);
  }
}

TEST_F(SettingsTest, TheFileIsReadWithTheGameLineRules) {
  struct Case {
    const char* what;
    std::string text;
    int lives;
  };
  // Forty rounds of the 255 other byte values, 10200 bytes in all. Byte 26 is left out because it
  // ends the text, and the "lives 6" that follows would never be read.
  std::string binary;
  for (int round = 0; round < 40; ++round)
    for (int b = 0; b < 256; ++b)
      if (b != 26) binary.push_back(static_cast<char>(b));
  // Many texts begin with "lives 2", a value that differs from the default 5, so a result of 2
  // shows both that reading began and that the later line was refused. With a lone LF, "lives
  // 3\nlives 4" is a single line of three words, "lives", "3\nlives" and "4", and sets nothing.
  // Byte 26 still lets the line before it count, which gives 7 for "lives 7\x1A".
  const std::vector<Case> cases = {
      {"an empty file", "", 5},
      {"no line end after the last line", "lives 3", 3},
      {"CR LF line ends", "lives 3\r\nunlim_lives OFF\r\n", 3},
      {"a lone CR ends a line", "lives 6\rlives 3\r", 3},
      {"the last line wins", "lives 3\r\nlives 8\r\n", 8},
      {"comments and empty lines", "\r\n\r\n; lives 9\r\n   ; lives 9\r\nlives 8\r\n\r\n", 8},
      {"a lone LF is part of the line", "lives 2\r\nlives 3\nlives 4\r\n", 2},
      {"a lone LF before a line", "lives 2\r\n\n\nlives 6\r\n", 2},
      {"CR CR LF leaves an empty line", "lives 3\r\r\nlives 6\r\n", 6},
      {"byte 26 ends the text", "lives 4\r\n\x1Alives 6\r\n", 4},
      {"byte 26 inside a line", "lives 4\r\nlives 7\x1A\r\nlives 6", 7},
      {"a very long line", "lives 2\r\n" + std::string(100000, 'a') + "\r\nlives 6\r\n", 6},
      {"a very long line of blanks and words", "lives 2\r\nlives" + std::string(5000, ' ') + "3\r\n", 2},
      {"more than ten words", "lives 2\r\nlives 3 a b c d e f g h i j k l m n o p\r\n", 2},
      {"binary bytes, then a setting", "lives 2\r\n" + binary + "\r\nlives 6\r\n", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Form.reset();
    // The text must be in place before Start, which reads it.
    Settings(c.text);
    Start();
    EXPECT_FALSE(Form->FailedToStart());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Form->LivesLeft(), c.lives);
  }
}

TEST_F(SettingsTest, RandomBytesAreReadWithoutHarm) {
  // The seed is fixed and the standard defines the sequence of mt19937, so each run of the test
  // reads the same bytes.
  std::mt19937 gen(20240601);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    std::string text(65536, '\0');
    for (char& ch : text) ch = static_cast<char>(gen() & 0xFF);
    Form.reset();
    Settings(text);
    Start();
    EXPECT_FALSE(Form->FailedToStart());
    // Random text may set the lives or not. Either way the result is the default 5 or a number
    // already limited to 1 to 9.
    EXPECT_GE(Form->LivesLeft(), 1);
    EXPECT_LE(Form->LivesLeft(), 9);
    EXPECT_TRUE(Boxes().empty());
    Frame();
  }
}

TEST_F(SettingsTest, EveryNewGameReadsTheFileAgainOverTheDefaults) {
  Settings("lives 3\r\nunlim_lives On\r\nlevel_file_name Mine.Dat\r\n");
  Start();
  EXPECT_EQ(Form->LivesLeft(), 3);
  EXPECT_TRUE(Form->HasUnlimitedLives());
  EXPECT_EQ(Form->LevelFile(), "Mine.Dat");
  EXPECT_TRUE(fs::exists(Dir.Path() / "Mine.Dat")) << "the levels were written under the new name";

  // The settings are gone from the file: the next game runs on the defaults.
  Settings("");
  // The single Frame after this loses the ball, ends the game and prepares the next one, which
  // reads the file again.
  PlayOnLastLife();
  Frame();
  EXPECT_EQ(Form->Mode(), ModeTitle);
  EXPECT_EQ(Form->LivesLeft(), 5);
  EXPECT_FALSE(Form->HasUnlimitedLives());
  EXPECT_EQ(Form->LevelFile(), "PALYAK.DAT");

  // A number that stops converting falls back to the last one accepted in this run, 3.
  Settings("lives many\r\n");
  PlayOnLastLife();
  Frame();
  EXPECT_EQ(Form->Mode(), ModeTitle);
  // The game in between ran on the default of 5 lives, yet the entry still remembers the 3 of the
  // first file. Setting the defaults therefore does not touch the remembered number.
  EXPECT_EQ(Form->LivesLeft(), 3);
}

// The same command is met twice: when the file is read at start-up, where it must do nothing, and
// when it is read after the first game over, where it must end the program.
TEST_F(SettingsTest, QuitInTheFileWaitsForTheFirstGameOver) {
  Settings("quit\r\n");
  Start();
  EXPECT_FALSE(App->Terminated()) << "no lasting effect at start-up";
  EXPECT_TRUE(Backend().WindowOpen);
  EXPECT_FALSE(Form->FailedToStart());
  BeginPlay();
  Frames(3);
  EXPECT_FALSE(App->Terminated()) << "nor while the game runs";
  F().Lives = 1;
  F().Balls[1].X = 100;
  F().Balls[1].Y = 390;
  Frame();
  // The request to end does not cut the frame short; the title mode is still reached.
  EXPECT_EQ(Form->Mode(), ModeTitle);
  EXPECT_TRUE(App->Terminated()) << "the new game after the game over ends the program";
}

// Follows the same path to a game over as the plain "quit", so the extra word alone accounts for
// the different outcome.
TEST_F(SettingsTest, QuitWithAWordAfterItNeverEndsTheProgram) {
  Settings("quit now\r\n");
  Start();
  PlayOnLastLife();
  Frame();
  EXPECT_EQ(Form->Mode(), ModeTitle);
  EXPECT_FALSE(App->Terminated());
}

TEST_F(SettingsTest, AMissingFileAtStartUpIsShownAndStopsTheStart) {
  fs::remove(Dir.Path() / "StartUp.Ini");
  Start(false);
  EXPECT_TRUE(Form->FailedToStart());
  // An assertion that stops the test, since the next line reads the first box.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], FileBox("File not found.", "StartUp.Ini"));
}

TEST_F(SettingsTest, AMissingFileAtAGameOverEndsThatFrameAndTheTitleScreenFollows) {
  Start();
  PlayOnLastLife();
  const std::string levelName = Form->CurrentLevelName();
  // An empty name would make the later check that the name is kept pass without meaning.
  ASSERT_FALSE(levelName.empty());
  const int presents = Backend().Presents;
  fs::remove(Dir.Path() / "StartUp.Ini");
  // The error raised inside the frame has to end in Guard, which leaves one message box and lets
  // the test go on.
  App->Guard([this] { Frame(); });
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], FileBox("File not found.", "StartUp.Ini"));
  EXPECT_EQ(Backend().Presents, presents) << "the failing frame is not presented";
  EXPECT_EQ(Form->Mode(), ModeTitle);
  EXPECT_EQ(Form->CurrentScore(), 0);
  // The defaults are already in force when the file turns out to be missing, so the lives are 5
  // and not the 0 or 1 of the lost game.
  EXPECT_EQ(Form->LivesLeft(), 5);
  EXPECT_EQ(Form->Field().BallsInPlay, 0) << "no level was set up";
  EXPECT_EQ(Form->CurrentLevelName(), levelName) << "the level name keeps its value";

  Frame();
  EXPECT_EQ(Backend().Presents, presents + 1);
  const TPictureCollectionItem& title = Form->Sprites().Items.Find("nyitokep");
  EXPECT_EQ(ShownPixel(100, 200), title.Picture.Pixel(100, 200)) << "the title screen shows";

  // The file is still missing here. Starting play sets up level 1 from the defaults and must not
  // need the file, so the count of boxes stays at 1.
  BeginPlay();
  EXPECT_EQ(Form->Field().BallsInPlay, 1);
  EXPECT_EQ(Form->Field().Paddle.X, 207);
  EXPECT_EQ(Form->CurrentLevel(), 1);
  EXPECT_EQ(Form->LivesLeft(), 5);
  Frames(5);
  EXPECT_EQ(Boxes().size(), 1u) << "play goes on without another error";
}

}  // namespace
}  // namespace zxtest
