/*
 * Checks how the backend's keys, joystick axis and mouse become the left, right and fire states
 * that the game reads. A test scripts the state on Backend, calls Input.Update() to take it in,
 * then reads Left(), Right(), Keyboard.Keys() or Joystick.X. With steering on, the mouse goes
 * through the same key snapshot as real keys, so Left() and Right() need no separate mouse path.
 * Losing the focus overrides all these sources at the next Update().
 */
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
  // Built after the OffscreenApp base, which has to exist before App is passed on, and before the
  // constructor body that fills its key lists.
  TDXInput Input{App};
};

TEST_F(InputTest, LeftAndRightComeFromTheirKeysAndTheJoystickBeyondItsDeadZone) {
  struct Case {
    const char* what;
    int32_t vk;         // 0: no key
    int32_t joystickX;  // -1000..1000
    bool left, right;
  };
  // The dead zone includes its edges: -500 gives nothing, -501 gives left. Keys and joystick add
  // up rather than cancel, so H with the joystick at 800 reads as left and right together.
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
    // Keys stay down in the backend between rows; without this, H from an earlier row would still
    // give left in the row for L.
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
  // Filled directly, without Update(), so that a false below can only come from the range check
  // and not from a released key.
  for (bool& k : Input.Keyboard.Snapshot) k = true;
  for (int32_t vk : {0, -1, 256, 1000}) EXPECT_FALSE(Input.Keyboard.Keys(vk)) << vk;
  EXPECT_TRUE(Input.Keyboard.Keys(1));
  EXPECT_TRUE(Input.Keyboard.Keys(255));
}

TEST_F(InputTest, EverythingReadsReleasedWithoutTheFocus) {
  for (int32_t vk : {27, 32, 72, 76, 80, 107}) Backend->SetKey(vk, true);
  Backend->JoystickX = -1000;
  Input.Update();
  // Shows that the input was live first; otherwise the released readings below would prove
  // nothing.
  ASSERT_TRUE(Input.Left());
  Backend->Focused = false;
  Input.Update();
  for (int32_t vk = 1; vk <= 255; ++vk) EXPECT_FALSE(Input.Keyboard.Keys(vk)) << vk;
  EXPECT_FALSE(Input.Left());
  EXPECT_FALSE(Input.Right());
  EXPECT_EQ(Input.Joystick.X, 0);
  Backend->Focused = true;
  Input.Update();
  // Key 27 was held in the backend throughout, so it reads down again without a new press.
  EXPECT_TRUE(Input.Keyboard.Keys(27));
}

// Mouse steering with the paddle's centre at 200 and a step of 2: scripted pointer positions
// give the keys of the snapshot, and so the left and right states.
TEST_F(InputTest, ThePointerBecomesTheArrowTowardsItAndTheLeftButtonSpace) {
  struct Case {
    const char* what;
    int32_t x, y;  // (-1, -1): outside the window
    bool button;
    bool left, right, space;
  };
  const Case cases[] = {
      {"on the centre", 200, 300, false, false, false, false},
      {"one pixel right: a step would pass it", 201, 300, false, false, false, false},
      {"one pixel left", 199, 300, false, false, false, false},
      {"a step right", 202, 300, false, false, true, false},
      {"a step left", 198, 300, false, true, false, false},
      {"far right, over the panel", 630, 10, false, false, true, false},
      {"right of the display (the window's strips)", 680, 450, false, false, true, false},
      {"left of the display (black beside it in fullscreen)", -40, 100, false, true, false, false},
      {"the left button on the centre", 200, 300, true, false, false, true},
      {"the left button far left", 5, 399, true, true, false, true},
      {"outside the window", -1, -1, false, false, false, false},
      {"outside the window, the button held", -1, -1, true, false, false, false},
  };
  Input.Steering = {true, 200, 2};
  // At x = 201 the distance 1 is less than the step 2, so no arrow is set; at 202 it equals the
  // step and right is set. A negative x such as -40 still steers; the pair (-1, -1) does not, and
  // it also drops the held button.
  for (const Case& c : cases) {
    Backend->SetMouse(c.x, c.y, c.button);
    Input.Update();
    EXPECT_EQ(Input.Left(), c.left) << c.what;
    EXPECT_EQ(Input.Right(), c.right) << c.what;
    EXPECT_EQ(Input.Keyboard.Keys(SteerFireCode), c.space) << c.what;
  }
  // What OnSnapshot sees (and a replay records) is the keys.
  bool seenRight = false;
  // Called during Update(), once steering has written its keys into the snapshot. The lambda holds
  // a reference to a local, so Update() must not run after this body ends.
  Input.OnSnapshot = [&](TKeyboard& keys, TJoystick&) { seenRight = keys.Snapshot[SteerRightCode]; };
  Backend->SetMouse(400, 200);
  Input.Update();
  EXPECT_TRUE(seenRight);
  // Without the focus the mouse steers nothing.
  Backend->Focused = false;
  // The pointer is still at 400, well right of the centre, so only the lost focus can clear right.
  Input.Update();
  EXPECT_FALSE(Input.Right());
}

TEST_F(InputTest, WithoutSteeringTheMouseGivesNoKeys) {
  // Steering keeps its initial value here, so neither the pointer's position nor the held button
  // may set a code.
  Backend->SetMouse(600, 200, true);
  Input.Update();
  for (int32_t vk = 1; vk <= 255; ++vk) EXPECT_FALSE(Input.Keyboard.Keys(vk)) << vk;
}

}  // namespace
