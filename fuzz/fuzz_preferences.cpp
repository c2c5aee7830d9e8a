// The preferences reader: the input is the text of zolbarix.conf. Whatever it holds, every value
// stays within what the options allow, a key given twice is kept once, and each warning names
// its line, but the one that counts the warnings past the first few.
#include <set>

#include "World.h"
#include "shell/Preferences.h"

namespace {
// Key names as the window's lookup would give them: one letter is a key, F11 the window's own.
int KeyOf(const std::string& name) {
  if (name == "F11") return ReservedKey;
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return 4 + (name[0] - 'A');
  return -1;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TOptions o;
  std::vector<std::string> warnings;
  ApplyPreferences(std::string_view(reinterpret_cast<const char*>(data), size), o, KeyOf, warnings);
  if (o.Volume < 0 || o.Volume > 100) zxfuzz::Broken("volume out of 0..100");
  if (o.Scale < 0 || o.Scale > MaxOptionScale) zxfuzz::Broken("scale out of 0..8");
  if (o.VolumeGiven) zxfuzz::Broken("the file counts as a --volume given");
  std::set<int> keys;
  for (const TKeyChoice& k : o.Keys) {
    if (k.Scancode < 4 || k.Scancode >= 4 + 26) zxfuzz::Broken("a key no name gave");
    if (!keys.insert(k.Scancode).second) zxfuzz::Broken("a key kept for two commands");
  }
  zxfuzz::CheckPreferenceWarnings(warnings);
  return 0;
}
