// The balls in play frames: wall clamps, the paddle rebound, brick contacts, lost balls, and
// serving and splitting.
#include <cmath>
#include <numbers>

#include "CaseName.h"
#include "RulesFixture.h"
#include "game/field/Heading.h"

namespace zxtest {
namespace {

// Puts balls by hand on an emptied field, runs one frame or one call of the game's rules, and
// compares the balls with steps and reflections worked out here. The fixture leaves no ball in
// play; Put fills a slot and recounts, and StepFrom and Reflected give the expected place and
// angle. A reflection uses up a random number, so a test peeks at that number before it runs the
// frame; afterwards it would see the next one. The parameterised classes run one test body over a
// table of limits, where a negative axis or angle stands for no contact.
struct Pos {
  double X, Y;
};

// One step of a ball with the given angle (tenths of a degree) and speed.
Pos StepFrom(double x, double y, double angle, double speed) {
  // Tenths of a degree to radians: 1800 is pi. Y grows downward on the screen, so 0 goes right,
  // 900 down, 1800 left and 2700 up.
  const double t = angle * std::numbers::pi / 1800;
  return {x + std::cos(t) * speed, y + std::sin(t) * speed};
}

// The angle after a reflection about axis, disturbed by the random draw r (0..4).
double Reflected(int axis, double angle, int r) {
  // r - 2 turns the draw 0..4 into -2..2 tenths of a degree. For 1800 about axis 2700 the sum is
  // 5400 - 1800 = 3600 before the draw: r = 1 gives 3599, r = 2 wraps to 0. At most one turn is
  // added or taken away, so 3700 about axis 0 ends near -100 and stays negative; the brick tests
  // count on that.
  double a = 2 * axis - Nearest(angle) + r - 2;
  if (a > 3599) a -= 3600;
  if (a < 0) a += 3600;
  return a;
}

class BallsTest : public RulesTest {
 protected:
  void SetUp() override {
    Start();
    BeginPlay();
    QuietField();
    ClearWall();
    // The slots are emptied after play has begun, so that a test has just the balls it puts in.
    // The count is a field of its own and has to be cleared with them.
    for (TBall& b : F().Balls) b.Active = 0;
    F().BallsInPlay = 0;
  }
  TBall& Put(int i, double x, double y, double angle, double speed = 3) {
    TBall& b = F().Balls[i];
    b = TBall{1, angle, x, y, speed};
    // The count is taken anew from all slots instead of being raised by one, so a ball put into a
    // slot already in use is not counted twice. It matters beyond the balls: a broken brick
    // releases a capsule only with exactly one ball in play.
    F().BallsInPlay = 0;
    for (const TBall& o : F().Balls) F().BallsInPlay += o.Active;
    return b;
  }
  // The ball's random disturbance of this frame, drawn before it happens.
  int NextR() { return PeekRandom({5})[0]; }
};

// --- Walls ----------------------------------------------------------------------------------

struct WallCase {
  const char* What;
  double X, Y, Angle;
  int Axis;             // -1: no clamp
  double CX, CY, Rise;  // place after the clamps, speed rise
};

class BallsWall : public BallsTest, public ::testing::WithParamInterface<WallCase> {};

// The limits are compared with the place before the step, so a ball at 383 moves on to 386 and
// costs no life in that frame. A clamp first puts the ball back on the limit; the new angle and
// the raised speed then serve the step of the same frame, which is why the expected step starts at
// CX, CY.
TEST_P(BallsWall, ClampsOnlyBeyondTheLimits) {
  const WallCase& c = GetParam();
  TBall& b = Put(1, c.X, c.Y, c.Angle);
  const int r = NextR();
  Frame();
  if (c.Axis < 0) {
    const Pos p = StepFrom(c.X, c.Y, c.Angle, 3);
    EXPECT_EQ(b.Angle, c.Angle);
    EXPECT_DOUBLE_EQ(b.Speed, 3);
    EXPECT_DOUBLE_EQ(b.X, p.X);
    EXPECT_DOUBLE_EQ(b.Y, p.Y);
  } else {
    const double a = Reflected(c.Axis, c.Angle, r);
    const Pos p = StepFrom(c.CX, c.CY, a, 3 + c.Rise);
    EXPECT_EQ(b.Angle, a);
    EXPECT_DOUBLE_EQ(b.Speed, 3 + c.Rise);
    EXPECT_DOUBLE_EQ(b.X, p.X);
    EXPECT_DOUBLE_EQ(b.Y, p.Y);
  }
  EXPECT_EQ(Form->LivesLeft(), 5);
  EXPECT_EQ(b.Active, 1);
}

// X may run from 31 to 463 and Y from 15 downward, the limits themselves included. The axes are
// 2700 on the left, 900 on the right and 0 at the top: 300 about 900 gives 1800 - 300 = 1500
// before the draw, left and down. Each clamp adds 0.01 to the speed, hence 0.02 in a corner.
INSTANTIATE_TEST_SUITE_P(Table, BallsWall,
                         ::testing::Values(WallCase{"left_at_31", 31, 200, 1800, -1, 0, 0, 0},
                                           WallCase{"left_beyond", 30.75, 200, 1800, 2700, 31, 200, 0.01},
                                           WallCase{"right_at_463", 463, 200, 0, -1, 0, 0, 0},
                                           WallCase{"right_beyond", 463.25, 200, 0, 900, 463, 200, 0.01},
                                           WallCase{"top_at_15", 200, 15, 2700, -1, 0, 0, 0},
                                           WallCase{"top_beyond", 200, 14.5, 2700, 0, 200, 15, 0.01},
                                           WallCase{"far_beyond_the_right", 470, 300, 300, 900, 463, 300,
                                                    0.01},
                                           // Both clamps; the top wall's axis is the one used.
                                           WallCase{"corner", 30, 14, 2250, 0, 31, 15, 0.02},
                                           WallCase{"right_corner", 464, 10, 3300, 0, 463, 15, 0.02},
                                           // At 383 a ball is still in play (and clear of the paddle here).
                                           WallCase{"bottom_at_383", 100, 383, 900, -1, 0, 0, 0}),
                         ByWhat());

// The top wall's axis 0 turns 2250 into 1350, left and down, so the step takes the ball past X 31
// again. The second frame finds only the side limit passed, and its axis 2700 turns 1350 into 450,
// right and down. Both angles are give or take the draw, which is too small to change a direction
// here.
TEST_F(BallsTest, InACornerOnlyTheVerticalDirectionReversesFirst) {
  TBall& b = Put(1, 30, 14, 2250);
  Frame();
  EXPECT_LT(b.X, 31) << "still moving left";
  EXPECT_GT(b.Y, 15) << "now moving down";
  Frame();
  EXPECT_GT(std::cos(b.Angle * std::numbers::pi / 1800), 0) << "the side wall turns it in the next frame";
  EXPECT_GT(std::sin(b.Angle * std::numbers::pi / 1800), 0);
}

TEST_F(BallsTest, ABallBelowTheFieldIsReportedAndStillMovedAndDrawn) {
  TBall& b = Put(1, 100.5, 383.25, 2700);
  Form->Display().Fill(0);
  // MoveBalls runs on its own, so LostBall and the ball are seen as it leaves them. The place is
  // judged before the step: 383.25 is beyond 383 and is reported, although the upward step brings
  // the ball back to 380.25.
  F().MoveBalls();
  EXPECT_EQ(F().LostBall, 1);
  EXPECT_DOUBLE_EQ(b.Y, 380.25);
  EXPECT_EQ(b.Active, 1);
  EXPECT_TRUE(SpriteAt("Labda", 100, 380));
}

TEST_F(BallsTest, OfTwoBallsBelowTheFieldTheHigherSlotIsReported) {
  Put(1, 100, 390, 900);
  Put(2, 200, 200, 900);
  Put(3, 300, 395, 900);
  // One field holds the report, so of balls 1 and 3, both beyond 383, a single call can name just
  // one.
  F().MoveBalls();
  EXPECT_EQ(F().LostBall, 3);
}

TEST_F(BallsTest, IsDrawnAtTheNearestPixelWithHalvesToEven) {
  // Speed 0 keeps the places exact through the frame: 100.5 and 200.5 go to 100 and 200, 201.5 and
  // 151.5 to 202 and 152. Rounding halves upward would show the first ball at 101, 201.
  Put(1, 100.5, 200.5, 0, 0);
  Put(2, 201.5, 151.5, 0, 0);
  Frame();
  EXPECT_TRUE(ShownSpriteAt("Labda", 100, 200));
  EXPECT_TRUE(ShownSpriteAt("Labda", 202, 152));
  EXPECT_FALSE(ShownSpriteAt("Labda", 101, 201));
}

// A step is a product rounded and then a sum rounded, never one fused rounding of both: the
// machines that have a fused multiply-add would otherwise move the ball to other bits.
TEST_F(BallsTest, AStepRoundsTheProductAndTheSumEachOnItsOwn) {
  const double from = 40.3, speed = 3.07;
  // For each direction the first angle whose fused step lands elsewhere than the rounded one.
  struct Telling {
    int32_t Angle = 0;
    double Step = 0;
  } across, down;
  // Angle 0 marks a direction as not found yet, so the search starts at 1. At an angle where both
  // ways of rounding agree, a fused step would go unnoticed.
  for (int32_t a = 1; a < 3600; ++a) {
    const THeading& h = Heading(a);
    // volatile makes each product a stored, rounded double. Without it the compiler may itself
    // fuse the product with the sum below, and the comparison with std::fma would then find no
    // difference.
    volatile double px = h.Cos * speed, py = h.Sin * speed;
    if (!across.Angle && from + px != std::fma(h.Cos, speed, from)) across = {a, from + px};
    if (!down.Angle && from + py != std::fma(h.Sin, speed, from)) down = {a, from + py};
  }
  ASSERT_NE(across.Angle, 0) << "no angle tells the two apart across";
  ASSERT_NE(down.Angle, 0) << "no angle tells the two apart downwards";
  TBall& a = Put(1, from, from, across.Angle, speed);
  TBall& d = Put(2, from, from, down.Angle, speed);
  F().MoveBalls();
  // The comparison has to be exact: EXPECT_DOUBLE_EQ accepts up to four units in the last place,
  // more than the difference looked for here.
  EXPECT_EQ(a.X, across.Step) << "angle " << across.Angle;
  EXPECT_EQ(d.Y, down.Step) << "angle " << down.Angle;
}

// --- Paddle -------------------------------------------------------------------------------

struct PaddleCase {
  uint8_t Kind;
  double X;   // the ball's X, with the paddle at X 200
  int Angle;  // -1: the ball misses the paddle
};

class BallsPaddle : public BallsTest, public ::testing::WithParamInterface<PaddleCase> {};

std::string PaddleCaseName(const ::testing::TestParamInfo<PaddleCase>& info) {
  return CaseName(PaddleKindName(info.param.Kind) + "_x", info.param.X);
}

// At Y 370 the ball reaches down to 386, past the paddle's top at 383, so X alone decides the
// contact. A contact sets the angle and speed for the next frame; this frame's step still uses 900
// and speed 3.
TEST_P(BallsPaddle, TurnsTwoDegreesPerPixelFromTheCentre) {
  const PaddleCase& c = GetParam();
  F().SetPaddle(c.Kind, 200, 383);
  TBall& b = Put(1, c.X, 370, 900);
  const uint32_t seed = F().RandSeed;
  Frame();
  // Not lifted and not reflected: the step is taken with the old angle.
  const Pos p = StepFrom(c.X, 370, 900, 3);
  EXPECT_DOUBLE_EQ(b.X, p.X);
  EXPECT_DOUBLE_EQ(b.Y, p.Y);
  EXPECT_EQ(F().RandSeed, seed) << "no reflection, no random number";
  if (c.Angle < 0) {
    EXPECT_EQ(b.Angle, 900);
    EXPECT_DOUBLE_EQ(b.Speed, 3);
  } else {
    EXPECT_EQ(b.Angle, c.Angle);
    EXPECT_DOUBLE_EQ(b.Speed, 3.01);
  }
}

// The contact uses the exact X: 184 + 16 only reaches the edge at 200 and misses, 184.5 meets; on
// the right 263.9 meets and 264 misses. The angle uses the nearest pixel in (X + 8 - 200 - 32) x
// 20 + 2700: 184.5 counts as 184 and gives -40 x 20 + 2700 = 1900. So 223.5, 224 and 224.5 all
// give 2700, while 225.5 counts as 226 and gives 2740.
INSTANTIATE_TEST_SUITE_P(
    Normal, BallsPaddle,
    ::testing::Values(PaddleCase{PaddleNormal, 184, -1}, PaddleCase{PaddleNormal, 184.5, 1900},
                      PaddleCase{PaddleNormal, 185, 1920}, PaddleCase{PaddleNormal, 223.5, 2700},
                      PaddleCase{PaddleNormal, 224, 2700}, PaddleCase{PaddleNormal, 224.5, 2700},
                      PaddleCase{PaddleNormal, 225.5, 2740}, PaddleCase{PaddleNormal, 263.9, 3500},
                      PaddleCase{PaddleNormal, 264, -1}, PaddleCase{PaddleFire, 184.5, 1900},
                      PaddleCase{PaddleFire, 263.9, 3500}),
    PaddleCaseName);
// Half of the wide paddle is 48, which puts the centre at ball X 240 and the right edge at 296.
// 295.5 counts as 296 for the angle: (304 - 200 - 48) x 20 + 2700 = 3820, not brought back under
// 3600.
INSTANTIATE_TEST_SUITE_P(
    Wide, BallsPaddle,
    ::testing::Values(PaddleCase{PaddleWide, 184, -1}, PaddleCase{PaddleWide, 184.5, 1580},
                      PaddleCase{PaddleWide, 240, 2700}, PaddleCase{PaddleWide, 270, 3300},
                      PaddleCase{PaddleWide, 295.5, 3820}, PaddleCase{PaddleWide, 296, -1}),
    PaddleCaseName);

TEST_F(BallsTest, ABallLevelWithThePaddlesTopDoesNotMeetIt) {
  F().SetPaddle(PaddleNormal, 200, 383);
  // 367 + 16 = 383 is level with the top and no contact, a quarter of a pixel more is one. Y is
  // therefore compared unrounded; 367.25 rounded to 367 would miss.
  TBall& level = Put(1, 224, 367, 900);
  TBall& below = Put(2, 190, 367.25, 900);
  Frame();
  EXPECT_EQ(level.Angle, 900);
  EXPECT_DOUBLE_EQ(level.Speed, 3);
  EXPECT_EQ(below.Angle, 2020);  // (198 - 200 - 32) x 20 + 2700
  EXPECT_DOUBLE_EQ(below.Speed, 3.01);
}

TEST_F(BallsTest, ABallSunkIntoThePaddleClimbsOutOverSeveralFrames) {
  F().SetPaddle(PaddleNormal, 200, 383);
  TBall& b = Put(1, 224, 378, 900);
  Frame();
  EXPECT_EQ(b.Angle, 2700);
  EXPECT_DOUBLE_EQ(b.Y, 381) << "it went deeper in the frame of the contact";
  // Each frame that still meets the paddle gives the paddle angle and 0.01 of speed.
  int rises = 1;
  double lastY = b.Y;
  // The condition repeats the contact test, so it tells whether the coming frame still meets the
  // paddle. Each step uses the speed from before that frame's rise: from 381 the ball goes to
  // 377.99, 374.97, 371.94, 368.90 and 365.85, where its lower edge is at 381.85 and clear. With
  // the first contact that makes six rises.
  while (b.Y + 16 > 383) {
    const double speed = b.Speed;
    Frame();
    // Together with the limit on rises this stops the test if the ball no longer climbs; the loop
    // would otherwise have no end.
    ASSERT_LT(b.Y, lastY);
    lastY = b.Y;
    EXPECT_NEAR(b.Speed, speed + 0.01, 1e-12);
    EXPECT_EQ(b.Angle, 2700);
    ++rises;
    ASSERT_LT(rises, 20);
  }
  const double speed = b.Speed;
  Frame();
  EXPECT_DOUBLE_EQ(b.Speed, speed) << "clear of the paddle";
  EXPECT_EQ(rises, 6);
  EXPECT_NEAR(b.Speed, 3.06, 1e-12);
}

TEST_F(BallsTest, APaddleContactDropsTheWallClampButKeepsItsSpeedRise) {
  F().SetPaddle(PaddleNormal, 31, 383);
  TBall& b = Put(1, 30, 372, 900);
  Frame();
  // The paddle test sees the clamped X 31: (39 - 31 - 32) x 20 + 2700.
  EXPECT_EQ(b.Angle, 2220);
  // 0.01 from the wall and 0.01 from the paddle. Both rises are stored, but the step below is
  // still made with the old speed 3.
  EXPECT_DOUBLE_EQ(b.Speed, 3.02);
  const Pos p = StepFrom(30, 372, 900, 3);
  EXPECT_DOUBLE_EQ(b.X, p.X) << "moved from the unclamped place";
  EXPECT_DOUBLE_EQ(b.Y, p.Y);
}

TEST_F(BallsTest, AnAngleFromTheWidePaddleEdgeIsKeptBeyond3599) {
  F().SetPaddle(PaddleWide, 200, 383);
  TBall& b = Put(1, 295.5, 370, 900);
  Frame();
  // 3820 is 3600 + 220, so the ball heads 22 degrees below the right. Its X is still 295.5, short
  // of the edge at 296, so the next frame meets the paddle again and sets the same angle.
  EXPECT_EQ(b.Angle, 3820);
  // Still on the paddle: it moves on with 3820, sideways and downward.
  Frame();
  EXPECT_EQ(b.Angle, 3820);
  EXPECT_GT(b.X, 295.5);
  EXPECT_GT(b.Y, 373);
}

// --- Bricks -------------------------------------------------------------------------------

TEST_F(BallsTest, OfTwoTouchedBricksTheFirstByColumnIsHitAndTheLastGivesTheAxis) {
  // Cell (4,5) comes first by column, cell (5,4) first by row; the ball touches both.
  PlaceBrick(4, 5, CellBreakable, 2, "t_szurke");
  // The ball covers X 150..166 and Y 100..116, and so reaches into cell (4,5) at 128..160,
  // 112..128 and cell (5,4) at 160..192, 96..112. The speed rises by 0.03 once, not per brick.
  // With two hits each neither cell is emptied, so no capsule draw comes ahead of the ball's.
  PlaceBrick(5, 4, CellBreakable, 2, "t_szurke");
  TBall& b = Put(1, 150, 100, 3700);
  const int r = NextR();
  Frame();
  EXPECT_EQ(F().Bricks[4][5].Hits, 1);
  EXPECT_EQ(F().Bricks[5][4].Hits, 2) << "one hit per ball per frame";
  EXPECT_EQ(Form->CurrentScore(), 1);
  EXPECT_DOUBLE_EQ(b.Speed, 3.03);
  // Cell (5,4) starts at Y 96, above the ball: axis 1800 (cell (4,5) alone would give 0).
  EXPECT_EQ(b.Angle, Reflected(1800, 3700, r));
  EXPECT_EQ(b.Angle, 3500 + r - 2);
  const Pos p = StepFrom(150, 100, b.Angle, 3.03);
  EXPECT_DOUBLE_EQ(b.X, p.X);
  EXPECT_DOUBLE_EQ(b.Y, p.Y);
}

struct TouchCase {
  double X, Y;
  int Axis;  // -1: no touch
};

class BallsTouch : public BallsTest, public ::testing::WithParamInterface<TouchCase> {};

// The cell (4,5) covers X 128..160 and Y 112..128 for the contact test.
TEST_P(BallsTouch, TouchesWithEdgesCountingAndTheAxisFromTheBallsTop) {
  const TouchCase& c = GetParam();
  // Nine hits leave the brick standing, so no capsule is released and the number peeked at is the
  // one the ball uses.
  PlaceBrick(4, 5, CellBreakable, 9, "t_szurke");
  TBall& b = Put(1, c.X, c.Y, 3700);
  const int r = NextR();
  Frame();
  if (c.Axis < 0) {
    EXPECT_EQ(F().Bricks[4][5].Hits, 9);
    EXPECT_EQ(b.Angle, 3700);
    EXPECT_DOUBLE_EQ(b.Speed, 3);
  } else {
    EXPECT_EQ(F().Bricks[4][5].Hits, 8);
    // With an angle of 3700 the two axes give different stored angles: 3500 or -100.
    EXPECT_EQ(b.Angle, c.Axis == 1800 ? 3500 + r - 2 : -100 + r - 2);
    EXPECT_DOUBLE_EQ(b.Speed, 3.03);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BallsTouch,
    ::testing::Values(TouchCase{112, 120, 1800}, TouchCase{111, 120, -1}, TouchCase{111.5, 120, 1800},
                      TouchCase{110.5, 120, -1}, TouchCase{160, 120, 1800}, TouchCase{161, 120, -1},
                      TouchCase{140, 96, 0}, TouchCase{140, 95, -1}, TouchCase{140, 111, 0},
                      TouchCase{140, 111.5, 1800}, TouchCase{140, 110.5, 0}, TouchCase{140, 112, 1800},
                      TouchCase{140, 128, 1800}, TouchCase{140, 129, -1},
                      // Halves round to even: 160.5 and 128.5 still touch.
                      TouchCase{160.5, 120, 1800}, TouchCase{161.5, 120, -1}, TouchCase{140, 128.5, 1800},
                      TouchCase{140, 129.5, -1}),
    [](const auto& info) { return CaseName("x", info.param.X) + CaseName("_y", info.param.Y); });

TEST_F(BallsTest, AnUnbreakableBrickBouncesTheBallAndScoresNothing) {
  PlaceBrick(4, 5, CellUnbreakable, 0, "t_fekete");
  // The far brick keeps one hit outstanding, so the level is not cleared. HitsToClear is 1 from
  // this brick alone; the unbreakable cell adds nothing to it.
  PlaceBrick(10, 10, CellBreakable, 1, "t_sarga");
  TBall& b = Put(1, 140, 120, 900);
  const int r = NextR();
  Frame();
  EXPECT_EQ(F().Bricks[4][5].State, CellUnbreakable);
  EXPECT_EQ(Form->CurrentScore(), 0);
  EXPECT_EQ(Form->HitsToClear(), 1);
  EXPECT_DOUBLE_EQ(b.Speed, 3.03);
  EXPECT_EQ(b.Angle, Reflected(1800, 900, r));
  EXPECT_LT(b.Y, 120) << "bounced upward";
}

TEST_F(BallsTest, AnUnbreakableCellFirstByColumnTakesTheFramesHit) {
  PlaceBrick(4, 5, CellUnbreakable, 0, "t_fekete");
  PlaceBrick(5, 4, CellBreakable, 2, "t_szurke");
  TBall& b = Put(1, 150, 100, 3700);
  const int r = NextR();
  Frame();
  EXPECT_EQ(F().Bricks[5][4].Hits, 2) << "the unbreakable cell took the ball's one hit";
  EXPECT_EQ(Form->CurrentScore(), 0);
  EXPECT_DOUBLE_EQ(b.Speed, 3.03);
  EXPECT_EQ(b.Angle, Reflected(1800, 3700, r)) << "the last touched cell still gives the axis";
}

TEST_F(BallsTest, TheBrickThatIsEmptiedStillGivesTheAxis) {
  PlaceBrick(4, 5, CellBreakable, 1, "t_sarga");
  // Cell (4,5) is emptied by one hit, so without this second brick the hit would also clear the
  // level.
  PlaceBrick(10, 10, CellBreakable, 1, "t_sarga");
  TBall& b = Put(1, 150, 100, 3700);
  // The capsule's draw comes first, then the ball's.
  const std::vector<int32_t> r = PeekRandom({3, 5});
  Frame();
  EXPECT_EQ(F().Bricks[4][5].State, CellEmpty);
  EXPECT_EQ(F().Capsule.Kind, r[0] + 1);
  EXPECT_EQ(F().Capsule.X, 128);
  // Cell (4,5) starts at Y 112, below the ball's 100, so the axis is 0 although the cell is empty
  // by now: 0 - 3700 + 3600 = -100 before the draw.
  EXPECT_EQ(b.Angle, -100 + r[1] - 2);
}

TEST_F(BallsTest, AWallClampAndABrickInOneFrameGiveTheBricksAxisAndBothRises) {
  PlaceBrick(1, 5, CellBreakable, 9, "t_szurke");
  // 30.5 is clamped to 31, from where the ball reaches to X 47 and Y 116, into the cell that
  // starts at 32, 112. Axis 0 leaves 1800 at 1800, give or take the draw, so the ball still heads
  // left. Unlike after a paddle contact, the step starts at the clamped place.
  TBall& b = Put(1, 30.5, 100, 1800);
  const int r = NextR();
  Frame();
  EXPECT_EQ(F().Bricks[1][5].Hits, 8);
  EXPECT_DOUBLE_EQ(b.Speed, 3.04);
  EXPECT_EQ(b.Angle, Reflected(0, 1800, r)) << "the brick's axis 0, not the wall's 2700";
  const Pos p = StepFrom(31, 100, b.Angle, 3.04);
  EXPECT_DOUBLE_EQ(b.X, p.X);
  EXPECT_DOUBLE_EQ(b.Y, p.Y);
}

TEST_F(BallsTest, EachBallHasItsOwnHitInAFrame) {
  PlaceBrick(4, 5, CellBreakable, 9, "t_szurke");
  Put(1, 140, 120, 900);
  Put(2, 141, 121, 900);
  Frame();
  EXPECT_EQ(F().Bricks[4][5].Hits, 7);
  EXPECT_EQ(Form->CurrentScore(), 2);
}

// --- Serving and splitting ----------------------------------------------------------------

TEST_F(BallsTest, ServeFillsTheLowestFreeSlotsAboveThePaddle) {
  F().Paddle.X = 120;
  Put(2, 300, 200, 100, 4);
  F().ServeBall(0);
  EXPECT_EQ(F().BallsInPlay, 1);
  // Three balls are asked for and two slots are free: slots 1 and 3 are filled and the third ball
  // is dropped. The call with 0 before it adds no ball.
  F().ServeBall(3);
  EXPECT_EQ(F().BallsInPlay, 3);
  for (int i : {1, 3}) {
    const TBall& b = F().Balls[i];
    EXPECT_EQ(b.Active, 1);
    EXPECT_EQ(b.Angle, 2900);
    EXPECT_EQ(b.Speed, 3);
    // 120 + 32, half the width of the normal paddle. Y 383 is the lowest place that is still in
    // play, so a ball served there is not yet a lost one.
    EXPECT_EQ(b.X, 152);
    EXPECT_EQ(b.Y, 383);
  }
  EXPECT_EQ(F().Balls[2].X, 300);
  F().ServeBall(1);
  EXPECT_EQ(F().BallsInPlay, 3) << "no free slot: nothing";
}

TEST_F(BallsTest, SplitFillsEveryFreeSlotWithACopyInARandomDirection) {
  Put(2, 250.25, 180.5, 1234, 3.37);
  // One angle of 0..3598 is drawn per free slot, the lower slot first. Place and speed are copied,
  // and ball 2 keeps its own angle.
  const std::vector<int32_t> r = PeekRandom({3599, 3599});
  F().SplitBall(2);
  EXPECT_EQ(F().BallsInPlay, 3);
  EXPECT_EQ(F().Balls[1].Angle, r[0]);
  EXPECT_EQ(F().Balls[3].Angle, r[1]);
  for (int i : {1, 3}) {
    EXPECT_EQ(F().Balls[i].Active, 1);
    EXPECT_EQ(F().Balls[i].X, 250.25);
    EXPECT_EQ(F().Balls[i].Y, 180.5);
    EXPECT_EQ(F().Balls[i].Speed, 3.37);
  }
  EXPECT_EQ(F().Balls[2].Angle, 1234);
  const uint32_t seed = F().RandSeed;
  F().SplitBall(1);
  EXPECT_EQ(F().RandSeed, seed) << "no free slot: nothing drawn";
  EXPECT_EQ(F().BallsInPlay, 3);
}

}  // namespace
}  // namespace zxtest
