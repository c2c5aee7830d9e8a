// The player's own screens on the off-screen platform: the help opens on F1 and shows the
// capsules, no frame of the game runs while a screen is open, the game is exactly as it was when
// it closes, and the question before Escape gives the game its Escape only after Y.
#include <gtest/gtest.h>

#include <cstring>

#include "CaseName.h"
#include "RulesFixture.h"
#include "screens/Screens.h"

namespace zxtest {
namespace {

// The keys as a window with no player's keys names them, for the legend.
std::vector<TNamedKey> PlainKeys(const std::vector<TKeyChoice>&) {
  return {{VkLeft, "Left"}, {VkH, "H"}, {VkNumpad4, "Keypad 4"}, {VkSpace, "Space"}, {VkAdd, "Keypad +"}};
}

class ScreensTest : public RulesTest {
 protected:
  void Start(bool confirmQuit = false, std::function<std::string()> hall = {}, TOptions options = {}) {
    GameTest::Start();
    LoadFont();
    auto frame = F().DXTimer1.OnTimer;
    F().DXTimer1.OnTimer = [this, frame](int32_t lag) {
      ++GameFrames;
      frame(lag);
    };
    TScreenSettings settings;
    settings.ConfirmQuit = confirmQuit;
    settings.Book.KeysOf = PlainKeys;
    settings.Book.Apply = [this](const std::vector<TKeyChoice>& c) { Off->SetKeys(TKeyMap(c)); };
    settings.Book.ApplyPad = [this](const std::vector<TPadChoice>& c) { Off->SetPad(TPadMap(c)); };
    settings.PreferencesPath = "/home/p/.config/zolbarix/zolbarix.conf";
    settings.HallText = std::move(hall);
    settings.Options = options;
    if (!PreferencesPath.empty()) settings.PreferencesPath = PreferencesPath;
    Screens = std::make_unique<TScreens>(*App, F(), settings);
    Screens->Attach();
  }
  // Holds the key for one frame of the loop, then lets it go for another.
  void Press(int vk) {
    Key(vk, true);
    RunFrame();
    Key(vk, false);
    RunFrame();
  }
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) RunFrame();
  }
  // Down to a row of the options.
  void ToRow(int row) {
    while (Screens->OptionRow() != row) Press(40);
  }
  // Types the text as a US keyboard's keys give it: Shift for capitals and the shifted signs;
  // '\b' is Backspace, '\n' Enter, '\x1b' Escape.
  void Type(const std::string& text) {
    static const std::string plain = "-=[]\\;',./`", shifted = "_+{}|:\"<>?~";
    static const int signs[] = {189, 187, 219, 221, 220, 186, 222, 188, 190, 191, 192};
    for (const char c : text) {
      int vk = 0;
      bool shift = false;
      if (c >= 'a' && c <= 'z') vk = c - 'a' + 'A';
      else if (c >= 'A' && c <= 'Z') vk = c, shift = true;
      else if ((c >= '0' && c <= '9') || c == ' ') vk = c;
      else if (const char* d = std::strchr(")!@#$%^&*(", c); d && c)
        vk = '0' + static_cast<int>(d - ")!@#$%^&*("), shift = true;
      else if (c == '\b') vk = 8;
      else if (c == '\n') vk = 13;
      else if (c == '\x1b') vk = VkEscape;
      else if (plain.find(c) != std::string::npos) vk = signs[plain.find(c)];
      else if (shifted.find(c) != std::string::npos) vk = signs[shifted.find(c)], shift = true;
      ASSERT_NE(vk, 0) << "no key types '" << c << "'";
      if (shift) Key(16, true);
      Press(vk);
      if (shift) Key(16, false);
    }
  }
  std::unique_ptr<TScreens> Screens;
  int GameFrames = 0;
  std::string PreferencesPath;
};

struct TCloseCase {
  const char* What;
  int Key;
};

class HelpCloses : public ScreensTest, public ::testing::WithParamInterface<TCloseCase> {};

// The help shows each capsule with its picture; while it is open the title's frames stand still
// (its colour cycle does not move), and once it closes the title goes on from where it stood.
TEST_P(HelpCloses, AndTheTitleGoesOnAsIfItHadNeverOpened) {
  Start();
  RunFrames(10);
  const uint8_t shift = F().ScoreColourShift;
  Press(HelpKeyCode);
  ASSERT_EQ(Screens->Page(), TScreens::TPage::Help);
  EXPECT_TRUE(ShownSpriteAt("hordo_p1", 16, 288));
  EXPECT_TRUE(ShownSpriteAt("hordo_k1", 16, 320));
  EXPECT_TRUE(ShownSpriteAt("hordo_l1", 16, 352));
  EXPECT_FALSE(ShownSpriteAt("nyitokep", 0, 0));
  RunFrames(200);
  Press(39);  // the second page: the wheels
  EXPECT_TRUE(ShownSpriteAt("Tk_c_1", 16, 128));
  EXPECT_EQ(F().ScoreColourShift, shift) << "a title frame ran under the help";
  Press(GetParam().Key);
  EXPECT_EQ(Screens->Page(), TScreens::TPage::None);
  EXPECT_EQ(Form->Mode(), ModeTitle);

  // A twin that never opened the help shows the same title after as many of its own frames.
  TOffscreenGame twin;
  ASSERT_TRUE(twin.Start(nullptr, 12345, true));
  twin.Form->LoadFontNow();
  RunFrames(5);
  for (int i = 0; i < GameFrames; ++i) twin.RunFrame();
  EXPECT_EQ(F().ScoreColourShift, Rules(*twin.Form).ScoreColourShift);
  const TSurface& mine = Off->LastPicture;
  const TSurface& theirs = twin.Off->LastPicture;
  EXPECT_TRUE(std::equal(mine.Pixels(), mine.Pixels() + 640 * 400, theirs.Pixels()));
}

INSTANTIATE_TEST_SUITE_P(Keys, HelpCloses,
                         ::testing::Values(TCloseCase{"F1", HelpKeyCode}, TCloseCase{"Escape", VkEscape}),
                         ByWhat{});

TEST_F(ScreensTest, TheHelpOpensOnTheTitleOnlyAndItsKeyNeverReachesTheGame) {
  Start();
  bool sawHelpKey = false;
  auto seen = F().DXInput1.OnSnapshot;
  F().DXInput1.OnSnapshot = [&](TKeyboard& k, TJoystick& j) {
    if (seen) seen(k, j);
    sawHelpKey = sawHelpKey || k.Keys(HelpKeyCode);
  };
  Key(VkSpace, true);
  RunFrame();
  Key(VkSpace, false);
  ASSERT_EQ(Form->Mode(), ModePlay);
  Press(HelpKeyCode);
  EXPECT_EQ(Screens->Page(), TScreens::TPage::None) << "F1 in play opened the help";
  EXPECT_FALSE(sawHelpKey);
}

// F3 shows the hall of fame as --hall prints it, asked for when it opens; without one F3 is no key.
TEST_F(ScreensTest, TheHallOfFameOpensOnF3WhenThereIsOne) {
  int asked = 0;
  Start(false, [&asked] {
    ++asked;
    return std::string("Hall of fame: runs/ (rules 1)\n\n5 lives\n   1. score   120  level  2\n");
  });
  RunFrames(3);
  Press(HallKeyCode);
  EXPECT_EQ(Screens->Page(), TScreens::TPage::Hall);
  EXPECT_EQ(asked, 1);
  const int frames = GameFrames;
  RunFrames(20);
  EXPECT_EQ(GameFrames, frames);
  Press(VkEscape);
  EXPECT_EQ(Screens->Page(), TScreens::TPage::None);
}

TEST_F(ScreensTest, WithoutAHallOfFameF3IsNoKey) {
  Start();
  Press(HallKeyCode);
  EXPECT_EQ(Screens->Page(), TScreens::TPage::None);
}

// Sound switched on in the options opens the device at the volume shown and plays at once; each
// step of the volume is heard at the new volume; both are written into the file, beside the
// player's own line.
TEST_F(ScreensTest, TheSoundSwitchedOnInTheOptionsPlaysAndTheVolumeIsHeardAsItChanges) {
  PreferencesPath = (Dir.Path() / "cfg" / "zolbarix.conf").string();
  std::filesystem::create_directories(Dir.Path() / "cfg");
  WriteFileBytes(PreferencesPath, "# mine\nvolume = 60\n");
  Start();
  Press(OptionsKeyCode);
  ASSERT_EQ(Screens->Page(), TScreens::TPage::Options);
  ToRow(TScreens::RowSound);
  Press(39);
  EXPECT_EQ(Off->AudioOpens, 1);
  EXPECT_EQ(Off->AudioVolume, 60);
  ASSERT_FALSE(Off->Played.empty()) << "nothing was heard";
  const size_t heard = Off->Played.size();
  ToRow(TScreens::RowVolume);
  Press(39);
  EXPECT_EQ(Off->AudioVolume, 70);
  EXPECT_GT(Off->Played.size(), heard);
  EXPECT_EQ(Screens->Message(), "VOLUME 70  SAVED");
  EXPECT_EQ(ReadFileBytes(PreferencesPath), "# mine\nvolume = 70\nsound = on\n");
}

// A setting the command line gave is shown as such, and neither changed nor written.
struct TGivenCase {
  const char* What;
  const char* Option;
  int Row;
  const char* Line;
};

class GivenSetting : public ScreensTest, public ::testing::WithParamInterface<TGivenCase> {};

TEST_P(GivenSetting, IsNotWritten) {
  const TGivenCase& c = GetParam();
  PreferencesPath = (Dir.Path() / "zolbarix.conf").string();
  WriteFileBytes(PreferencesPath, c.Line);
  TOptions options;
  std::string error;
  ASSERT_TRUE(ParseOptions({c.Option}, options, error)) << error;
  const TOptions given = options;
  Start(false, {}, options);
  Press(OptionsKeyCode);
  ToRow(c.Row);
  Press(VkSpace);
  EXPECT_EQ(Screens->Message(), "GIVEN ON THE COMMAND LINE");
  EXPECT_EQ(Screens->Current().Options.Mouse, given.Mouse);
  EXPECT_EQ(Screens->Current().Options.KeepRuns, given.KeepRuns);
  EXPECT_EQ(ReadFileBytes(PreferencesPath), c.Line);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GivenSetting,
    ::testing::Values(TGivenCase{"NoMouse", "--no-mouse", TScreens::RowMouse, "mouse = on\n"},
                      TGivenCase{"KeepRuns", "--keep-runs", TScreens::RowKeepRuns, "keep_runs = off\n"},
                      TGivenCase{"Name", "--name=Ann", TScreens::RowName, "name = Bob\n"},
                      TGivenCase{"Server", "--server=http://a", TScreens::RowServer, "server = http://b\n"}),
    ByWhat{});

// Keeping the runs and sending them are written at once and count from the next start: the run
// going on keeps being kept, or not, as it began.
struct TNextStartCase {
  const char* What;
  int Row;
  const char* Message;
  const char* Line;
};

class NextStartSetting : public ScreensTest, public ::testing::WithParamInterface<TNextStartCase> {};

TEST_P(NextStartSetting, IsSaved) {
  const TNextStartCase& c = GetParam();
  PreferencesPath = (Dir.Path() / "zolbarix.conf").string();
  WriteFileBytes(PreferencesPath, "# mine\n");
  Start();
  Press(OptionsKeyCode);
  ToRow(c.Row);
  Press(39);
  EXPECT_TRUE(c.Row == TScreens::RowKeepRuns ? Screens->Current().Options.KeepRuns
                                             : Screens->Current().Options.SubmitRuns);
  EXPECT_EQ(Screens->Message(), c.Message);
  EXPECT_EQ(ReadFileBytes(PreferencesPath), std::string("# mine\n") + c.Line);
}

INSTANTIATE_TEST_SUITE_P(Table, NextStartSetting,
                         ::testing::Values(TNextStartCase{"KeepRuns", TScreens::RowKeepRuns,
                                                          "KEEP RUNS on  AT THE NEXT START",
                                                          "keep_runs = on\n"},
                                           TNextStartCase{"Submit", TScreens::RowSubmit,
                                                          "SUBMIT on  AT THE NEXT START", "submit = on\n"}),
                         ByWhat{});

// The name and the server are typed after Enter: what the score server takes is written in place
// of the file's line, anything else is refused and the file stays as it was; Escape drops what
// was typed. Nothing typed reaches the game, and the screen stays open after Escape.
struct TTypedCase {
  const char* What;
  int Row;
  const char* Keys;
  const char* Message;
  const char* Kept;  // the name or the server afterwards
};

class TypedSetting : public ScreensTest, public ::testing::WithParamInterface<TTypedCase> {};

TEST_P(TypedSetting, IsCheckedBeforeItIsWritten) {
  const TTypedCase& c = GetParam();
  PreferencesPath = (Dir.Path() / "zolbarix.conf").string();
  const std::string before = "# mine\nname = Bob\nvolume = 60\nserver = http://old\n";
  WriteFileBytes(PreferencesPath, before);
  TOptions options;
  options.Name = "Bob";
  options.Server = "http://old";
  Start(false, {}, options);
  Press(OptionsKeyCode);
  ToRow(c.Row);
  Press(13);
  const int frames = GameFrames;
  Type(c.Keys);
  EXPECT_EQ(Screens->Message(), c.Message);
  ASSERT_EQ(Screens->Page(), TScreens::TPage::Options);
  const bool name = c.Row == TScreens::RowName;
  EXPECT_EQ(name ? Screens->Current().Options.Name : Screens->Current().Options.Server, c.Kept);
  const bool changed = std::string(c.Kept) != (name ? "Bob" : "http://old");
  std::string want = before;
  if (changed) {
    const std::string old = name ? "name = Bob" : "server = http://old";
    want.replace(want.find(old), old.size(), std::string(name ? "name = " : "server = ") + c.Kept);
  }
  EXPECT_EQ(ReadFileBytes(PreferencesPath), want);
  // Up and Down move again once the typing ends; the game saw none of it.
  Press(40);
  EXPECT_EQ(Screens->OptionRow(), c.Row + 1);
  EXPECT_EQ(GameFrames, frames);
  Press(VkEscape);
  EXPECT_EQ(Screens->Page(), TScreens::TPage::None);
  RunFrames(3);
  EXPECT_EQ(F().Mode(), ModeTitle) << "a typed key reached the game";
}

INSTANTIATE_TEST_SUITE_P(
    Table, TypedSetting,
    ::testing::Values(
        TTypedCase{"Name", TScreens::RowName, "\b\b\bAnn Lee_2!\n", "NAME  AT THE NEXT START", "Ann Lee_2!"},
        TTypedCase{"NameBackspace", TScreens::RowName, "x\b\n", "NAME  AT THE NEXT START", "Bob"},
        TTypedCase{"NameOf16", TScreens::RowName, "\b\b\b0123456789abcdefXYZ\n", "NAME  AT THE NEXT START",
                   "0123456789abcdef"},
        TTypedCase{"EmptyName", TScreens::RowName, "\b\b\b\n", "A NAME IS 1 TO 16 CHARACTERS  NOT SAVED",
                   "Bob"},
        TTypedCase{"BlankAtTheEnd", TScreens::RowName, " \n", "NO BLANK AT A NAMES START OR END  NOT SAVED",
                   "Bob"},
        TTypedCase{"EscapeDrops", TScreens::RowName, "\b\b\bEve\x1b", "NOT CHANGED", "Bob"},
        TTypedCase{"Server", TScreens::RowServer, "\b\b\b\b\b\b\b\b\b\bhttp://s.example:8443/~a\n",
                   "SERVER  AT THE NEXT START", "http://s.example:8443/~a"},
        TTypedCase{"NotHttp", TScreens::RowServer, "\b\b\b\b\b\b\b\b\b\bftp://s\n",
                   "AN ADDRESS BEGINS HTTP OR HTTPS  NOT SAVED", "http://old"},
        TTypedCase{"BlankInServer", TScreens::RowServer, " x\n", "AN ADDRESS BEGINS HTTP OR HTTPS  NOT SAVED",
                   "http://old"}),
    ByWhat{});

// A pad's button pressed for a command: one another command has is refused, another is bound,
// saved as a pad_ line and the game's at once, and the legend names it.
TEST_F(ScreensTest, APadButtonPressedForACommandIsBoundAndSaved) {
  PreferencesPath = (Dir.Path() / "zolbarix.conf").string();
  WriteFileBytes(PreferencesPath, "# mine\n");
  Start();
  Off->Pad.Attached = true;
  const auto button = [this](int b) {
    Off->Pad.Buttons[b] = true;
    RunFrame();
    Off->Pad.Buttons[b] = false;
    RunFrame();
  };
  Press(OptionsKeyCode);
  Press(13);  // Enter on the first line, left's
  EXPECT_EQ(Screens->Message(), "PRESS A KEY FOR LEFT  OR A PAD BUTTON");
  button(PadDpRight);
  EXPECT_EQ(Screens->Message(), "PAD DPRIGHT IS TAKEN BY RIGHT");
  Press(13);
  button(PadB);
  EXPECT_EQ(Screens->Message(), "PAD B NOW LEFT  SAVED");
  EXPECT_EQ(ReadFileBytes(PreferencesPath), "# mine\npad_left = b\n");
  EXPECT_EQ(Screens->KeyLegend()[static_cast<int>(TKeyAction::Left)], "LEFT  H  KEYPAD 4  PAD B");
  Press(OptionsKeyCode);
  ASSERT_EQ(Screens->Page(), TScreens::TPage::None);
  Off->Pad.Buttons[PadB] = true;
  RunFrame();
  EXPECT_TRUE(F().Input().Keyboard.Keys(VkLeft)) << "B gives the game left's code";
}

TEST_F(ScreensTest, TheLegendNamesEveryKeyOfACommandInTheFontsLetters) {
  Start();
  const auto legend = Screens->KeyLegend();
  EXPECT_EQ(legend[static_cast<int>(TKeyAction::Left)], "LEFT  H  KEYPAD 4");
  EXPECT_EQ(legend[static_cast<int>(TKeyAction::NextLevel)], "KEYPAD PLUS");
  EXPECT_EQ(legend[static_cast<int>(TKeyAction::Pause)], "");
}

// Without confirm_quit Escape ends the program at once, as it always has.
TEST_F(ScreensTest, EscapeEndsAtOnceUnlessAskedFor) {
  Start(false);
  Press(VkSpace);
  Key(VkEscape, true);
  RunFrame();
  EXPECT_TRUE(App->Terminated());
}

// With confirm_quit Escape asks; the game stands still under the question; N goes back and the
// held Escape stays out of the game until it is let go; Y gives the game its Escape.
TEST_F(ScreensTest, TheQuestionBeforeEscapeGivesTheGameItsEscapeOnlyAfterYes) {
  Start(true);
  Press(VkSpace);
  ASSERT_EQ(Form->Mode(), ModePlay);
  Key(VkEscape, true);
  RunFrame();
  ASSERT_EQ(Screens->Page(), TScreens::TPage::Quit);
  EXPECT_FALSE(App->Terminated());
  const double ballY = Form->Field().Balls[0].Y;
  RunFrames(30);
  EXPECT_EQ(Form->Field().Balls[0].Y, ballY) << "the game ran under the question";
  Press(NoKeyCode);
  EXPECT_EQ(Screens->Page(), TScreens::TPage::None);
  RunFrames(5);  // Escape still held
  EXPECT_FALSE(App->Terminated()) << "the Escape held through N reached the game";
  EXPECT_NE(Form->Field().Balls[0].Y, ballY) << "the game did not go on after N";
  Key(VkEscape, false);
  RunFrame();
  Press(VkEscape);
  ASSERT_EQ(Screens->Page(), TScreens::TPage::Quit);
  Key('Y', true);
  RunFrame();
  RunFrame();
  EXPECT_TRUE(App->Terminated());
}

}  // namespace
}  // namespace zxtest
