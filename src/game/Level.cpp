// The level file: 17 lines per level, a header "x,NAME,ENEMY" and 16 rows of cell codes.
#include "formats/LevelFile.h"
#include "formats/Strings.h"
#include "game/uMain.h"

const char* CellSprite(char code, int row) {
  static const char* const RowBandSprites[4] = {"t_sarga", "t_zold", "t_piros", "t_kek"};
  if (code == 'F') return "t_fekete";
  if (code == '1') return RowBandSprites[(row - 1) / 4];
  if (code >= '2' && code <= '9') return "t_szurke";
  return "";
}

void TForm1::LoadLevel(uint8_t n) {
  std::vector<uint8_t> text;
  // A name that stands for something other than a regular file (a FIFO, a device) is read, and
  // so refused with its own message; the built-in levels never take its place.
  if (!PlayerFileExists(LevelFileName) && !(Journal && Journal->Replaying()) && !NameInUse(LevelFileName)) {
    // A replay serves the file as the recorded run read it, and writes nothing.
    if (LowerCaseAscii(LevelFileName) == LowerCaseAscii(DefaultLevelFile)) {
      // The built-in levels are read from a private copy, which stands in for the default file
      // and goes away again; no file of the default name ever appears.
      const auto copy = ExtractTemporary("PALYAK", LevelFileName);
      text = ReadPlayerText(LevelFileName, copy->Path());
    } else {
      // A copy under another name stays, so later loads read it without extracting it again.
      try {
        ExtractEntry("PALYAK", LevelFileName);
      } catch (const EInOutError&) {
        // Another copy of the game running in this folder may have made it meanwhile.
        if (!FileExists(LevelFileName)) throw;
      }
      text = ReadPlayerText(LevelFileName);
    }
  } else {
    text = ReadPlayerText(LevelFileName);
  }
  ReadLevel(n, std::move(text));
}

void TForm1::ReadLevel(uint8_t n, std::vector<uint8_t> text) {
  const levelfile::TLevelText level =
      levelfile::ReadLevelText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), n);
  LevelName = level.Name;
  // An enemy field the game does not know keeps the previous level's enemy.
  if (const int kind = levelfile::EnemyOf(level.Enemy); kind >= 0) EnemyKind = static_cast<uint8_t>(kind);

  HitsLeft = 0;
  for (int r = 1; r <= WallRows; ++r) {
    for (int c = 1; c <= WallColumns; ++c) {
      TTegla& cell = Bricks[c][r];
      cell.X = 32 * c;
      cell.Y = 16 * (r + 2);
      cell.ShineFrame = NoShine;
      cell.ShineTicks = 0;
      const char code = level.Cell(c, r);
      if (code == 'F') {
        cell.State = CellUnbreakable;
        cell.Hits = 0;
        cell.Sprite = CellSprite(code, r);
      } else if (levelfile::IsBreakable(code)) {
        cell.State = CellBreakable;
        cell.Hits = static_cast<uint8_t>(levelfile::CellHits(code));
        cell.Sprite = CellSprite(code, r);
      } else {
        // "." and every code the game does not know, or a cell the row does not reach: empty.
        // Keeping the previous level's cell here would leave hits that can never be taken.
        cell.State = CellEmpty;
        cell.Hits = 0;
        cell.Sprite.clear();
      }
      HitsLeft = static_cast<uint16_t>(HitsLeft + cell.Hits);
    }
  }
}
