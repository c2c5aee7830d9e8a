// The paddle and its bullets.
#include "game/uMain.h"

void TForm1::SetPaddle(uint8_t kind, int32_t x, int32_t y) {
  Paddle.Kind = kind;
  Paddle.X = x;
  Paddle.Y = y;
  Paddle.Width = kind == PaddleWide ? 96 : 64;
  Paddle.Sprite = kind == PaddleWide ? "u_szeles" : kind == PaddleFire ? "u_fire" : "u_normal";
  // A paddle that widens near the right wall is pushed in; the left edge is not clamped here.
  if (Paddle.X + Paddle.Width > FieldRight) Paddle.X = FieldRight - Paddle.Width;
}

void TForm1::DrawPaddle() { DrawSprite(Paddle.Sprite, Paddle.X, Paddle.Y); }

void TForm1::FireBullets() {
  if (BulletsInFlight >= 5) return;
  // The pair goes into the two lowest free slots, the left bullet first.
  int launched = 0;
  for (int i = 1; i <= 6 && launched < 2; ++i) {
    TBullet& b = Bullets[i];
    if (b.Free != 1) continue;
    b.Free = 0;
    b.X = Paddle.X + (launched == 0 ? 28 : 38);
    b.Y = Paddle.Y - 12;
    ++BulletsInFlight;
    ++launched;
  }
  if (launched > 0) Sound(SndFire);
}

void TForm1::MoveBullets() {
  if (BulletsInFlight == 0) return;
  for (int i = 1; i <= 6; ++i) {
    TBullet& b = Bullets[i];
    if (b.Free != 0) continue;
    b.Y -= 5;
    if (b.Y <= 8) {
      b.Free = 1;
      --BulletsInFlight;
    }
    DrawSprite(BulletSprite, b.X, b.Y);
    // The bullet is tested at the point 16 pixels below its top-left corner.
    const int32_t column = b.X / 32;
    const int32_t row = b.Y / 16 - 1;
    if (row < 1 || row > WallRows || column < 1 || column > WallColumns) continue;
    if (Bricks[column][row].State != CellEmpty) {
      b.Free = 1;
      --BulletsInFlight;
      HitBrick(column, row);
      Sound(SndBulletHit);
    }
  }
}

void TForm1::StepPaddle(int32_t direction) {
  // Two pixels a step; each step stops only at the wall it moves towards.
  if (direction < 0) {
    Paddle.X -= PaddleStep;
    if (Paddle.X < FieldLeft) Paddle.X = FieldLeft;
  } else {
    Paddle.X += PaddleStep;
    if (Paddle.X > FieldRight - Paddle.Width) Paddle.X = FieldRight - Paddle.Width;
  }
}
