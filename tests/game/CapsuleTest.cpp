// The falling capsule: its fall and animation, the catch window at the paddle, the three catch
// effects, and what a level start and a pause do to it.
#include <map>
#include <string>
#include <utility>

#include "RulesFixture.h"

namespace zxtest {
namespace {

// A sprite collection of opaque 16 x 16 squares, one colour per name.
std::string SolidSprites(const std::vector<std::pair<std::string, TPixel>>& items) {
  std::string b = "ZSPR";
  auto u8 = [&](unsigned v) { b.push_back(static_cast<char>(v & 0xFF)); };
  // Numbers go out with the low byte first, so u16(16) writes 16 and then 0; u32 sends its low
  // half first to keep the same order.
  auto u16 = [&](unsigned v) {
    u8(v);
    u8(v >> 8);
  };
  auto u32 = [&](unsigned v) {
    u16(v);
    u16(v >> 16);
  };
  u32(1);
  u32(static_cast<unsigned>(items.size()));
  for (const auto& [name, colour] : items) {
    // The length takes one byte, so a name can have at most 255 characters.
    u8(static_cast<unsigned>(name.size()));
    b += name;
    u16(16);
    u16(16);
    u8(0);  // not transparent
    b.append(3, '\0');
    u16(1);
    // The colour goes out with its high byte first, against the order of u16: 0x102030 becomes 10,
    // 20, 30 in hex.
    u8(colour >> 16);
    u8(colour >> 8);
    u8(colour);
    // One byte for each of the 16 x 16 = 256 pixels, all 0, so that the whole square has the
    // single colour above.
    b.append(256, '\0');
  }
  return b;
}

// Releases capsules at chosen places and follows them by whole frames or by single calls of
// MoveCapsule. QuietPlay prepares whole frames, and checks the paddle's place because the expected
// catch windows are worked out from it. SolidCapsules serves the tests that look at single pixels.
// It leaves no image but the capsules', so those tests call MoveCapsule and run no full frame.
class CapsuleTest : public RulesTest {
 protected:
  void SetUp() override { Start(); }
  // Play on an empty wall with no ball in play and no capsule; the paddle stands at 207, 383.
  void QuietPlay() {
    BeginPlay();
    ClearWall();
    // A level start releases a fire capsule of its own, which has to go before a test counts
    // frames or looks at the paddle.
    F().RemoveCapsule();
    for (TBall& b : F().Balls) b = TBall{0, 0, -500, -500, 3};
    F().BallsInPlay = 0;
    // A failed ASSERT leaves only this helper and the test goes on, so failures further down may
    // come from a paddle that was not where it is expected.
    ASSERT_EQ(F().Paddle.X, 207);
    ASSERT_EQ(F().Paddle.Y, 383);
    ASSERT_EQ(F().Paddle.Width, 64);
  }
  // Replaces the sprite collection by solid squares for the capsules' twelve names.
  std::map<std::string, TPixel> SolidCapsules() {
    std::vector<std::pair<std::string, TPixel>> items;
    std::map<std::string, TPixel> colours;
    TPixel colour = 0x102030;
    for (const char* prefix : {"hordo_p", "hordo_l", "hordo_k"})
      for (int frame = 1; frame <= 4; ++frame) {
        const std::string name = prefix + std::to_string(frame);
        items.emplace_back(name, colour);
        colours[name] = colour;
        // Twelve different colours, so one pixel tells both the kind and the frame. The last is
        // 0x7E99B4: eleven additions carry nothing from one channel into the next.
        colour += 0x0A0B0C;
      }
    const std::string bytes = SolidSprites(items);
    Form->Sprites().Items.LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return colours;
  }
};

// Touching edges count on all four sides: 191 + 16 = 207 and 271 = 207 + 64 are caught, and one
// pixel further out is not. Likewise 367 + 16 = 383 is caught at the top and 399 = 383 + 16 at the
// bottom.
TEST_F(CapsuleTest, TheCatchWindowRunsFromEdgeToEdgeOfThePaddleAndTouchingCounts) {
  struct Case {
    int x, y;
    bool caught;
  };
  // The normal paddle at X 207 (width 64), Y 383; the capsule is 16 x 16.
  const Case cases[] = {
      {190, 383, false},
      {191, 383, true},
      {271, 383, true},
      {272, 383, false},
      {239, 366, false},
      {239, 367, true},
      {239, 398, true},
      {191, 367, true},
      {190, 367, false},
      {271, 398, true},
      {272, 398, false},
      {191, 366, false},
      // Released at Y 399 it is tested before its first step: Y + 16 reaches below the paddle.
      {239, 399, true},
      {239, 400, false},
  };
  QuietPlay();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "capsule at " << c.x << ", " << c.y);
    // A catch changes the paddle's kind, so each case has to begin with the normal paddle again.
    F().SetPaddle(PaddleNormal, 207, 383);
    F().SpawnCapsule(CapsuleFire, c.x, c.y);
    Frame();  // the first call after the release does not move it
    EXPECT_EQ(F().Paddle.Kind, c.caught ? PaddleFire : PaddleNormal);
    EXPECT_EQ(F().Capsule.Kind, c.caught ? CapsuleNone : CapsuleFire);
    if (!c.caught) {
      // At Y 400 the capsule is below the paddle and yet still there: its end at the bottom is
      // decided only in a call that moves it.
      EXPECT_EQ(F().Capsule.Y, c.y);
    }
  }
}

// 395 + 3 = 398 can still be caught. A step that reaches 399 or more ends the capsule without
// effect, although a capsule standing at 399 would touch the paddle. In a call that moves it, the
// bottom therefore takes precedence over the catch.
TEST_F(CapsuleTest, AFallingCapsuleIsCaughtAtY398AndEndsUncaughtAtY399) {
  struct Case {
    int fromY;
    int toY;
    bool caught;
  };
  QuietPlay();
  for (const Case& c : {Case{395, 398, true}, Case{396, 399, false}, Case{397, 400, false}}) {
    SCOPED_TRACE(c.fromY);
    F().SetPaddle(PaddleNormal, 207, 383);
    F().SpawnCapsule(CapsuleWide, 239, c.fromY);
    F().Capsule.Ticks = 1;  // this call moves it
    Frame();
    EXPECT_EQ(F().Capsule.Y, c.toY);
    EXPECT_EQ(F().Capsule.Kind, CapsuleNone) << "caught or past the bottom, it is gone";
    EXPECT_EQ(F().Paddle.Kind, c.caught ? PaddleWide : PaddleNormal);
  }
}

TEST_F(CapsuleTest, ALevelStartCapsuleFallsThreePixelsEverySecondFrameAndEndsOnThe200thFrame) {
  QuietPlay();
  F().SpawnCapsule(CapsuleFire, 100, 100);
  Frame();
  EXPECT_EQ(F().Capsule.Y, 100);
  EXPECT_TRUE(SpriteAt("hordo_p1", 100, 100));
  Frame();
  EXPECT_EQ(F().Capsule.Y, 103);
  EXPECT_EQ(F().Capsule.Frame, 2);
  EXPECT_TRUE(SpriteAt("hordo_p2", 100, 103));
  EXPECT_FALSE(SpriteAt("hordo_p2", 100, 100));
  // With the two frames above this makes 199 frames and 99 steps: 100 + 99 x 3 = 397. The 200th
  // frame brings the step to 400, past the limit of 399. At X 100 the capsule ends at 116, well
  // clear of the paddle at 207.
  Frames(197);
  EXPECT_EQ(F().Capsule.Kind, CapsuleFire);
  EXPECT_EQ(F().Capsule.Y, 397);
  Frame();
  EXPECT_EQ(F().Capsule.Kind, CapsuleNone);
  EXPECT_EQ(F().Paddle.Kind, PaddleNormal) << "a capsule that falls out has no effect";
}

TEST_F(CapsuleTest, EachKindDrawsItsOwnFramesInTurnAtItsPlace) {
  struct Step {
    int y, frame;
  };
  // Call by call from the release at Y 100: a step on every second call, frames 1 to 4 round.
  const Step steps[] = {{100, 1}, {103, 2}, {103, 2}, {106, 3}, {106, 3},
                        {109, 4}, {109, 4}, {112, 1}, {112, 1}, {115, 2}};
  const std::pair<TCapsuleKind, const char*> kinds[] = {
      {CapsuleFire, "hordo_p"}, {CapsuleBalls, "hordo_l"}, {CapsuleWide, "hordo_k"}};
  const auto colours = SolidCapsules();
  // The paddle stands at X 400, out of the way of the capsules at X 60, so none is caught during
  // the ten calls.
  F().Paddle = TUto{0, 400, 383, 64, "u_normal"};
  for (const auto& [kind, prefix] : kinds) {
    SCOPED_TRACE(prefix);
    F().SpawnCapsule(kind, 60, 100);
    EXPECT_EQ(F().Capsule.Prefix, prefix);
    for (const Step& s : steps) {
      // The screen is emptied before each call. Black just above and to the right of the square
      // then shows that nothing is left from the step before and that the image is not drawn too
      // large.
      Form->Display().Fill(0);
      F().MoveCapsule();
      const TPixel want = colours.at(prefix + std::to_string(s.frame));
      EXPECT_EQ(ScreenPixel(60, s.y), want) << "top-left at Y " << s.y;
      EXPECT_EQ(ScreenPixel(75, s.y + 15), want) << "bottom-right";
      EXPECT_EQ(ScreenPixel(60, s.y - 1), 0u);
      EXPECT_EQ(ScreenPixel(76, s.y), 0u);
    }
  }
}

TEST_F(CapsuleTest, TheCallThatEndsACapsuleStillDrawsIt) {
  const auto colours = SolidCapsules();
  F().Paddle = TUto{0, 400, 383, 64, "u_normal"};
  F().SpawnCapsule(CapsuleBalls, 100, 396);
  // With Ticks at 1 this call moves the capsule from 396 to 399, where it ends. It is drawn all
  // the same, at the new place and with the new frame 2, so the drawing cannot depend on the Kind
  // that the call leaves behind.
  F().Capsule.Ticks = 1;
  Form->Display().Fill(0);
  F().MoveCapsule();
  EXPECT_EQ(F().Capsule.Kind, CapsuleNone);
  EXPECT_EQ(F().Capsule.Frame, 2);
  for (int x = 100; x < 116; ++x) EXPECT_EQ(ScreenPixel(x, 399), colours.at("hordo_l2")) << x;
  EXPECT_EQ(ScreenPixel(100, 398), 0u);
  Form->Display().Fill(0);
  F().MoveCapsule();
  EXPECT_EQ(ScreenPixel(100, 399), 0u) << "once ended, nothing is drawn";
}

// The paddle's right end may reach 479, which is 415 + 64 and also 383 + 96. Made wide at 415 it
// would end at 511, so X is set back to 383; at 383 it just fits. In the other cases X stays and
// the paddle grows or shrinks at its right end.
TEST_F(CapsuleTest, ACatchChangesThePaddleWhereItStands) {
  struct Case {
    const char* what;
    TCapsuleKind capsule;
    uint8_t paddleBefore;
    int xBefore;
    uint8_t kind;
    int width, x;
  };
  const Case cases[] = {
      {"fire capsule on the normal paddle", CapsuleFire, PaddleNormal, 207, PaddleFire, 64, 207},
      {"fire capsule ends the wide paddle", CapsuleFire, PaddleWide, 300, PaddleFire, 64, 300},
      {"fire capsule at the right wall", CapsuleFire, PaddleNormal, 415, PaddleFire, 64, 415},
      {"wide capsule on the normal paddle", CapsuleWide, PaddleNormal, 207, PaddleWide, 96, 207},
      {"wide capsule ends the fire paddle", CapsuleWide, PaddleFire, 100, PaddleWide, 96, 100},
      {"wide capsule at the right wall is pushed in", CapsuleWide, PaddleNormal, 415, PaddleWide, 96, 383},
      {"wide capsule just inside the wall", CapsuleWide, PaddleNormal, 383, PaddleWide, 96, 383},
      {"wide capsule at the left wall", CapsuleWide, PaddleNormal, 31, PaddleWide, 96, 31},
      {"extra-ball capsule ends the wide paddle", CapsuleBalls, PaddleWide, 207, PaddleNormal, 64, 207},
      {"extra-ball capsule ends the fire paddle", CapsuleBalls, PaddleFire, 350, PaddleNormal, 64, 350},
  };
  QuietPlay();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    F().SetPaddle(c.paddleBefore, c.xBefore, 383);
    // 8 pixels in from the paddle's left end, with the lower edge at 396: the capsule overlaps the
    // paddle in each case, so the first frame catches it without a step.
    F().SpawnCapsule(c.capsule, c.xBefore + 8, 380);
    Frame();
    EXPECT_EQ(F().Capsule.Kind, CapsuleNone);
    EXPECT_EQ(F().Paddle.Kind, c.kind);
    EXPECT_EQ(F().Paddle.Width, c.width);
    EXPECT_EQ(F().Paddle.X, c.x);
    EXPECT_EQ(F().Paddle.Y, 383);
    EXPECT_TRUE(SpriteAt(F().Paddle.Sprite, c.x, 383));
  }
}

TEST_F(CapsuleTest, TheExtraBallCapsuleSplitsTheHighestNumberedBallInPlay) {
  struct Case {
    const char* what;
    bool active[3];
    int source;
  };
  const Case cases[] = {
      {"ball 1 alone", {true, false, false}, 1},
      {"balls 1 and 3", {true, false, true}, 3},
      {"balls 1 and 2", {true, true, false}, 2},
      {"ball 2 alone", {false, true, false}, 2},
      {"balls 2 and 3", {false, true, true}, 3},
      {"no ball in play: ball 1's last place", {false, false, false}, 1},
  };
  // Place, angle and speed differ from ball to ball, so a copy shows which ball it was taken from.
  // Active is 0 here and set case by case below.
  const TBall place[3] = {{0, 100, 150, 200, 3.0}, {0, 200, 250, 260, 4.25}, {0, 300, 320, 170, 5.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    F().BallsInPlay = 0;
    for (int i = 1; i <= 3; ++i) {
      F().Balls[i] = place[i - 1];
      F().Balls[i].Active = c.active[i - 1] ? 1 : 0;
      F().BallsInPlay = static_cast<uint8_t>(F().BallsInPlay + F().Balls[i].Active);
    }
    F().SetPaddle(PaddleWide, 207, 383);
    F().SpawnCapsule(CapsuleBalls, 220, 383);
    // MoveCapsule runs on its own. A whole frame would also move the balls, and the exact
    // comparisons with the source would no longer hold.
    F().MoveCapsule();
    EXPECT_EQ(F().Capsule.Kind, CapsuleNone);
    EXPECT_EQ(F().Paddle.Kind, PaddleNormal);
    EXPECT_EQ(F().BallsInPlay, 3);
    // The source is the highest slot in play. With none in play it is ball 1, whose last place is
    // still in its slot; slot 1 then becomes active as well, and all three balls start from there.
    const TBall& src = place[c.source - 1];
    for (int i = 1; i <= 3; ++i) {
      SCOPED_TRACE(i);
      const TBall& b = F().Balls[i];
      EXPECT_EQ(b.Active, 1);
      // The new balls' angles are random, so only their place and speed are compared with the
      // source.
      if (c.active[i - 1]) {
        EXPECT_EQ(b.X, place[i - 1].X) << "a ball in play is left alone";
        EXPECT_EQ(b.Angle, place[i - 1].Angle);
        continue;
      }
      EXPECT_EQ(b.X, src.X);
      EXPECT_EQ(b.Y, src.Y);
      EXPECT_EQ(b.Speed, src.Speed);
    }
  }
}

TEST_F(CapsuleTest, ALevelStartReplacesAFallingCapsuleWithTheFireCapsuleAt100And100) {
  QuietPlay();
  F().SetPaddle(PaddleWide, 207, 383);
  F().SpawnCapsule(CapsuleWide, 300, 250);
  // The steps fall on the second and fourth of the five frames: 250 + 2 x 3 = 256.
  Frames(5);
  ASSERT_EQ(F().Capsule.Y, 256);
  Key(VkSubtract, true);  // level 1 starts again
  Frame();
  Key(VkSubtract, false);
  EXPECT_EQ(F().Capsule.Kind, CapsuleFire);
  EXPECT_EQ(F().Capsule.X, 100);
  EXPECT_EQ(F().Capsule.Y, 100);
  EXPECT_EQ(F().Capsule.Frame, 1);
  EXPECT_EQ(F().Capsule.Ticks, 0);
  EXPECT_EQ(F().Capsule.Prefix, "hordo_p");
  EXPECT_EQ(F().Paddle.Kind, PaddleNormal);
  ClearWall();  // the wall of level 1 would hide it
  Frame();
  EXPECT_TRUE(SpriteAt("hordo_p1", 100, 100));
  // The place and image the old capsule would have had after its third step: 256 + 3 = 259 with
  // frame 4.
  EXPECT_FALSE(SpriteAt("hordo_k4", 300, 259));
}

TEST_F(CapsuleTest, APauseHoldsTheCapsuleInPlaceAndHidesIt) {
  QuietPlay();
  F().SpawnCapsule(CapsuleBalls, 100, 150);
  Frames(3);
  ASSERT_EQ(F().Capsule.Y, 153);
  Key(VkP, true);
  Frame();  // the capsule moves first in the frame that pauses
  ASSERT_EQ(Form->Mode(), ModePause);
  ASSERT_EQ(F().Capsule.Y, 156);
  Frames(10);
  // The capsule took its second step in the fourth frame, which left Frame 3 and Ticks 0. The
  // pause has to hold both of these as well as the place, or the capsule would go on out of step.
  EXPECT_EQ(F().Capsule.Y, 156);
  EXPECT_EQ(F().Capsule.Ticks, 0);
  EXPECT_EQ(F().Capsule.Frame, 3);
  EXPECT_FALSE(SpriteAt("hordo_l3", 100, 156));
  EXPECT_EQ(ShownPixel(108, 164), 0u) << "the pause screen shows no capsule";
  Key(VkP, false);
  Frame();
  Key(VkP, true);
  Frame();
  ASSERT_EQ(Form->Mode(), ModePlay);
  Key(VkP, false);
  Frame();
  // The frame that ended the pause neither moved the capsule nor counted for it. Ticks was still
  // 0, so this frame only raises it, and the next one takes the step to 159.
  EXPECT_EQ(F().Capsule.Y, 156);
  EXPECT_TRUE(SpriteAt("hordo_l3", 100, 156));
  Frame();
  EXPECT_EQ(F().Capsule.Y, 159);
  EXPECT_TRUE(SpriteAt("hordo_l4", 100, 159));
}

}  // namespace
}  // namespace zxtest
