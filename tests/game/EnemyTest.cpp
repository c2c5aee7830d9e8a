// The roaming enemy: where it starts, how it crosses and restarts, its box and sprite, and the
// balls it knocks off course.
#include <string>
#include <utility>
#include <vector>

#include "RulesFixture.h"

namespace zxtest {
namespace {

// Checks the enemy's rules by setting the game's fields directly, running single frames and
// comparing the fields and drawn pixels with worked-out values. SetUp starts the game, QuietPlay
// clears away what could disturb the enemy, and SpawnEnemy or PlaceEnemy then puts it on the
// field. Expected random results come from Peek, which draws from the game's own generator and
// puts the seed back, so it has to run right before the call that uses the numbers. Movement rests
// on Ticks: one call counts, the next steps the enemy three pixels and changes its picture.
class EnemyTest : public RulesTest {
 protected:
  void SetUp() override { Start(); }
  // Play on an empty wall with no capsule and every ball slot free and far away, the enemy of
  // variant 1 roaming.
  void QuietPlay() {
    BeginPlay();
    ClearWall();
    F().RemoveCapsule();
    // Free slots still take part in the touch test, so they go to -500, out of the enemy's reach.
    // The angle 1234 is a mark that shows whether a ball was knocked.
    for (TBall& b : F().Balls) b = TBall{0, 1234, -500, -500, 3};
    F().BallsInPlay = 0;
    F().EnemyKind = 1;
  }
  // The next numbers of the game's generator, without using them up.
  std::vector<int32_t> Peek(const std::vector<int32_t>& ranges) {
    const uint32_t seed = F().RandSeed;
    std::vector<int32_t> out;
    for (int32_t n : ranges) out.push_back(F().Random(n));
    F().RandSeed = seed;
    return out;
  }
  // Seeds the generator so that the next restart has an odd (moving right) or even height.
  void SeedNextHeight(bool odd) {
    // The height is 32 plus the drawn number, so both are odd or both even. Peek puts back the
    // seed it began with, so on return s is still set and the next spawn draws the wanted number.
    for (uint32_t s = 1; s < 1000; ++s) {
      F().RandSeed = s;
      if ((Peek({300})[0] % 2 == 1) == odd) return;
    }
    FAIL() << "no seed found";
  }
  void PlaceEnemy(int x, int y, int dir, int frame = 1, int ticks = 0) {
    // The spawn comes first because it also sets place, direction, frame and ticks, which are then
    // overwritten. It uses up a random number too, so seeding or peeking for the coming frame
    // belongs after this call.
    F().SpawnEnemy();
    F().Enemy.X = x;
    F().Enemy.Y = y;
    F().Enemy.Dir = dir;
    F().Enemy.Frame = static_cast<uint8_t>(frame);
    F().Enemy.Ticks = static_cast<uint16_t>(ticks);
  }
  std::string Sprite() { return F().Enemy.Prefix + std::to_string(F().Enemy.Frame); }
};

TEST_F(EnemyTest, AnOddHeightComesFromTheLeftAndAnEvenOneFromTheRight) {
  QuietPlay();
  int left = 0, right = 0;
  for (int i = 0; i < 400; ++i) {
    const int32_t r = Peek({300})[0];
    F().SpawnEnemy();
    const TTuzKerek& e = F().Enemy;
    ASSERT_EQ(e.Y, 32 + r);
    ASSERT_EQ(e.Dir, e.Y % 2 == 1 ? 1 : -1) << "height " << e.Y;
    ASSERT_EQ(e.X, e.Dir == 1 ? 32 : 479);
    ASSERT_EQ(e.Frame, 1);
    ASSERT_EQ(e.Ticks, 0);
    ASSERT_EQ(e.Colour, Form->Colour(ColourLabelBox));
    (e.Dir == 1 ? left : right)++;
  }
  EXPECT_GT(left, 100);
  EXPECT_GT(right, 100);
}

TEST_F(EnemyTest, TheLevelsEnemyLetterChoosesTheLookOrNoEnemy) {
  struct Case {
    uint8_t kind;
    const char* prefix;
  };
  QuietPlay();
  // Kind 0 has to follow kind 3: it leaves Prefix alone, so the expected Tk_t_ is the look left by
  // the case before.
  for (const Case& c : {Case{1, "Tk_p_"}, Case{2, "Tk_c_"}, Case{3, "Tk_t_"}, Case{0, "Tk_t_"}}) {
    SCOPED_TRACE(int{c.kind});
    F().EnemyKind = c.kind;
    F().SpawnEnemy();
    EXPECT_EQ(F().Enemy.Active, c.kind);
    EXPECT_EQ(F().Enemy.Prefix, c.prefix) << "no enemy keeps the look it had";
    F().Enemy.X = 200;
    F().Enemy.Y = 150;
    Frames(2);
    if (c.kind != 0) {
      EXPECT_EQ(F().Enemy.X, 200 + 3 * F().Enemy.Dir);
      EXPECT_TRUE(SpriteAt(Sprite(), F().Enemy.X, 150));
    } else {
      EXPECT_EQ(F().Enemy.X, 200);
      EXPECT_EQ(F().Enemy.Ticks, 0);
      EXPECT_EQ(ScreenPixel(210, 160), 0u) << "no box is drawn";
    }
  }
}

TEST_F(EnemyTest, ItCrossesThreePixelsEverySecondFrameAndRestartsAtTheFarSide) {
  struct Case {
    bool fromLeft;
    int calls;  // the call that reaches the far side
    int lastX;  // the last place drawn before it
  };
  QuietPlay();
  for (const Case& c : {Case{true, 298, 476}, Case{false, 320, 2}}) {
    SCOPED_TRACE(c.fromLeft ? "moving right" : "moving left");
    SeedNextHeight(c.fromLeft);
    F().SpawnEnemy();
    const int dir = c.fromLeft ? 1 : -1, startX = c.fromLeft ? 32 : 479, y = F().Enemy.Y;
    for (int call = 1; call < c.calls; ++call) {
      Frame();
      // Integer division gives a step every second call. From the left, call 297 stands at 32 + 3
      // * 148 = 476 and call 298 would reach 479, so it restarts; from the right, call 319 stands
      // at 479 - 3 * 159 = 2 and call 320 would reach -1.
      const int x = startX + dir * 3 * (call / 2);
      ASSERT_EQ(F().Enemy.X, x) << "call " << call;
      ASSERT_EQ(F().Enemy.Y, y);
    }
    EXPECT_EQ(F().Enemy.X, c.lastX);
    Frame();
    EXPECT_EQ(F().Enemy.Ticks, 0);
    // The seed was chosen for the first spawn only, so this restart may come from either side. It
    // sets frame 1, and the same call steps on to 2 or, moving left, round to 4.
    EXPECT_EQ(F().Enemy.X, F().Enemy.Dir == 1 ? 32 : 479) << "a restart";
    EXPECT_EQ(F().Enemy.Frame, F().Enemy.Dir == 1 ? 2 : 4);
  }
}

TEST_F(EnemyTest, AStepToTheFarSideRestartsAndStepsTheFrameWithTheNewDirection) {
  struct Case {
    const char* what;
    int x, dir;
    bool newOdd;
    int wantX, wantDir, wantFrame;
    bool restarted;
  };
  const Case cases[] = {
      {"right to 479, restarts moving right", 476, 1, true, 32, 1, 2, true},
      {"right to 479, restarts moving left", 476, 1, false, 479, -1, 4, true},
      {"right to 478 goes on", 475, 1, true, 478, 1, 4, false},
      {"left to -1, restarts moving right", 2, -1, true, 32, 1, 2, true},
      {"left to -1, restarts moving left", 2, -1, false, 479, -1, 4, true},
      {"left to 0 restarts", 3, -1, true, 32, 1, 2, true},
      {"left to 1 goes on", 4, -1, false, 1, -1, 2, false},
  };
  QuietPlay();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With Ticks at 1 the very next call steps. Height 101 is odd even for the enemies moving
    // left: direction is settled at a spawn and not worked out again from the height on a step.
    PlaceEnemy(c.x, 101, c.dir, 3, 1);
    SeedNextHeight(c.newOdd);
    const int32_t r = Peek({300})[0];
    Frame();
    EXPECT_EQ(F().Enemy.X, c.wantX);
    EXPECT_EQ(F().Enemy.Dir, c.wantDir);
    EXPECT_EQ(F().Enemy.Frame, c.wantFrame);
    EXPECT_EQ(F().Enemy.Y, c.restarted ? 32 + r : 101);
    // Clear of the side walls, which are drawn over it, the sprite shows where the enemy is.
    if (c.wantX >= 32 && c.wantX <= 448) {
      EXPECT_TRUE(SpriteAt(Sprite(), c.wantX, F().Enemy.Y));
    }
  }
}

TEST_F(EnemyTest, TheFramesRunForwardsMovingRightAndBackwardsMovingLeft) {
  struct Case {
    bool right;
    std::vector<int> frames;  // call by call after a restart
  };
  QuietPlay();
  for (const Case& c :
       {Case{true, {1, 2, 2, 3, 3, 4, 4, 1, 1, 2, 2}}, Case{false, {1, 4, 4, 3, 3, 2, 2, 1, 1, 4, 4}}}) {
    SCOPED_TRACE(c.right ? "moving right" : "moving left");
    SeedNextHeight(c.right);
    F().SpawnEnemy();
    F().Enemy.X = 240;  // clear of the side walls, which are drawn over it
    // The first call after a restart only counts, so frame 1 stays; from then on each frame lasts
    // two calls. Eleven calls make five steps, so X ends at 255 or 225, still clear of the walls.
    for (size_t call = 0; call < c.frames.size(); ++call) {
      Frame();
      EXPECT_EQ(F().Enemy.Frame, c.frames[call]) << "call " << call + 1;
      EXPECT_TRUE(SpriteAt(Sprite(), F().Enemy.X, F().Enemy.Y)) << "call " << call + 1;
    }
  }
}

TEST_F(EnemyTest, ABallTouchesTheEnemyFromSixteenPixelsBeforeToThirtyTwoPixelsAfterItsCorner) {
  // Touching edges count: a ball at 184 covers 184 to 199 and the enemy begins at 200, yet they
  // meet. Halves round to the even number: 183.5 becomes 184 and 232.5 becomes 232, both touches,
  // while rounding halves up would turn 232.5 into 233, a miss.
  struct Case {
    double x, y;
    bool touch;
  };
  // The enemy at (200, 200); a ball is a 16 x 16 square at its rounded place.
  const Case cases[] = {
      {184, 200, true},    {183, 200, false},   {232, 200, true},    {233, 200, false},   {200, 184, true},
      {200, 183, false},   {200, 232, true},    {200, 233, false},   {184, 184, true},    {232, 232, true},
      {183, 232, false},   {232, 233, false},   {183.5, 200, true},  {182.5, 200, false}, {232.5, 200, true},
      {233.5, 200, false}, {183.4, 200, false}, {200, 232.6, false}, {200, 183.5, true},
  };
  QuietPlay();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ball at " << c.x << ", " << c.y);
    PlaceEnemy(200, 200, 1);
    F().Balls[2].X = c.x;
    F().Balls[2].Y = c.y;
    F().Balls[2].Angle = 1234;
    // A touch draws the ball's new angle first and the enemy's height second, so the ranges stand
    // in that order.
    const std::vector<int32_t> next = Peek({3599, 300});
    Frame();
    if (c.touch) {
      EXPECT_EQ(F().Balls[2].Angle, 1 + next[0]);
      EXPECT_EQ(F().Enemy.Y, 32 + next[1]) << "the enemy starts again at once";
      EXPECT_EQ(F().Enemy.Frame, 1);
      EXPECT_EQ(F().Enemy.Ticks, 0);
    } else {
      EXPECT_EQ(F().Balls[2].Angle, 1234);
      EXPECT_EQ(F().Enemy.X, 200);
      EXPECT_EQ(F().Enemy.Y, 200);
      EXPECT_EQ(F().Enemy.Ticks, 1);
    }
    EXPECT_EQ(F().Balls[2].X, c.x) << "the ball keeps its place";
    F().Balls[2].X = -500;
    F().Balls[2].Y = -500;
  }
}

// Balls are tested in slot order against the enemy's current place, not the place it had when the
// call began.
TEST_F(EnemyTest, ASecondBallInTheSameCallMeetsTheRestartedEnemy) {
  QuietPlay();
  // Ball 2 and ball 3 both touch the enemy at (200, 200); after ball 2's touch the enemy stands
  // at one side of the field, far from ball 3.
  PlaceEnemy(200, 200, 1);
  F().Balls[2].X = F().Balls[3].X = 205;
  F().Balls[2].Y = F().Balls[3].Y = 210;
  std::vector<int32_t> next = Peek({3599, 300});
  Frame();
  EXPECT_EQ(F().Balls[2].Angle, 1 + next[0]);
  EXPECT_EQ(F().Balls[3].Angle, 1234) << "ball 3 keeps its direction";
  EXPECT_EQ(F().Enemy.Y, 32 + next[1]);

  // Now ball 3 waits where the first restart puts the enemy: it is knocked off course as well,
  // and the enemy starts a second time.
  PlaceEnemy(200, 200, 1);
  F().Balls[1].X = 205;
  F().Balls[1].Y = 210;
  F().Balls[2].X = F().Balls[2].Y = -500;
  // Two touches draw angle, height, angle, height, so next[1] places the first restart and next[3]
  // the last. If next[1] is 105, the height is 137, which is odd, and ball 3 waits at X 32.
  next = Peek({3599, 300, 3599, 300});
  const int firstY = 32 + next[1], firstX = firstY % 2 == 1 ? 32 : 479;
  F().Balls[3].X = firstX;
  F().Balls[3].Y = firstY;
  F().Balls[1].Angle = F().Balls[3].Angle = 1234;
  Frame();
  EXPECT_EQ(F().Balls[1].Angle, 1 + next[0]);
  EXPECT_EQ(F().Balls[3].Angle, 1 + next[2]);
  EXPECT_EQ(F().Enemy.Y, 32 + next[3]);
  EXPECT_EQ(F().Enemy.Frame, 1);
}

TEST_F(EnemyTest, AFreeBallSlotIsStillTestedAtItsBallsLastPlace) {
  QuietPlay();
  F().Balls[1] = TBall{1, 2700, 400, 300, 3};
  F().BallsInPlay = 1;
  PlaceEnemy(100, 250, 1);
  F().Balls[3].X = 110;  // free, left where its ball was lost
  F().Balls[3].Y = 260;
  const std::vector<int32_t> next = Peek({3599, 300});
  Frame();
  EXPECT_EQ(F().Balls[3].Active, 0);
  EXPECT_EQ(F().Balls[3].Angle, 1 + next[0]);
  EXPECT_EQ(F().Enemy.Y, 32 + next[1]);
  EXPECT_EQ(F().Balls[1].Angle, 2700);
  EXPECT_FALSE(SpriteAt("Labda", 110, 260)) << "nothing shows where the free slot was touched";
  // The call draws the enemy before it tests the balls, so the fields already hold the restart
  // while the picture still has the old place.
  EXPECT_TRUE(SpriteAt("Tk_p_1", 100, 250)) << "the touch is not redrawn: the enemy shows where it was";
}

TEST_F(EnemyTest, TheBoxUnderTheSpriteIsFilledWithTheColourOfEntry50AtTheStart) {
  QuietPlay();
  const TColor startColour = Form->Colour(ColourLabelBox);
  PlaceEnemy(200, 150, 1);
  // The spawn has already stored its colour in the enemy, so a change made after it leaves the
  // coming frame's box as it was.
  F().Palette[ColourLabelBox] = 0x00456789;  // taken at the next restart only
  Frame();
  const TPictureCollectionItem& item = Form->Sprites().Items.Find("Tk_p_1");
  int boxPixels = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const TPixel p = item.Picture.Pixel(x, y);
      const bool see = item.Transparent && p == item.TransparentColor;
      boxPixels += see;
      ASSERT_EQ(ScreenPixel(200 + x, 150 + y), see ? ColorToPixel(startColour) : p) << x << ", " << y;
    }
  EXPECT_GT(boxPixels, 0) << "the sprite leaves some of the box visible";
  // The box covers X 200 to 231 and Y 150 to 181, so these points lie just one pixel beyond its
  // edges.
  for (const auto& [x, y] : {std::pair{199, 150}, std::pair{232, 150}, std::pair{200, 149},
                             std::pair{200, 182}, std::pair{231, 182}, std::pair{232, 181}})
    EXPECT_EQ(ScreenPixel(x, y), 0u) << "outside the box at " << x << ", " << y;

  F().SpawnEnemy();
  F().Enemy.X = 200;
  F().Enemy.Y = 150;
  Frame();
  EXPECT_EQ(F().Enemy.Colour, 0x00456789u);
  EXPECT_EQ(ScreenPixel(200, 150), ColorToPixel(0x00456789)) << "the box corner shows the new colour";
}

TEST_F(EnemyTest, APauseHoldsTheEnemyInPlaceAndHidesIt) {
  QuietPlay();
  PlaceEnemy(200, 150, 1);
  Frames(3);
  ASSERT_EQ(F().Enemy.X, 203);
  Key(VkP, true);
  Frame();
  ASSERT_EQ(Form->Mode(), ModePause);
  // The frame that sees the key still makes the step that was due, and only then does the pause
  // hold the enemy.
  ASSERT_EQ(F().Enemy.X, 206);
  Frames(10);
  EXPECT_EQ(F().Enemy.X, 206);
  EXPECT_EQ(F().Enemy.Ticks, 0);
  EXPECT_EQ(ShownPixel(206, 150), 0u) << "no box on the pause screen";
  Key(VkP, false);
  Frame();
  Key(VkP, true);
  Frame();
  Key(VkP, false);
  ASSERT_EQ(Form->Mode(), ModePlay);
  // The frame that ended the pause did not count for the enemy: Ticks is still 0, so this call
  // only counts and the next one steps to 209.
  Frame();
  EXPECT_EQ(F().Enemy.X, 206);
  EXPECT_TRUE(SpriteAt(Sprite(), 206, 150));
  Frame();
  EXPECT_EQ(F().Enemy.X, 209);
}

}  // namespace
}  // namespace zxtest
