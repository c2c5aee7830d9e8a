// The player's own screens: the help, the options and the question before Escape ends a game.
// They stand outside the rules. While one is open the game's frames do not run at all, and the
// snapshots the game reads never show the screens' keys, so a recorded run holds nothing of
// them: a replay of a game that visited them plays as if it never had.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/Game.h"
#include "platform/KeyMap.h"
#include "shell/Options.h"

// A key as the window names it and the virtual-key code it gives the game (the screenshot key
// gives ScreenshotKeyCode).
struct TNamedKey {
  int Code;
  std::string Name;
};

// What only the window knows of the keys (their names are SDL's), handed in by main.
struct TKeyBook {
  // Every key that gives the game a code once these choices are made, with its name.
  std::function<std::vector<TNamedKey>(const std::vector<TKeyChoice>&)> KeysOf;
  // Puts these choices on the window's keys from now on.
  std::function<void(const std::vector<TKeyChoice>&)> Apply;
  // Puts these choices on a pad's buttons from now on.
  std::function<void(const std::vector<TPadChoice>&)> ApplyPad;
  // The scancode of a key name (ReservedKey for the window's own keys, -1 for none).
  std::function<int(const std::string&)> ScancodeOf;
};

struct TScreenSettings {
  // Escape in play asks Y or N first.
  bool ConfirmQuit = false;
  // The help opens wherever F1 is pressed (the editor), not on the title screen alone.
  bool HelpAnywhere = false;
  // The player's keys, as the preferences gave them.
  std::vector<TKeyChoice> Keys;
  // The run's settings, with the ones the command line gave (Given); the options screen changes
  // them.
  TOptions Options;
  TKeyBook Book;
  // Where the player's preferences lie ("" when nowhere), as --help names it.
  std::string PreferencesPath;
  // The page's: the game's files and the preferences lie in the page's own folder, which the
  // browser keeps.
  bool InPage = false;
  // The hall of fame as --hall prints it; unset: no hall of fame on F3.
  std::function<std::string()> HallText;
};

// The keys of the screens: none of them is a key of the rules.
constexpr int HelpKeyCode = 112;     // F1
constexpr int OptionsKeyCode = 113;  // F2
constexpr int HallKeyCode = 114;     // F3
constexpr int YesKeyCode = 'Y', NoKeyCode = 'N';

class TScreens {
 public:
  enum class TPage : uint8_t { None, Help, Quit, Options, Hall };

  TScreens(TApplication& app, TGame& game, TScreenSettings settings);
  TScreens(const TScreens&) = delete;
  TScreens& operator=(const TScreens&) = delete;
  // Takes the window object's frames and snapshots over. After a recorder's Attach, so that the
  // recorder sees only the game's own frames and the snapshots as the game reads them.
  void Attach();
  TPage Page() const { return Page_; }
  int HelpPage() const { return HelpPage_; }
  // The options screen's rows: the commands' keys, then the settings.
  enum TOptionRow : int {
    RowSound = KeyActionCount,
    RowVolume,
    RowFullscreen,
    RowScale,
    RowMouse,
    RowConfirm,
    RowKeepRuns,
    RowName,
    RowServer,
    RowSubmit,
    Rows
  };
  int OptionRow() const { return Row; }
  const std::string& Message() const { return Message_; }
  const TScreenSettings& Current() const { return Settings; }
  static constexpr int HelpPages = 2;

  // The keys of each of the game's commands as they are bound now, in the font's letters.
  std::array<std::string, KeyActionCount> KeyLegend() const;

 private:
  // One frame of an open screen, on the picture the game left.
  void Frame();
  // Sees each snapshot before the game does.
  void Filter(TKeyboard& keys);
  // A press: down now, up at the previous look.
  bool Pressed(const TKeyboard& keys, int vk);
  void OpenHelp();
  void OpenHall();
  void HelpFrame(const TKeyboard& keys);
  void QuitFrame(const TKeyboard& keys);
  void DrawHelp();
  void OptionsFrame(const TKeyboard& keys);
  void HallFrame(const TKeyboard& keys);
  void DrawOptions();
  // The key pressed for the command waited for: bound and saved, or refused with a message.
  void TakeKey(int code);
  // The same for a pad's button.
  void TakeButton(int button);
  // A change of the setting on the row: +1 or -1 (on and off both switch).
  void ChangeSetting(int step);
  // The name's or the server's line being typed: the presses of this frame.
  void EditFrame(const TKeyboard& keys);
  // The typed value, checked as the rest of the game checks it: written, or refused with a message.
  void KeepEdit();
  // Writes one change into the preferences file; false (and the message says why) when it
  // was not written.
  bool Save(const std::function<std::string(const std::string&)>& edit);
  void DrawKeysPage();
  void DrawWorldPage();
  // Text in the font: capitals, digits, "=" and blanks; other signs spelt or left blank.
  void Text(int column, int row, const std::string& text, bool label);
  // A path (or any line with signs): a long one keeps its end, or with keepStart its start.
  void PathText(int column, int row, const std::string& path, bool keepStart = false);
  // Where the preferences lie, on this row and the next; none: what stands for no file.
  void PreferencesLines(int row, const char* none);
  // Three pictures two rows apart from this row, each with its line beside it (textBelow rows
  // lower: a wheel is two rows high).
  struct TPictureLine {
    const char* Sprite;
    const char* What;
  };
  void PictureLines(const TPictureLine (&lines)[3], int row, int textBelow, bool label);

  TApplication& App;
  TGame& Game;
  TScreenSettings Settings;
  TPage Page_ = TPage::None;
  int HelpPage_ = 0;
  bool WasDown[256] = {};
  // The window's keys were put on other codes (a key awaited, or given back to the player's
  // choices): a key held across the change gives a new code, which is not a press.
  bool KeysRemapped = false;
  // After N the Escape that asked stays out of the game's snapshots until it is let go; after Y
  // the next snapshot gets it.
  bool HoldEscape = false;
  bool GiveEscape = false;
  // The options screen: the row chosen, the command whose key is awaited (-1: none), what the
  // last change did.
  int Row = 0;
  int Awaited = -1;
  // The first pad button pressed since the last frame of a screen (-1: none).
  int PadPressed = -1;
  // The keys pressed since the last frame of a screen, in their order.
  std::vector<TKeyPress> KeyPresses;
  // The row whose value is being typed (-1: none), and the value so far.
  int Editing = -1;
  std::string Edit;
  std::string Message_;
  // The hall of fame's lines, and the first one shown.
  std::vector<std::string> HallLines;
  size_t HallTop = 0;
};

// The codes the rules read for a command, and its name on the screens.
const std::vector<int>& CommandCodes(TKeyAction action);
const char* CommandTitle(int action);
// The columns of the screens' tables: the names, and the width of a line.
constexpr int NameColumn = 12, LineWidth = 38;

// A key's name as the font can show it: "Keypad +" is "KEYPAD PLUS".
std::string FontKeyName(const std::string& name);
