// The scripted player: it looks at the field through the game's public face and holds the keys a
// player would.
#include "Harness.h"

namespace zxharness {

void Steer(TGame& game, TOffscreenBackend& off, bool catchCapsules) {
  const TFieldView f = game.Field();
  double target = -1, lowest = -1;
  for (const TFieldView::TBallView& b : f.Balls)
    if (b.InPlay && b.Y > lowest) {
      lowest = b.Y;
      target = b.X + 8;
    }
  if (catchCapsules && f.Capsule.Kind != CapsuleNone && (lowest < 200 || f.Capsule.Y > 330))
    target = f.Capsule.X + 8;
  const int centre = f.Paddle.X + f.Paddle.Width / 2 - 9;
  off.SetKey(VkRight, target >= 0 && target > centre + 3);
  off.SetKey(VkLeft, target >= 0 && target < centre - 3);
}

}  // namespace zxharness
