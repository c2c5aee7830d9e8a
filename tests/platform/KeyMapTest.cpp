// The player's keys on the window: SDL's key names, and what each physical key gives the game.
#include <gtest/gtest.h>

#include "platform/KeyMap.h"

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
  for (const char* bad : {"", "Nokey", "Left Arrow", "ctrl+a"}) EXPECT_EQ(Sc(bad), -1) << bad;
  // The name comes back in SDL's own spelling, although the lookup was in lower case.
  EXPECT_EQ(KeyNameOfScancode(Sc("keypad 4")), "Keypad 4");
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
