// The level loader: the first byte is the level number (0..255), the rest is the level file,
// read from memory.
#include "World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  TForm1& f = *zxfuzz::World().Form;
  const uint8_t n = data[0];
  // The form outlives each input, so the enemy check below must not see a kind left by an earlier
  // one.
  f.EnemyKind = 0;
  try {
    f.ReadLevel(n, std::vector<uint8_t>(data + 1, data + size));
  } catch (const std::exception&) {
    // The checks below apply only to a load that ran to its end.
    return 0;
  }
  uint32_t hits = 0;
  for (int c = 1; c <= WallColumns; ++c)
    for (int r = 1; r <= WallRows; ++r) {
      const TTegla& cell = f.Bricks[c][r];
      if (cell.State > CellEmpty) zxfuzz::Broken("a cell state out of range");
      if (cell.Hits > 9) zxfuzz::Broken("a cell needs more than nine hits");
      // Tested both ways: a breakable cell with 0 hits fails, and so does any other cell with 3.
      if ((cell.State == CellBreakable) != (cell.Hits > 0)) zxfuzz::Broken("a breakable cell without hits");
      // Columns and rows count from 1, so cell (1, 1) must lie at X 32, Y 48.
      if (cell.X != 32 * c || cell.Y != 16 * (r + 2)) zxfuzz::Broken("a cell out of place");
      hits += cell.Hits;
    }
  if (hits != f.HitsLeft) zxfuzz::Broken("HitsLeft is not the sum of the cells' hits");
  if (f.EnemyKind > 3) zxfuzz::Broken("an unknown enemy");
  if (f.LevelName.size() > TTextReader::MaxLine) zxfuzz::Broken("a level name longer than a line");
  return 0;
}
