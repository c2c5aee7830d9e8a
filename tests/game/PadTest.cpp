// A game pad on the off-screen platform: its d-pad and stick steer, A starts and fires, Start
// pauses, all as the keys the rules read; plugged out mid-move it leaves nothing held; the
// player's buttons from the preferences.
#include "CaseName.h"
#include "RulesFixture.h"
#include "platform/Pad.h"
#include "shell/Preferences.h"

namespace zxtest {
namespace {

class PadTest : public RulesTest {
 protected:
  void SetUp() override {
    Start();
    Backend().Pad.Attached = true;
  }
  // Play with the field still: no capsule, no enemy, no bricks, the ball standing where it
  // meets nothing.
  void QuietPlay() {
    Button(PadA, true);
    Frame();
    Button(PadA, false);
    Frame();
    ASSERT_EQ(Form->Mode(), ModePlay);
    QuietField();
    ClearWall();
    F().Balls[1].Speed = 0;
    F().Balls[1].X = 450;
    F().Balls[1].Y = 330;
  }
  void Button(int b, bool down) { Backend().Pad.Buttons[b] = down; }
  // A button pressed for one frame and released for one.
  void Tap(int b) {
    Button(b, true);
    Frame();
    Button(b, false);
    Frame();
  }
};

struct SteerCase {
  const char* Name;
  int Button;      // -1: the stick
  int32_t StickX;  // with the stick
  int Direction;   // -1 left, 0 still, 1 right
};

class PadSteers : public PadTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(PadSteers, ThePaddleAsTheArrowsDo) {
  const SteerCase& c = GetParam();
  QuietPlay();
  const int32_t x = Form->Field().Paddle.X;
  if (c.Button >= 0) Button(c.Button, true);
  Backend().Pad.StickX = c.StickX;
  Frames(5);
  EXPECT_EQ(Form->Field().Paddle.X > x, c.Direction > 0) << Form->Field().Paddle.X << " from " << x;
  EXPECT_EQ(Form->Field().Paddle.X < x, c.Direction < 0) << Form->Field().Paddle.X << " from " << x;
  // The rules saw the arrows, nothing of a pad.
  EXPECT_EQ(Form->Input().Keyboard.Keys(SteerLeftCode), c.Direction < 0);
  EXPECT_EQ(Form->Input().Keyboard.Keys(SteerRightCode), c.Direction > 0);
  EXPECT_EQ(Form->Input().Joystick.X, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PadSteers,
    ::testing::Values(SteerCase{"DpadLeft", PadDpLeft, 0, -1}, SteerCase{"DpadRight", PadDpRight, 0, 1},
                      SteerCase{"StickLeft", -1, -1000, -1}, SteerCase{"StickRight", -1, 600, 1},
                      SteerCase{"StickInsideTheDeadZone", -1, -TPadReader::StickDeadZone, 0},
                      SteerCase{"DpadUpSteersNot", PadDpUp, 0, 0}, SteerCase{"ButtonBSteersNot", PadB, 0, 0}),
    [](const auto& info) { return CaseName(info.param.Name); });

TEST_F(PadTest, AStartsAGameAndFiresStartPausesAndResumes) {
  ASSERT_EQ(Form->Mode(), ModeTitle);
  QuietPlay();
  F().SetPaddle(PaddleFire, F().Paddle.X, F().Paddle.Y);
  Tap(PadA);
  EXPECT_GT(F().BulletsInFlight, 0) << "A fires the fire paddle's bullets";
  Tap(PadStart);
  EXPECT_EQ(Form->Mode(), ModePause);
  // Held across frames it acts once, as a key does.
  Button(PadStart, true);
  Frames(5);
  EXPECT_NE(Form->Mode(), ModePause);
  Button(PadStart, false);
  Frames(5);
  EXPECT_NE(Form->Mode(), ModePause);
}

TEST_F(PadTest, APadPluggedOutMidMoveLeavesNothingHeldAndWorksAgainPluggedIn) {
  QuietPlay();
  Button(PadDpRight, true);
  Frames(3);
  const int32_t moved = Form->Field().Paddle.X;
  Backend().Pad.Attached = false;  // the buttons' last state stays in the script
  Frames(5);
  EXPECT_FALSE(Form->Input().Keyboard.Keys(SteerRightCode));
  EXPECT_LE(Form->Field().Paddle.X - moved, PaddleStep * 4) << "it stops within the frame it is gone";
  const int32_t still = Form->Field().Paddle.X;
  Frames(5);
  EXPECT_EQ(Form->Field().Paddle.X, still);
  // Plugged in again with the button still down: it steers again.
  Backend().Pad.Attached = true;
  Frames(3);
  EXPECT_GT(Form->Field().Paddle.X, still);
}

TEST_F(PadTest, TheButtonsOfThePreferencesTakeTheirCommands) {
  TOptions options;
  std::vector<std::string> warnings;
  ApplyPreferences(
      "pad_fire = B\npad_pause = Left Shoulder\npad_left = x\n", options,
      [](const std::string&) { return -1; }, warnings);
  ASSERT_TRUE(warnings.empty()) << warnings[0];
  Backend().SetPadMap(TPadMap(options.Pad));
  Tap(PadB);
  ASSERT_EQ(Form->Mode(), ModePlay) << "B starts the game";
  QuietPlay();
  Tap(PadLeftShoulder);
  EXPECT_EQ(Form->Mode(), ModePause);
  Tap(PadStart);
  EXPECT_NE(Form->Mode(), ModePause) << "Start, the pause's own button, stays bound";
  const int32_t x = Form->Field().Paddle.X;
  Button(PadX, true);
  Frames(3);
  EXPECT_LT(Form->Field().Paddle.X, x);
}

}  // namespace
}  // namespace zxtest
