// The keys the game knows by their scancodes (SDL's numbers, the USB keyboard usages, which the
// page's script gives the browser's keys too): each one's virtual-key code and SDL's name, the
// player's key map made of them, and the reading of the names players write. No SDL here: the
// window and the page share it.
#include "platform/KeyTable.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <utility>

#include "platform/KeyMap.h"
#include "platform/SystemKeys.h"

namespace {

struct TKnownKey {
  int16_t Scancode;
  int16_t Code;      // the Windows virtual-key code the game reads
  const char* Name;  // SDL's name; nullptr where SDL has none
};

// Keypad keys give their digit codes whatever the NumLock state; both Returns give Enter's code.
constexpr TKnownKey KnownKeys[] = {
    {4, 'A', "A"},
    {5, 'B', "B"},
    {6, 'C', "C"},
    {7, 'D', "D"},
    {8, 'E', "E"},
    {9, 'F', "F"},
    {10, 'G', "G"},
    {11, 'H', "H"},
    {12, 'I', "I"},
    {13, 'J', "J"},
    {14, 'K', "K"},
    {15, 'L', "L"},
    {16, 'M', "M"},
    {17, 'N', "N"},
    {18, 'O', "O"},
    {19, 'P', "P"},
    {20, 'Q', "Q"},
    {21, 'R', "R"},
    {22, 'S', "S"},
    {23, 'T', "T"},
    {24, 'U', "U"},
    {25, 'V', "V"},
    {26, 'W', "W"},
    {27, 'X', "X"},
    {28, 'Y', "Y"},
    {29, 'Z', "Z"},
    {30, '1', "1"},
    {31, '2', "2"},
    {32, '3', "3"},
    {33, '4', "4"},
    {34, '5', "5"},
    {35, '6', "6"},
    {36, '7', "7"},
    {37, '8', "8"},
    {38, '9', "9"},
    {39, '0', "0"},
    {40, 13, "Return"},
    {41, 27, "Escape"},
    {42, 8, "Backspace"},
    {43, 9, "Tab"},
    {44, 32, "Space"},
    {45, 189, "-"},
    {46, 187, "="},
    {47, 219, "["},
    {48, 221, "]"},
    {49, 220, "\\"},
    {51, 186, ";"},
    {52, 222, "'"},
    {53, 192, "`"},
    {54, 188, ","},
    {55, 190, "."},
    {56, 191, "/"},
    {57, 20, "CapsLock"},
    {58, 112, "F1"},
    {59, 113, "F2"},
    {60, 114, "F3"},
    {61, 115, "F4"},
    {62, 116, "F5"},
    {63, 117, "F6"},
    {64, 118, "F7"},
    {65, 119, "F8"},
    {66, 120, "F9"},
    {67, 121, "F10"},
    {68, 122, "F11"},
    {69, 123, "F12"},
    {70, 44, "PrintScreen"},
    {71, 145, "ScrollLock"},
    {72, 19, "Pause"},
    {73, 45, "Insert"},
    {74, 36, "Home"},
    {75, 33, "PageUp"},
    {76, 46, "Delete"},
    {77, 35, "End"},
    {78, 34, "PageDown"},
    {79, 39, "Right"},
    {80, 37, "Left"},
    {81, 40, "Down"},
    {82, 38, "Up"},
    {83, 144, "Numlock"},
    {84, 111, "Keypad /"},
    {85, 106, "Keypad *"},
    {86, 109, "Keypad -"},
    {87, 107, "Keypad +"},
    {88, 13, "Keypad Enter"},
    {89, 97, "Keypad 1"},
    {90, 98, "Keypad 2"},
    {91, 99, "Keypad 3"},
    {92, 100, "Keypad 4"},
    {93, 101, "Keypad 5"},
    {94, 102, "Keypad 6"},
    {95, 103, "Keypad 7"},
    {96, 104, "Keypad 8"},
    {97, 105, "Keypad 9"},
    {98, 96, "Keypad 0"},
    {99, 110, "Keypad ."},
    {100, 226, nullptr},
    {101, 93, "Application"},
    {224, 17, "Left Ctrl"},
    {225, 16, "Left Shift"},
    {226, 18, "Left Alt"},
    {227, 91, "Left GUI"},
    {228, 17, "Right Ctrl"},
    {229, 16, "Right Shift"},
    {230, 18, "Right Alt"},
    {231, 92, "Right GUI"},
};

constexpr int ScreenshotScancode = 69;  // F12

// Each scancode's entry of KnownKeys, -1 for none.
const std::array<int16_t, TKeyMap::Scancodes>& EntryOf() {
  static const std::array<int16_t, TKeyMap::Scancodes> entries = [] {
    std::array<int16_t, TKeyMap::Scancodes> e{};
    e.fill(-1);
    for (size_t i = 0; i < std::size(KnownKeys); ++i) e[KnownKeys[i].Scancode] = static_cast<int16_t>(i);
    return e;
  }();
  return entries;
}

const TKnownKey* Known(int scancode) {
  if (scancode < 0 || scancode >= TKeyMap::Scancodes) return nullptr;
  const int entry = EntryOf()[scancode];
  return entry < 0 ? nullptr : &KnownKeys[entry];
}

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

// The first scancode whose name folds to f; -1 for none.
int ScancodeOfFolded(const std::string& f, TKeyNamer nameOf) {
  if (f.empty()) return -1;
  for (int sc = 1; sc < TKeyMap::Scancodes; ++sc) {
    const std::string n = nameOf(sc);
    if (!n.empty() && Folded(n) == f) return sc;
  }
  for (const TSpelling& s : Spellings)
    if (f == s.Folded) return ScancodeOfFolded(Folded(s.Name), nameOf);
  // "Numpad 4", "KP 4", "Num 4" are SDL's "Keypad 4"; "Arrow Left" and "Left Arrow" its "Left".
  for (const char* prefix : {"numpad", "kp", "num"})
    if (f.size() > std::strlen(prefix) && f.starts_with(prefix))
      return ScancodeOfFolded("keypad" + f.substr(std::strlen(prefix)), nameOf);
  if (f.size() > 5 && f.starts_with("arrow")) return ScancodeOfFolded(f.substr(5), nameOf);
  if (f.size() > 5 && f.ends_with("arrow")) return ScancodeOfFolded(f.substr(0, f.size() - 5), nameOf);
  return -1;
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

int VirtualKey(int scancode) {
  const TKnownKey* k = Known(scancode);
  return k ? k->Code : 0;
}

std::string KnownKeyName(int scancode) {
  const TKnownKey* k = Known(scancode);
  return k && k->Name ? k->Name : "";
}

int ScancodeOfKeyNameIn(const std::string& name, TKeyNamer nameOf) {
  // A name is read whole: one holding a NUL names no key.
  if (name.empty() || name.find('\0') != std::string::npos) return -1;
  const int sc = ScancodeOfFolded(Folded(name), nameOf);
  if (sc < 0) return -1;
  // Fullscreen and the sound keep their keys whatever the game's keys are.
  if (SystemKeyOf(VirtualKey(sc), false) != TSystemKey::None && sc != ScreenshotScancode) return ReservedKey;
  return sc;
}

std::string NearestKeyNamesIn(const std::string& name, TKeyNamer nameOf) {
  const std::string f = Folded(name);
  std::vector<std::pair<size_t, std::string>> near;
  for (int sc = 1; sc < TKeyMap::Scancodes; ++sc) {
    std::string n = nameOf(sc);
    if (!n.empty() && VirtualKey(sc) != 0) near.emplace_back(Distance(f, Folded(n)), std::move(n));
  }
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (size_t i = 0; i < near.size() && i < 3; ++i) out += (i ? ", " : "") + near[i].second;
  return out;
}

TKeyMap::TKeyMap(const std::vector<TKeyChoice>& choices) {
  for (int sc = 0; sc < Scancodes; ++sc) Codes[sc] = static_cast<int16_t>(VirtualKey(sc));
  Codes[ScreenshotScancode] = ScreenshotMark;
  for (const TKeyChoice& c : choices) {
    if (!InRange(c.Scancode)) continue;
    Codes[c.Scancode] = c.Action == TKeyAction::Screenshot ? ScreenshotMark : ActionCode(c.Action);
  }
}
