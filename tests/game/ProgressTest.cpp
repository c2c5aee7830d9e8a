// The rules of a game: a level start, lost balls and lives, the game over and the level advance.
#include "CaseName.h"
#include "RulesFixture.h"
#include "formats/Strings.h"

namespace zxtest {
namespace {

// Checks the game's progress rules by setting up the field by hand, running single frames and
// reading the state left behind. SetUp starts the game on the title, Play leads into a calm level
// with one unmoving ball, and Park or LoseBall then puts balls where a rule should act on them.
// Form and the field that F() gives are shared by all helpers, so the order of calls matters:
// StartLevel serves a ball of its own, and a test that wants a still one has to park it
// afterwards.
class ProgressTest : public RulesTest {
 protected:
  void SetUp() override { Start(); }
  // Parking comes last because entering play serves a moving ball in slot 1; the parked one
  // overwrites it. What remains is one ball at rest and one brick, so a frame changes only what a
  // test arranges.
  void Play() {
    BeginPlay();
    Frame();  // a play frame that sees Space released
    QuietField();
    ClearWall();
    PlaceBrick(14, 1, CellBreakable, 9, "t_szurke");  // keeps the level from being cleared
    Park(1, 450, 200);
  }
  // A ball in slot i standing still at (x, y); y beyond 383 is below the field.
  void Park(int i, double x, double y) {
    // The last value is the speed: at 0 the ball stays at (x, y) through the frames that follow.
    F().Balls[i] = TBall{1, 2900, x, y, 0};
    // The count is rebuilt from the Active flags instead of being raised by one, so parking over a
    // slot already in use does not count it twice. With slot 1 active, Park(1, ...) leaves 1 and
    // Park(3, ...) gives 2.
    F().BallsInPlay = 0;
    for (const TBall& b : F().Balls) F().BallsInPlay += b.Active;
  }
  // Y 390 is past the limit of 383, so the next frame takes the ball as lost.
  void LoseBall(int i) { Park(i, 100, 390); }
  // Whether the last picture shows the title picture left of the panel.
  bool TitleShown() {
    const TPictureCollectionItem& item = Form->Sprites().Items.Find("nyitokep");
    // Steps of 3 compare one pixel in nine over the 512 by 400 area, enough to tell the pictures
    // apart at a fraction of the work.
    for (int y = 0; y < 400; y += 3)
      for (int x = 0; x < 512; x += 3)
        if (ShownPixel(x, y) != item.Picture.Pixel(x, y)) return false;
    return true;
  }
  // Taken from the archive's own level text, so the expectation follows the data. Lines end in a
  // carriage return and fields count from 1: a first line "1,LINKED,N" would give LINKED.
  std::string FirstLevelName() {
    const std::string text = RealEntry("PALYAK");
    return TrimBlanks(FieldOf(text.substr(0, text.find('\r')), ",", 2));
  }
};

// --- StartLevel ---------------------------------------------------------------------------

TEST_F(ProgressTest, TheFirstBallOfARunIsServedAtX239) {
  EXPECT_EQ(Form->CurrentLevelName(), "") << "the title screen shows no level name";
  BeginPlay();
  EXPECT_EQ(F().BallsInPlay, 1);
  const TBall& b = F().Balls[1];
  EXPECT_EQ(b.Active, 1);
  EXPECT_EQ(b.X, 239);
  EXPECT_EQ(b.Y, 383);
  EXPECT_EQ(b.Angle, 2900);
  EXPECT_EQ(b.Speed, 3);
  EXPECT_EQ(Form->CurrentLevelName(), FirstLevelName());
}

// Every value set here differs from what a level start leaves, so a reset that is skipped shows
// up. Score, lives and LevelCleared are set as well, to prove that StartLevel keeps them.
TEST_F(ProgressTest, StartLevelServesFromTheOldPaddlePlaceThenResetsEverything) {
  Play();
  F().SetPaddle(PaddleFire, 301, 383);
  Park(2, 100, 100);
  Park(3, 200, 100);
  F().Bullets[2] = TBullet{0, 50, 50};
  F().Bullets[6] = TBullet{0, 60, 60};
  F().BulletsInFlight = 2;
  F().LostBall = 2;
  F().Score = 321;
  F().Lives = 3;
  F().LevelCleared = true;
  F().Capsule.Kind = CapsuleWide;
  F().Capsule.Y = 250;
  F().LevelNumber = 2;
  F().StartLevel();
  EXPECT_EQ(F().BallsInPlay, 1);
  EXPECT_EQ(F().Balls[1].Active, 1);
  // The ball is served 32 right of the paddle's X, and before the paddle is reset: 301 + 32 = 333,
  // where the reset place would give 207 + 32 = 239.
  EXPECT_EQ(F().Balls[1].X, 333);
  EXPECT_EQ(F().Balls[1].Y, 383);
  EXPECT_EQ(F().Balls[2].Active, 0);
  EXPECT_EQ(F().Balls[3].Active, 0);
  EXPECT_EQ(F().LostBall, 0);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(F().Bullets[i].Free, 1);
  EXPECT_EQ(F().BulletsInFlight, 0);
  EXPECT_EQ(F().Paddle.Kind, PaddleNormal);
  EXPECT_EQ(F().Paddle.X, 207);
  EXPECT_EQ(F().Paddle.Y, 383);
  EXPECT_EQ(F().Paddle.Width, 64);
  EXPECT_EQ(F().Paddle.Sprite, "u_normal");
  EXPECT_EQ(F().Capsule.Kind, CapsuleFire);
  EXPECT_EQ(F().Capsule.X, 100);
  EXPECT_EQ(F().Capsule.Y, 100);
  EXPECT_GT(Form->HitsToClear(), 0) << "level 2 is loaded";
  EXPECT_EQ(Form->CurrentScore(), 321);
  EXPECT_EQ(Form->LivesLeft(), 3);
  EXPECT_TRUE(F().LevelCleared) << "left to the level-cleared rule";
}

// --- Lost balls ---------------------------------------------------------------------------

TEST_F(ProgressTest, TheLastBallLostCostsALifeAndANewBallIsServedAtThePaddle) {
  Play();
  F().SetPaddle(PaddleWide, 120, 383);
  LoseBall(1);
  Frame();
  EXPECT_EQ(Form->LivesLeft(), 4);
  EXPECT_EQ(F().BallsInPlay, 1);
  EXPECT_EQ(F().LostBall, 0);
  EXPECT_EQ(F().Balls[1].Active, 1);
  // The offset is 32 for the wide paddle too: 120 + 32 = 152.
  EXPECT_EQ(F().Balls[1].X, 152);
  EXPECT_EQ(F().Balls[1].Y, 383);
  EXPECT_EQ(F().Balls[1].Speed, 3);
  EXPECT_EQ(F().Paddle.Kind, PaddleWide) << "the paddle keeps its kind and place";
  EXPECT_EQ(F().Paddle.X, 120);
  EXPECT_EQ(Form->Mode(), ModePlay);
}

TEST_F(ProgressTest, WithTwoBallsOnlyTheLastLostCostsALife) {
  Play();
  Park(3, 300, 200);
  LoseBall(1);
  Frame();
  EXPECT_EQ(Form->LivesLeft(), 5);
  EXPECT_EQ(F().BallsInPlay, 1);
  EXPECT_EQ(F().Balls[1].Active, 0) << "no ball served";
  EXPECT_EQ(F().Balls[3].Active, 1);
  LoseBall(3);
  Frame();
  EXPECT_EQ(Form->LivesLeft(), 4);
  EXPECT_EQ(F().BallsInPlay, 1);
  EXPECT_EQ(F().Balls[1].Active, 1) << "one new ball, in the lowest slot";
  EXPECT_EQ(F().Balls[3].Active, 0);
}

// One frame deals with a single lost ball. Slot 2 goes first and costs nothing because slot 1
// still counts as in play; the second frame finds slot 1 to be the last ball and takes the life.
TEST_F(ProgressTest, TwoBallsBelowTheFieldAreHandledInTwoFrames) {
  Play();
  LoseBall(1);
  Park(2, 300, 395);
  Frame();
  EXPECT_EQ(F().Balls[2].Active, 0) << "the higher slot first";
  EXPECT_EQ(F().Balls[1].Active, 1);
  EXPECT_EQ(Form->LivesLeft(), 5);
  Frame();
  EXPECT_EQ(Form->LivesLeft(), 4);
  EXPECT_EQ(F().BallsInPlay, 1);
  EXPECT_EQ(F().Balls[1].Y, 383) << "served anew";
}

TEST_F(ProgressTest, UnlimitedLivesNeverEndTheGame) {
  Settings("unlim_lives ON\r\n");
  // Settings are read when the game starts, so the form made by SetUp has to go before Start can
  // see the new text.
  Form.reset();
  Start();
  Play();
  // Eight losses are more than the five lives, so a life taken per loss would have ended the game
  // at the fifth.
  for (int loss = 1; loss <= 8; ++loss) {
    LoseBall(1);
    Frame();
    ASSERT_EQ(Form->LivesLeft(), 5);
    ASSERT_EQ(Form->Field().BallsInPlay, 1);
    ASSERT_EQ(Form->Field().Balls[0].Y, 383);
    ASSERT_EQ(Form->Mode(), ModePlay);
  }
}

// A settings text and the number of lives a game started with it must have; an empty text gives
// the default of 5.
struct LivesCase {
  std::string Settings;
  int Lives;
};

class ProgressGameOver : public ProgressTest, public ::testing::WithParamInterface<LivesCase> {};

TEST_P(ProgressGameOver, TheLastLifeLostGoesBackToTheTitleWithEverythingReset) {
  Settings(GetParam().Settings);
  Form.reset();
  Start();
  Play();
  ASSERT_EQ(Form->LivesLeft(), GetParam().Lives);
  // A game that got somewhere: another level, a score up the table, a changed paddle.
  F().LevelNumber = 5;
  // The level start brings in a new wall and a moving ball, so the calm field of Play has to be
  // built again.
  F().StartLevel();
  QuietField();
  ClearWall();
  PlaceBrick(14, 1, CellBreakable, 9, "t_szurke");
  Park(1, 450, 200);
  F().Score = 7500;
  // The player's row starts in slot 8, so seven frames bring it to slot 1. The 7500 points beat
  // even the top entry's 7000.
  Frames(7);  // one row up per frame
  EXPECT_EQ(F().HighScores[1].Name, "PLAYER") << "the panel moved the score to the top";
  F().SetPaddle(PaddleWide, 300, 383);
  // Stops with one life left: four losses for 5 lives, none for 1 life.
  for (int loss = 1; loss < GetParam().Lives; ++loss) {
    LoseBall(1);
    Frame();
    ASSERT_EQ(Form->Mode(), ModePlay);
    ASSERT_EQ(Form->LivesLeft(), GetParam().Lives - loss);
  }
  // Set by hand so that the checks below can see the new game clear them.
  F().KeyLatch[1] = true;
  F().KeyLatch[128] = true;
  LoseBall(1);
  Frame();
  EXPECT_EQ(Form->Mode(), ModeTitle);
  EXPECT_EQ(Form->LivesLeft(), GetParam().Lives) << "lives as the settings give them";
  EXPECT_EQ(Form->CurrentScore(), 0);
  EXPECT_EQ(Form->CurrentLevel(), 1);
  EXPECT_EQ(Form->CurrentLevelName(), "");
  EXPECT_FALSE(F().LevelCleared);
  EXPECT_EQ(F().NewScoreSlot, 8);
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(F().HighScores[i].Name, "VIRK  ");
    EXPECT_EQ(F().HighScores[i].Points, 8000 - 1000 * i);
  }
  EXPECT_EQ(F().HighScores[8].Name, "PLAYER");
  EXPECT_EQ(F().HighScores[8].Points, 0);
  EXPECT_FALSE(F().KeyLatch[1]);
  EXPECT_FALSE(F().KeyLatch[128]);
  // The new game's level start served the one ball; the rule served none after it.
  EXPECT_EQ(F().BallsInPlay, 1);
  // 300 + 32: the new game's level start also serves from the old paddle place before moving the
  // paddle to 207.
  EXPECT_EQ(F().Balls[1].X, 332);
  EXPECT_EQ(F().Balls[2].Active, 0);
  EXPECT_EQ(F().Paddle.X, 207);
  EXPECT_EQ(F().Paddle.Kind, PaddleNormal);
  Frame();
  EXPECT_TRUE(TitleShown());
  // Space starts the next game on level 1, its ball at X 239.
  BeginPlay();
  EXPECT_EQ(Form->CurrentLevelName(), FirstLevelName());
  EXPECT_EQ(F().Balls[1].X, 239);
}

INSTANTIATE_TEST_SUITE_P(Table, ProgressGameOver,
                         ::testing::Values(LivesCase{"", 5}, LivesCase{"lives 2\r\n", 2},
                                           LivesCase{"lives 1\r\n", 1}),
                         [](const auto& info) { return CaseName("lives", info.param.Lives); });

// A latched key counts as one press until it is released, so holding Space across the game over
// must not skip the title.
TEST_F(ProgressTest, SpaceHeldThroughTheLastLifeLostWaitsForANewPressOnTheTitle) {
  Play();
  F().Lives = 1;
  Key(VkSpace, true);
  LoseBall(1);
  Frame();
  ASSERT_EQ(Form->Mode(), ModeTitle);
  // The new game cleared the latches in the middle of the play frame; the readings after it saw
  // Space down and latched it again.
  EXPECT_TRUE(F().KeyLatch[VkSpace]);
  Frames(5);
  EXPECT_EQ(Form->Mode(), ModeTitle) << "the held key does not start the next game";
  Key(VkSpace, false);
  Frame();
  EXPECT_EQ(Form->Mode(), ModeTitle);
  Key(VkSpace, true);
  Frame();
  EXPECT_EQ(Form->Mode(), ModePlay) << "a new press does";
}

// --- Level advance ------------------------------------------------------------------------

TEST_F(ProgressTest, AClearedLevelShowsItsLastPictureOnceThenTheNextStarts) {
  Play();
  // Removes the brick Play left as well, so the one placed next is the last and a single hit
  // clears the level.
  ClearWall();
  PlaceBrick(7, 16, CellBreakable, 1, "t_kek");
  F().SetPaddle(PaddleFire, 300, 383);
  F().Bullets[1] = TBullet{0, 228, 291};
  F().BulletsInFlight = 1;
  F().Score = 10;
  F().Lives = 3;
  const int presents = Backend().Presents;
  Frame();
  EXPECT_EQ(Backend().Presents, presents + 1);
  // The picture is the cleared level's: ball, bullet and fire paddle where they were.
  EXPECT_TRUE(ShownSpriteAt("Labda", 450, 200));
  // The bullet rose 5 in this frame, from 291 to 286, before the picture was drawn.
  EXPECT_TRUE(ShownSpriteAt("lovedek", 228, 286));
  EXPECT_TRUE(ShownSpriteAt("u_fire", 300, 383));
  // And afterwards level 2 is set up, its ball above the paddle's place at the end.
  EXPECT_EQ(Form->CurrentLevel(), 2);
  EXPECT_FALSE(F().LevelCleared);
  EXPECT_EQ(F().Balls[1].X, 332);
  EXPECT_EQ(F().Balls[1].Y, 383);
  EXPECT_EQ(F().Paddle.X, 207);
  EXPECT_EQ(F().Paddle.Kind, PaddleNormal);
  EXPECT_EQ(F().BulletsInFlight, 0);
  EXPECT_EQ(Form->CurrentScore(), 11);
  EXPECT_EQ(Form->LivesLeft(), 3);
  Frame();
  EXPECT_TRUE(ShownSpriteAt("u_normal", 207, 383));
}

TEST_F(ProgressTest, TheLevelClearedRuleRunsAfterTheFrameIsPresented) {
  Play();
  ClearWall();
  PlaceBrick(7, 16, CellBreakable, 1, "t_kek");
  F().Bullets[1] = TBullet{0, 228, 291};
  F().BulletsInFlight = 1;
  // The next level cannot be loaded: its error comes after the picture was shown.
  std::filesystem::create_directory(Dir.Path() / "Levels.DAT");
  // A directory of this name cannot be opened as a level file, so loading level 2 fails.
  F().LevelFileName = "Levels.DAT";
  const int presents = Backend().Presents;
  GuardedFrame();
  EXPECT_EQ(Backend().Presents, presents + 1);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], FileBox("File access denied.", "Levels.DAT"));
  // The level number has moved on and the flag is down although the load failed, so both change
  // before the file is read.
  EXPECT_EQ(Form->CurrentLevel(), 2);
  EXPECT_FALSE(F().LevelCleared);
}

// Pins the order inside a frame: the bullet's hit is handled while the lost ball still counts, and
// only then does the count drop from 2 to 1.
TEST_F(ProgressTest, ABulletHitInTheFrameOfALostBallStillCountsThatBall) {
  Play();
  Park(2, 300, 200);
  LoseBall(1);
  PlaceBrick(7, 16, CellBreakable, 1, "t_kek");
  F().Bullets[1] = TBullet{0, 228, 291};
  F().BulletsInFlight = 1;
  Frame();
  EXPECT_EQ(F().Bricks[7][16].State, CellEmpty);
  EXPECT_EQ(F().Capsule.Kind, CapsuleNone) << "two balls were in play at the hit: no capsule";
  EXPECT_EQ(F().BallsInPlay, 1);
}

TEST_F(ProgressTest, ClearingLevel32LeadsToLevel1) {
  Play();
  F().LevelNumber = 32;
  F().StartLevel();
  // Makes sure level 32 really has another name, or the same check after the wrap would prove
  // nothing.
  EXPECT_NE(Form->CurrentLevelName(), FirstLevelName());
  QuietField();
  ClearWall();
  PlaceBrick(7, 16, CellBreakable, 1, "t_kek");
  Park(1, 450, 200);
  F().Bullets[1] = TBullet{0, 228, 291};
  F().BulletsInFlight = 1;
  F().Score = 900;
  F().Lives = 2;
  Frame();
  EXPECT_EQ(Form->CurrentLevel(), 1);
  EXPECT_EQ(Form->CurrentLevelName(), FirstLevelName());
  EXPECT_EQ(Form->CurrentScore(), 901);
  EXPECT_EQ(Form->LivesLeft(), 2);
  EXPECT_EQ(Form->Mode(), ModePlay);
}

// Both rules fall due in one frame. The new game takes LevelCleared down, so the advance that
// would follow does not carry the fresh game on to level 2.
TEST_F(ProgressTest, AGameOverInTheFrameOfTheLastHitStartsTheNewGameOnLevel1) {
  Play();
  ClearWall();
  PlaceBrick(7, 16, CellBreakable, 1, "t_kek");
  F().Lives = 1;
  LoseBall(1);
  F().Bullets[1] = TBullet{0, 228, 291};
  F().BulletsInFlight = 1;
  Frame();
  EXPECT_EQ(Form->Mode(), ModeTitle);
  EXPECT_EQ(Form->CurrentLevel(), 1);
  EXPECT_FALSE(F().LevelCleared);
  BeginPlay();
  EXPECT_EQ(Form->CurrentLevel(), 1);
  EXPECT_EQ(Form->CurrentLevelName(), FirstLevelName());
}

}  // namespace
}  // namespace zxtest
