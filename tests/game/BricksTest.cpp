// The brick wall: a hit on a cell, the score, the capsule a broken brick releases, the frame
// walls and the shine of grey bricks.
#include "CaseName.h"
#include "RulesFixture.h"

namespace zxtest {
namespace {

// Sets up single bricks on an emptied wall, hits or draws them, and checks the cell, the score,
// the capsule and the pixels. Most tests call HitBrick and DrawBricks directly, outside a play
// frame; the last one begins play and lets a bullet make the hit. The two calls share the cell's
// shine: a hit starts it and each drawing call moves it on, so the number of DrawBricks calls
// after a hit decides which image is seen.
class BricksTest : public RulesTest {
 protected:
  void SetUp() override {
    Start();
    ClearWall();
    QuietField();
  }
  TTegla& Cell(int c, int r) { return F().Bricks[c][r]; }
};

// --- HitBrick -----------------------------------------------------------------------------

struct HitCase {
  const char* What;
  uint8_t State, Hits, ShineFrame;
  TCapsuleKind CapsuleKind;
  uint8_t BallsInPlay;
  // After the hit.
  uint8_t StateAfter, HitsAfter, ShineAfter;
  const char* SpriteAfter;
  int Counted;   // HitsLeft down and Score up by this
  bool Capsule;  // a capsule is released, with its random draw
};

class BricksHit : public BricksTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(BricksHit, TakesOneHitOffTheCell) {
  const HitCase& c = GetParam();
  PlaceBrick(6, 9, c.State, c.Hits, c.State == CellUnbreakable ? "t_fekete" : "t_szurke");
  PlaceBrick(1, 1, CellBreakable, 5, "t_szurke");  // so that the level is not cleared
  TTegla& cell = Cell(6, 9);
  // Puts the cell in the middle of a shine. A restart would set image 1 and tick 0, so a different
  // image and tick 2 let the checks below tell a kept shine from a new one.
  if (c.ShineFrame != NoShine) {
    cell.ShineFrame = c.ShineFrame;
    cell.ShineTicks = 2;
    cell.Sprite = "t_sz_0" + std::to_string(c.ShineFrame);
  }
  const std::string spriteBefore = cell.Sprite;
  F().Capsule.Kind = c.CapsuleKind;
  // A release sets X to a multiple of 32, so a 7 found after the hit shows that the capsule was
  // left alone.
  F().Capsule.X = 7;
  F().BallsInPlay = c.BallsInPlay;
  F().Score = 40;
  const uint16_t hitsLeft = Form->HitsToClear();
  // The number is peeked at before the hit that may use it up; the seed beside it shows whether a
  // draw was made at all.
  const int32_t k = PeekRandom({3})[0];
  const uint32_t seed = F().RandSeed;

  F().HitBrick(6, 9);

  EXPECT_EQ(cell.State, c.StateAfter);
  EXPECT_EQ(cell.Hits, c.HitsAfter);
  EXPECT_EQ(cell.ShineFrame, c.ShineAfter);
  EXPECT_EQ(cell.ShineTicks, c.ShineFrame != NoShine ? 2 : 0) << "a running shine is not restarted";
  EXPECT_EQ(cell.Sprite, c.SpriteAfter ? std::string(c.SpriteAfter) : spriteBefore);
  EXPECT_EQ(Form->HitsToClear(), hitsLeft - c.Counted);
  EXPECT_EQ(Form->CurrentScore(), 40 + c.Counted);
  EXPECT_FALSE(F().LevelCleared);
  if (c.Capsule) {
    EXPECT_NE(F().RandSeed, seed) << "one random number drawn";
    EXPECT_EQ(F().Capsule.Kind, k + 1);
    // A cell's pixel place is column x 32 and (row + 2) x 16, so cell (6,9) releases its capsule
    // at 192, 176.
    EXPECT_EQ(F().Capsule.X, 6 * 32);
    EXPECT_EQ(F().Capsule.Y, 16 * (9 + 2));
  } else {
    EXPECT_EQ(F().RandSeed, seed) << "no random number drawn";
    EXPECT_EQ(F().Capsule.Kind, c.CapsuleKind);
    EXPECT_EQ(F().Capsule.X, 7);
  }
}

// A capsule is released only when the hit empties the cell, no capsule is falling and exactly one
// ball is in play. With 0, 2 or 3 balls there is no release and no random number is used up, so
// later draws keep their order. A grey brick left with hits starts its shine at image 1 unless it
// shines already, and an emptied brick keeps the shine it had.
INSTANTIATE_TEST_SUITE_P(Table, BricksHit,
                         ::testing::Values(HitCase{"unbreakable", CellUnbreakable, 0, NoShine, CapsuleNone, 1,
                                                   CellUnbreakable, 0, NoShine, nullptr, 0, false},
                                           HitCase{"single_hit_releases_a_capsule", CellBreakable, 1, NoShine,
                                                   CapsuleNone, 1, CellEmpty, 0, NoShine, nullptr, 1, true},
                                           HitCase{"single_hit_while_a_capsule_falls", CellBreakable, 1,
                                                   NoShine, CapsuleBalls, 1, CellEmpty, 0, NoShine, nullptr,
                                                   1, false},
                                           HitCase{"single_hit_with_two_balls", CellBreakable, 1, NoShine,
                                                   CapsuleNone, 2, CellEmpty, 0, NoShine, nullptr, 1, false},
                                           HitCase{"single_hit_with_three_balls", CellBreakable, 1, NoShine,
                                                   CapsuleNone, 3, CellEmpty, 0, NoShine, nullptr, 1, false},
                                           HitCase{"single_hit_with_no_ball", CellBreakable, 1, NoShine,
                                                   CapsuleNone, 0, CellEmpty, 0, NoShine, nullptr, 1, false},
                                           HitCase{"two_hits_start_the_shine", CellBreakable, 2, NoShine,
                                                   CapsuleNone, 1, CellBreakable, 1, 1, "t_sz_01", 1, false},
                                           HitCase{"nine_hits_start_the_shine", CellBreakable, 9, NoShine,
                                                   CapsuleNone, 1, CellBreakable, 8, 1, "t_sz_01", 1, false},
                                           HitCase{"shining_brick_keeps_its_shine", CellBreakable, 5, 4,
                                                   CapsuleNone, 1, CellBreakable, 4, 4, nullptr, 1, false},
                                           HitCase{"shining_brick_emptied", CellBreakable, 1, 6, CapsuleNone,
                                                   1, CellEmpty, 0, 6, nullptr, 1, true}),
                         ByWhat());

TEST_F(BricksTest, TheLastNeededHitClearsTheLevelAndMayReleaseACapsule) {
  PlaceBrick(3, 3, CellBreakable, 2, "t_szurke");
  PlaceBrick(4, 3, CellUnbreakable, 0, "t_fekete");
  F().BallsInPlay = 1;
  // The 2 comes from cell (3,3) alone. Were the unbreakable cell counted, the level could not be
  // cleared by breaking bricks.
  ASSERT_EQ(Form->HitsToClear(), 2);
  F().HitBrick(4, 3);
  F().HitBrick(3, 3);
  EXPECT_FALSE(F().LevelCleared);
  // The earlier hits left a brick standing or met the unbreakable one, so they drew nothing.
  // Clearing the level does not hold back the capsule: both follow from the same last hit.
  const int32_t k = PeekRandom({3})[0];
  F().HitBrick(3, 3);
  EXPECT_EQ(Form->HitsToClear(), 0);
  EXPECT_TRUE(F().LevelCleared);
  EXPECT_EQ(F().Capsule.Kind, k + 1);
  EXPECT_EQ(Form->CurrentScore(), 2);
}

TEST_F(BricksTest, ScoreWrapsAt16Bits) {
  PlaceBrick(2, 2, CellBreakable, 9, "t_szurke");
  PlaceBrick(3, 2, CellUnbreakable, 0, "t_fekete");
  // The score holds 16 bits, so 65535 + 1 goes back to 0 instead of stopping at the top. Nine hits
  // keep the brick standing through the three that are needed.
  F().Score = 65534;
  F().HitBrick(2, 2);
  EXPECT_EQ(Form->CurrentScore(), 65535);
  F().HitBrick(3, 2);
  EXPECT_EQ(Form->CurrentScore(), 65535) << "an unbreakable cell scores nothing";
  F().HitBrick(2, 2);
  EXPECT_EQ(Form->CurrentScore(), 0);
  F().HitBrick(2, 2);
  EXPECT_EQ(Form->CurrentScore(), 1);
}

// --- DrawBricks ---------------------------------------------------------------------------

TEST_F(BricksTest, DrawsTheWallFrameAndOnlyTheCellsThatAreNotEmpty) {
  PlaceBrick(1, 1, CellUnbreakable, 0, "t_fekete");
  PlaceBrick(14, 16, CellBreakable, 1, "t_kek");
  PlaceBrick(7, 8, CellBreakable, 3, "t_szurke");
  // An empty cell with a leftover image name stays undrawn.
  PlaceBrick(9, 4, CellEmpty, 0, "t_sarga");
  Form->Display().Fill(0);
  // Taken before the drawing from a place below the bricks set above, so it is the colour of a
  // spot where nothing is drawn.
  const TPixel background = ScreenPixel(300, 350);
  Form->DrawBricks();
  // Sixteen images of 32 pixels cover the top from 0 to 512, and 25 images of 16 pixels cover each
  // side from 0 to 400.
  for (int i = 0; i <= 15; ++i) EXPECT_TRUE(SpriteAt("t_fekete", 32 * i, 0)) << "top " << i;
  for (int j = 0; j <= 24; ++j) {
    EXPECT_TRUE(SpriteAt("t_fekete", 0, 16 * j)) << "left " << j;
    EXPECT_TRUE(SpriteAt("t_fekete", 480, 16 * j)) << "right " << j;
  }
  EXPECT_TRUE(SpriteAt("t_fekete", 32, 48));
  EXPECT_TRUE(SpriteAt("t_kek", 448, 288));
  EXPECT_TRUE(SpriteAt("t_szurke", 224, 16 * 10));
  for (int y = 16 * 6; y < 16 * 7; ++y)
    for (int x = 9 * 32; x < 10 * 32; ++x) ASSERT_EQ(ScreenPixel(x, y), background) << x << "," << y;
  // Nothing else inside the walls.
  for (int y = 320; y < 400; ++y)
    for (int x = 32; x < 480; ++x) ASSERT_EQ(ScreenPixel(x, y), background) << x << "," << y;
}

// The image a shining cell shows on each call of DrawBricks after the hit, calls 1 to 24.
std::vector<std::string> ShineTimeline() {
  // Image 1 shows on two calls, images 2 to 8 on three each, and the plain brick on the last: 2 +
  // 7 x 3 + 1 = 24. So image 2 is on calls 3 to 5 and image 8 on calls 21 to 23.
  std::vector<std::string> t(2, "t_sz_01");
  for (int k = 2; k <= 8; ++k)
    for (int i = 0; i < 3; ++i) t.push_back("t_sz_0" + std::to_string(k));
  t.push_back("t_szurke");
  return t;
}

TEST_F(BricksTest, TheShineShowsItsFirstImageTwiceAndEachLaterOneThreeTimes) {
  PlaceBrick(5, 6, CellBreakable, 3, "t_szurke");
  const int x = 5 * 32, y = 16 * 8;
  F().HitBrick(5, 6);
  const std::vector<std::string> timeline = ShineTimeline();
  ASSERT_EQ(timeline.size(), 24u);
  // Calls count from 1 and the list from 0: call - 1 is the wanted image and call - 2 the one
  // before it.
  for (size_t call = 1; call <= 24; ++call) {
    Form->Display().Fill(0);
    Form->DrawBricks();
    const std::string& want = timeline[call - 1];
    SCOPED_TRACE(testing::Message() << "call " << call << ", " << want);
    EXPECT_EQ(Cell(5, 6).Sprite, want);
    EXPECT_TRUE(SpriteAt(want, x, y));
    // The neighbouring images are other pictures: the check above tells them apart.
    if (call > 1 && timeline[call - 2] != want) {
      EXPECT_FALSE(SpriteAt(timeline[call - 2], x, y));
    }
  }
  EXPECT_EQ(Cell(5, 6).ShineFrame, NoShine);
  EXPECT_EQ(Cell(5, 6).ShineTicks, 0);
  // One call past the end: the plain image stays, and the shine does not start again without a
  // hit.
  Form->DrawBricks();
  EXPECT_EQ(Cell(5, 6).Sprite, "t_szurke");
  EXPECT_EQ(Cell(5, 6).ShineFrame, NoShine);
  // A new hit starts a new shine.
  F().HitBrick(5, 6);
  EXPECT_EQ(Cell(5, 6).ShineFrame, 1);
  EXPECT_EQ(Cell(5, 6).Sprite, "t_sz_01");
}

TEST_F(BricksTest, ABrickEmptiedWhileItShinesIsNotDrawnButItsShineRunsOut) {
  PlaceBrick(5, 6, CellBreakable, 2, "t_szurke");
  const int x = 5 * 32, y = 16 * 8;
  // With two balls in play the emptying hit below releases no capsule.
  F().BallsInPlay = 2;
  F().HitBrick(5, 6);
  // Three calls show image 1 twice and then image 2, so the second hit falls in the middle of the
  // shine.
  Form->DrawBricks();
  Form->DrawBricks();
  Form->DrawBricks();
  ASSERT_EQ(Cell(5, 6).Sprite, "t_sz_02");
  F().HitBrick(5, 6);
  ASSERT_EQ(Cell(5, 6).State, CellEmpty);
  Form->Display().Fill(0);
  const TPixel background = ScreenPixel(x, y);
  Form->DrawBricks();
  for (int py = y; py < y + 16; ++py)
    for (int px = x; px < x + 32; ++px) ASSERT_EQ(ScreenPixel(px, py), background);
  // The fourth call was made above, so calls 5 to 24 complete the timeline. The end of the shine
  // writes the plain image's name back into the empty cell; State alone keeps it undrawn, and
  // drawing by name would bring the broken brick back.
  for (int call = 5; call <= 24; ++call) Form->DrawBricks();
  EXPECT_EQ(Cell(5, 6).ShineFrame, NoShine);
  EXPECT_EQ(Cell(5, 6).Sprite, "t_szurke");
  EXPECT_EQ(Cell(5, 6).State, CellEmpty);
}

TEST_F(BricksTest, AHitInAPlayFrameShowsItsFirstShineImageInTheNextFrame) {
  BeginPlay();
  QuietField();
  ClearWall();
  // The ball stands still out of the way; a bullet reaches the grey brick in row 1.
  F().Balls[1].Speed = 0;
  F().Balls[1].X = 400;
  F().Balls[1].Y = 250;
  PlaceBrick(7, 1, CellBreakable, 4, "t_szurke");
  F().Bullets[1] = TBullet{0, 228, 37};
  // The number of bullets is kept apart from the slots, so it is set along with the bullet.
  F().BulletsInFlight = 1;
  // The bricks are already drawn when the bullet's hit lands, so this frame shows the old image.
  // The next two frames show image 1 and the third image 2, as in the timeline above.
  Frame();
  EXPECT_EQ(Cell(7, 1).Hits, 3);
  EXPECT_TRUE(ShownSpriteAt("t_szurke", 224, 48)) << "the frame of the hit still shows the plain brick";
  Frame();
  EXPECT_TRUE(ShownSpriteAt("t_sz_01", 224, 48));
  Frame();
  EXPECT_TRUE(ShownSpriteAt("t_sz_01", 224, 48));
  Frame();
  EXPECT_TRUE(ShownSpriteAt("t_sz_02", 224, 48));
}

}  // namespace
}  // namespace zxtest
