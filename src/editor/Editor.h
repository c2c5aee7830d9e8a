// The level editor: the game's window object draws the wall, the bricks and the text exactly as
// in play, and plays the level under test; the editor holds the level file, takes the mouse and
// the keys, and shows the level checker's findings as you edit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/LevelDoc.h"
#include "game/Game.h"
#include "game/Journal.h"
#include "levelcheck/LevelCheck.h"

// The game reads its level file through this: the editor serves the text it holds, so the game
// loads and plays the level as it stands. The editor reads no settings file.
class TEditorJournal : public TJournal {
 public:
  uint32_t Seed(uint32_t clockSeed) override { return clockSeed; }
  bool Exists(const std::string& name) override;
  std::vector<uint8_t> ReadText(const std::string& name, const std::string& path) override;
  // The game writes none of the player's files while the editor runs.
  bool Replaying() const override { return true; }
  std::string Text;
};

// One edit of one level, as undo and redo need it.
struct TEditStep {
  int Level = 1;
  TDocLevel Before, After;
};

constexpr const char* EditorCaption = "Zolbarix for PC level editor";

class TEditor {
 public:
  // Creates the window object (its start-up reads the archive and the settings) and reads the
  // level file; when the file does not exist, the levels come from the archive. A failure is
  // shown in the error box and leaves Failed set.
  TEditor(TApplication& app, const std::string& fileName);
  TEditor(const TEditor&) = delete;
  TEditor& operator=(const TEditor&) = delete;
  ~TEditor();

  bool Failed() const { return Failed_ || Game.FailedToStart(); }
  // After the loop: changes that were never saved (the window's close box) go to FILE.unsaved,
  // or under the next free name (FILE.unsaved-2, ...), said on standard error.
  void Finish();

  // One frame of the editor, or of the test play. After SIGTERM, SIGINT or SIGHUP it keeps the
  // changes not saved as Finish does and ends the program by the signal.
  void Frame();

  // --- what the editor holds (public for the tests) ---
  TEditorJournal Journal;
  // The game the editor draws with and plays, through its public face.
  std::unique_ptr<TGame> GameObject;
  TGame& Game;
  std::string FileName;
  TLevelDoc Doc;
  bool FileOnDisk = false;
  // The file's lines end in LF alone somewhere: the game does not read those rows.
  bool LoneLineFeeds = false;
  int LevelNo = 1;
  char Code = '1';
  int CursorColumn = 1, CursorRow = 1;
  bool EditingName = false;
  bool AskingToQuit = false;
  bool Testing = false;
  std::string Status;  // the line under the wall: what the last command did
  levelcheck::LevelReport Report;
  std::vector<std::pair<int, int>> WalledOff;
  std::vector<TEditStep> Undo, Redo;

  // --- commands (the keys and the mouse call these) ---
  void Paint(int column, int row, char code);
  void GoToLevel(int n);
  void CycleEnemy();
  void TypeName(char c);  // '\b' deletes the last character
  bool UndoStep();
  bool RedoStep();
  bool Save();
  void StartTest();
  void EndTest(const std::string& why);
  // Escape and Ctrl+Q: leaves test play, then quits, or asks first when changes are unsaved.
  void Quit();
  // Text for the player of a checker finding, in the font's alphabet.
  static std::string FindingText(const levelcheck::Problem& p);

 private:
  // Keeps the changes not saved as Finish does, telling on standard error (no box): the program
  // ends next, by a signal or because the display went away.
  void KeepBeforeTheEnd();
  [[noreturn]] void EndBySignal(int sig);
  // The level on screen and its findings, after every change.
  void Refresh();
  // Records an edit of the current level: from before to what it is now.
  void Record(const TDocLevel& before);
  void EditorFrame();
  void TestFrame();
  void Keys();
  void Mouse();
  void Draw();
  void DrawPanel();
  void DrawFindings();
  // Sets a cell of the current level without recording it; true when it changed.
  bool SetCell(int column, int row, char code);
  void EndStroke();
  // Takes the last step of from back (undo) or forward (redo) and moves it to the other list.
  bool MoveStep(std::vector<TEditStep>& from, std::vector<TEditStep>& to, bool forward);
  void EndNameEdit();
  void Outline(int column, int row, TPixel colour, int inset);
  // One press: false when it started test play, which takes the frame's other presses.
  bool Command(const TKeyPress& p);
  bool Repeat(int vk);
  bool Down(int vk) const { return Game.Input().Keyboard.Keys(vk); }

  // The enemies the E key cycles through, and the panel knows.
  static constexpr const char* EnemyCycle = "NDCT";

  TApplication& App;
  // Looks for a signal noted while the window is in the background too, where the frame timer
  // stands still.
  TTimer SignalWatch;
  bool Failed_ = false;
  bool Discarded = false;  // the player chose to quit without saving
  int32_t LastMouseX = -1, LastMouseY = -1;
  bool MouseWasDown = false;
  int HeldFrames[256] = {};
  // The mouse stroke under way: its code, the level before it and the last cell painted.
  bool Stroking = false;
  char StrokeCode = '.';
  TDocLevel StrokeBefore;
  int LastColumn = 0, LastRow = 0;
  uint32_t TestLevelStarts = 0;
};
