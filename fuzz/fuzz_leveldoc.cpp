// The level editor's level file: four bytes choose an edit (level, cell, code, name and enemy),
// the rest is the file. An unedited file must come out byte for byte as it went in; an edited
// one must read back with the edit made and every other level as it was.
#include <cstring>

#include "World.h"
#include "editor/LevelDoc.h"

namespace {
// The same level to the game: name, enemy, and every cell as it plays (what is no code is empty).
bool SameLevel(const TDocLevel& a, const TDocLevel& b) {
  auto play = [](char c) { return IsCellCode(c) ? c : '.'; };
  auto enemy = [](const std::string& e) { return e == "N" || e == "D" || e == "C" || e == "T" ? e : "none"; };
  // A name and enemy field too long for the 255 characters the game reads a line by come back
  // cut, as the game sees them; the others come back whole.
  const bool fits = a.Name.size() + a.Enemy.size() + 8 <= 255;
  if (fits && (a.Name != b.Name || enemy(a.Enemy) != enemy(b.Enemy))) return false;
  for (int r = 1; r <= DocRows; ++r) {
    if (a.Rows[static_cast<size_t>(r - 1)] == b.Rows[static_cast<size_t>(r - 1)])
      continue;  // plays the same, cell by cell
    for (int c = 1; c <= DocColumns; ++c)
      if (play(a.Cell(c, r)) != play(b.Cell(c, r))) return false;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const std::string file(reinterpret_cast<const char*>(data + 4), size - 4);
  TLevelDoc doc;
  doc.Load(file);
  if (doc.Bytes() != file) zxfuzz::Broken("an unedited file did not come out as it went in");
  if (doc.LevelCount() < 0 || doc.LevelCount() > DocLevels) zxfuzz::Broken("a level count out of range");

  const int n = 1 + data[0] % std::min(DocLevels, doc.LevelCount() + 1);
  const int column = 1 + data[1] % DocColumns, row = 1 + (data[1] / DocColumns) % DocRows;
  static const char Codes[] = "F.123456789";
  TDocLevel level = doc.Level(n);
  level.SetCell(column, row, Codes[data[2] % 11]);
  if (data[3] & 1) level.Enemy = std::string(1, "NDCT"[(data[3] >> 1) & 3]);
  if (data[3] & 8) {
    level.Name.clear();
    for (int i = 0; i < (data[3] >> 4) % (DocMaxName + 1); ++i)
      level.Name += DocNameAlphabet[1 + (data[3] + 7 * i) % (std::strlen(DocNameAlphabet) - 1)];
  }
  doc.SetLevel(n, level);
  // A level the edit did not touch must still count as unedited and read back as the file had
  // it, compared with a document of its own read from the same bytes.
  for (int m = 1; m <= DocLevels; ++m)
    if (m != n && doc.Edited(m)) zxfuzz::Broken("a level that was not edited counts as edited");
  const std::string saved = doc.Bytes();
  TLevelDoc again;
  again.Load(saved);
  if (again.Bytes() != saved) zxfuzz::Broken("a saved file did not come out as it went in");
  if (doc.Edited(n) && !SameLevel(again.Level(n), level))
    zxfuzz::Broken("the edited level did not read back");
  TLevelDoc original;
  original.Load(file);
  const int count = doc.LevelCount();
  for (int m = 1; m <= count; ++m)
    if (m != n && !(again.Level(m) == original.Level(m)))
      zxfuzz::Broken("a level that was not edited changed");
  return 0;
}
