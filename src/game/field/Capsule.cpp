// The falling capsule: fire paddle, extra balls or wide paddle when caught.
#include "game/uMain.h"

// There is one capsule slot, so a new capsule replaces one still falling; HitBrick checks that the
// slot is free before calling.
void TForm1::SpawnCapsule(TCapsuleKind kind, int32_t x, int32_t y) {
  Capsule.Kind = kind;
  Capsule.X = x;
  Capsule.Y = y;
  Capsule.Frame = 1;
  Capsule.Ticks = 0;
  Capsule.Prefix = kind == CapsuleFire ? "hordo_p" : kind == CapsuleBalls ? "hordo_l" : "hordo_k";
}

void TForm1::RemoveCapsule() { Capsule.Kind = CapsuleNone; }

void TForm1::MoveCapsule() {
  if (Capsule.Kind == CapsuleNone) return;
  // It falls 3 pixels and steps its animation on every second call.
  ++Capsule.Ticks;
  if (Capsule.Ticks == 2) {
    Capsule.Ticks = 0;
    Capsule.Y += 3;
    // Removal clears only the kind, so the capsule is still drawn once more below, and the check
    // after the drawing keeps it from being caught.
    if (Capsule.Y >= 399) RemoveCapsule();
    ++Capsule.Frame;
    if (Capsule.Frame == 5) Capsule.Frame = 1;
  }
  DrawFrame(CapsuleFrames, Capsule.Prefix, Capsule.Frame, Capsule.X, Capsule.Y);
  if (Capsule.Kind == CapsuleNone) return;
  const bool caught = Capsule.X + 16 >= Paddle.X && Capsule.X <= Paddle.X + Paddle.Width &&
                      Capsule.Y + 16 >= Paddle.Y && Capsule.Y <= Paddle.Y + 16;
  if (!caught) return;
  if (Capsule.Kind >= CapsuleFire && Capsule.Kind <= CapsuleWide)
    Sound(static_cast<TSound>(static_cast<int>(SndCatchFire) + Capsule.Kind - 1));
  switch (Capsule.Kind) {
    case CapsuleFire: SetPaddle(PaddleFire, Paddle.X, Paddle.Y); break;
    case CapsuleBalls: {
      SetPaddle(PaddleNormal, Paddle.X, Paddle.Y);
      // The last active slot becomes the source. With balls in slots 1 and 3, slot 3 is chosen and
      // SplitBall copies its place and speed into slot 2.
      uint8_t source = 1;
      for (int i = 1; i <= 3; ++i)
        if (Balls[i].Active == 1) source = static_cast<uint8_t>(i);
      SplitBall(source);
      break;
    }
    case CapsuleWide: SetPaddle(PaddleWide, Paddle.X, Paddle.Y); break;
    default: break;
  }
  // This comes last because the sound and the switch above still read the kind.
  RemoveCapsule();
}
