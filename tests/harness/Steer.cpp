// The scripted player: it looks at the field as the tests of the rules do, through the window
// object's own header, and holds the keys a player would.
#include "Harness.h"
#include "game/uMain.h"

namespace zxharness {

void Steer(TGame& game, TOffscreenBackend& off, bool catchCapsules) {
  const TForm1& f = Rules(game);
  double target = -1, lowest = -1;
  for (const TBall& b : f.Balls)
    if (b.Active && b.Y > lowest) {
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
