// The field as the code around the rules sees it: a copy of the balls, the bullets, the paddle,
// the capsule, the enemy and the wall's hits, which nobody outside can write back.
#include "game/uMain.h"

TFieldView TForm1::Field() const {
  TFieldView v;
  for (int i = 1; i <= 3; ++i) {
    const TBall& b = Balls[i];
    v.Balls[static_cast<size_t>(i - 1)] = {b.Active == 1, b.X, b.Y, b.Angle, b.Speed};
  }
  v.BallsInPlay = BallsInPlay;
  for (const TBullet& b : Bullets)
    v.BulletSlotsTaken = static_cast<uint8_t>(v.BulletSlotsTaken + (b.Free == 0));
  v.BulletsInFlight = BulletsInFlight;
  v.Paddle = {Paddle.Kind, Paddle.X, Paddle.Y, Paddle.Width};
  v.Capsule = {Capsule.Kind, Capsule.X, Capsule.Y};
  v.Enemy = {Enemy.Active, Enemy.X, Enemy.Y};
  for (int c = 1; c <= WallColumns; ++c)
    for (int r = 1; r <= WallRows; ++r) v.WallHits += Bricks[c][r].Hits;
  return v;
}
