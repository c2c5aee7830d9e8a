// The player's own keys in the browser build: there are none yet. The page maps the keyboard's
// keys to the game's virtual-key codes itself (web/page.js); the names of SDL's scancodes, which
// the preferences use, are not there without SDL, so no key name is known and every key keeps
// its own code.
#include "platform/KeyMap.h"

int ScancodeOfKeyName(const std::string& /*name*/) { return -1; }

std::string NearestKeyNames(const std::string& /*name*/) { return ""; }

std::string KeyNameOfScancode(int /*scancode*/) { return ""; }

TKeyMap::TKeyMap(const std::vector<TKeyChoice>& /*choices*/) {}
