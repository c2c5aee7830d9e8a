// The level editor's commands: editing cells, levels and names, undo and redo, test play, and the
// keys and the mouse that give them.
#include "editor/Editor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "formats/Strings.h"

namespace {
// Virtual-key codes of the editor's keys (the arrows left and right are the game's).
constexpr int VkBack = 8, VkReturn = 13, VkShift = 16, VkControl = 17, VkPageUp = 33, VkPageDown = 34,
              VkUp = 38, VkDown = 40, VkDelete = 46, VkNumpad0 = 96, VkDecimal = 110, VkEquals = 187,
              VkPeriod = 190;
// An arrow key held moves the cursor again after this many frames, then every few frames.
constexpr int RepeatDelay = 20, RepeatEvery = 4;
}  // namespace

void TEditor::Refresh() {
  Journal.Text = Doc.Bytes();
  Form.LevelNumber = static_cast<uint8_t>(LevelNo);
  Form.LoadLevel(static_cast<uint8_t>(LevelNo));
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
  Form.LevelNumber = static_cast<uint8_t>(LevelNo);
  Form.UnlimitedLives = true;
  Form.Score = 0;
  Form.LevelCleared = false;
  Form.GameMode = ModePlay;
  // Keys held as the test starts act only once they have been released.
  for (int vk = 1; vk <= 128; ++vk) Form.KeyLatch[vk] = Down(vk);
  Form.StartLevel();
  TestLevelStarts = Form.LevelStarts;
  Testing = true;
}

void TEditor::EndTest(const std::string& why) {
  Testing = false;
  Form.GameMode = ModeTitle;
  // Keys held from the play (Escape among them) do not act in the editor until released.
  for (int vk = 0; vk < 256; ++vk) {
    Latch[vk] = Down(vk);
    HeldFrames[vk] = Down(vk) ? 1 : 0;
  }
  Status = why;
  Refresh();
}

bool TEditor::Edge(int vk) {
  const bool down = Down(vk);
  const bool acts = down && !Latch[vk];
  Latch[vk] = down;
  return acts;
}

bool TEditor::Repeat(int vk) {
  if (!Down(vk)) {
    HeldFrames[vk] = 0;
    return false;
  }
  const int n = ++HeldFrames[vk];
  return n == 1 || (n > RepeatDelay && (n - RepeatDelay) % RepeatEvery == 0);
}

void TEditor::Keys() {
  if (AskingToQuit) {
    if (Edge('Y')) {
      Discarded = true;
      App.Terminate();
    } else if (Edge('N') || Edge(VkEscape)) {
      AskingToQuit = false;
      Status.clear();
    }
    return;
  }
  if (EditingName) {
    if (Edge(VkReturn) || Edge(VkEscape)) {
      EndNameEdit();
      return;
    }
    if (Edge(VkBack)) TypeName('\b');
    for (int vk = 'A'; vk <= 'Z'; ++vk)
      if (Edge(vk)) TypeName(static_cast<char>(vk));
    for (int d = 0; d <= 9; ++d)
      if (Edge('0' + d) || Edge(VkNumpad0 + d)) TypeName(static_cast<char>('0' + d));
    if (Edge(VkEquals)) TypeName('=');
    if (Edge(VkSpace)) TypeName(' ');
    return;
  }
  if (Down(VkControl)) {
    if (Edge('Z')) {
      if (Down(VkShift)) RedoStep();
      else UndoStep();
    }
    if (Edge('Y')) RedoStep();
    if (Edge('S')) Save();
    return;
  }
  for (int d = 1; d <= 9; ++d)
    if (Edge('0' + d) || Edge(VkNumpad0 + d)) Code = static_cast<char>('0' + d);
  if (Edge('F')) Code = 'F';
  if (Edge(VkPeriod) || Edge(VkDecimal)) Code = '.';

  if (Repeat(VkLeft)) CursorColumn = std::max(1, CursorColumn - 1);
  if (Repeat(VkRight)) CursorColumn = std::min(DocColumns, CursorColumn + 1);
  if (Repeat(VkUp)) CursorRow = std::max(1, CursorRow - 1);
  if (Repeat(VkDown)) CursorRow = std::min(DocRows, CursorRow + 1);
  if (Edge(VkSpace)) Paint(CursorColumn, CursorRow, Code);
  if (Edge(VkDelete)) Paint(CursorColumn, CursorRow, '.');

  if (Edge(VkPageUp) || Edge(VkAdd)) GoToLevel(LevelNo + 1);
  if (Edge(VkPageDown) || Edge(VkSubtract)) GoToLevel(LevelNo - 1);
  if (Edge('N')) {
    EndStroke();
    EditingName = true;
    Status = "TYPE THE NAME  ENTER ENDS";
  }
  if (Edge('E')) CycleEnemy();
  if (Edge('T')) {
    StartTest();
    return;
  }
  if (Edge(VkEscape)) Quit();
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
  const TMouse& m = Form.DXInput1.Mouse;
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
