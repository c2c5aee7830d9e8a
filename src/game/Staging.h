// Fields set up by hand, for the benchmarks and the soak run: what play reaches only after long
// or by chance, laid at once. The game itself never calls them; each writes the groups it names
// directly (docs/architecture.md lists them among the writes across groups).
#pragma once

#include "game/Game.h"

// The busiest field the game makes: a full wall of grey bricks of nine hits (laid only when the
// wall is not that already), three balls and six bullets below it, the fire paddle, a falling
// capsule and the enemy over the wall, in play. Put back before every frame, every frame does the
// same work.
void StageBusyField(TGame& game);

// The paddle becomes the fire paddle where it stands, as if a fire capsule had been caught.
void StageFirePaddle(TGame& game);
