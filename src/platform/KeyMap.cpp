// The keyboard's physical keys as the game knows them: Windows virtual-key codes, and the keys
// of the player's own.
#include "platform/KeyMap.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "platform/SystemKeys.h"

namespace {

// A name as players vary it: lower case, without blanks, '_', or '-' between two letters or
// digits ("Page Up", "page_up", "Page-Up" and "PageUp" are one; "Keypad -" keeps its minus).
std::string Folded(const std::string& name) {
  const auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == ' ' || c == '_') continue;
    if (c == '-' && i > 0 && i + 1 < name.size() && alnum(name[i - 1]) && alnum(name[i + 1])) continue;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// Spellings of the keys' names that SDL does not write, folded, with SDL's name.
struct TSpelling {
  const char* Folded;
  const char* Name;
};
constexpr TSpelling Spellings[] = {
    {"esc", "Escape"},
    {"enter", "Return"},
    {"pgup", "PageUp"},
    {"pgdn", "PageDown"},
    {"pgdown", "PageDown"},
    {"del", "Delete"},
    {"ins", "Insert"},
    {"ctrl", "Left Ctrl"},
    {"control", "Left Ctrl"},
    {"shift", "Left Shift"},
    {"alt", "Left Alt"},
    {"spacebar", "Space"},
    {"bksp", "Backspace"},
    {"caps", "CapsLock"},
    {"prtsc", "PrintScreen"},
    {"leftcontrol", "Left Ctrl"},
    {"rightcontrol", "Right Ctrl"},
};

// The scancode whose SDL name folds to f; UNKNOWN for none.
SDL_Scancode ScancodeOfFolded(const std::string& f) {
  if (f.empty()) return SDL_SCANCODE_UNKNOWN;
  for (int sc = 1; sc < TKeyMap::Scancodes; ++sc) {
    const char* n = SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
    if (n && *n && Folded(n) == f) return static_cast<SDL_Scancode>(sc);
  }
  for (const TSpelling& s : Spellings)
    if (f == s.Folded) return SDL_GetScancodeFromName(s.Name);
  // "Numpad 4", "KP 4", "Num 4" are SDL's "Keypad 4"; "Arrow Left" and "Left Arrow" its "Left".
  for (const char* prefix : {"numpad", "kp", "num"})
    if (f.size() > std::strlen(prefix) && f.starts_with(prefix))
      return ScancodeOfFolded("keypad" + f.substr(std::strlen(prefix)));
  if (f.size() > 5 && f.starts_with("arrow")) return ScancodeOfFolded(f.substr(5));
  if (f.size() > 5 && f.ends_with("arrow")) return ScancodeOfFolded(f.substr(0, f.size() - 5));
  return SDL_SCANCODE_UNKNOWN;
}

// The edit distance of two folded names.
size_t Distance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

int ScancodeOfKeyName(const std::string& name) {
  // SDL would read a name only up to a NUL in it.
  if (name.empty() || name.find('\0') != std::string::npos) return -1;
  // SDL knows the names of scancodes in any case; the other spellings are ours.
  SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
  if (sc == SDL_SCANCODE_UNKNOWN) sc = ScancodeOfFolded(Folded(name));
  if (sc == SDL_SCANCODE_UNKNOWN || sc >= TKeyMap::Scancodes) return -1;
  // Fullscreen and the sound keep their keys whatever the game's keys are.
  if (SystemKeyOf(VirtualKey(sc), false) != TSystemKey::None && sc != SDL_SCANCODE_F12) return ReservedKey;
  return static_cast<int>(sc);
}

std::string NearestKeyNames(const std::string& name) {
  const std::string f = Folded(name);
  std::vector<std::pair<size_t, std::string>> near;
  for (int sc = 1; sc < TKeyMap::Scancodes; ++sc) {
    const char* n = SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
    if (n && *n && VirtualKey(sc) != 0) near.emplace_back(Distance(f, Folded(n)), n);
  }
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (size_t i = 0; i < near.size() && i < 3; ++i) out += (i ? ", " : "") + near[i].second;
  return out;
}

std::string KeyNameOfScancode(int scancode) {
  if (scancode < 0 || scancode >= TKeyMap::Scancodes) return "";
  return SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
}

TKeyMap::TKeyMap(const std::vector<TKeyChoice>& choices) {
  for (int sc = 0; sc < Scancodes; ++sc) Codes[sc] = static_cast<int16_t>(VirtualKey(sc));
  Codes[SDL_SCANCODE_F12] = ScreenshotMark;
  for (const TKeyChoice& c : choices) {
    if (!InRange(c.Scancode)) continue;
    Codes[c.Scancode] = c.Action == TKeyAction::Screenshot ? ScreenshotMark : ActionCode(c.Action);
  }
}

int VirtualKey(int scancode) {
  const auto sc = static_cast<SDL_Scancode>(scancode);
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return 112 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return 97 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return 96;
    case SDL_SCANCODE_RETURN: return 13;
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_ESCAPE: return 27;
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_SPACE: return 32;
    case SDL_SCANCODE_MINUS: return 189;
    case SDL_SCANCODE_EQUALS: return 187;
    case SDL_SCANCODE_LEFTBRACKET: return 219;
    case SDL_SCANCODE_RIGHTBRACKET: return 221;
    case SDL_SCANCODE_BACKSLASH: return 220;
    case SDL_SCANCODE_NONUSBACKSLASH: return 226;
    case SDL_SCANCODE_SEMICOLON: return 186;
    case SDL_SCANCODE_APOSTROPHE: return 222;
    case SDL_SCANCODE_GRAVE: return 192;
    case SDL_SCANCODE_COMMA: return 188;
    case SDL_SCANCODE_PERIOD: return 190;
    case SDL_SCANCODE_SLASH: return 191;
    case SDL_SCANCODE_CAPSLOCK: return 20;
    case SDL_SCANCODE_PRINTSCREEN: return 44;
    case SDL_SCANCODE_SCROLLLOCK: return 145;
    case SDL_SCANCODE_PAUSE: return 19;
    case SDL_SCANCODE_INSERT: return 45;
    case SDL_SCANCODE_HOME: return 36;
    case SDL_SCANCODE_PAGEUP: return 33;
    case SDL_SCANCODE_DELETE: return 46;
    case SDL_SCANCODE_END: return 35;
    case SDL_SCANCODE_PAGEDOWN: return 34;
    case SDL_SCANCODE_LEFT: return 37;
    case SDL_SCANCODE_UP: return 38;
    case SDL_SCANCODE_RIGHT: return 39;
    case SDL_SCANCODE_DOWN: return 40;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 144;
    case SDL_SCANCODE_KP_DIVIDE: return 111;
    case SDL_SCANCODE_KP_MULTIPLY: return 106;
    case SDL_SCANCODE_KP_MINUS: return 109;
    case SDL_SCANCODE_KP_PLUS: return 107;
    case SDL_SCANCODE_KP_PERIOD: return 110;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return 16;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return 17;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return 18;
    case SDL_SCANCODE_LGUI: return 91;
    case SDL_SCANCODE_RGUI: return 92;
    case SDL_SCANCODE_APPLICATION: return 93;
    default: return 0;
  }
}
