// The page's names of the keys: there is no SDL in the browser build, so the game's own table of
// SDL's names (KeyTable.cpp) names them, and the preferences and the options screen read and
// write the same names as the window's.
#include "platform/KeyMap.h"
#include "platform/KeyTable.h"

int ScancodeOfKeyName(const std::string& name) { return ScancodeOfKeyNameIn(name, KnownKeyName); }

std::string NearestKeyNames(const std::string& name) { return NearestKeyNamesIn(name, KnownKeyName); }

std::string KeyNameOfScancode(int scancode) { return KnownKeyName(scancode); }
