// The player's keys on the window: SDL's key names, and what each physical key gives the game;
// the page's names of the keys, the game's own table of them, against SDL's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/KeyMap.h"
#include "platform/KeyTable.h"
#include "platform/Pad.h"

namespace {

// Lets the tests name keys as a player would, so that no scancode number has to be written here.
int Sc(const char* name) { return ScancodeOfKeyName(name); }

TEST(KeyNames, AreSdlsInAnyCaseAndTheWindowKeepsItsOwn) {
  EXPECT_GT(Sc("A"), 0);
  EXPECT_EQ(Sc("a"), Sc("A"));
  EXPECT_EQ(Sc("left"), Sc("Left"));
  EXPECT_GT(Sc("Keypad 4"), 0);
  EXPECT_GT(Sc("Space"), 0);
  EXPECT_GT(Sc("F12"), 0) << "the screenshot key may be given to a command";
  EXPECT_EQ(Sc("F11"), ReservedKey);
  EXPECT_EQ(Sc("M"), ReservedKey);
  for (const char* bad : {"", "Nokey", "ctrl+a", "Keypad", "arrow", "Page Upp"})
    EXPECT_EQ(Sc(bad), -1) << bad;
  // SDL would stop at the NUL and find A.
  EXPECT_EQ(ScancodeOfKeyName(std::string("A\0B", 3)), -1);
  EXPECT_EQ(ScancodeOfKeyName(std::string("A\0", 2)), -1);
  EXPECT_EQ(KeyNameOfScancode(Sc("keypad 4")), "Keypad 4");
}

// The names players write for a key: SDL's in any case and with blanks, '_' or '-' moved or
// left out, and common spellings; each finds SDL's own key.
struct TSpellingCase {
  const char* Written;
  const char* Sdl;
};

class KeySpellings : public ::testing::TestWithParam<TSpellingCase> {};

TEST_P(KeySpellings, FindSdlsKey) {
  EXPECT_GT(Sc(GetParam().Sdl), 0) << GetParam().Sdl;
  EXPECT_EQ(Sc(GetParam().Written), Sc(GetParam().Sdl)) << GetParam().Written;
  // The page, without SDL, reads each the same.
  EXPECT_EQ(ScancodeOfKeyNameIn(GetParam().Written, KnownKeyName), Sc(GetParam().Sdl)) << GetParam().Written;
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeySpellings,
    ::testing::Values(TSpellingCase{"Page Up", "PageUp"}, TSpellingCase{"pageup", "PageUp"},
                      TSpellingCase{"page_down", "PageDown"}, TSpellingCase{"PgDn", "PageDown"},
                      TSpellingCase{"LEFT CTRL", "Left Ctrl"}, TSpellingCase{"Ctrl", "Left Ctrl"},
                      TSpellingCase{"Esc", "Escape"}, TSpellingCase{"Enter", "Return"},
                      TSpellingCase{"Numpad 4", "Keypad 4"}, TSpellingCase{"KP_4", "Keypad 4"},
                      TSpellingCase{"keypad+", "Keypad +"}, TSpellingCase{"Arrow Left", "Left"},
                      TSpellingCase{"RightArrow", "Right"}, TSpellingCase{"Del", "Delete"},
                      TSpellingCase{"caps lock", "CapsLock"}, TSpellingCase{"Back-space", "Backspace"}),
    [](const auto& info) {
      std::string n;
      for (char c : std::string(info.param.Written))
        n += std::isalnum(static_cast<unsigned char>(c)) ? c : c == '+' ? 'P' : '_';
      return n;
    });

// A preferences file reads the same in the page as in the window: the page's table names each
// key the game has a code for as SDL does, and each name finds its key again.
TEST(KeyNames, ThePagesAreSdlsForEveryKeyTheGameKnows) {
  int named = 0;
  for (int sc = 0; sc < TKeyMap::Scancodes; ++sc) {
    if (VirtualKey(sc) == 0) {
      EXPECT_EQ(KnownKeyName(sc), "") << sc;
      continue;
    }
    const std::string name = KnownKeyName(sc);
    EXPECT_EQ(name, KeyNameOfScancode(sc)) << sc;
    if (name.empty()) continue;
    ++named;
    EXPECT_EQ(ScancodeOfKeyNameIn(name, KnownKeyName), Sc(name.c_str())) << name;
  }
  EXPECT_GT(named, 100);
  EXPECT_EQ(NearestKeyNamesIn("Pagedwn", KnownKeyName), NearestKeyNames("Pagedwn"));
  EXPECT_EQ(ScancodeOfKeyNameIn("F11", KnownKeyName), ReservedKey);
}

TEST(KeyNames, AWrongNamesNearestAreSdlsNames) {
  EXPECT_EQ(NearestKeyNames("Pagedwn").substr(0, 8), "PageDown");
  EXPECT_EQ(NearestKeyNames("Spaec").substr(0, 5), "Space");
  EXPECT_EQ(NearestKeyNames("Escpe").substr(0, 6), "Escape");
  // Three names, each a key the game has a code for.
  const std::string near = NearestKeyNames("zzzzzzzz");
  EXPECT_EQ(std::count(near.begin(), near.end(), ','), 2) << near;
}

// The pad's buttons by SDL's names and the spellings players use.
struct TButtonCase {
  const char* Written;
  int Button;
};

class PadButtonNames : public ::testing::TestWithParam<TButtonCase> {};

TEST_P(PadButtonNames, FindTheButton) { EXPECT_EQ(PadButtonOfName(GetParam().Written), GetParam().Button); }

INSTANTIATE_TEST_SUITE_P(
    Table, PadButtonNames,
    ::testing::Values(TButtonCase{"a", PadA}, TButtonCase{"A", PadA}, TButtonCase{"start", PadStart},
                      TButtonCase{"Back", PadBack}, TButtonCase{"select", PadBack},
                      TButtonCase{"dpleft", PadDpLeft}, TButtonCase{"DP Left", PadDpLeft},
                      TButtonCase{"dpad_up", PadDpUp}, TButtonCase{"leftshoulder", PadLeftShoulder},
                      TButtonCase{"Left Shoulder", PadLeftShoulder}, TButtonCase{"RB", PadRightShoulder},
                      TButtonCase{"rightstick", PadRightStick}, TButtonCase{"L3", PadLeftStick},
                      TButtonCase{"", -1}, TButtonCase{"z", -1}, TButtonCase{"lefttrigger", -1},
                      TButtonCase{"dpup2", -1}),
    [](const auto& info) {
      std::string n = std::string(info.param.Written) + "_" + std::to_string(info.param.Button + 1);
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST(PadButtonNames, AreSdlsAndEveryNameFindsItsButton) {
  // Every button's own name gives it back, and the order is SDL's.
  for (int b = 0; b < PadButtons; ++b) EXPECT_EQ(PadButtonOfName(PadButtonName(b)), b) << b;
  EXPECT_EQ(PadButtonName(PadA), "a");
  EXPECT_EQ(PadButtonName(PadDpRight), "dpright");
  EXPECT_EQ(PadButtonName(PadButtons), "");
}

TEST(KeyMap, TodaysKeysWithoutChoices) {
  const TKeyMap keys;
  EXPECT_EQ(keys.Code(Sc("H")), 72);
  EXPECT_EQ(keys.Code(Sc("Left")), 37);
  EXPECT_EQ(keys.Code(Sc("Keypad 4")), 100);
  EXPECT_EQ(keys.Code(Sc("Space")), 32);
  EXPECT_EQ(keys.Code(Sc("Escape")), 27);
  EXPECT_TRUE(keys.Screenshot(Sc("F12")));
  EXPECT_EQ(keys.Code(Sc("F12")), 0) << "the screenshot key never reaches the game";
  EXPECT_FALSE(keys.Screenshot(Sc("S")));
  // An unknown name gives -1, so the result of a failed lookup can be passed on and yields no key.
  EXPECT_EQ(keys.Code(-1), 0);
  EXPECT_EQ(keys.Code(TKeyMap::Scancodes), 0);
}

TEST(KeyMap, AChosenKeyGivesTheCodeTheRulesReadForItsCommand) {
  // Each pair puts a command on a physical key. The map then gives that key the code the game
  // already reads for the command, so the game's own bindings need no change.
  const TKeyMap keys({{TKeyAction::Left, Sc("A")},
                      {TKeyAction::Right, Sc("D")},
                      {TKeyAction::Fire, Sc("Left")},
                      {TKeyAction::Pause, Sc("Return")},
                      {TKeyAction::NextLevel, Sc("PageUp")},
                      {TKeyAction::PreviousLevel, Sc("PageDown")},
                      {TKeyAction::Quit, Sc("Q")},
                      {TKeyAction::Screenshot, Sc("S")}});
  // A gives 37, the code of the left arrow, and not a code of its own.
  EXPECT_EQ(keys.Code(Sc("A")), 37);
  EXPECT_EQ(keys.Code(Sc("D")), 39);
  EXPECT_EQ(keys.Code(Sc("Left")), 32) << "a usual key put on another command leaves its own";
  EXPECT_EQ(keys.Code(Sc("Return")), 80);
  EXPECT_EQ(keys.Code(Sc("PageUp")), 107);
  EXPECT_EQ(keys.Code(Sc("PageDown")), 109);
  EXPECT_EQ(keys.Code(Sc("Q")), 27);
  EXPECT_TRUE(keys.Screenshot(Sc("S")));
  // The usual keys nobody took stay as they were.
  EXPECT_EQ(keys.Code(Sc("H")), 72);
  EXPECT_EQ(keys.Code(Sc("Space")), 32);
  // Return gives 80 as well: a chosen key is added to the usual one and does not replace it.
  EXPECT_EQ(keys.Code(Sc("P")), 80);
  EXPECT_EQ(keys.Code(Sc("Escape")), 27);
  EXPECT_TRUE(keys.Screenshot(Sc("F12")));
  // The screenshot key given to a command is the game's.
  const TKeyMap fireOnF12({{TKeyAction::Fire, Sc("F12")}});
  // Without choices F12 takes the screenshot and gives code 0. Here both answers turn round, so
  // one press never does both.
  EXPECT_FALSE(fireOnF12.Screenshot(Sc("F12")));
  EXPECT_EQ(fireOnF12.Code(Sc("F12")), 32);
}

}  // namespace
