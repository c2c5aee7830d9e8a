// The level editor's commands: editing cells, levels and names, undo and redo, test play, and the
// keys and the mouse that give them.
#include "editor/Editor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "formats/Strings.h"
#include "platform/Pad.h"

namespace {
// Virtual-key codes of the editor's keys (the arrows left and right are the game's).
constexpr int VkBack = 8, VkReturn = 13, VkPageUp = 33, VkPageDown = 34, VkUp = 38, VkDown = 40,
              VkDelete = 46, VkNumpad0 = 96, VkDecimal = 110, VkEquals = 187, VkPeriod = 190;
// An arrow key held moves the cursor again after this many frames, then every few frames.
constexpr int RepeatDelay = 20, RepeatEvery = 4;
}  // namespace

void TEditor::Refresh() {
  Journal.Text = Doc.Bytes();
  Game.ShowLevel(static_cast<uint8_t>(LevelNo));
  // The checker reads the file as it would be saved; its findings for this level are shown.
  const levelcheck::FileReport all = levelcheck::CheckLevelText(Journal.Text);
  Report = all.levels[static_cast<size_t>(LevelNo - 1)];
  levelcheck::Grid grid(Doc.Level(LevelNo).Rows.begin(), Doc.Level(LevelNo).Rows.end());
  WalledOff = levelcheck::WalledOffCells(grid);
}

void TEditor::Record(const TDocLevel& before) {
  const TDocLevel& now = Doc.Level(LevelNo);
  if (now == before) return;
  Undo.push_back({LevelNo, before, now});
  Redo.clear();
}

bool TEditor::SetCell(int column, int row, char code) {
  if (column < 1 || column > DocColumns || row < 1 || row > DocRows) return false;
  TDocLevel level = Doc.Level(LevelNo);
  if (level.Cell(column, row) == code) return false;
  level.SetCell(column, row, code);
  Doc.SetLevel(LevelNo, level);
  return true;
}

void TEditor::Paint(int column, int row, char code) {
  EndStroke();
  const TDocLevel before = Doc.Level(LevelNo);
  if (!SetCell(column, row, code)) return;
  Record(before);
  Status.clear();
  Refresh();
}

void TEditor::EndStroke() {
  if (!Stroking) return;
  Stroking = false;
  Record(StrokeBefore);
}

void TEditor::GoToLevel(int n) {
  EndStroke();
  EndNameEdit();
  const int last = std::min(DocLevels, Doc.LevelCount() + 1);
  n = std::clamp(n, 1, last);
  if (n == LevelNo) return;
  LevelNo = n;
  Status = n > Doc.LevelCount() ? "A NEW LEVEL  PAINT TO ADD IT" : "";
  Refresh();
}

void TEditor::CycleEnemy() {
  EndStroke();
  const TDocLevel before = Doc.Level(LevelNo);
  TDocLevel level = before;
  const char* at = level.Enemy.size() == 1 ? std::strchr(EnemyCycle, level.Enemy[0]) : nullptr;
  level.Enemy = std::string(1, at && at[1] ? at[1] : EnemyCycle[0]);
  Doc.SetLevel(LevelNo, level);
  Record(before);
  Refresh();
}

void TEditor::TypeName(char c) {
  const TDocLevel before = Doc.Level(LevelNo);
  TDocLevel level = before;
  if (c == '\b') {
    if (!level.Name.empty()) level.Name.pop_back();
  } else if (c != '\0' && std::strchr(DocNameAlphabet, c) && level.Name.size() < DocMaxName) {
    // The game trims the blanks around a name: one at the start would be lost.
    if (c == ' ' && level.Name.empty()) return;
    level.Name += c;
  }
  Doc.SetLevel(LevelNo, level);
  Record(before);
  Refresh();
}

void TEditor::EndNameEdit() {
  if (!EditingName) return;
  EditingName = false;
  Status.clear();
  const TDocLevel before = Doc.Level(LevelNo);
  TDocLevel level = before;
  level.Name = TrimBlanks(level.Name);
  if (level == before) return;
  Doc.SetLevel(LevelNo, level);
  Record(before);
  Refresh();
}

bool TEditor::UndoStep() { return MoveStep(Undo, Redo, false); }
bool TEditor::RedoStep() { return MoveStep(Redo, Undo, true); }

bool TEditor::MoveStep(std::vector<TEditStep>& from, std::vector<TEditStep>& to, bool forward) {
  EndStroke();
  EndNameEdit();
  if (from.empty()) {
    Status = forward ? "NOTHING TO REDO" : "NOTHING TO UNDO";
    return false;
  }
  const TEditStep step = from.back();
  from.pop_back();
  // The step's level comes into view with it.
  LevelNo = step.Level;
  Doc.SetLevel(step.Level, forward ? step.After : step.Before);
  to.push_back(step);
  Status = forward ? "REDONE" : "UNDONE";
  Refresh();
  return true;
}

void TEditor::StartTest() {
  EndStroke();
  EndNameEdit();
  Game.PlayLevel(static_cast<uint8_t>(LevelNo));
  TestLevelStarts = Game.LevelStartCount();
  Testing = true;
}

void TEditor::EndTest(const std::string& why) {
  Testing = false;
  Game.StopPlay();
  // Keys held from the play do not repeat in the editor at once.
  for (int vk = 0; vk < 256; ++vk) HeldFrames[vk] = Down(vk) ? 1 : 0;
  Status = why;
  Refresh();
}

bool TEditor::Repeat(int vk) {
  if (!Down(vk)) {
    HeldFrames[vk] = 0;
    return false;
  }
  // The press moved the cursor once; held, it moves again after a while.
  const int n = ++HeldFrames[vk];
  return n > RepeatDelay && (n - RepeatDelay) % RepeatEvery == 0;
}

namespace {
// The character a key types in a name, or 0.
char NameCharacter(int vk) {
  if (vk >= 'A' && vk <= 'Z') return static_cast<char>(vk);
  if (vk >= '0' && vk <= '9') return static_cast<char>(vk);
  if (vk >= VkNumpad0 && vk <= VkNumpad0 + 9) return static_cast<char>('0' + vk - VkNumpad0);
  if (vk == VkEquals) return '=';
  if (vk == VkSpace) return ' ';
  return 0;
}
}  // namespace

void TEditor::Keys() {
  // Every press in the order it came, however short; a command that starts test play leaves the
  // rest of the frame's presses to it.
  for (const TKeyPress& p : Game.Input().Presses) {
    if (!Command(p)) break;
  }
  if (AskingToQuit || EditingName || Testing) return;
  if (Repeat(VkLeft)) CursorColumn = std::max(1, CursorColumn - 1);
  if (Repeat(VkRight)) CursorColumn = std::min(DocColumns, CursorColumn + 1);
  if (Repeat(VkUp)) CursorRow = std::max(1, CursorRow - 1);
  if (Repeat(VkDown)) CursorRow = std::min(DocRows, CursorRow + 1);
}

bool TEditor::Command(const TKeyPress& p) {
  const int vk = p.Code;
  // Start and Back answer the editor's questions as Y (or Enter) and N (or Escape) do.
  const bool padYes = p.PadButton == PadStart, padNo = p.PadButton == PadBack;
  if (EditingName) {
    // Every key that types is a letter here, M and the commands' keys among them.
    if (vk == VkReturn || vk == VkEscape || padYes || padNo) EndNameEdit();
    else if (p.PadButton >= 0) return true;
    else if (vk == VkBack) TypeName('\b');
    else if (const char c = NameCharacter(vk)) TypeName(c);
    return true;
  }
  if (vk == SoundKeyCode && !p.Ctrl) {
    App.ToggleSound();
    return true;
  }
  if (AskingToQuit) {
    if ((vk == 'Y' && !p.Ctrl) || padYes) {
      Discarded = true;
      App.Terminate();
    } else if (vk == 'N' || vk == VkEscape || padNo) {
      AskingToQuit = false;
      Status.clear();
    }
    return true;
  }
  if (p.Ctrl) {
    if (vk == 'Z') p.Shift ? RedoStep() : UndoStep();
    if (vk == 'Y') RedoStep();
    if (vk == 'S') Save();
    return true;
  }
  if (vk >= '1' && vk <= '9') Code = static_cast<char>(vk);
  if (vk >= VkNumpad0 + 1 && vk <= VkNumpad0 + 9) Code = static_cast<char>('0' + vk - VkNumpad0);
  if (vk == 'F') Code = 'F';
  if (vk == VkPeriod || vk == VkDecimal) Code = '.';

  if (vk == VkLeft) CursorColumn = std::max(1, CursorColumn - 1);
  if (vk == VkRight) CursorColumn = std::min(DocColumns, CursorColumn + 1);
  if (vk == VkUp) CursorRow = std::max(1, CursorRow - 1);
  if (vk == VkDown) CursorRow = std::min(DocRows, CursorRow + 1);
  if (vk == VkSpace) Paint(CursorColumn, CursorRow, Code);
  if (vk == VkDelete) Paint(CursorColumn, CursorRow, '.');

  if (vk == VkPageUp || vk == VkAdd) GoToLevel(LevelNo + 1);
  if (vk == VkPageDown || vk == VkSubtract) GoToLevel(LevelNo - 1);
  if (vk == 'N') {
    EndStroke();
    EditingName = true;
    Status = "TYPE THE NAME  ENTER ENDS";
  }
  if (vk == 'E') CycleEnemy();
  if (vk == 'T') {
    StartTest();
    return false;
  }
  if (vk == VkEscape || padNo) Quit();
  return true;
}

void TEditor::Quit() {
  if (Testing) EndTest("");
  EndStroke();
  EndNameEdit();
  if (Doc.Changed()) {
    AskingToQuit = true;
    Status = "NOT SAVED  QUIT  Y OR N";
  } else {
    App.Terminate();
  }
}

void TEditor::Mouse() {
  const TMouse& m = Game.Input().Mouse;
  const int column = m.X >= 0 ? m.X / 32 : -1;
  const int row = m.Y >= 0 ? m.Y / 16 - 2 : -1;
  const bool onWall = column >= 1 && column <= DocColumns && row >= 1 && row <= DocRows;
  // The cursor follows the pointer when it moves over the wall.
  if (onWall && (m.X != LastMouseX || m.Y != LastMouseY)) {
    CursorColumn = column;
    CursorRow = row;
  }
  LastMouseX = m.X;
  LastMouseY = m.Y;
  const bool pressed = m.Left || m.Right;
  if (!pressed) {
    EndStroke();
    MouseWasDown = false;
    return;
  }
  // A stroke starts with a press on the wall; a press elsewhere paints nothing until released.
  const bool fresh = !MouseWasDown;
  MouseWasDown = true;
  if (AskingToQuit || EditingName) return;
  if (!Stroking) {
    if (!fresh || !onWall) return;
    Stroking = true;
    StrokeCode = m.Left ? Code : '.';
    StrokeBefore = Doc.Level(LevelNo);
    Status.clear();
    if (SetCell(column, row, StrokeCode)) Refresh();
    LastColumn = column;
    LastRow = row;
    return;
  }
  if (!onWall) return;
  // Every cell on the way from the last one painted, however fast the pointer moved.
  bool changed = false;
  const int dc = column - LastColumn, dr = row - LastRow;
  const int steps = std::max(std::abs(dc), std::abs(dr));
  for (int i = 1; i <= steps; ++i) {
    const int c = LastColumn + (dc * i + (dc >= 0 ? steps / 2 : -(steps / 2))) / steps;
    const int r = LastRow + (dr * i + (dr >= 0 ? steps / 2 : -(steps / 2))) / steps;
    changed = SetCell(c, r, StrokeCode) || changed;
  }
  LastColumn = column;
  LastRow = row;
  if (changed) Refresh();
}
