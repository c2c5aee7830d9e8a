// Sound: each event of play queues its effect in the frame it happens, the game without sound
// opens no device, an archive without effects plays silent, M belongs to the sound alone, and a
// whole run with sound is the same run, picture for picture, as one without.
#include <functional>
#include <map>
#include <set>
#include <string_view>

#include "RulesFixture.h"
#include "platform/Offscreen.h"
#include "shell/Options.h"

namespace zxtest {
namespace {

// Each test starts the game on an offscreen backend that records every effect together with the
// number of the picture it went out with, so a test can tell which frame made a sound. StartWith
// builds the application and the window object; the helpers then set up one ball, a key press or a
// brick, and Frame moves the game on. Some members are public because the setup functions in the
// event table are plain lambdas outside the class.
class SoundTest : public RulesTest {
 public:
  using GameTest::Frame;
  using GameTest::Key;
  using RulesTest::PlaceBrick;

  // Start() with the sound asked for (or not) before the window object is made, as main does.
  void StartWith(bool sound, int32_t volume = 60) {
    // The window object is built from *App, so it has to go before App is replaced below.
    Form.reset();
    auto backend = std::make_unique<TOffscreenBackend>();
    // A plain pointer taken before ownership moves to the application. It is good only as long as
    // this App lives, and each new start sets it again.
    Off = backend.get();
    App = std::make_unique<TApplication>(std::move(backend), "zolbarix");
    if (sound) App->RequestSound(volume);
    Form = std::make_unique<TForm1>(*App);
    F().Randomize(12345);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(App->ShowMainForm(WindowCaption));
  }
  // The effects handed over with the picture presented last.
 protected:
  // Off->Presents is the number of the latest picture, so cues with an equal number belong to the
  // last frame. Effects of earlier frames stay in Played but are filtered out here.
  std::vector<uint8_t> SoundsOfLastFrame() const {
    std::vector<uint8_t> out;
    for (const auto& cue : Off->Played)
      if (cue.Present == Off->Presents) out.push_back(cue.Sound);
    return out;
  }
  static bool Has(const std::vector<uint8_t>& sounds, TSound s) {
    return std::find(sounds.begin(), sounds.end(), s) != sounds.end();
  }

 public:
  // Ball 1 alone in play at (x, y), heading at angle (tenths of a degree) with speed 3.
  void OneBall(double x, double y, int32_t angle) {
    // The serve or an earlier capsule may have left balls active. Each slot is switched off before
    // slot 1 is filled, so that BallsInPlay = 1 is true.
    for (TBall& b : F().Balls) b.Active = 0;
    TBall& b = F().Balls[1];
    // Clears whatever the former ball left in the fields that are not set below.
    b = {};
    b.Active = 1;
    b.X = x;
    b.Y = y;
    // Y grows downwards, so 0 heads right, 900 down, 1800 left and 2700 straight up.
    b.Angle = angle;
    // Several event cases take a speed above 3 as the sign that the ball has bounced, so this
    // start value and those checks belong together.
    b.Speed = 3;
    F().BallsInPlay = 1;
  }
  // The second frame runs with the key up, so a following press of the same key counts as a new
  // one.
  void Press(int vk) {
    Key(vk, true);
    Frame();
    Key(vk, false);
    Frame();
  }
};

// One row of the event table: Setup arranges the field so that the event comes by itself within
// some frames, and Happened reads the game state, not the sounds, to tell when it has come.
struct TEventCase {
  const char* Name;
  TSound Sound;
  std::function<void(SoundTest&, TForm1&)> Setup;
  // True after the frame in which the event happened.
  std::function<bool(TForm1&)> Happened;
};

// The brick the ball cases aim at: column 5, row 10, at (160, 192); the ball rises from below it.
constexpr int Col = 5, Row = 10;

// Built once and shared. The lambdas capture nothing and work on the arguments they get, because
// each case runs on a newly made window object.
const std::vector<TEventCase>& EventCases() {
  static const std::vector<TEventCase> cases = {
      {"a ball off a wall", SndWall, [](SoundTest& t, TForm1&) { t.OneBall(40, 200, 1800); },
       [](TForm1& f) { return f.Balls[1].Speed > 3; }},
      {"a ball off the paddle", SndPaddle,
       [](SoundTest& t, TForm1& f) { t.OneBall(f.Paddle.X + 24, 330, 900); },
       [](TForm1& f) { return f.Balls[1].Speed > 3; }},
      {"a ball breaks a brick", SndBrickBreaks,
       [](SoundTest& t, TForm1&) {
         t.PlaceBrick(Col, Row, CellBreakable, 1, "t_sarga");
         t.PlaceBrick(1, 1, CellBreakable, 1, "t_sarga");  // the level goes on
         // x 168 is 8 pixels right of the brick's left edge at 160, so a ball going straight up
         // from y 240 meets this brick.
         t.OneBall(168, 240, 2700);
       },
       [](TForm1& f) { return f.Bricks[Col][Row].State == CellEmpty; }},
      {"a ball takes a hit off a brick that stays", SndBrickHit,
       [](SoundTest& t, TForm1&) {
         // Three hits, so one ball leaves the brick standing with two and the sound for breaking
         // does not apply.
         t.PlaceBrick(Col, Row, CellBreakable, 3, "t_szurke");
         t.OneBall(168, 240, 2700);
       },
       [](TForm1& f) { return f.Bricks[Col][Row].Hits == 2; }},
      {"a ball off an unbreakable brick", SndUnbreakable,
       [](SoundTest& t, TForm1&) {
         t.PlaceBrick(Col, Row, CellUnbreakable, 0, "t_fekete");
         t.OneBall(168, 240, 2700);
       },
       [](TForm1& f) { return f.Balls[1].Speed > 3; }},
      {"a pair of bullets fired", SndFire,
       [](SoundTest& t, TForm1& f) {
         // Space fires only with this paddle, so it is put on at the place where the paddle
         // already is.
         f.SetPaddle(PaddleFire, f.Paddle.X, f.Paddle.Y);
         t.Frame();  // Space, which started the game, is seen up
         t.Key(VkSpace, true);
       },
       [](TForm1& f) { return f.BulletsInFlight > 0; }},
      {"a bullet hits a brick", SndBulletHit,
       [](SoundTest& t, TForm1& f) {
         t.PlaceBrick(Col, Row, CellBreakable, 5, "t_szurke");
         // Marks the slot as in flight; BulletsInFlight below has to agree with it. The X of 32 *
         // 5 + 10 = 170 puts the bullet under the brick that begins at 160.
         f.Bullets[1].Free = 0;
         f.Bullets[1].X = 32 * Col + 10;
         f.Bullets[1].Y = 300;
         f.BulletsInFlight = 1;
       },
       [](TForm1& f) { return f.Bricks[Col][Row].Hits == 4; }},
      {"the fire capsule caught", SndCatchFire,
       [](SoundTest&, TForm1& f) { f.SpawnCapsule(CapsuleFire, f.Paddle.X + 10, f.Paddle.Y - 30); },
       [](TForm1& f) { return f.Capsule.Kind == CapsuleNone; }},
      {"the extra balls' capsule caught", SndCatchBalls,
       [](SoundTest&, TForm1& f) { f.SpawnCapsule(CapsuleBalls, f.Paddle.X + 10, f.Paddle.Y - 30); },
       [](TForm1& f) { return f.Capsule.Kind == CapsuleNone; }},
      {"the wide paddle's capsule caught", SndCatchWide,
       [](SoundTest&, TForm1& f) { f.SpawnCapsule(CapsuleWide, f.Paddle.X + 10, f.Paddle.Y - 30); },
       [](TForm1& f) { return f.Capsule.Kind == CapsuleNone; }},
      {"the enemy knocks a ball", SndEnemy,
       [](SoundTest& t, TForm1& f) {
         // The ball heads right from x 240 towards the enemy at 330 and nearly level with it, so
         // the two meet. An enemy X of 32 or 479 afterwards is read as the sign of the knock.
         t.OneBall(240, 150, 0);
         f.Enemy.Active = 1;
         f.Enemy.Prefix = "Tk_p_";
         f.Enemy.Frame = 1;
         f.Enemy.Dir = -1;
         f.Enemy.X = 330;
         f.Enemy.Y = 140;
       },
       [](TForm1& f) { return f.Enemy.X == 32 || f.Enemy.X == 479; }},
      {"a ball lost", SndBallLost, [](SoundTest& t, TForm1&) { t.OneBall(40, 370, 900); },
       [](TForm1& f) { return f.Lives == 4; }},
      {"the last ball of the last life", SndGameOver,
       [](SoundTest& t, TForm1& f) {
         f.Lives = 1;
         t.OneBall(40, 370, 900);
       },
       [](TForm1& f) { return f.GameMode == ModeTitle; }},
      {"the last hit of a level", SndLevelCleared,
       [](SoundTest& t, TForm1&) {
         // The only brick on the field, with one hit left, so breaking it clears level 1 and the
         // level number becomes 2.
         t.PlaceBrick(Col, Row, CellBreakable, 1, "t_sarga");
         t.OneBall(168, 240, 2700);
       },
       [](TForm1& f) { return f.LevelNumber == 2; }},
      {"pause", SndPause, [](SoundTest& t, TForm1&) { t.Key(VkP, true); },
       [](TForm1& f) { return f.GameMode == ModePause; }},
      {"resume", SndResume,
       [](SoundTest& t, TForm1&) {
         // Pauses and lets go of P first; the key held down after that is the press that resumes,
         // and the test loop runs its frame.
         t.Press(VkP);
         t.Key(VkP, true);
       },
       [](TForm1& f) { return f.GameMode == ModePlay; }},
  };
  return cases;
}

// For each event the effect must be absent in the frames before it and present in the very frame
// where the game state shows it. A sound that comes a frame early or late fails.
TEST_F(SoundTest, EveryEventQueuesItsEffectInTheFrameItHappens) {
  std::set<int> covered;
  for (const TEventCase& c : EventCases()) {
    SCOPED_TRACE(c.Name);
    StartWith(true);
    BeginPlay();
    QuietField();
    ClearWall();
    c.Setup(*this, F());
    // Taken after Setup, which may run frames of its own: the resume case has already played the
    // pause sound by now.
    const size_t before = Off->Played.size();
    bool happened = false;
    for (int frame = 0; frame < 120 && !happened; ++frame) {
      const size_t earlier = Off->Played.size();
      Frame();
      happened = c.Happened(F());
      const std::vector<uint8_t> now = SoundsOfLastFrame();
      // Compares all the cues added during this frame with those that carry the latest picture's
      // number. A difference means that an effect was tied to another picture.
      ASSERT_EQ(Off->Played.size() - earlier, now.size()) << "every effect goes with its own frame's picture";
      if (!happened) EXPECT_FALSE(Has(now, c.Sound)) << "before the event, in frame " << frame;
      else EXPECT_TRUE(Has(now, c.Sound)) << "in the event's frame " << frame;
    }
    ASSERT_TRUE(happened) << "the event never came";
    ASSERT_GT(Off->Played.size(), before);
    covered.insert(c.Sound);
  }
  // The set drops duplicates, so a new effect without a case of its own makes this fail.
  EXPECT_EQ(covered.size(), static_cast<size_t>(SoundCount)) << "a case for every effect";
}

TEST_F(SoundTest, TheLastBallOfTheLastLifeSoundsTheGameOverAlone) {
  StartWith(true);
  BeginPlay();
  QuietField();
  ClearWall();
  F().Lives = 1;
  OneBall(40, 370, 900);
  while (Form->Mode() == ModePlay) Frame();
  // Compares the whole list, so a ball-lost effect beside the game over would fail as well.
  EXPECT_EQ(SoundsOfLastFrame(), std::vector<uint8_t>{SndGameOver});
}

TEST_F(SoundTest, ABallRestingOnThePaddleSoundsOnceAndAServeNotAtAll) {
  StartWith(true);
  BeginPlay();
  QuietField();
  ClearWall();
  // The served ball leaves the paddle over several frames, each of them touching it.
  Frames(30);
  OneBall(F().Paddle.X + 24, 330, 900);
  Frames(40);
  int paddle = 0;
  // Played has been filling since the start, so the count covers both the 30 frames of the serve
  // and the 40 frames of the dropped ball. One in total means that the serve added none.
  for (const auto& cue : Off->Played) paddle += cue.Sound == SndPaddle;
  EXPECT_EQ(paddle, 1);
}

TEST_F(SoundTest, WithoutSoundNoDeviceIsOpenedAndNothingIsQueued) {
  StartWith(false);
  BeginPlay();
  for (int i = 0; i < 600; ++i) {
    // Space is down for one frame in seven and M for one in eleven, so both keys are pressed anew
    // many times over the 600 frames.
    Key(VkSpace, i % 7 == 0);
    Key(SoundKeyCode, i % 11 == 0);
    Frame();
  }
  EXPECT_EQ(Off->AudioOpens, 0);
  EXPECT_TRUE(Off->Played.empty());
  EXPECT_FALSE(App->SoundOpen());
}

TEST_F(SoundTest, AnArchiveWithoutEffectsPlaysSilent) {
  WadBuilder w;
  // Only the entries for the game itself go in. Sound is asked for below, so the silence comes
  // from the archive and not from the options.
  for (const char* name : {"PALETTA", "PALYAK", "CHARSET", "SPRITES"}) w.Add(name, RealEntry(name));
  WriteFileBytes(Dir.Path() / ArchiveFileName, w.Build());
  StartWith(true);
  EXPECT_FALSE(Form->FailedToStart());
  BeginPlay();
  Frames(300);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Off->AudioOpens, 0) << "nothing to play, nothing opened";
  EXPECT_TRUE(Off->Played.empty());
}

TEST_F(SoundTest, ADamagedOrMissingEffectStaysSilentAndTheOthersPlay) {
  WadBuilder w;
  for (const char* name : {"PALETTA", "PALYAK", "CHARSET", "SPRITES"}) w.Add(name, RealEntry(name));
  // Each damaged effect, and how; the others are whole.
  const std::map<int, std::function<void(WadBuilder::Entry&)>> damage = {
      {SndWall, [](WadBuilder::Entry& e) { e.Data.resize(30); }},  // cut short inside its header
      {SndBrickHit, [](WadBuilder::Entry& e) { e.Offset = -5; }},
      {SndUnbreakable, [](WadBuilder::Entry& e) { e.Offset = 1 << 30; }},
      {SndFire, [](WadBuilder::Entry& e) { e.Size = ArchiveBufferSize + 1; }},
      {SndEnemy, [](WadBuilder::Entry& e) { e.Size = -1; }},
      {SndPause, [](WadBuilder::Entry& e) { e.Data = RealEntry("PALETTA"); }},  // no WAVE at all
  };
  for (int s = 0; s < SoundCount; ++s) {
    if (s == SndPaddle) continue;  // missing
    w.Add(SoundEntries[s], RealEntry(SoundEntries[s]));
    // The entry just added is the last one in the builder, so back() is the one to damage.
    if (damage.count(s)) damage.at(s)(w.Entries.back());
  }
  WriteFileBytes(Dir.Path() / ArchiveFileName, w.Build());
  testing::internal::CaptureStderr();
  // A volume other than the helper's default of 60, so the 35 checked later must have come through
  // from the request.
  StartWith(true, 35);
  const std::string said = testing::internal::GetCapturedStderr();
  // An entry outside the file is told as such, not by an error number.
  for (int s : {SndBrickHit, SndUnbreakable})
    EXPECT_NE(said.find(std::string("the sound ") + SoundEntries[s] +
                        " is left out: its entry lies outside the archive"),
              std::string::npos)
        << said;
  EXPECT_EQ(said.find("I/O error"), std::string::npos) << said;
  // Each line starts as every other message of the program does.
  for (size_t at = 0; at < said.size(); at = said.find('\n', at) + 1) {
    EXPECT_EQ(said.compare(at, 10, "zolbarix: "), 0) << said.substr(at, said.find('\n', at) - at);
    // Without this break, a last line with no line end would make find return npos; npos + 1 wraps
    // to 0 and the loop would begin again for ever.
    if (said.find('\n', at) == std::string::npos) break;
  }
  ASSERT_EQ(Off->AudioOpens, 1);
  EXPECT_EQ(Off->AudioVolume, 35);
  const TSoundBank& bank = Off->AudioBank;
  // The bank keeps a slot for each effect, even one left out, so an effect's number stays its
  // index. The check has to stop the test before the clips are indexed.
  ASSERT_EQ(bank.Clips.size(), static_cast<size_t>(SoundCount));
  for (int s = 0; s < SoundCount; ++s)
    EXPECT_EQ(bank.Clips[s].empty(), s == SndPaddle || damage.count(s) > 0) << SoundEntries[s];
  EXPECT_TRUE(Boxes().empty()) << "no error box for a sound";
  EXPECT_FALSE(Form->FailedToStart());
  BeginPlay();
  Frames(100);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SoundTest, TheRealArchiveHasEveryEffect) {
  StartWith(true);
  ASSERT_EQ(Off->AudioOpens, 1);
  for (int s = 0; s < SoundCount; ++s) {
    // Measured against the sample rate: at least more than a fiftieth of a second, which rules out
    // an empty or cut clip, and at most two seconds.
    EXPECT_GT(Off->AudioBank.Clips[s].size(), static_cast<size_t>(SoundRate / 50)) << SoundEntries[s];
    EXPECT_LE(Off->AudioBank.Clips[s].size(), static_cast<size_t>(2 * SoundRate)) << SoundEntries[s];
  }
}

TEST_F(SoundTest, WithoutAnAudioDeviceTheGamePlaysSilent) {
  auto backend = std::make_unique<TOffscreenBackend>();
  Off = backend.get();
  // Has to be set before the application starts up, which is why this test does not use StartWith.
  Off->AudioDevice = false;
  App = std::make_unique<TApplication>(std::move(backend), "zolbarix");
  App->RequestSound(60);
  Form = std::make_unique<TForm1>(*App);
  ASSERT_TRUE(App->ShowMainForm(WindowCaption));
  // The backend counts the attempt, although no device came of it and SoundOpen stays false.
  EXPECT_EQ(Off->AudioOpens, 1);
  EXPECT_FALSE(App->SoundOpen());
  BeginPlay();
  Press(VkP);
  EXPECT_TRUE(Off->Played.empty());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SoundTest, MTurnsTheSoundOffAndOnAndTheGameNeverSeesIt) {
  StartWith(true);
  BeginPlay();
  Press(SoundKeyCode);
  EXPECT_TRUE(App->SoundMuted());
  EXPECT_EQ(Off->Silenced, 1) << "what plays ends at once";
  Press(VkP);  // pause, while the sound is off
  EXPECT_EQ(Form->Mode(), ModePause);
  EXPECT_TRUE(Off->Played.empty());
  Press(SoundKeyCode);
  EXPECT_FALSE(App->SoundMuted());
  Press(VkP);  // resume, heard
  // Exactly one cue: the pause that happened while the sound was off is not made up for later.
  ASSERT_EQ(Off->Played.size(), 1u);
  EXPECT_EQ(Off->Played[0].Sound, SndResume);

  // Held down across frames it toggles once; the game's snapshot never holds it.
  Key(SoundKeyCode, true);
  // The sound is on when this begins. Ten is an even number, so a toggle in each frame would end
  // with the sound on again, and the check after the loop would fail.
  for (int i = 0; i < 10; ++i) {
    Frame();
    EXPECT_FALSE(Form->Input().Keyboard.Keys(SoundKeyCode));
  }
  Key(SoundKeyCode, false);
  Frame();
  EXPECT_TRUE(App->SoundMuted());
  EXPECT_FALSE(F().KeyLatch[SoundKeyCode]);
}

// One frame's worth of everything the rules keep and the picture shown, as a hash.
size_t FrameRecord(TForm1& f, const TOffscreenBackend& off) {
  // Fields go in one by one and not as whole structures, so padding bytes cannot make equal states
  // differ. Coordinates are compared bit for bit.
  std::string r;
  auto put = [&r](const auto& v) { r.append(reinterpret_cast<const char*>(&v), sizeof v); };
  put(f.GameMode);
  put(f.Score);
  put(f.Lives);
  put(f.LevelNumber);
  put(f.HitsLeft);
  put(f.RandSeed);
  put(f.BallsInPlay);
  put(f.BulletsInFlight);
  for (const TBall& b : f.Balls) {
    put(b.Active);
    put(b.X);
    put(b.Y);
    put(b.Angle);
    put(b.Speed);
  }
  put(f.Paddle.X);
  put(f.Paddle.Kind);
  put(f.Capsule.Kind);
  put(f.Capsule.Y);
  put(f.Enemy.X);
  put(f.Enemy.Y);
  for (int c = 1; c <= WallColumns; ++c)
    for (int w = 1; w <= WallRows; ++w) {
      put(f.Bricks[c][w].State);
      put(f.Bricks[c][w].Hits);
    }
  const TPixel* p = off.LastPicture.Pixels();
  // Takes the picture as 640 by 400 pixels stored without gaps.
  r.append(reinterpret_cast<const char*>(p), sizeof(TPixel) * 640 * 400);
  // std::hash need only give equal results within one run of the program, which is enough because
  // both recordings are made in the same test.
  return std::hash<std::string>{}(r);
}

TEST_F(SoundTest, AWholeRunWithSoundIsTheSameRunPictureForPicture) {
  // Scripted play: the paddle chases the lowest ball, Space fires, P pauses now and then, M
  // turns the sound off for a while, keypad + moves on a level twice; unlimited lives.
  auto run = [this](bool sound) {
    // With a limited number of lives, the 4000 frames could end on the title screen and compare
    // little play.
    Settings("unlim_lives ON\r\n");
    StartWith(sound);
    LoadFont();
    F().Randomize(777);
    BeginPlay();
    std::vector<size_t> records;
    // The script has its own generator and takes nothing from the game's RandSeed, so both runs
    // get the same keys. The multiplication wraps at 32 bits, and the upper half is used because
    // the low bits of such a generator repeat quickly.
    uint32_t script = 99;
    for (int i = 0; i < 4000; ++i) {
      script = script * 1103515245u + 12345u;
      const uint32_t r = script >> 16;
      // With no ball active, x stays at the paddle's own position.
      double lowest = 0, x = F().Paddle.X;
      for (const TBall& b : F().Balls)
        if (b.Active == 1 && b.Y > lowest) lowest = b.Y, x = b.X;
      // Leaves a gap of 4 pixels on each side of the paddle's middle in which neither key is held.
      // With the paddle at 207 and a width of 48 the middle is 231: left is held for x below 219,
      // right for x above 227.
      Key(37, x + 8 < F().Paddle.X + F().Paddle.Width / 2 - 4);
      Key(39, x + 8 > F().Paddle.X + F().Paddle.Width / 2 + 4);
      Key(VkSpace, r % 5 == 0);
      Key(VkP, i == 500 || i == 560 || r % 997 == 0);
      Key(SoundKeyCode, i == 1500 || i == 1700);
      Key(VkAdd, i == 2000 || i == 3000);
      Frame();
      records.push_back(FrameRecord(F(), *Off));
    }
    return records;
  };
  // The silent run goes first because Off then points to the backend of the run with sound, whose
  // cues are counted at the end.
  const std::vector<size_t> silent = run(false);
  const std::vector<size_t> heard = run(true);
  ASSERT_EQ(silent.size(), heard.size());
  // Stops at the first frame that differs, since the frames after it would differ as a
  // consequence.
  for (size_t i = 0; i < silent.size(); ++i) ASSERT_EQ(silent[i], heard[i]) << "frames part at " << i;

  // And the run with sound did sound.
  std::map<uint8_t, int> heardOf;
  for (const auto& cue : Off->Played) ++heardOf[cue.Sound];
  for (TSound s : {SndWall, SndPaddle, SndPause, SndResume}) EXPECT_GT(heardOf[s], 0) << SoundEntries[s];
}

TEST(SoundOptions, SoundAndVolumeOnTheCommandLine) {
  // Sound and Volume are compared only when parsing succeeds; for a refused line, Error is a piece
  // of text that the message must contain.
  struct TCase {
    std::vector<std::string> Args;
    bool Ok;
    bool Sound;
    int32_t Volume;
    const char* Error;
  };
  // The order of the two options does not matter. "-5" after --volume is taken as its value and
  // not as another option, and a number too large for 32 bits gets the same range message as 101.
  const std::vector<TCase> cases = {
      {{}, true, false, TOptions::DefaultVolume, ""},
      {{"--sound"}, true, true, TOptions::DefaultVolume, ""},
      {{"--sound", "--volume", "0"}, true, true, 0, ""},
      {{"--volume=100", "--sound"}, true, true, 100, ""},
      {{"--sound", "--volume", "101"}, false, true, 0, "0 to 100"},
      {{"--sound", "--volume", "-5"}, false, true, 0, "0 to 100"},
      {{"--sound", "--volume", "9999999999999"}, false, true, 0, "0 to 100"},
      {{"--volume", "50"}, false, false, 0, "--volume goes with --sound"},
      {{"--sound=yes"}, false, false, 0, "takes no value"},
  };
  for (const TCase& c : cases) {
    TOptions o;
    std::string error;
    const bool ok = ParseOptions(c.Args, o, error);
    EXPECT_EQ(ok, c.Ok) << c.Args.size() << " " << error;
    if (ok) {
      EXPECT_EQ(o.Sound, c.Sound);
      EXPECT_EQ(o.Volume, c.Volume);
    } else {
      EXPECT_NE(error.find(c.Error), std::string::npos) << error;
    }
  }
  EXPECT_NE(UsageText().find("--sound"), std::string::npos);
  EXPECT_NE(UsageText().find("--volume"), std::string::npos);
}

}  // namespace
}  // namespace zxtest
