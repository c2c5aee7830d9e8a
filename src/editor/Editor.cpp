// The level editor's frames, keys, mouse and panel, and its test play.
#include "editor/Editor.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "data/Files.h"
#include "data/Settings.h"
#include "data/Strings.h"

namespace {
// Virtual-key codes of the editor's keys (the arrows left and right are the game's).
constexpr int VkBack = 8, VkReturn = 13, VkShift = 16, VkControl = 17, VkPageUp = 33, VkPageDown = 34,
              VkUp = 38, VkDown = 40, VkDelete = 46, VkNumpad0 = 96,
              VkDecimal = 110, VkEquals = 187, VkPeriod = 190;
// An arrow key held moves the cursor again after this many frames, then every few frames.
constexpr int RepeatDelay = 20, RepeatEvery = 4;

constexpr TPixel CursorColour = 0xFFFFFF, WalledOffColour = 0xFF3030;

const char* const EnemyCycle = "NDCT";

std::string PadRight(const std::string& s, size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// Text the font can show: capitals, digits, "=" and blanks.
std::string FontText(const std::string& s) {
  std::string out = UpperCaseAscii(s);
  for (char& c : out)
    if (std::strchr(DocNameAlphabet, c) == nullptr || c == '\0') c = ' ';
  return out;
}

// The sprite the game shows for a code in a row, as its level loader picks it; "" for none.
std::string SpriteOfCode(char code, int row) { return TForm1::CellSprite(code, row); }

// A failed file operation as the editor tells it: what it did, the file that failed, and why.
[[noreturn]] void Retell(const std::string& doing, const std::string& fileName, const std::exception& e) {
  const auto* x = dynamic_cast<const Exception*>(&e);
  const std::string file = x && !x->File.empty() ? x->File : fileName;
  const std::string why = WhatFailed(e);
  throw Exception(doing + " " + file + ": " + why, file, doing + ": " + why);
}

std::string ReadFileOrRaise(const std::string& name) {
  try {
    const std::vector<uint8_t> bytes = ReadWholeFile(name, MaxTextFileSize, true);
    return std::string(bytes.begin(), bytes.end());
  } catch (const std::exception& e) {
    Retell("Cannot read", name, e);
  }
}

// Writes the level file whole, keeping its previous version as FILE.bak; both keep the file's
// permission bits, and the bytes are on the disk before the file takes its name.
void SaveLevelFile(const std::string& name, const std::string& bytes) {
  try {
    WriteWholeFile(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), EditedFileOptions());
  } catch (const std::exception& e) {
    Retell("Cannot save", name, e);
  }
}

// Keeps changes that were never saved beside the file, under the first name no file has.
std::string KeepUnsaved(const std::string& name, const std::string& bytes) {
  TWriteOptions options;
  options.Sync = true;
  options.AnyFolder = true;
  const auto nameOf = [&name](int attempt) {
    std::string n = name + ".unsaved";
    if (attempt > 1) n += '-' + std::to_string(attempt);
    return n;
  };
  try {
    return WriteFreshFile(nameOf, 100, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), options);
  } catch (const std::exception& e) {
    Retell("Cannot keep the unsaved changes of", name, e);
  }
}
}  // namespace

bool TEditorJournal::Exists(const std::string&) { return true; }

std::vector<uint8_t> TEditorJournal::ReadText(const std::string& name, const std::string&) {
  // The editor needs no settings: its test play always has unlimited lives.
  if (LowerCaseAscii(name) == LowerCaseAscii(StartupFileName)) return {};
  return std::vector<uint8_t>(Text.begin(), Text.end());
}

TEditor::TEditor(TApplication& app, const std::string& fileName)
    : Form(app, &Journal), FileName(fileName), App(app) {
  // SIGTERM, SIGINT and SIGHUP do not lose changes: the next frame keeps them, then ends.
  KeepSignals(true);
  // The editor makes its own frames, and the mouse pointer stays visible over the display.
  Form.DXTimer1.OnTimer = [this](int32_t) { Frame(); };
  // Ctrl+Q leaves as Escape does, from test play too, asking first when changes are unsaved.
  App.OnQuitRequest = [this] { Quit(); };
  Form.DXScreen.OnInitialize = [this] {
    Form.DXTimer1.Interval = 16;
    Form.DXTimer1.SetEnabled(true);
  };
  if (Form.StartupFailed) return;
  try {
    std::string bytes;
    if (NameInUse(FileName)) {
      bytes = ReadFileOrRaise(FileName);
      FileOnDisk = true;
    } else {
      // A new file starts from the game's own levels.
      const int32_t n = Form.ReadEntry("PALYAK");
      bytes.assign(Form.ArchiveBuffer.begin(), Form.ArchiveBuffer.begin() + n);
    }
    Doc.Load(bytes);
    // The game's loader reads the levels under the file's own name, so a warning names it.
    Form.LevelFileName = FileName;
    if (HasLoneLineFeed(std::vector<uint8_t>(bytes.begin(), bytes.end()))) {
      LoneLineFeeds = true;
      Status = "LF LINE ENDS  ROWS NOT READ";
    }
    Refresh();
  } catch (const std::exception& e) {
    Failed_ = true;
    App.ShowException(e);
  }
}

TEditor::~TEditor() {
  App.OnQuitRequest = nullptr;
  KeepSignals(false);
}

void TEditor::Finish() {
  if (Failed() || Discarded || !Doc.Changed()) return;
  // The window was closed with changes that were never saved: they are kept beside the file.
  try {
    const std::string keep = KeepUnsaved(FileName, Doc.Bytes());
    std::fprintf(stderr, "zolbarix: the changes that were not saved are in %s\n", keep.c_str());
  } catch (const std::exception& e) {
    App.ShowException(e);
  }
}

void TEditor::EndBySignal(int sig) {
  EndStroke();
  EndNameEdit();
  if (!Failed() && Doc.Changed()) {
    try {
      const std::string keep = KeepUnsaved(FileName, Doc.Bytes());
      std::fprintf(stderr, "zolbarix: the changes that were not saved are in %s\n", keep.c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "zolbarix: %s\n", e.what());
    }
  }
  ::EndBySignal(sig);
}

// --- commands ---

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

bool TEditor::Save() {
  EndStroke();
  EndNameEdit();
  const std::string bytes = Doc.Bytes();
  try {
    SaveLevelFile(FileName, bytes);
  } catch (const std::exception& e) {
    Status = "NOT SAVED";
    App.ShowException(e);
    return false;
  }
  // What is on disk now is what the unedited levels are compared with.
  Doc.Load(bytes);
  LoneLineFeeds = HasLoneLineFeed(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  FileOnDisk = true;
  // The font has no dot, so the file's name cannot be shown: the panel says SAVED beside it.
  Status = "SAVED";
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
      const int n = std::atoi(p.message.c_str());
      return std::to_string(n) + (n == 1 ? " BRICK" : " BRICKS") + " WALLED OFF";
    }
  }
  return FontText(p.message).substr(0, 28);
}

// --- frames ---

void TEditor::Frame() {
  if (const int sig = SignalKept()) EndBySignal(sig);
  if (!Form.DXScreen.CanDraw()) return;
  if (Testing) TestFrame();
  else EditorFrame();
}

void TEditor::EditorFrame() {
  Form.DXInput1.Update();
  Form.DXInput1.UpdateMouse();
  Keys();
  if (!Testing) {
    Mouse();
    Draw();
  }
}

void TEditor::TestFrame() {
  Form.DXInput1.Update();
  if (Edge(VkEscape)) {
    EndTest("");
    Draw();
    return;
  }
  const bool levelKeys = Down(VkAdd) || Down(VkSubtract);
  Form.DXTimer1Timer(1);
  if (Form.LevelStarts != TestLevelStarts)
    EndTest(!levelKeys && Form.LevelNumber != LevelNo ? "LEVEL CLEARED" : "");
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

// --- drawing ---

void TEditor::Outline(int column, int row, TPixel colour, int inset) {
  TSurface& s = Form.DXScreen.Surface();
  const int32_t x = 32 * column + inset, y = 16 * (row + 2) + inset;
  const int32_t w = 32 - 2 * inset, h = 16 - 2 * inset;
  s.FillRect({x, y, x + w, y + 2}, colour);
  s.FillRect({x, y + h - 2, x + w, y + h}, colour);
  s.FillRect({x, y, x + 2, y + h}, colour);
  s.FillRect({x + w - 2, y, x + w, y + h}, colour);
}

void TEditor::Draw() {
  Form.DXScreen.Fill(0);
  // The wall as the game draws it in play.
  Form.DrawBricks();
  for (const auto& [c, r] : WalledOff) Outline(c, r, WalledOffColour, 3);
  Outline(CursorColumn, CursorRow, CursorColour, 0);
  DrawPanel();
  DrawFindings();
  Form.DXScreen.Canvas.Release();
  Form.DXScreen.Flip();
}

void TEditor::DrawFindings() {
  // Under the wall: what the last command did, then the checker's findings.
  const TColor label = Form.Palette[50], value = Form.Palette[113];
  if (!Status.empty()) Form.DrawText(2, 20, PadRight(FontText(Status), 28).substr(0, 28), value);
  // The bottom line names the keys that are hardest to guess.
  Form.DrawText(2, 25, "N NAME  E ENEMY  T TEST PLAY", label);
  const bool inFile = LevelNo <= Doc.LevelCount();
  Form.DrawText(2, 21, "CHECK", label);
  const size_t n = inFile ? Report.problems.size() : 0;
  std::string verdict = !inFile ? "A NEW LEVEL" : n == 0 ? "OK" : std::to_string(n) + (n == 1 ? " PROBLEM" : " PROBLEMS");
  Form.DrawText(8, 21, verdict, value);
  if (!inFile) return;
  for (size_t i = 0; i < n && i < 3; ++i) {
    std::string text = FontText(FindingText(Report.problems[i]));
    if (i == 2 && n > 3) text = "AND " + std::to_string(n - 2) + " MORE";
    Form.DrawText(2, static_cast<uint8_t>(22 + i), text.substr(0, 28), value);
  }
}

void TEditor::DrawPanel() {
  const TColor label = Form.Palette[50], value = Form.Palette[113];
  const TDocLevel& level = Doc.Level(LevelNo);
  Form.DrawText(34, 1, "LEVEL", label);
  Form.DrawText(34, 2, PadLeft(std::to_string(LevelNo), 5, ' '), value);
  Form.DrawText(34, 4, "NAME ", label);
  Form.DrawText(34, 5, PadLeft(FontText(level.Name), 5, ' ').substr(0, 5), EditingName ? Form.Palette[35] : value);
  Form.DrawText(34, 7, "ENEMY", label);
  const bool knownEnemy = level.Enemy.size() == 1 && std::strchr(EnemyCycle, level.Enemy[0]);
  Form.DrawText(34, 8, knownEnemy ? level.Enemy : "=", value);
  if (knownEnemy && level.Enemy != "N") {
    const char* prefix = level.Enemy == "D" ? "Tk_p_1" : level.Enemy == "C" ? "Tk_c_1" : "Tk_t_1";
    Form.DXScreen.Canvas.Brush.Color = label;
    Form.DXScreen.Canvas.FillRect({576, 112, 608, 144});
    Form.DrawSprite(prefix, 576, 112);
  }
  Form.DrawText(34, 10, "CODE ", label);
  Form.DrawText(34, 11, std::string(1, Code), value);
  const std::string sprite = SpriteOfCode(Code, CursorRow);
  if (!sprite.empty()) Form.DrawSprite(sprite, 576, 160);
  Form.DrawText(34, 13, "FILE ", label);
  const char* file = Doc.Changed() ? "CHANGED" : LoneLineFeeds ? "LF ENDS" : FileOnDisk ? "SAVED" : "NEW";
  Form.DrawText(33, 14, PadRight(file, 7), value);
  Form.DrawText(34, 16, "BRICK", label);
  Form.DrawText(34, 17, PadLeft(std::to_string(Report.bricks), 5, ' '), value);
  Form.DrawText(34, 19, "HITS ", label);
  Form.DrawText(34, 20, PadLeft(std::to_string(Report.hits), 5, ' '), value);
}
