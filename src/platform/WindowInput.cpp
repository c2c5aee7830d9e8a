// The window's keys, mouse and joystick on SDL2.
#include "platform/WindowInput.h"

#include <algorithm>
#include <iterator>

#include "base/Files.h"
#include "platform/InputDevices.h"
#include "platform/KeyMap.h"
#include "platform/SystemKeys.h"

namespace {

// How often to look for a joystick while none is open.
constexpr uint64_t JoystickLookMs = 1000;

// Whether a joystick may be attached. On Linux the kernel's list of input devices tells, and
// SDL's joystick support (the device manager's library, the watch for new devices: about a third
// of a megabyte) starts only once the list names one; where the list cannot be read, or on other
// systems, SDL looks itself.
bool JoystickMayBeThere() {
#if defined(__linux__)
  try {
    const std::vector<uint8_t> list = ReadWholeFile(InputDeviceList, 1u << 20, true);
    return ListsJoystick(std::string_view(reinterpret_cast<const char*>(list.data()), list.size()),
                         KernelWordBits);
  } catch (const std::exception&) {
    return true;
  }
#else
  return true;
#endif
}

// The left (0) or right (1) button of an SDL button number, or -1.
int MouseSlot(uint8_t button) { return button == SDL_BUTTON_LEFT ? 0 : button == SDL_BUTTON_RIGHT ? 1 : -1; }

}  // namespace

void TWindowInput::CloseJoystick() {
  if (Joystick) SDL_JoystickClose(Joystick);
  Joystick = nullptr;
}

bool TWindowInput::KeyDown(const SDL_KeyboardEvent& k) {
  const int sc = k.keysym.scancode;
  // Ctrl+Q by the letter the layout puts on the key, as the player reads it.
  if (k.keysym.sym == SDLK_q && (k.keysym.mod & KMOD_CTRL) != 0) {
    if (!k.repeat) ++QuitRequests;
    return false;
  }
  if (SystemKeyOf(VirtualKey(sc), (k.keysym.mod & KMOD_ALT) != 0) == TSystemKey::Fullscreen) return !k.repeat;
  if (Keys.Screenshot(sc)) {
    if (!k.repeat) ++ScreenshotRequests;
    return false;
  }
  if (sc < 0 || sc >= SDL_NUM_SCANCODES) return false;
  // Listed once: a key is listed from its press until a reading finds it up.
  if (!Held[sc] && !PressedSinceRead[sc] && DownCount < std::size(Down))
    Down[DownCount++] = static_cast<uint16_t>(sc);
  Held[sc] = true;
  PressedSinceRead[sc] = true;
  return false;
}

void TWindowInput::KeyUp(const SDL_KeyboardEvent& k) {
  const int sc = k.keysym.scancode;
  if (sc < 0 || sc >= SDL_NUM_SCANCODES || Keys.Screenshot(sc)) return;
  Held[sc] = false;
}

void TWindowInput::MouseMoved(int32_t x, int32_t y) {
  MouseX = x;
  MouseY = y;
}

void TWindowInput::MouseButton(const SDL_MouseButtonEvent& b, bool down) {
  MouseX = b.x;
  MouseY = b.y;
  const int slot = MouseSlot(b.button);
  if (slot < 0) return;
  MouseHeld[slot] = down;
  if (down) MouseClicked[slot] = true;
}

void TWindowInput::MouseLeft() { MouseX = MouseY = -1; }

void TWindowInput::ReleaseAll() {
  std::fill(std::begin(Held), std::end(Held), false);
  std::fill(std::begin(PressedSinceRead), std::end(PressedSinceRead), false);
  DownCount = 0;
  MouseHeld[0] = MouseHeld[1] = MouseClicked[0] = MouseClicked[1] = false;
}

void TWindowInput::Read(TKeyboard& keys, TJoystick& joy, bool pictureShown) {
  for (bool& k : keys.Snapshot) k = false;
  // Only the keys that went down since they were last seen up need a look.
  size_t kept = 0;
  for (size_t i = 0; i < DownCount; ++i) {
    const int sc = Down[i];
    if (!Held[sc] && !PressedSinceRead[sc]) continue;  // released since it was seen down
    const int vk = Keys.Code(sc);
    if (vk > 0 && vk < 256) keys.Snapshot[vk] = true;
    // A key that went down and up again between two readings is seen down once.
    PressedSinceRead[sc] = false;
    if (Held[sc]) Down[kept++] = static_cast<uint16_t>(sc);
  }
  DownCount = kept;
  if (!JoystickRead) {
    JoystickRead = true;
    PollJoystick(pictureShown);
  }
  joy.X = JoystickX;
}

void TWindowInput::ReadMouse(TMouse& mouse, const TLayout& layout) {
  // Window pixels to display pixels: the display stands at the layout's corner, each display
  // pixel a Scale x Scale block. Beside it (left of or above it, in fullscreen) the position
  // lies outside the display, rounded down; outside the window it is -1, -1.
  const int s = layout.Scale > 0 ? layout.Scale : 1;
  const auto toDisplay = [s](int32_t v) { return v >= 0 ? v / s : -((-v + s - 1) / s); };
  mouse.InWindow = MouseX >= 0 && MouseY >= 0;
  mouse.X = mouse.InWindow ? toDisplay(MouseX - layout.Left) : -1;
  mouse.Y = mouse.InWindow ? toDisplay(MouseY - layout.Top) : -1;
  mouse.Left = MouseHeld[0] || MouseClicked[0];
  mouse.Right = MouseHeld[1] || MouseClicked[1];
  // A click between two readings is seen down once, like a key.
  MouseClicked[0] = MouseClicked[1] = false;
}

bool TWindowInput::TakeScreenshotRequest() {
  if (ScreenshotRequests == 0) return false;
  --ScreenshotRequests;
  return true;
}

bool TWindowInput::TakeQuitRequest() {
  if (QuitRequests == 0) return false;
  --QuitRequests;
  return true;
}

// The joystick subsystem starts with the first look after the first picture that finds a
// joystick may be there (JoystickMayBeThere); an open joystick is read once per frame, a new one
// looked for once a second.
void TWindowInput::PollJoystick(bool pictureShown) {
  JoystickX = 0;
  if (!pictureShown) return;
  const uint64_t now = SDL_GetTicks64();
  if (!Joystick) {
    if (now < NextJoystickLook) return;
    NextJoystickLook = now + JoystickLookMs;
    if (!JoystickUp) {
      // Once the subsystem has failed to start, the device list is not read again.
      if (JoystickFailed || !JoystickMayBeThere()) return;
      // A missing joystick subsystem only means: no joystick.
      if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        JoystickFailed = true;
        return;
      }
      JoystickUp = true;
      // Without events the joystick never wakes the loop.
      SDL_JoystickEventState(SDL_IGNORE);
    }
  }
  SDL_JoystickUpdate();
  if (Joystick && !SDL_JoystickGetAttached(Joystick)) {
    SDL_JoystickClose(Joystick);
    Joystick = nullptr;
  }
  if (!Joystick && SDL_NumJoysticks() > 0) Joystick = SDL_JoystickOpen(0);
  if (Joystick) {
    const int32_t raw = SDL_JoystickGetAxis(Joystick, 0);
    JoystickX = std::clamp(raw * 1000 / 32767, -1000, 1000);
  }
}
