// The keys the game knows, without SDL: the virtual-key code of each scancode and SDL's name of
// it, for the page, which has no SDL; and the reading of a key name that the window and the page
// share, over whichever names the platform gives its keys. Only the platform's key files include
// this header.
#pragma once

#include <string>

// SDL's name of the key with this scancode when the game has a code for it ("Keypad 4", "Left");
// "" for any other key, and for the one key SDL leaves unnamed (the extra backslash key of some
// keyboards).
std::string KnownKeyName(int scancode);

// The name of each scancode as a platform knows its keys ("" for a key without one).
using TKeyNamer = std::string (*)(int scancode);

// ScancodeOfKeyName (KeyMap.h) over the names the namer gives.
int ScancodeOfKeyNameIn(const std::string& name, TKeyNamer nameOf);
// NearestKeyNames (KeyMap.h) among the names the namer gives to the keys the game has codes for.
std::string NearestKeyNamesIn(const std::string& name, TKeyNamer nameOf);
