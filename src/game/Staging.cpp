/*
 * Writes a prepared situation straight into the state of the running game, without going through
 * serving or spawning. The slots and the counters that go with them, such as BallsInPlay,
 * BulletsInFlight and HitsLeft, are set together, because the rules work from the counters and do
 * not recount the slots. Only the paddle goes through its own method.
 */
#include "game/Staging.h"

#include "game/uMain.h"

namespace {

// A full wall: every cell a grey brick of nine hits, so nothing clears.
void FullWall(TForm1& f) {
  f.HitsLeft = 0;
  for (int c = 1; c <= WallColumns; ++c)
    for (int r = 1; r <= WallRows; ++r) {
      TTegla& cell = f.Bricks[c][r];
      cell.X = 32 * c;
      cell.Y = 16 * (r + 2);
      cell.State = CellBreakable;
      cell.Hits = 9;
      cell.Sprite = "t_szurke";
      cell.ShineFrame = NoShine;
      cell.ShineTicks = 0;
      f.HitsLeft = static_cast<uint16_t>(f.HitsLeft + 9);
    }
}

}  // namespace

void StageBusyField(TGame& game) {
  TForm1& f = Rules(game);
  f.GameMode = ModePlay;
  f.LevelCleared = false;
  f.LostBall = 0;
  // A full wall holds 14 * 16 * 9 = 2016 hits. HitBrick takes one off the total for each hit, so a
  // single hit leaves 2015 and the whole wall is laid again.
  if (f.HitsLeft != WallColumns * WallRows * 9) FullWall(f);
  const double ballX[3] = {100, 250, 400}, ballY[3] = {320, 340, 360};
  for (int i = 1; i <= 3; ++i) {
    TBall& b = f.Balls[i];
    b.Active = 1;
    b.X = ballX[i - 1];
    b.Y = ballY[i - 1];
    b.Angle = 2900;
    b.Speed = 3;
  }
  f.BallsInPlay = 3;
  for (int i = 1; i <= 6; ++i) {
    TBullet& b = f.Bullets[i];
    b.Free = 0;
    b.X = 60 + 64 * (i - 1);
    b.Y = 330;
  }
  f.BulletsInFlight = 6;
  f.SetPaddle(PaddleFire, 207, 383);
  f.Capsule.Kind = CapsuleFire;
  f.Capsule.X = 300;
  f.Capsule.Y = 200;
  f.Capsule.Frame = 1;
  f.Capsule.Ticks = 0;
  f.Capsule.Prefix = "hordo_p";
  f.Enemy.Active = 1;
  f.Enemy.Prefix = "Tk_p_";
  f.Enemy.X = 150;
  f.Enemy.Y = 100;
  f.Enemy.Dir = 1;
  f.Enemy.Frame = 1;
  f.Enemy.Ticks = 0;
  f.Enemy.Colour = f.Palette[ColourLabelBox];
}

void StageFirePaddle(TGame& game) {
  TForm1& f = Rules(game);
  f.SetPaddle(PaddleFire, f.Paddle.X, f.Paddle.Y);
}
