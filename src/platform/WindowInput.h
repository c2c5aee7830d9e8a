// The window's input on SDL2: the keys (as virtual-key codes), the mouse, the joystick, and the
// system keys of SystemKeys.h as they arrive. Only the window's own files include this header.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "platform/ClientArea.h"
#include "platform/Input.h"
#include "platform/InputDevices.h"
#include "platform/KeyMap.h"
#include "platform/Pad.h"

class TWindowInput {
 public:
  TWindowInput() = default;
  TWindowInput(const TWindowInput&) = delete;
  TWindowInput& operator=(const TWindowInput&) = delete;
  ~TWindowInput() { CloseJoystick(); }
  // Before SDL goes.
  void CloseJoystick();

  // What each key gives the game (the player's keys).
  void SetKeys(const TKeyMap& keys) { Keys = keys; }
  // What each button of a pad gives the game.
  void SetPad(const TPadMap& pad) { Pad.SetMap(pad); }
  // A key went down: true when it asks the window to switch fullscreen. The screenshot key and
  // Ctrl+Q are counted here; every other key (the sound key too) goes into the next snapshot.
  bool KeyDown(const SDL_KeyboardEvent& k);
  void KeyUp(const SDL_KeyboardEvent& k);
  // The window system's own key event (X11's, by its key code), told before SDL's reading of it.
  // SDL on X11 swallows a key's release that comes within a couple of milliseconds of its next
  // press, taking the two for the key's auto-repeat, and reports the press as a repeat (xdotool's
  // quickest presses come so): told of the releases, the input knows such a repeat for a press
  // of its own, however late the program reads it. Where nothing tells, a repeat within 50 ms
  // of the key's last press is taken for one.
  void SystemKey(bool press, uint32_t code);
  // x, y in window pixels.
  void MouseMoved(int32_t x, int32_t y);
  void MouseButton(const SDL_MouseButtonEvent& b, bool down);
  void MouseLeft();
  // Everything reads as released (the focus went away, an error box had it).
  void ReleaseAll();

  // A new pass of the loop: the joystick may be read again.
  void NewPass() { JoystickRead = false; }
  // The keys held or pressed since the last reading (a pad's buttons as keys too), and a plain
  // joystick's X axis. Pads and joysticks are looked at only once a picture was shown
  // (pictureShown): a game controller SDL knows is read as a pad (Pad.h), any other joystick by
  // its first axis.
  void Read(TKeyboard& keys, TJoystick& joy, bool pictureShown);
  // The mouse in display pixels, for the client area placed as layout has it.
  void ReadMouse(TMouse& mouse, const TLayout& layout);
  // The presses in the order they came (KeyDown, the pad's buttons); false when none is left.
  bool TakeKeyPress(TKeyPress& press);
  // True once for each press of the screenshot key since the last call.
  bool TakeScreenshotRequest();
  // True once for each press of Ctrl+Q since the last call.
  bool TakeQuitRequest();

 private:
  void PollJoystick(bool pictureShown);
  void ReadDevices(TPadState& pad);
  bool StartJoysticks();
  void OpenFirstDevice();
  void QueuePress(const TKeyPress& press);
  // Whether a key that went down is a press (not the key's auto-repeat).
  bool IsPress(const SDL_KeyboardEvent& k);

  bool Held[SDL_NUM_SCANCODES] = {};
  bool PressedSinceRead[SDL_NUM_SCANCODES] = {};
  uint32_t PressedAt[SDL_NUM_SCANCODES] = {};  // SDL's time of each key's last press
  // SystemKey's: whether it tells at all, the code of a release it told of that KeyUp has not
  // followed yet, and whether the next KeyDown is a press after a release SDL swallowed.
  bool SystemKeysTold = false, ReleaseUnread = false, ReleaseSwallowed = false;
  uint32_t ReleasedCode = 0;
  // The keys held or pressed since the last reading.
  uint16_t Down[SDL_NUM_SCANCODES] = {};
  size_t DownCount = 0;
  int ScreenshotRequests = 0, QuitRequests = 0;
  // The presses not yet taken: a ring, the oldest at PressHead. More than a reader would leave
  // waiting between two frames; when it is full the newest are dropped.
  TKeyPress Presses[64];
  size_t PressHead = 0, PressCount = 0;
  TKeyMap Keys;
  int32_t MouseX = -1, MouseY = -1;
  bool MouseHeld[2] = {}, MouseClicked[2] = {};
  SDL_GameController* Controller = nullptr;
  SDL_Joystick* Joystick = nullptr;
  TPadReader Pad;
  bool JoystickUp = false, JoystickFailed = false, JoystickRead = false;
  int32_t JoystickX = 0;
  uint64_t NextJoystickLook = 0;
  TJoystickLook DeviceLook;
};
