// The brick wall: hits on cells, the frame walls and the shine of grey bricks.
#include "game/uMain.h"

void TForm1::HitBrick(int column, int row) {
  TTegla& cell = Bricks[column][row];
  if (cell.State == CellUnbreakable) return;
  --cell.Hits;
  if (cell.Hits == 0) {
    cell.State = CellEmpty;
    if (Capsule.Kind == CapsuleNone && BallsInPlay == 1) {
      const int32_t k = Random(3);
      SpawnCapsule(static_cast<TCapsuleKind>(k + 1), cell.X, cell.Y);
    }
  }
  --HitsLeft;
  if (HitsLeft == 0) {
    LevelCleared = true;
    Sound(SndLevelCleared);
  }
  if (cell.Hits > 0 && cell.ShineFrame == NoShine) {
    cell.ShineFrame = 1;
    cell.Sprite = "t_sz_01";
  }
  ++Score;
}

void TForm1::DrawBricks() {
  for (int i = 0; i <= 15; ++i) DrawSprite(WallSprite, 32 * i, 0);
  for (int j = 0; j <= 24; ++j) {
    DrawSprite(WallSprite, 0, 16 * j);
    DrawSprite(WallSprite, 480, 16 * j);
  }
  for (int r = 1; r <= WallRows; ++r) {
    for (int c = 1; c <= WallColumns; ++c) {
      TTegla& cell = Bricks[c][r];
      // The shine shows each frame for three calls (the first for two) and ends on the 24th.
      if (cell.ShineFrame != NoShine) {
        ++cell.ShineTicks;
        if (cell.ShineTicks >= 3) {
          cell.ShineTicks = 0;
          ++cell.ShineFrame;
          if (cell.ShineFrame == 9) {
            cell.ShineFrame = NoShine;
            cell.ShineTicks = 0;
            cell.Sprite = "t_szurke";
          } else {
            cell.Sprite = "t_sz_0" + std::to_string(cell.ShineFrame);
          }
        }
      }
      if (cell.State != CellEmpty) DrawSprite(cell.Sprite, cell.X, cell.Y);
    }
  }
}
