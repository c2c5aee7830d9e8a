// The balls: movement, bounces off walls, paddle and bricks, serving and splitting.
#include "game/field/Heading.h"
#include "game/uMain.h"

void TForm1::MoveBalls() {
  for (int i = 1; i <= 3; ++i) {
    TBall& b = Balls[i];
    if (b.Active != 1) continue;
    const THeading& h = Heading(Nearest(b.Angle));
    const double nx = b.X + h.Cos * b.Speed;
    const double ny = b.Y + h.Sin * b.Speed;
    bool reflect = false;
    int32_t axis = 0;
    bool wall = false;  // for the sound only

    // Walls: a ball is clamped only when strictly beyond a limit.
    if (b.X < FieldLeft) {
      b.X = FieldLeft;
      reflect = true;
      axis = 2700;
      b.Speed += 0.01;
      wall = true;
    } else if (b.X > BallMaxX) {
      b.X = BallMaxX;
      reflect = true;
      axis = 900;
      b.Speed += 0.01;
      wall = true;
    }
    if (b.Y < FieldTop) {
      b.Y = FieldTop;
      reflect = true;
      axis = 0;
      b.Speed += 0.01;
      wall = true;
    } else if (b.Y > PaddleRow) {
      LostBall = static_cast<uint8_t>(i);  // still moved and drawn in this frame
    }

    // Paddle: the rebound turns 2 degrees per pixel away from straight up. The ball is not lifted
    // out of the paddle and its direction is not tested.
    const bool onPaddle = Paddle.Y < b.Y + 16 && Paddle.X < b.X + 16 && b.X < Paddle.X + Paddle.Width;
    if (onPaddle) {
      reflect = false;
      b.Angle = (Nearest(b.X + 8) - Paddle.X - Paddle.Width / 2) * 20 + 2700;
      b.Speed += 0.01;
      if (!BallOnPaddle[i]) Sound(SndPaddle);
    }
    BallOnPaddle[i] = onPaddle;
    if (wall) Sound(SndWall);

    // Bricks, column by column: one hit per ball and frame; the last touched cell gives the axis.
    const int32_t bx = Nearest(b.X), by = Nearest(b.Y);
    bool hit = false;
    for (int c = 1; c <= WallColumns; ++c) {
      for (int r = 1; r <= WallRows; ++r) {
        const TTegla& cell = Bricks[c][r];
        if (cell.State == CellEmpty) continue;
        const int32_t cx = cell.X, cy = cell.Y;
        if (bx + 16 >= cx && bx <= cx + 32 && by + 16 >= cy && by <= cy + 16) {
          if (!hit) {
            const bool unbreakable = cell.State == CellUnbreakable;
            HitBrick(c, r);
            Sound(unbreakable ? SndUnbreakable : cell.State == CellEmpty ? SndBrickBreaks : SndBrickHit);
            hit = true;
            b.Speed += 0.03;
          }
          reflect = true;
          axis = by >= cy ? 1800 : 0;
        }
      }
    }

    if (!reflect) {
      b.X = nx;
      b.Y = ny;
    } else {
      b.Angle = 2 * axis - Nearest(b.Angle) + Random(5) - 2;
      if (b.Angle > 3599) b.Angle -= 3600;
      if (b.Angle < 0) b.Angle += 3600;
      const THeading& u = Heading(Nearest(b.Angle));
      b.X += u.Cos * b.Speed;
      b.Y += u.Sin * b.Speed;
    }
    DrawSprite(BallSprite, Nearest(b.X), Nearest(b.Y));
  }
}

void TForm1::ServeBall(uint8_t count) {
  for (int n = 0; n < count; ++n) {
    for (int i = 1; i <= 3; ++i) {
      TBall& b = Balls[i];
      if (b.Active != 0) continue;
      b.Active = 1;
      b.Angle = 2900;
      b.Speed = 3;
      b.X = Paddle.X + 32;
      b.Y = PaddleRow;
      BallOnPaddle[i] = true;  // served from the paddle: no sound for leaving it
      ++BallsInPlay;
      break;
    }
  }
}

void TForm1::SplitBall(uint8_t source) {
  for (int i = 1; i <= 3; ++i) {
    TBall& b = Balls[i];
    if (b.Active != 0) continue;
    b.Active = 1;
    b.Angle = Random(3599);
    b.Speed = Balls[source].Speed;
    b.X = Balls[source].X;
    b.Y = Balls[source].Y;
    BallOnPaddle[i] = BallOnPaddle[source];
    ++BallsInPlay;
  }
}
