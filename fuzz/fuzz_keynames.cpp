// The preferences with the window's real key-name lookup (SDL's table of scancode names and the
// game's other spellings, no display needed), and the page's own table of SDL's names beside it:
// the input is the text of zolbarix.conf. Every key
// a name gives has a name of SDL's that gives it back, and a name holding a NUL byte names no key
// (SDL alone would read it up to the NUL).
#include <set>

#include "World.h"
#include "platform/KeyTable.h"
#include "shell/Preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The whole input as one key name.
  const int sc = ScancodeOfKeyName(text);
  if (sc >= 0 && ScancodeOfKeyName(KeyNameOfScancode(sc)) != sc)
    zxfuzz::Broken("a key whose own name gives another");
  if (sc != -1 && text.find('\0') != std::string::npos) zxfuzz::Broken("a name with a NUL taken for a key");
  // The page, without SDL, reads a name as the window does wherever the game has a code for the key.
  const int page = ScancodeOfKeyNameIn(text, KnownKeyName);
  if (page >= 0 && page != sc) zxfuzz::Broken("the page reads a name as another key than the window");
  if (sc >= 0 && !KnownKeyName(sc).empty() && page != sc)
    zxfuzz::Broken("the page misses a key the window names");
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
