// The window's input on SDL2: the keys (as virtual-key codes), the mouse, the joystick, and the
// system keys of SystemKeys.h as they arrive. Only the window's own files include this header.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "platform/ClientArea.h"
#include "platform/Input.h"
#include "platform/KeyMap.h"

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
  // A key went down: true when it asks the window to switch fullscreen. The screenshot key and
  // Ctrl+Q are counted here; every other key (the sound key too) goes into the next snapshot.
  bool KeyDown(const SDL_KeyboardEvent& k);
  void KeyUp(const SDL_KeyboardEvent& k);
  // x, y in window pixels.
  void MouseMoved(int32_t x, int32_t y);
  void MouseButton(const SDL_MouseButtonEvent& b, bool down);
  void MouseLeft();
  // Everything reads as released (the focus went away, an error box had it).
  void ReleaseAll();

  // A new pass of the loop: the joystick may be read again.
  void NewPass() { JoystickRead = false; }
  // The keys held or pressed since the last reading, and the joystick's X axis. The joystick is
  // looked at only once a picture was shown (pictureShown).
  void Read(TKeyboard& keys, TJoystick& joy, bool pictureShown);
  // The mouse in display pixels, for the client area placed as layout has it.
  void ReadMouse(TMouse& mouse, const TLayout& layout);
  // True once for each press of the screenshot key since the last call.
  bool TakeScreenshotRequest();
  // True once for each press of Ctrl+Q since the last call.
  bool TakeQuitRequest();

 private:
  void PollJoystick(bool pictureShown);

  bool Held[SDL_NUM_SCANCODES] = {};
  bool PressedSinceRead[SDL_NUM_SCANCODES] = {};
  // The keys held or pressed since the last reading.
  uint16_t Down[SDL_NUM_SCANCODES] = {};
  size_t DownCount = 0;
  int ScreenshotRequests = 0, QuitRequests = 0;
  TKeyMap Keys;
  int32_t MouseX = -1, MouseY = -1;
  bool MouseHeld[2] = {}, MouseClicked[2] = {};
  SDL_Joystick* Joystick = nullptr;
  bool JoystickUp = false, JoystickFailed = false, JoystickRead = false;
  int32_t JoystickX = 0;
  uint64_t NextJoystickLook = 0;
};
