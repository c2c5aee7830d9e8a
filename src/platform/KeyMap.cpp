// The keyboard's physical keys as the game knows them: Windows virtual-key codes, and the keys
// of the player's own.
#include "platform/KeyMap.h"

#include <SDL.h>

#include "platform/SystemKeys.h"

namespace {

// The virtual-key code the rules read for each command (the screenshot is the application's).
constexpr int16_t ActionCodes[KeyActionCount] = {37, 39, 32, 80, 107, 109, 27, 0};

}  // namespace

// Checks run from cheapest to strictest, and both failures are negative, so a caller can tell a
// usable key by its sign. F12 passes the system-key check because the key map itself handles the
// screenshot, which leaves the player free to give F12 another command.
int ScancodeOfKeyName(const std::string& name) {
  if (name.empty()) return -1;
  // SDL knows the names of scancodes in any case; it answers UNKNOWN for the rest.
  const SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
  // The upper bound keeps every scancode returned here a valid index into the key map's table.
  if (sc == SDL_SCANCODE_UNKNOWN || sc >= TKeyMap::Scancodes) return -1;
  // Fullscreen and the sound keep their keys whatever the game's keys are.
  if (SystemKeyOf(VirtualKey(sc), false) != TSystemKey::None && sc != SDL_SCANCODE_F12) return ReservedKey;
  return static_cast<int>(sc);
}

// An out-of-range scancode, including -1 and ReservedKey, gives an empty name and never reaches
// SDL.
std::string KeyNameOfScancode(int scancode) {
  if (scancode < 0 || scancode >= TKeyMap::Scancodes) return "";
  return SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
}

// Fills the table in layers, each overwriting the one before: the keys' own codes, then F12, then
// the player's choices. When two choices name the same scancode, the later one wins.
TKeyMap::TKeyMap(const std::vector<TKeyChoice>& choices) {
  for (int sc = 0; sc < Scancodes; ++sc) Codes[sc] = static_cast<int16_t>(VirtualKey(sc));
  // Replaces F12's own code, 123, with a negative mark that no virtual-key code can equal. It
  // comes before the choices so that one of them can still take F12 over.
  Codes[SDL_SCANCODE_F12] = ScreenshotMark;
  for (const TKeyChoice& c : choices) {
    if (!InRange(c.Scancode)) continue;
    // With Left put on the A key, the entry for A changes from 65 to 37. Screenshot needs the mark
    // because its entry in ActionCodes is 0, which would leave the key dead.
    Codes[c.Scancode] =
        c.Action == TKeyAction::Screenshot ? ScreenshotMark : ActionCodes[static_cast<int>(c.Action)];
  }
}

int VirtualKey(int scancode) {
  const auto sc = static_cast<SDL_Scancode>(scancode);
  // Letters are consecutive in both numberings, so the offset carries over: M is 12 after A,
  // giving 65 + 12 = 77.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  // Zero is left to the switch because SDL places it after 9, while its character code comes
  // before that of 1. The keypad digits below are split the same way.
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
    // Left and right modifiers share one code, so the rules cannot tell them apart.
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return 16;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return 17;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return 18;
    case SDL_SCANCODE_LGUI: return 91;
    case SDL_SCANCODE_RGUI: return 92;
    case SDL_SCANCODE_APPLICATION: return 93;
    // Code() reports 0 as no key.
    default: return 0;
  }
}
