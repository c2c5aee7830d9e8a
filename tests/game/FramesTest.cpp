// The frame handler, the three modes, the key latches and the frame timer.
#include "RulesFixture.h"

namespace zxtest {
namespace {

// Each test starts a fresh game and drives it with simulated keys, joystick and clock, then checks
// the form's mode, the field, the shown pixels or the count of presented pictures. Rules that
// belong to single frames are stepped with Frame() and Frames(), while timing, focus and error
// handling go through the message loop on the manual clock. Key state set by a test stays until
// the test changes it, so a held key spans as many frames as the test runs, which is how the
// one-action-per-press rules are checked.
class FramesTest : public RulesTest {
 protected:
  void SetUp() override { Start(); }
  // Runs the message loop on the manual clock up to and including the frame due at ms.
  void RunUntil(uint64_t ms) {
    while (Backend().Clock <= ms && App->ProcessOnce()) {
    }
  }
  // The second frame lets the game see the key up. Without it, two presses in a row would look
  // like one held key and act once.
  void Press(int vk) {
    Key(vk, true);
    Frame();
    Key(vk, false);
    Frame();
  }
};

TEST_F(FramesTest, SpaceHeldOnTheTitleScreenStartsPlayOnceAndFiresNothing) {
  F().SetPaddle(PaddleFire, 207, 383);
  Key(VkSpace, true);
  Frame();
  ASSERT_EQ(Form->Mode(), ModePlay);
  // The fire paddle is set again now that play has begun, since with another paddle the zero
  // bullets below would prove nothing.
  F().SetPaddle(PaddleFire, F().Paddle.X, 383);
  Frames(10);
  EXPECT_EQ(F().BulletsInFlight, 0) << "the press that started play does not fire";
  Key(VkSpace, false);
  Frame();
  Key(VkSpace, true);
  Frame();
  EXPECT_EQ(F().BulletsInFlight, 2);
}

TEST_F(FramesTest, PHeldPausesOnceAndASecondPressResumesWhereItStopped) {
  BeginPlay();
  Frames(5);
  Key(VkP, true);
  Frame();
  ASSERT_EQ(Form->Mode(), ModePause);
  // Taken after the frame that read P, so what follows compares against the position at which play
  // stopped.
  const double x = Form->Field().Balls[0].X, y = Form->Field().Balls[0].Y;
  const int capsuleY = Form->Field().Capsule.Y;
  Frames(20);
  EXPECT_EQ(Form->Mode(), ModePause) << "a held P does not end the pause";
  EXPECT_EQ(Form->Field().Balls[0].X, x);
  EXPECT_EQ(Form->Field().Balls[0].Y, y);
  EXPECT_EQ(Form->Field().Capsule.Y, capsuleY);
  Key(VkP, false);
  Frame();
  Key(VkP, true);
  Frame();
  EXPECT_EQ(Form->Mode(), ModePlay);
  // The frame that ends the pause does not move the ball yet; only the next one does.
  EXPECT_EQ(Form->Field().Balls[0].Y, y);
  Frame();
  EXPECT_NE(Form->Field().Balls[0].Y, y) << "play goes on in the frame after the pause ends";
}

TEST_F(FramesTest, ThePauseScreenShowsPauseAndHidesTheMovingActors) {
  LoadFont();
  BeginPlay();
  Key(VkP, true);
  Frame();
  // The first frame reads P and switches the mode; the second runs wholly in the pause.
  Frame();
  // "PAUSE" at column 14, row 22: the box around the glyphs in colour 113.
  const TPixel box = ColorToPixel(Form->Colour(ColourValueBox));
  // Five letters of 16 by 16 pixels cover 1280 pixels. The glyphs hide part of the box, so a third
  // of that, 426, is enough to prove it is there.
  int boxPixels = 0;
  for (int y = 336; y < 352; ++y)
    for (int x = 224; x < 304; ++x) boxPixels += ShownPixel(x, y) == box;
  EXPECT_GT(boxPixels, 80 * 16 / 3);
  EXPECT_FALSE(SpriteAt("Labda", static_cast<int>(F().Balls[1].X), static_cast<int>(F().Balls[1].Y)));
  EXPECT_TRUE(SpriteAt(F().Paddle.Sprite, F().Paddle.X, F().Paddle.Y));
}

TEST_F(FramesTest, TheKeypadLevelKeysStayWithinOneToThirtyTwoAndRestartTheLevel) {
  BeginPlay();
  Press(VkSubtract);
  EXPECT_EQ(Form->CurrentLevel(), 1);
  EXPECT_EQ(F().Capsule.Y, 100 + 3 * 0) << "the level restarted";
  // Forty steps up from level 1 would reach 41 if nothing stopped them at 32.
  for (int i = 0; i < 40; ++i) Press(VkAdd);
  EXPECT_EQ(Form->CurrentLevel(), 32);
  // Moved off its starting place of 207, so that a restart of the same level can be seen.
  F().Paddle.X = 300;
  Press(VkAdd);
  EXPECT_EQ(Form->CurrentLevel(), 32);
  EXPECT_EQ(F().Paddle.X, 207) << "level 32 restarted";
  Key(VkAdd, true);
  Frames(5);
  Key(VkAdd, false);
  Key(VkSubtract, true);
  // Five frames with the key down lower the level once, from 32 to 31, and not to 27.
  Frames(5);
  EXPECT_EQ(Form->CurrentLevel(), 31) << "a held key acts once";
}

TEST_F(FramesTest, ThePaddleStopsAtItsLimits) {
  BeginPlay();
  struct Case {
    int vk;
    uint8_t kind;
    int32_t stop;
  };
  // The right stop depends on the kind: the wide paddle stops 32 pixels earlier, at 383 instead of
  // 415. The left stop is 31 for all three.
  for (const Case& c : {Case{39, PaddleNormal, 415}, Case{37, PaddleNormal, 31}, Case{76, PaddleWide, 383},
                        Case{72, PaddleWide, 31}, Case{102, PaddleFire, 415}, Case{100, PaddleFire, 31}}) {
    SCOPED_TRACE(c.vk);
    F().SetPaddle(c.kind, 207, 383);
    Key(c.vk, true);
    // The longest way, from 207 to 415, is 208 pixels or 26 frames of 8, so 40 frames also push
    // against the stop.
    Frames(40);
    Key(c.vk, false);
    EXPECT_EQ(F().Paddle.X, c.stop);
  }
}

TEST_F(FramesTest, ThePaddleMovesEightPixelsAFrameAndBothKeysCancel) {
  BeginPlay();
  Key(39, true);
  Frame();
  EXPECT_EQ(Form->Field().Paddle.X, 215);
  Key(37, true);
  Frame();
  EXPECT_EQ(Form->Field().Paddle.X, 215);
  Key(39, false);
  Key(37, false);
  // Both keys are up by now, so the step from 215 back to 207 comes from the joystick alone.
  Backend().JoystickX = -600;
  Frame();
  EXPECT_EQ(Form->Field().Paddle.X, 207);
  Backend().JoystickX = 400;  // inside the dead zone
  Frame();
  EXPECT_EQ(Form->Field().Paddle.X, 207);
}

TEST_F(FramesTest, TheDrawnPaddleShowsThreeStepsOfItsFrameAndTheFourthInTheNext) {
  BeginPlay();
  QuietField();
  Key(39, true);
  Frame();
  EXPECT_EQ(F().Paddle.X, 215);
  // The frame moves the paddle from 207 to 215 in four steps of 2 pixels. The picture shows three
  // of them, 207 + 3 * 2 = 213, and the fourth appears in the next frame even though the key is
  // up.
  EXPECT_TRUE(ShownSpriteAt("u_normal", 213, 383));
  EXPECT_FALSE(ShownSpriteAt("u_normal", 215, 383));
  Key(39, false);
  Frame();
  EXPECT_TRUE(ShownSpriteAt("u_normal", 215, 383));
}

TEST_F(FramesTest, EscapeEndsTheProgramOnlyDuringPlay) {
  Key(VkEscape, true);
  Frames(3);
  EXPECT_FALSE(App->Terminated()) << "title screen";
  Key(VkEscape, false);
  BeginPlay();
  Key(VkP, true);
  Frame();
  // Escape stays down from here to the end. It has no effect in the pause but ends the program in
  // the first full frame of play, so no new press is needed.
  Key(VkEscape, true);
  Frames(3);
  EXPECT_FALSE(App->Terminated()) << "pause";
  Key(VkP, false);
  Frame();
  Key(VkP, true);
  Frame();
  ASSERT_EQ(Form->Mode(), ModePlay);
  Frame();
  EXPECT_TRUE(App->Terminated());
}

// Ctrl+Q is the application's, not a rule of the game: it ends the program on every screen.
TEST_F(FramesTest, CtrlQEndsTheProgramOnTheTitleInPlayAndInThePause) {
  for (const uint8_t mode : {ModeTitle, ModePlay, ModePause}) {
    // The round before ended its application, so each mode needs a newly started one.
    Settings("");
    Start();
    RunUntil(200);
    if (mode != ModeTitle) BeginPlay();
    if (mode == ModePause) Press(VkP);
    ASSERT_EQ(Form->Mode(), mode);
    ASSERT_FALSE(App->Terminated());
    Backend().QuitPresses = 1;
    EXPECT_FALSE(App->ProcessOnce()) << "mode " << int{mode};
    EXPECT_TRUE(App->Terminated()) << "mode " << int{mode};
  }
}

TEST_F(FramesTest, NoFrameRunsWhileTheWindowHasNoFocus) {
  while (Backend().Clock < 500) App->ProcessOnce();
  const int presents = Backend().Presents;
  Backend().Focused = false;
  Key(VkSpace, true);
  while (Backend().Clock < 2000) App->ProcessOnce();
  EXPECT_EQ(Backend().Presents, presents);
  EXPECT_FALSE(Form->Input().Keyboard.Keys(VkSpace));
  Backend().Focused = true;
  App->ProcessOnce();
  App->ProcessOnce();
  // The 1500 ms without focus are not caught up on: the two calls present one picture.
  EXPECT_EQ(Backend().Presents, presents + 1) << "no frames are made up";
}

TEST_F(FramesTest, TheFrameRateIsMeasuredOverEverySecond) {
  // Frames every 16 ms: 63 events in the first 1008 ms give 63 * 1000 / 1008 = 62.5 -> 62.
  LoadFont();
  // 992 ms is the 62nd frame of 16 ms, still short of a full second, so no rate has been worked
  // out yet.
  RunUntil(992);
  EXPECT_EQ(Form->FrameTimer().FrameRate(), 0);
  RunUntil(1008);
  EXPECT_EQ(Form->FrameTimer().FrameRate(), 62);
  BeginPlay();
  Frame();
  // The play frame shows it: "FPS = 62" starts with the F glyph in cell 0.
  const TSurface& font = Form->FontBitmap().Surface();
  int same = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (font.Pixel(x, 16 * 6 + y) != 0xFFFFFF) same += ShownPixel(x, y) == font.Pixel(x, 16 * 6 + y);
  EXPECT_GT(same, 10);
}

TEST_F(FramesTest, AnErrorEndsTheFrameAndTheNextFrameRuns) {
  BeginPlay();
  F().Paddle.Sprite = "no_such_sprite";
  const int presents = Backend().Presents;
  // Run through the message loop, where the error of the failed drawing ends up as a message box.
  RunUntil(20);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Image 'no_such_sprite' not found.");
  EXPECT_EQ(Backend().Presents, presents) << "a failed frame is not presented";
  F().Paddle.Sprite = "u_normal";
  RunUntil(36);
  EXPECT_EQ(Backend().Presents, presents + 1);
}

// 5 is none of the three modes, so the frame has nothing to draw.
TEST_F(FramesTest, AnUnknownModeDrawsAndPresentsNothing) {
  F().GameMode = 5;
  const int presents = Backend().Presents;
  Frame();
  EXPECT_EQ(Backend().Presents, presents);
}

}  // namespace
}  // namespace zxtest
