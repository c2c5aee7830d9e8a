// The preferences with the window's real key-name lookup (SDL's table of scancode names, no
// display needed): the input is the text of zolbarix.conf. Every key a line gives is one whose
// name SDL gives back as the line wrote it (in any case), and a key name holding a NUL byte or
// anything past its end names no key.
#include <algorithm>
#include <cctype>
#include <set>

#include "World.h"
#include "shell/Preferences.h"

namespace {
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The whole input as one key name.
  const int sc = ScancodeOfKeyName(text);
  if (sc >= 0 && Lower(KeyNameOfScancode(sc)) != Lower(text))
    zxfuzz::Broken("a name taken for another key's");
  if (sc == ReservedKey && text.find('\0') != std::string::npos)
    zxfuzz::Broken("a name with a NUL kept for the window");
  TOptions o;
  std::vector<std::string> warnings;
  ApplyPreferences(text, o, ScancodeOfKeyName, warnings);
  std::set<int> keys;
  for (const TKeyChoice& k : o.Keys) {
    if (k.Scancode < 0 || k.Scancode >= TKeyMap::Scancodes) zxfuzz::Broken("a key out of the map");
    if (KeyNameOfScancode(k.Scancode).empty()) zxfuzz::Broken("a key without a name");
    if (!keys.insert(k.Scancode).second) zxfuzz::Broken("a key kept for two commands");
  }
  zxfuzz::CheckPreferenceWarnings(warnings);
  return 0;
}
