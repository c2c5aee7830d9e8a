// The keyboard's physical keys as the game knows them, and the player's own keys for its
// commands. Key names are SDL's ("A", "Left", "Keypad 4", "Space"); no SDL type crosses here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The Windows virtual-key code of the key with this SDL scancode (0 when the game has no code for
// it). Keypad keys give their digit codes whatever the NumLock state.
int VirtualKey(int scancode);

// The scancode of a key name: SDL's names in any case, with or without blanks, '_' or '-' ("Page
// Up", "PageUp", "keypad +"), and common spellings (Esc, Enter, PgUp, Numpad 4, Arrow Left, ...);
// -1 for a name no key has, ReservedKey for a key the window keeps for itself (F11 for
// fullscreen, M for the sound).
constexpr int ReservedKey = -2;
int ScancodeOfKeyName(const std::string& name);
// The three key names nearest to a wrong one, "Page Up, Page Down, Home", for its warning.
std::string NearestKeyNames(const std::string& name);
// The key's own name, as the preferences would write it.
std::string KeyNameOfScancode(int scancode);

// The game's commands a player may put on keys of their own.
enum class TKeyAction : uint8_t { Left, Right, Fire, Pause, NextLevel, PreviousLevel, Quit, Screenshot };
constexpr int KeyActionCount = 8;
// The command's name in the preferences.
inline const char* KeyActionName(TKeyAction action) {
  static const char* const names[KeyActionCount] = {"left",       "right",          "fire", "pause",
                                                    "next_level", "previous_level", "quit", "screenshot"};
  return names[static_cast<int>(action)];
}

// The virtual-key code the rules read for the command (0 for the screenshot, the application's).
inline int16_t ActionCode(TKeyAction action) {
  static constexpr int16_t codes[KeyActionCount] = {37, 39, 32, 80, 107, 109, 27, 0};
  return codes[static_cast<int>(action)];
}

// One key of the player's: this scancode does this command.
struct TKeyChoice {
  TKeyAction Action;
  int Scancode;
  bool operator==(const TKeyChoice&) const = default;
};

// What each physical key gives the game. Every key gives its own virtual-key code, F12 the
// screenshot; a key the player chose gives the code of its command instead (the code the rules
// read for it: the Left arrow's for left, Space's for fire, P's, keypad + and -, Escape's), so the
// rules see the codes they always saw. A command's own keys stay as they were unless the player
// put them on another command.
class TKeyMap {
 public:
  TKeyMap() : TKeyMap(std::vector<TKeyChoice>{}) {}
  explicit TKeyMap(const std::vector<TKeyChoice>& choices);
  // The virtual-key code the key gives; 0 for none (the screenshot key gives none).
  int Code(int scancode) const { return InRange(scancode) && Codes[scancode] > 0 ? Codes[scancode] : 0; }
  bool Screenshot(int scancode) const { return InRange(scancode) && Codes[scancode] == ScreenshotMark; }
  static constexpr int Scancodes = 512;

 private:
  static constexpr int16_t ScreenshotMark = -1;
  static bool InRange(int scancode) { return scancode >= 0 && scancode < Scancodes; }
  std::array<int16_t, Scancodes> Codes{};
};
