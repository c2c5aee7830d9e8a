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
// A repeat of a key this soon after its press is a press of its own (IsPress).
constexpr uint32_t QuickRepeatMs = 50;

// Whether a joystick may be attached. On Linux the kernel's list of input devices tells, and
// SDL's joystick support (the device manager's library, the watch for new devices: about a third
// of a megabyte) starts only once the list names one; the list is read again only when the
// device nodes have changed (TJoystickLook). Where the list cannot be read, or on other systems,
// SDL looks itself.
bool JoystickMayBeThere(TJoystickLook& look) {
#if defined(__linux__)
  return look.MayBeThere(ChangeMarkOf(InputDeviceFolder), [] {
    try {
      const std::vector<uint8_t> list = ReadWholeFile(InputDeviceList, 1u << 20, true);
      return ListsJoystick(std::string_view(reinterpret_cast<const char*>(list.data()), list.size()),
                           KernelWordBits);
    } catch (const std::exception&) {
      return true;
    }
  });
#else
  (void)look;
  return true;
#endif
}

// The left (0) or right (1) button of an SDL button number, or -1.
int MouseSlot(uint8_t button) { return button == SDL_BUTTON_LEFT ? 0 : button == SDL_BUTTON_RIGHT ? 1 : -1; }

}  // namespace

// The pad's buttons are numbered as SDL numbers a game controller's.
static_assert(SDL_CONTROLLER_BUTTON_A == PadA && SDL_CONTROLLER_BUTTON_BACK == PadBack &&
              SDL_CONTROLLER_BUTTON_START == PadStart &&
              SDL_CONTROLLER_BUTTON_RIGHTSHOULDER == PadRightShoulder &&
              SDL_CONTROLLER_BUTTON_DPAD_UP == PadDpUp && SDL_CONTROLLER_BUTTON_DPAD_RIGHT == PadDpRight);

void TWindowInput::CloseJoystick() {
  if (Controller) SDL_GameControllerClose(Controller);
  if (Joystick) SDL_JoystickClose(Joystick);
  Controller = nullptr;
  Joystick = nullptr;
}

void TWindowInput::SystemKey(bool press, uint32_t code) {
  SystemKeysTold = true;
  ReleaseSwallowed = press && ReleaseUnread && ReleasedCode == code;
  ReleaseUnread = !press;
  ReleasedCode = code;
}

bool TWindowInput::KeyDown(const SDL_KeyboardEvent& k) {
  const int sc = k.keysym.scancode;
  const bool press = IsPress(k);
  ReleaseSwallowed = false;
  // Ctrl+Q by the letter the layout puts on the key, as the player reads it.
  if (k.keysym.sym == SDLK_q && (k.keysym.mod & KMOD_CTRL) != 0) {
    if (press) ++QuitRequests;
    return false;
  }
  if (SystemKeyOf(VirtualKey(sc), (k.keysym.mod & KMOD_ALT) != 0) == TSystemKey::Fullscreen) return press;
  if (Keys.Screenshot(sc)) {
    if (press) ++ScreenshotRequests;
    return false;
  }
  if (sc < 0 || sc >= SDL_NUM_SCANCODES) return false;
  if (press && Keys.Code(sc) > 0)
    QueuePress({Keys.Code(sc), (k.keysym.mod & KMOD_CTRL) != 0, (k.keysym.mod & KMOD_SHIFT) != 0, -1});
  // Listed once: a key is listed from its press until a reading finds it up.
  if (!Held[sc] && !PressedSinceRead[sc] && DownCount < std::size(Down))
    Down[DownCount++] = static_cast<uint16_t>(sc);
  Held[sc] = true;
  PressedSinceRead[sc] = true;
  return false;
}

// SDL on X11 takes a release and a press of the same key that come within a couple of
// milliseconds for the key's auto-repeat, and reports the press as a repeat without the release
// (xdotool's quickest presses come so). Where the system's own events tell of the release, such
// a repeat is a press. Elsewhere a repeat soon after the key's last press is taken for a press
// of its own (a keyboard's auto-repeat starts far later); SDL's times are those of its reading,
// so a program held up between two readings may take a quick press for a repeat there.
bool TWindowInput::IsPress(const SDL_KeyboardEvent& k) {
  if (SystemKeysTold) return !k.repeat || ReleaseSwallowed;
  const int sc = k.keysym.scancode;
  if (sc < 0 || sc >= SDL_NUM_SCANCODES) return !k.repeat;
  if (k.repeat && k.timestamp - PressedAt[sc] >= QuickRepeatMs) return false;
  PressedAt[sc] = k.timestamp;
  return true;
}

void TWindowInput::KeyUp(const SDL_KeyboardEvent& k) {
  ReleaseUnread = false;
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
  Pad.Hold(keys);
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

void TWindowInput::QueuePress(const TKeyPress& press) {
  if (PressCount == std::size(Presses)) return;
  Presses[(PressHead + PressCount++) % std::size(Presses)] = press;
}

bool TWindowInput::TakeKeyPress(TKeyPress& press) {
  if (PressCount == 0) return false;
  press = Presses[PressHead];
  PressHead = (PressHead + 1) % std::size(Presses);
  --PressCount;
  return true;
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

// The subsystem starts with the first look after the first picture that finds a joystick may
// be there (JoystickMayBeThere); an open pad or joystick is read once per frame, a new one looked
// for once a second. A pad unplugged holds nothing from then on.
void TWindowInput::PollJoystick(bool pictureShown) {
  JoystickX = 0;
  TPadState pad;
  if (pictureShown) ReadDevices(pad);
  Pad.Update(
      pad, [this](const TKeyPress& p) { QueuePress(p); }, ScreenshotRequests);
}

void TWindowInput::ReadDevices(TPadState& pad) {
  if (!Controller && !Joystick) {
    const uint64_t now = SDL_GetTicks64();
    if (now < NextJoystickLook) return;
    NextJoystickLook = now + JoystickLookMs;
    if (!JoystickUp && !StartJoysticks()) return;
  }
  SDL_GameControllerUpdate();
  if (Controller && !SDL_GameControllerGetAttached(Controller)) CloseJoystick();
  if (Joystick && !SDL_JoystickGetAttached(Joystick)) CloseJoystick();
  if (!Controller && !Joystick) OpenFirstDevice();
  if (Controller) {
    pad.Attached = true;
    for (int b = 0; b < PadButtons; ++b)
      pad.Buttons[b] = SDL_GameControllerGetButton(Controller, static_cast<SDL_GameControllerButton>(b)) != 0;
    const int32_t raw = SDL_GameControllerGetAxis(Controller, SDL_CONTROLLER_AXIS_LEFTX);
    pad.StickX = std::clamp(raw * 1000 / 32767, -1000, 1000);
  } else if (Joystick) {
    const int32_t raw = SDL_JoystickGetAxis(Joystick, 0);
    JoystickX = std::clamp(raw * 1000 / 32767, -1000, 1000);
  }
}

bool TWindowInput::StartJoysticks() {
  // Started already (a test's virtual pad does): used as it is.
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
    // Once the subsystem has failed to start, the device list is not read again.
    if (JoystickFailed || !JoystickMayBeThere(DeviceLook)) return false;
    // A missing subsystem only means: no pad, no joystick.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      JoystickFailed = true;
      return false;
    }
  }
  JoystickUp = true;
  // Without events the pads never wake the loop.
  SDL_JoystickEventState(SDL_IGNORE);
  SDL_GameControllerEventState(SDL_IGNORE);
  return true;
}

// The first game controller SDL knows, else the first joystick: a joystick SDL has no mapping
// for steers by its axis, as joysticks always did.
void TWindowInput::OpenFirstDevice() {
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n && !Controller; ++i)
    if (SDL_IsGameController(i)) Controller = SDL_GameControllerOpen(i);
  if (!Controller && n > 0) Joystick = SDL_JoystickOpen(0);
}
