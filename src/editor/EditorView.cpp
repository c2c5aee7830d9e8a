// The level editor's view: the wall with the cursor, the panel and the checker's findings.
#include "editor/Editor.h"

#include <cstdlib>
#include <cstring>

#include "formats/Strings.h"
#include "game/Palette.h"

namespace {
constexpr TPixel CursorColour = 0xFFFFFF, WalledOffColour = 0xFF3030;

// Text already wider than the width comes back uncut, so a caller with limited room has to cut it
// as well, as DrawFindings does.
std::string PadRight(const std::string& s, size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// Text the font can show: capitals, digits, "=" and blanks.
std::string FontText(const std::string& s) {
  std::string out = UpperCaseAscii(s);
  // strchr also finds the NUL that ends the alphabet, so a NUL in the text needs its own test to
  // become a blank.
  for (char& c : out)
    if (std::strchr(DocNameAlphabet, c) == nullptr || c == '\0') c = ' ';
  return out;
}

// The sprite the game shows for a code in a row, as its level loader picks it; "" for none.
std::string SpriteOfCode(char code, int row) { return CellSprite(code, row); }
}  // namespace

// Kinds with a case get a fixed phrase; any other kind falls out of the switch and shows the
// checker's own message, made fit for the font and cut to the 28 characters of a line.
std::string TEditor::FindingText(const levelcheck::Problem& p) {
  using K = levelcheck::ProblemKind;
  const std::string line = "LINE " + std::to_string(p.line);
  switch (p.kind) {
    case K::MissingLevel: return "NOT IN THE FILE YET";
    case K::MissingHeader: return "THE HEADER IS EMPTY";
    case K::BadEnemy: return "NO ENEMY LETTER  PRESS E";
    case K::BadName: return "NAME HAS SIGNS NOT IN FONT";
    case K::LongName: return "NAME LONGER THAN 5";
    case K::LoneLineFeed: return line + " HAS A LONE LF";
    case K::LongLine: return line + " OVER 255 LONG";
    case K::BadCell: return line + " BAD CELL CODE";
    case K::LongRow: return line + " OVER 14 CELLS";
    case K::ShortRow: return line + " UNDER 14 CELLS";
    case K::NothingToBreak: return "NOTHING TO BREAK";
    case K::WalledOff: {
      // The count is read from the start of the message, so the checker's wording has to begin
      // with it; a message without a leading number would show as 0 BRICKS.
      const int n = std::atoi(p.message.c_str());
      return std::to_string(n) + (n == 1 ? " BRICK" : " BRICKS") + " WALLED OFF";
    }
  }
  return FontText(p.message).substr(0, 28);
}

// Columns and rows count from 1 and a cell is 32 by 16 pixels, with two rows of space above the
// wall. Column 1, row 1 with inset 0 starts at x 32, y 48; with inset 3 it starts at 35, 51 and
// measures 26 by 10. The edges are 2 pixels thick, so a mark with inset 3 stays visible inside the
// cursor's frame on the same cell.
void TEditor::Outline(int column, int row, TPixel colour, int inset) {
  TSurface& s = Game.Display().Surface();
  const int32_t x = 32 * column + inset, y = 16 * (row + 2) + inset;
  const int32_t w = 32 - 2 * inset, h = 16 - 2 * inset;
  s.FillRect({x, y, x + w, y + 2}, colour);
  s.FillRect({x, y + h - 2, x + w, y + h}, colour);
  s.FillRect({x, y, x + 2, y + h}, colour);
  s.FillRect({x + w - 2, y, x + w, y + h}, colour);
}

// Later steps paint over earlier ones: the fill has to come first, and the cursor comes after the
// marks.
void TEditor::Draw() {
  Game.Display().Fill(0);
  // The wall as the game draws it in play.
  Game.DrawBricks();
  for (const auto& [c, r] : WalledOff) Outline(c, r, WalledOffColour, 3);
  Outline(CursorColumn, CursorRow, CursorColour, 0);
  DrawPanel();
  DrawFindings();
  Game.Display().Canvas.Release();
  Game.Display().Flip();
}

void TEditor::DrawFindings() {
  // Under the wall: what the last command did, then the checker's findings.
  const TColor label = Game.Colour(ColourLabelBox), value = Game.Colour(ColourValueBox);
  if (!Status.empty()) Game.DrawText(2, 20, PadRight(FontText(Status), 28).substr(0, 28), value);
  // The bottom line names the keys that are hardest to guess.
  Game.DrawText(2, 25, "N NAME  E ENEMY  T TEST PLAY", label);
  // LevelCount also counts levels edited beyond the file's end, so a new level gets a verdict as
  // soon as it differs from an empty one.
  const bool inFile = LevelNo <= Doc.LevelCount();
  Game.DrawText(2, 21, "CHECK", label);
  const size_t n = inFile ? Report.problems.size() : 0;
  std::string verdict = !inFile  ? "A NEW LEVEL"
                        : n == 0 ? "OK"
                                 : std::to_string(n) + (n == 1 ? " PROBLEM" : " PROBLEMS");
  Game.DrawText(8, 21, verdict, value);
  if (!inFile) return;
  for (size_t i = 0; i < n && i < 3; ++i) {
    std::string text = FontText(FindingText(Report.problems[i]));
    // With 5 problems the lines show two findings and AND 3 MORE; with exactly 3 the third finding
    // keeps its line. Row 25 below stays free for the key help.
    if (i == 2 && n > 3) text = "AND " + std::to_string(n - 2) + " MORE";
    Game.DrawText(2, static_cast<uint8_t>(22 + i), text.substr(0, 28), value);
  }
}

void TEditor::DrawPanel() {
  const TColor label = Game.Colour(ColourLabelBox), value = Game.Colour(ColourValueBox);
  // Level does not check its index, so LevelNo has to stay within 1 to 32.
  const TDocLevel& level = Doc.Level(LevelNo);
  Game.DrawText(34, 1, "LEVEL", label);
  Game.DrawText(34, 2, PadLeft(std::to_string(LevelNo), 5, ' '), value);
  Game.DrawText(34, 4, "NAME ", label);
  Game.DrawText(34, 5, PadLeft(FontText(level.Name), 5, ' ').substr(0, 5),
                EditingName ? Game.Colour(ColourNameBeingTyped) : value);
  Game.DrawText(34, 7, "ENEMY", label);
  // The size is tested first because an empty field would give strchr a NUL, which it finds at the
  // end of any string.
  const bool knownEnemy = level.Enemy.size() == 1 && std::strchr(EnemyCycle, level.Enemy[0]);
  Game.DrawText(34, 8, knownEnemy ? level.Enemy : "=", value);
  if (knownEnemy && level.Enemy != "N") {
    // Every known letter other than D, C and N shares the last sprite.
    const char* prefix = level.Enemy == "D" ? "Tk_p_1" : level.Enemy == "C" ? "Tk_c_1" : "Tk_t_1";
    Game.Display().Canvas.Brush.Color = label;
    Game.Display().Canvas.FillRect({576, 112, 608, 144});
    Game.DrawSprite(prefix, 576, 112);
  }
  Game.DrawText(34, 10, "CODE ", label);
  Game.DrawText(34, 11, std::string(1, Code), value);
  const std::string sprite = SpriteOfCode(Code, CursorRow);
  if (!sprite.empty()) Game.DrawSprite(sprite, 576, 160);
  Game.DrawText(34, 13, "FILE ", label);
  // The first state that holds wins, so unsaved changes hide the note on line ends.
  const char* file = Doc.Changed() ? "CHANGED" : LoneLineFeeds ? "LF ENDS" : FileOnDisk ? "SAVED" : "NEW";
  // The longest words here have 7 characters, so this line starts one column left of the others.
  Game.DrawText(33, 14, PadRight(file, 7), value);
  Game.DrawText(34, 16, "BRICK", label);
  Game.DrawText(34, 17, PadLeft(std::to_string(Report.bricks), 5, ' '), value);
  Game.DrawText(34, 19, "HITS ", label);
  Game.DrawText(34, 20, PadLeft(std::to_string(Report.hits), 5, ' '), value);
}
