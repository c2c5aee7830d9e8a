/*
 * Lays bricks straight into the game's field, keeping HitsLeft in step with the cells, and
 * previews its random draws.
 */
#include "RulesFixture.h"

namespace zxtest {

void RulesTest::ClearWall() {
  for (int c = 1; c <= WallColumns; ++c)
    for (int r = 1; r <= WallRows; ++r) PlaceBrick(c, r, CellEmpty, 0, "");
  F().HitsLeft = 0;
}

void RulesTest::PlaceBrick(int column, int row, uint8_t state, uint8_t hits, const std::string& sprite) {
  TTegla& cell = F().Bricks[column][row];
  // Must come before cell.Hits is overwritten: a 3-hit brick over a 2-hit one takes 10 to 11.
  F().HitsLeft = static_cast<uint16_t>(F().HitsLeft - cell.Hits + hits);
  cell.State = state;
  cell.Hits = hits;
  cell.Sprite = sprite;
  cell.ShineFrame = NoShine;
  cell.ShineTicks = 0;
}

std::vector<int32_t> RulesTest::PeekRandom(std::initializer_list<int32_t> ns) {
  const uint32_t seed = F().RandSeed;
  std::vector<int32_t> out;
  for (int32_t n : ns) out.push_back(F().Random(n));
  // Puts the seed back, so the game's own next draws repeat these.
  F().RandSeed = seed;
  return out;
}

}  // namespace zxtest
