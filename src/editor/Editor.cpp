// The level editor's start and end, its level file on disk (read, saved, kept when unsaved) and
// its frames.
#include "editor/Editor.h"

#include <cstdio>

#include "base/Files.h"
#include "formats/Strings.h"
#include "game/Settings.h"
#include "platform/Pad.h"

namespace {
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
    : GameObject(CreateGame(app, &Journal)),
      Game(*GameObject),
      FileName(fileName),
      App(app),
      SignalWatch(app) {
  // SIGTERM, SIGINT and SIGHUP do not lose changes: the next frame keeps them, then ends. The
  // frames stop while another window has the focus, so a window timer looks as well.
  KeepSignals(true);
  SignalWatch.Interval = 50;
  SignalWatch.OnTimer = [this] {
    if (const int sig = SignalKept()) EndBySignal(sig);
  };
  SignalWatch.SetEnabled(true);
  // The display going away ends the program: the changes are kept first.
  SetDisplayLostKeeper([this] { KeepBeforeTheEnd(); });
  // The editor makes its own frames, and the mouse pointer stays visible over the display.
  Game.FrameTimer().OnTimer = [this](int32_t) { Frame(); };
  // Ctrl+Q leaves as Escape does, from test play too, asking first when changes are unsaved.
  App.OnQuitRequest = [this] { Quit(); };
  // The editor reads every press itself: M is a letter in a name.
  Game.Input().TakesPresses = true;
  Game.Display().OnInitialize = [this] {
    Game.FrameTimer().Interval = 16;
    Game.FrameTimer().SetEnabled(true);
  };
  if (Game.FailedToStart()) return;
  // A killed save leaves its temporary beside the file; it goes at the next start.
  const size_t slash = FileName.rfind('/');
  if (slash != std::string::npos) ClearStaleTemporaries(FileName.substr(0, slash + 1), App.WallClock());
  try {
    std::string bytes;
    if (NameInUse(FileName)) {
      bytes = ReadFileOrRaise(FileName);
      FileOnDisk = true;
    } else {
      // A new file starts from the game's own levels.
      const std::vector<uint8_t> entry = Game.ArchiveEntry("PALYAK");
      bytes.assign(entry.begin(), entry.end());
    }
    Doc.Load(bytes);
    // The game's loader reads the levels under the file's own name, so a warning names it.
    Game.SetLevelFile(FileName);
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
  SetDisplayLostKeeper(nullptr);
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

void TEditor::KeepBeforeTheEnd() {
  EndStroke();
  EndNameEdit();
  if (Failed() || !Doc.Changed()) return;
  try {
    const std::string keep = KeepUnsaved(FileName, Doc.Bytes());
    std::fprintf(stderr, "zolbarix: the changes that were not saved are in %s\n", keep.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zolbarix: %s\n", e.what());
  }
}

void TEditor::EndBySignal(int sig) {
  KeepBeforeTheEnd();
  ::EndBySignal(sig);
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

void TEditor::Frame() {
  if (const int sig = SignalKept()) EndBySignal(sig);
  if (!Game.Display().CanDraw()) return;
  if (Testing) TestFrame();
  else EditorFrame();
}

void TEditor::EditorFrame() {
  Game.Input().Update();
  Game.Input().UpdateMouse();
  Keys();
  if (!Testing) {
    Mouse();
    Draw();
  }
}

void TEditor::TestFrame() {
  Game.Input().Update();
  for (const TKeyPress& p : Game.Input().Presses) {
    if (p.Code == VkEscape || p.PadButton == PadBack) {
      EndTest("");
      Draw();
      return;
    }
    if (p.Code == SoundKeyCode && !p.Ctrl) App.ToggleSound();
  }
  const bool levelKeys = Down(VkAdd) || Down(VkSubtract);
  Game.StepFrame();
  if (Game.LevelStartCount() != TestLevelStarts)
    EndTest(!levelKeys && Game.CurrentLevel() != LevelNo ? "LEVEL CLEARED" : "");
}
