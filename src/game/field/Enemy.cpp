// The roaming enemy: crosses the field at a random height and knocks balls off course.
#include "game/uMain.h"

void TForm1::SpawnEnemy() {
  Enemy.Active = EnemyKind;
  Enemy.Y = 32 + Random(300);
  // An odd height comes from the left, an even one from the right.
  Enemy.Dir = Enemy.Y % 2 == 1 ? 1 : -1;
  Enemy.X = Enemy.Dir == 1 ? 32 : FieldRight;
  Enemy.Frame = 1;
  Enemy.Colour = Palette[ColourLabelBox];
  Enemy.Ticks = 0;
  if (EnemyKind == 1) Enemy.Prefix = "Tk_p_";
  else if (EnemyKind == 2) Enemy.Prefix = "Tk_c_";
  else if (EnemyKind == 3) Enemy.Prefix = "Tk_t_";
}

void TForm1::MoveEnemy() {
  if (Enemy.Active == 0) return;
  ++Enemy.Ticks;
  if (Enemy.Ticks == 2) {
    Enemy.Ticks = 0;
    Enemy.X += 3 * Enemy.Dir;
    if (Enemy.X >= FieldRight || Enemy.X <= 0) SpawnEnemy();
    // The frame steps with the direction now in force: forwards moving right, backwards left.
    Enemy.Frame = static_cast<uint8_t>(Enemy.Frame + Enemy.Dir);
    if (Enemy.Dir == 1 && Enemy.Frame == 5) Enemy.Frame = 1;
    if (Enemy.Dir == -1 && Enemy.Frame == 0) Enemy.Frame = 4;
  }
  DXScreen.Canvas.Brush.Color = Enemy.Colour;
  DXScreen.Canvas.FillRect({Enemy.X, Enemy.Y, Enemy.X + 32, Enemy.Y + 32});
  DXScreen.Canvas.Release();
  DrawFrame(EnemyFrames, Enemy.Prefix, Enemy.Frame, Enemy.X, Enemy.Y);
  // Every slot is tested, in play or not; a touch restarts the enemy at once.
  for (int k = 1; k <= 3; ++k) {
    TBall& b = Balls[k];
    const int32_t bx = Nearest(b.X), by = Nearest(b.Y);
    if (bx + 16 >= Enemy.X && bx <= Enemy.X + 32 && by + 16 >= Enemy.Y && by <= Enemy.Y + 32) {
      b.Angle = 1 + Random(3599);
      SpawnEnemy();
      // A slot out of play is knocked too, but nobody sees it: no sound for that.
      if (b.Active == 1) Sound(SndEnemy);
    }
  }
}
