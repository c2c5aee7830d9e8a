// The window's names of the keys: SDL's, of every key SDL names (the game's own table,
// KeyTable.cpp, has the virtual-key codes and reads the names players write).
#include "platform/KeyMap.h"

#include <SDL.h>

#include "platform/KeyTable.h"

namespace {

std::string SdlName(int scancode) {
  if (scancode < 0 || scancode >= TKeyMap::Scancodes) return "";
  return SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
}

}  // namespace

// The scancodes are SDL's own numbers.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_F12 == 69 && SDL_SCANCODE_KP_0 == 98 &&
              SDL_SCANCODE_RGUI == 231);

int ScancodeOfKeyName(const std::string& name) { return ScancodeOfKeyNameIn(name, SdlName); }

std::string NearestKeyNames(const std::string& name) { return NearestKeyNamesIn(name, SdlName); }

std::string KeyNameOfScancode(int scancode) { return SdlName(scancode); }
