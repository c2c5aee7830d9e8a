// The paddle and its bullets: kinds and the right-edge clamp, the drawn paddle, the bullet
// slots and limits, the bullets' flight and the cells they hit.
#include "CaseName.h"
#include "RulesFixture.h"

namespace zxtest {
namespace {

// Puts the rules into a running game whose only moving parts are the ones a test sets up: SetUp
// starts play, lets one frame pass, then empties the field and the wall and freezes the ball. The
// tests then either call SetPaddle, FireBullets or MoveBullets directly, to check one step with
// exact numbers, or press keys, move the mouse and run whole frames, to check the same steps as
// play reaches them. Bullets written straight into the slots bypass the firing code, so a test
// doing that must set BulletsInFlight to match. Bricks exist only where a test places them.
class PaddleTest : public RulesTest {
 protected:
  void SetUp() override {
    Start();
    BeginPlay();
    Frame();  // a play frame that sees Space released
    QuietField();
    ClearWall();
    // The ball stands still where it meets nothing.
    F().Balls[1].Speed = 0;
    F().Balls[1].X = 450;
    F().Balls[1].Y = 330;
  }
};

// --- SetPaddle ----------------------------------------------------------------------------

struct SetCase {
  uint8_t Kind;
  int32_t X;
  // The largest X is 479 less the width: 479 - 96 = 383 for the wide paddle and 479 - 64 = 415 for
  // the other two kinds, so a wide paddle asked for at 400 lands at 383.
  int32_t WantX;
  uint8_t Width;
  const char* Sprite;
};

class PaddleSet : public PaddleTest, public ::testing::WithParamInterface<SetCase> {};

// The values are checked straight after the call, and the frame that follows must draw the paddle
// at the same place. So an X left of the wall, such as 10, has to survive a frame without being
// moved.
TEST_P(PaddleSet, ChoosesTheKindAndClampsOnlyTheRightEdge) {
  const SetCase& c = GetParam();
  F().SetPaddle(c.Kind, c.X, 383);
  EXPECT_EQ(F().Paddle.Kind, c.Kind);
  EXPECT_EQ(F().Paddle.X, c.WantX);
  EXPECT_EQ(F().Paddle.Y, 383);
  EXPECT_EQ(F().Paddle.Width, c.Width);
  EXPECT_EQ(F().Paddle.Sprite, c.Sprite);
  Frame();
  EXPECT_TRUE(ShownSpriteAt(c.Sprite, c.WantX, 383));
}

// Each limit is tried from both sides: 383 and 384 for the wide paddle, 415 and 416 for the normal
// one. The case name is built from the kind and X, so a new row needs a pair not yet in the table,
// as test names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Table, PaddleSet,
    ::testing::Values(
        SetCase{PaddleWide, 400, 383, 96, "u_szeles"}, SetCase{PaddleNormal, 400, 400, 64, "u_normal"},
        SetCase{PaddleWide, 383, 383, 96, "u_szeles"}, SetCase{PaddleWide, 384, 383, 96, "u_szeles"},
        SetCase{PaddleNormal, 415, 415, 64, "u_normal"}, SetCase{PaddleNormal, 416, 415, 64, "u_normal"},
        SetCase{PaddleFire, 415, 415, 64, "u_fire"}, SetCase{PaddleFire, 470, 415, 64, "u_fire"},
        // The left edge is not clamped here.
        SetCase{PaddleNormal, 10, 10, 64, "u_normal"}, SetCase{PaddleWide, 31, 31, 96, "u_szeles"}),
    [](const auto& info) { return CaseName(PaddleKindName(info.param.Kind) + "_x", info.param.X); });

// The width shrinks from the right: at X 383 the right edge goes from 383 + 96 = 479 to 383 + 64 =
// 447, and the paddle is not centred again.
TEST_F(PaddleTest, ANarrowerPaddleKeepsItsLeftEdge) {
  F().SetPaddle(PaddleWide, 383, 383);
  F().SetPaddle(PaddleFire, F().Paddle.X, F().Paddle.Y);
  EXPECT_EQ(F().Paddle.X, 383);
  EXPECT_EQ(F().Paddle.Width, 64);
}

// The ball stands at Y 378, five pixels above the paddle's top and within its span of 200 to 263.
// The paddle's sprite is found whole only if it is drawn after the ball.
TEST_F(PaddleTest, IsDrawnOverTheBalls) {
  F().SetPaddle(PaddleNormal, 200, 383);
  F().Balls[1].X = 230;
  F().Balls[1].Y = 378;
  Frame();
  EXPECT_TRUE(ShownSpriteAt("u_normal", 200, 383));
}

// --- FireBullets --------------------------------------------------------------------------

struct FireCase {
  // The string counts from 0 and the slots from 1, so slot i is character i - 1.
  std::string Busy;  // slots 1..6: '1' in flight
  int Left, Right;   // the slots the pair goes into; 0: none fired
};

class PaddleFireBullets : public PaddleTest, public ::testing::WithParamInterface<FireCase> {};

// The left bullet takes the lower free slot and the right one the next: "101000" gives slots 2 and
// 4. A pair needs two free slots, so with five busy nothing is fired, not even a single bullet.
// From a paddle at 150, 383 the bullets start at 150 + 28 = 178 and 150 + 38 = 188, at Y 383 - 12
// = 371.
TEST_P(PaddleFireBullets, PutsThePairIntoTheTwoLowestFreeSlots) {
  const FireCase& c = GetParam();
  F().SetPaddle(PaddleFire, 150, 383);
  int inFlight = 0;
  for (int i = 1; i <= 6; ++i) {
    const bool busy = c.Busy[static_cast<size_t>(i - 1)] == '1';
    // Each slot gets coordinates of its own that no fired bullet would have, so a slot written by
    // mistake shows up in the checks below, a free one included.
    F().Bullets[i] = TBullet{static_cast<uint8_t>(busy ? 0 : 1), 1000 + i, 2000 + i};
    inFlight += busy;
  }
  F().BulletsInFlight = static_cast<uint8_t>(inFlight);
  F().FireBullets();
  EXPECT_EQ(F().BulletsInFlight, inFlight + (c.Left ? 2 : 0));
  for (int i = 1; i <= 6; ++i) {
    const TBullet& b = F().Bullets[i];
    SCOPED_TRACE(i);
    if (i == c.Left || i == c.Right) {
      EXPECT_EQ(b.Free, 0);
      EXPECT_EQ(b.X, i == c.Left ? 178 : 188);
      EXPECT_EQ(b.Y, 371);
    } else {
      EXPECT_EQ(b.Free, c.Busy[static_cast<size_t>(i - 1)] == '1' ? 0 : 1);
      EXPECT_EQ(b.X, 1000 + i);
      EXPECT_EQ(b.Y, 2000 + i);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PaddleFireBullets,
                         ::testing::Values(FireCase{"000000", 1, 2}, FireCase{"100000", 2, 3},
                                           FireCase{"101000", 2, 4}, FireCase{"010101", 1, 3},
                                           FireCase{"111100", 5, 6}, FireCase{"110011", 3, 4},
                                           FireCase{"011110", 1, 6}, FireCase{"111110", 0, 0},
                                           FireCase{"011111", 0, 0}, FireCase{"111111", 0, 0}),
                         [](const auto& info) { return "busy_" + info.param.Busy; });

// A new pair needs a frame that sees the key up before the next press, hence the release and Frame
// between presses. The bullets start at X 207 + 28 and 207 + 38, and at Y 371, which one move of
// five pixels turns into 366.
TEST_F(PaddleTest, SpaceFiresAPairPerPressWhileThePaddleFires) {
  F().SetPaddle(PaddleFire, 207, 383);
  Key(VkSpace, true);
  Frame();
  ASSERT_EQ(F().BulletsInFlight, 2);
  // Fired in the first reading of the frame and moved once in it.
  EXPECT_EQ(F().Bullets[1].Y, 366);
  EXPECT_TRUE(ShownSpriteAt("lovedek", 235, 366));
  EXPECT_TRUE(ShownSpriteAt("lovedek", 245, 366));
  Frames(3);
  EXPECT_EQ(F().BulletsInFlight, 2) << "a held key fires once";
  Key(VkSpace, false);
  Frame();
  Key(VkSpace, true);
  Frame();
  EXPECT_EQ(F().BulletsInFlight, 4);
  Key(VkSpace, false);
  Frame();
  Key(VkSpace, true);
  Frame();
  EXPECT_EQ(F().BulletsInFlight, 6);
  Key(VkSpace, false);
  Frame();
  Key(VkSpace, true);
  Frame();
  EXPECT_EQ(F().BulletsInFlight, 6) << "nothing more while six fly";
  // Without the fire paddle Space fires nothing.
  Key(VkSpace, false);
  F().SetPaddle(PaddleNormal, 207, 383);
  // Long enough for the six still flying to leave: at a move a frame, a bullet fired from 371 is
  // gone after 73. The count must reach 0 first, or the last check could not tell a new pair from
  // old bullets.
  Frames(80);
  EXPECT_EQ(F().BulletsInFlight, 0);
  Key(VkSpace, true);
  Frame();
  EXPECT_EQ(F().BulletsInFlight, 0);
}

// --- MoveBullets --------------------------------------------------------------------------

struct BandCase {
  int32_t YAfter;  // the bullet's Y after its move
  // For YAfter from 32 to 287 the row is YAfter / 16 - 1, rounded down: 47 gives 1, 48 gives 2 and
  // 287 gives 16. Outside that band the bullet passes without testing a cell.
  int Row;         // the row of the cell it hits; 0: none tested
};

class PaddleBulletBand : public PaddleTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(PaddleBulletBand, TestsTheCellSixteenPixelsBelowItsTop) {
  const BandCase& c = GetParam();
  // The whole column is filled, so a hit on a wrong row is seen as well as a missing one. With
  // nine hits each, no brick is used up by a single bullet.
  for (int r = 1; r <= WallRows; ++r) PlaceBrick(7, r, CellBreakable, 9, "t_szurke");
  // A move takes five pixels off Y before the cell is tested, so the bullet starts five below the
  // wanted place.
  F().Bullets[1] = TBullet{0, 228, c.YAfter + 5};
  F().BulletsInFlight = 1;
  F().MoveBullets();
  for (int r = 1; r <= WallRows; ++r) EXPECT_EQ(F().Bricks[7][r].Hits, r == c.Row ? 8 : 9) << "row " << r;
  EXPECT_EQ(F().Bullets[1].Y, c.YAfter);
  EXPECT_EQ(F().Bullets[1].Free, c.Row ? 1 : 0);
  EXPECT_EQ(F().BulletsInFlight, c.Row ? 0 : 1);
  EXPECT_EQ(Form->CurrentScore(), c.Row ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, PaddleBulletBand,
                         ::testing::Values(BandCase{20, 0}, BandCase{31, 0}, BandCase{32, 1}, BandCase{47, 1},
                                           BandCase{48, 2}, BandCase{271, 15}, BandCase{272, 16},
                                           BandCase{287, 16}, BandCase{288, 0}, BandCase{366, 0}),
                         [](const auto& info) { return CaseName("y", info.param.YAfter); });

// The limit lies between 8 and 9: 13 - 5 = 8 frees the slot, while 14 - 5 = 9 flies on and leaves
// with the next move. The freed bullet is still drawn once, at the Y where it left.
TEST_F(PaddleTest, ABulletLeavesAtTheTopAndIsStillDrawnThere) {
  F().Bullets[2] = TBullet{0, 100, 13};
  F().Bullets[4] = TBullet{0, 300, 14};
  F().BulletsInFlight = 2;
  Form->Display().Fill(0);
  F().MoveBullets();
  EXPECT_EQ(F().Bullets[2].Free, 1);
  EXPECT_EQ(F().Bullets[2].Y, 8);
  EXPECT_EQ(F().Bullets[4].Free, 0);
  EXPECT_EQ(F().Bullets[4].Y, 9);
  EXPECT_EQ(F().BulletsInFlight, 1);
  EXPECT_TRUE(SpriteAt("lovedek", 100, 8));
  EXPECT_TRUE(SpriteAt("lovedek", 300, 9));
  // Wiped so that only what the second move draws can be found. Had slot 2 moved again, its sprite
  // would stand at 8 - 5 = 3.
  Form->Display().Fill(0);
  F().MoveBullets();
  EXPECT_EQ(F().BulletsInFlight, 0);
  EXPECT_FALSE(SpriteAt("lovedek", 100, 3)) << "a free slot is neither moved nor drawn";
  EXPECT_EQ(F().Bullets[2].Y, 8);
}

struct PairCase {
  uint8_t Hits;
  bool SecondFliesOn;
};

class PaddleBulletPair : public PaddleTest, public ::testing::WithParamInterface<PairCase> {};

// Bullets are handled in slot order, not from left to right: the right-hand one sits in slot 3 and
// goes first. With one hit left it removes the brick, and the bullet in slot 5 finds the cell
// empty and flies on. With two or more hits left, both strike and score a point each.
TEST_P(PaddleBulletPair, TheLowerSlotHitsFirst) {
  const PairCase& c = GetParam();
  PlaceBrick(7, 16, CellBreakable, c.Hits, c.Hits == 1 ? "t_kek" : "t_szurke");
  // A second breakable brick, away from the bullets, keeps the wall from becoming empty when the
  // one at row 16 is destroyed.
  PlaceBrick(1, 1, CellBreakable, 9, "t_szurke");
  // The right bullet in slot 3, the left in slot 5: both in column 7, tested against row 16.
  F().Bullets[3] = TBullet{0, 238, 291};
  F().Bullets[5] = TBullet{0, 228, 291};
  F().BulletsInFlight = 2;
  F().MoveBullets();
  EXPECT_EQ(F().Bullets[3].Free, 1);
  EXPECT_EQ(F().Bullets[5].Free, c.SecondFliesOn ? 0 : 1);
  EXPECT_EQ(F().Bullets[5].Y, 286);
  EXPECT_EQ(F().BulletsInFlight, c.SecondFliesOn ? 1 : 0);
  EXPECT_EQ(F().Bricks[7][16].Hits, c.Hits > 2 ? c.Hits - 2 : 0);
  EXPECT_EQ(Form->CurrentScore(), c.SecondFliesOn ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Table, PaddleBulletPair,
                         ::testing::Values(PairCase{1, true}, PairCase{2, false}, PairCase{5, false}),
                         [](const auto& info) { return CaseName("hits", info.param.Hits); });

TEST_F(PaddleTest, ABulletEndsAtAnUnbreakableCellAndScoresNothing) {
  PlaceBrick(7, 16, CellUnbreakable, 0, "t_fekete");
  F().Bullets[1] = TBullet{0, 228, 291};
  F().BulletsInFlight = 1;
  F().MoveBullets();
  EXPECT_EQ(F().Bullets[1].Free, 1);
  EXPECT_EQ(F().BulletsInFlight, 0);
  EXPECT_EQ(Form->CurrentScore(), 0);
  EXPECT_EQ(F().Bricks[7][16].State, CellUnbreakable);
}

// After 16 moves the bullets are at 371 - 80 = 291, still below the band that tests cells. The
// 17th brings them to 286, which is row 16, and the pair takes the brick from 3 hits to 1.
TEST_F(PaddleTest, AFiredPairReachesTheBottomRowAfterSeventeenMoves) {
  PlaceBrick(7, 16, CellBreakable, 3, "t_szurke");
  F().SetPaddle(PaddleFire, 200, 383);
  F().FireBullets();
  for (int move = 1; move <= 16; ++move) F().MoveBullets();
  EXPECT_EQ(F().Bullets[1].Y, 291);
  EXPECT_EQ(F().Bricks[7][16].Hits, 3);
  F().MoveBullets();
  EXPECT_EQ(F().Bricks[7][16].Hits, 1) << "both bullets hit the cell";
  EXPECT_EQ(F().BulletsInFlight, 0);
}

// After 72 moves Y is 371 - 360 = 11, above the limit of 8, and the 73rd makes it 6. SetUp has
// cleared the wall, so no brick ends the flight early.
TEST_F(PaddleTest, WithNothingInTheWayABulletLeavesAfterSeventyThreeMoves) {
  F().SetPaddle(PaddleFire, 200, 383);
  F().FireBullets();
  for (int move = 1; move <= 72; ++move) F().MoveBullets();
  EXPECT_EQ(F().BulletsInFlight, 2);
  F().MoveBullets();
  EXPECT_EQ(F().BulletsInFlight, 0);
  EXPECT_EQ(F().Bullets[1].Y, 6);
}

}  // namespace
}  // namespace zxtest

namespace zxtest {
namespace {

// --- Mouse steering ---------------------------------------------------------------------------

struct MouseCase {
  // Becomes the test's name, so it must be unique and hold only letters, digits and underscores.
  const char* What;
  uint8_t Kind;
  int32_t PointerX;  // -1: outside the window
  int32_t WantX;     // where the paddle stops
};

class PaddleMouse : public PaddleTest, public ::testing::WithParamInterface<MouseCase> {};

// From 207 the paddle moves two pixels a reading towards the pointer and stops where one more
// step would pass it: its centre within a step of the pointer, the walls as with the keys.
TEST_P(PaddleMouse, FollowsThePointerAtItsOwnSpeedAndStopsShortOfPassingIt) {
  // The centre is X + 32, or X + 48 for the wide paddle, and moves only in twos from its start.
  // From 239 a pointer at 240 causes no move, since 241 would pass it; a pointer at 100 stops the
  // centre at 101, which is X 69.
  const MouseCase& c = GetParam();
  F().SetPaddle(c.Kind, 207, 383);
  F().SteerWithMouse();
  Backend().SetMouse(c.PointerX, c.PointerX < 0 ? -1 : 300);
  Frame();
  const int32_t moved = F().Paddle.X - 207;
  EXPECT_LE(std::abs(moved), 8) << "four readings a frame, two pixels each";
  // Far more frames than the longest way needs, so the paddle has come to rest before its place is
  // checked.
  Frames(200);
  EXPECT_EQ(F().Paddle.X, c.WantX);
  Frames(10);
  EXPECT_EQ(F().Paddle.X, c.WantX) << "it stays where it stopped";
}

INSTANTIATE_TEST_SUITE_P(
    Table, PaddleMouse,
    // The centre starts at 239 (255 for the wide paddle) and moves in steps of two.
    ::testing::Values(MouseCase{"on_the_centre", PaddleNormal, 239, 207},
                      MouseCase{"one_short_of_a_step", PaddleNormal, 240, 207},
                      MouseCase{"left_to_the_pointer", PaddleNormal, 99, 67},  // centre 99
                      MouseCase{"left_one_short", PaddleNormal, 100, 69},      // centre 101
                      MouseCase{"right_one_short", PaddleNormal, 400, 367},    // centre 399
                      MouseCase{"past_the_left_wall", PaddleNormal, 3, FieldLeft},
                      MouseCase{"past_the_right_wall", PaddleNormal, 630, FieldRight - 64},
                      MouseCase{"wide_paddle", PaddleWide, 300, 251},  // centre 299
                      MouseCase{"outside_the_window", PaddleNormal, -1, 207}),
    [](const auto& info) { return std::string(info.param.What); });

// The pointer stays at 239, the paddle's own centre (207 + 32), so only the button has any effect.
// As with Space, a frame with the button up must come between two shots.
TEST_F(PaddleTest, TheLeftButtonFiresAsSpaceDoes) {
  F().SetPaddle(PaddleFire, 207, 383);
  F().SteerWithMouse();
  Backend().SetMouse(239, 300, true);
  Frame();
  EXPECT_EQ(F().BulletsInFlight, 2);
  Frames(3);
  EXPECT_EQ(F().BulletsInFlight, 2) << "a held button fires once";
  Backend().SetMouse(239, 300, false);
  Frame();
  Backend().SetMouse(239, 300, true);
  Frame();
  EXPECT_EQ(F().BulletsInFlight, 4);
}

}  // namespace
}  // namespace zxtest
