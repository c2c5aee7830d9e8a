// The rules' own tests: the game of GameTest seen as the window object behind its face, so that a
// test can lay the field cell by cell and ball by ball and judge what the rules did with it.
// With the game's own files and the fuzz targets' world, the only file that includes the game's
// private header (docs/architecture.md).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "Fixture.h"
#include "game/uMain.h"

namespace zxtest {

class RulesTest : public GameTest {
 protected:
  TForm1& F() { return Rules(*Form); }

  // Empties the whole wall (HitsLeft 0), for tests that place their own bricks.
  void ClearWall();
  void PlaceBrick(int column, int row, uint8_t state, uint8_t hits, const std::string& sprite);
  // No falling capsule and no roaming enemy, so that frames move only balls, bullets and paddle.
  void QuietField() {
    F().Capsule.Kind = CapsuleNone;
    F().Enemy.Active = 0;
  }
  // The values the next calls Random(n) would give, one for each n in order, without using them up.
  std::vector<int32_t> PeekRandom(std::initializer_list<int32_t> ns);
};

}  // namespace zxtest
