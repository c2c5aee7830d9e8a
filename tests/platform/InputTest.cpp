#include <gtest/gtest.h>

#include "OffscreenApp.h"

namespace {

class InputTest : public ::testing::Test, public OffscreenApp {
 protected:
  // Bound the way the game binds them.
  InputTest() {
    Input.LeftKeys = {72, 37, 100};
    Input.RightKeys = {76, 39, 102};
  }
  TDXInput Input{App};
};

TEST_F(InputTest, LeftAndRightComeFromTheirKeysAndTheJoystickBeyondItsDeadZone) {
  struct Case {
    const char* what;
    int32_t vk;         // 0: no key
    int32_t joystickX;  // -1000..1000
    bool left, right;
  };
  const Case cases[] = {
      {"nothing", 0, 0, false, false},
      {"H", 72, 0, true, false},
      {"Left arrow", 37, 0, true, false},
      {"keypad 4", 100, 0, true, false},
      {"L", 76, 0, false, true},
      {"Right arrow", 39, 0, false, true},
      {"keypad 6", 102, 0, false, true},
      {"J (down) is not bound to either", 74, 0, false, false},
      {"K (up)", 75, 0, false, false},
      {"keypad 8", 104, 0, false, false},
      {"joystick at the left edge of the dead zone", 0, -500, false, false},
      {"joystick just left of the dead zone", 0, -501, true, false},
      {"joystick fully left", 0, -1000, true, false},
      {"joystick at the right edge of the dead zone", 0, 500, false, false},
      {"joystick just right of the dead zone", 0, 501, false, true},
      {"joystick fully right", 0, 1000, false, true},
      {"H with the joystick right", 72, 800, true, true},
  };
  for (const Case& c : cases) {
    Backend->ReleaseAllKeys();
    if (c.vk) Backend->SetKey(c.vk, true);
    Backend->JoystickX = c.joystickX;
    Input.Update();
    EXPECT_EQ(Input.Left(), c.left) << c.what;
    EXPECT_EQ(Input.Right(), c.right) << c.what;
  }
}

TEST_F(InputTest, KeysComeFromTheLastSnapshotOnly) {
  Backend->SetKey(32, true);
  EXPECT_FALSE(Input.Keyboard.Keys(32));
  Input.Update();
  EXPECT_TRUE(Input.Keyboard.Keys(32));
  Backend->SetKey(32, false);
  EXPECT_TRUE(Input.Keyboard.Keys(32));
  Input.Update();
  EXPECT_FALSE(Input.Keyboard.Keys(32));
}

TEST_F(InputTest, CodesOutsideTheKeyRangeReadAsUp) {
  for (bool& k : Input.Keyboard.Snapshot) k = true;
  for (int32_t vk : {0, -1, 256, 1000}) EXPECT_FALSE(Input.Keyboard.Keys(vk)) << vk;
  EXPECT_TRUE(Input.Keyboard.Keys(1));
  EXPECT_TRUE(Input.Keyboard.Keys(255));
}

TEST_F(InputTest, EverythingReadsReleasedWithoutTheFocus) {
  for (int32_t vk : {27, 32, 72, 76, 80, 107}) Backend->SetKey(vk, true);
  Backend->JoystickX = -1000;
  Input.Update();
  ASSERT_TRUE(Input.Left());
  Backend->Focused = false;
  Input.Update();
  for (int32_t vk = 1; vk <= 255; ++vk) EXPECT_FALSE(Input.Keyboard.Keys(vk)) << vk;
  EXPECT_FALSE(Input.Left());
  EXPECT_FALSE(Input.Right());
  EXPECT_EQ(Input.Joystick.X, 0);
  Backend->Focused = true;
  Input.Update();
  EXPECT_TRUE(Input.Keyboard.Keys(27));
}

}  // namespace
