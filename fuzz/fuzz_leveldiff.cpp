// The level checker against the game's loader: one level file, read by both; the first byte of
// the input picks the level. They must agree on the name, the enemy (where the checker finds one
// the game knows), the breakable bricks and the hits.
#include <string>

#include "World.h"
#include "levelcheck/LevelCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  TForm1& f = *zxfuzz::World().Form;
  // The first byte picks the level the game loads; the checker reads them all, as it does.
  const int n = 1 + data[0] % levelcheck::kLevels;
  const levelcheck::FileReport report =
      levelcheck::CheckLevelText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  const levelcheck::LevelReport& level = report.levels[static_cast<size_t>(n - 1)];
  f.EnemyKind = 99;
  f.ReadLevel(static_cast<uint8_t>(n), std::vector<uint8_t>(data + 1, data + size));
  int bricks = 0;
  for (int c = 1; c <= WallColumns; ++c)
    for (int r = 1; r <= WallRows; ++r) bricks += f.Bricks[c][r].State == CellBreakable;
  if (f.LevelName != level.name) zxfuzz::Broken("the name differs");
  if (bricks != level.bricks) zxfuzz::Broken("the breakable bricks differ");
  if (f.HitsLeft != level.hits) zxfuzz::Broken("the hits differ");
  const std::string& e = level.enemy;
  const int kind = e == "D" ? 1 : e == "C" ? 2 : e == "T" ? 3 : e == "N" ? 0 : 99;
  if (f.EnemyKind != kind) zxfuzz::Broken("the enemy differs");
  return 0;
}
