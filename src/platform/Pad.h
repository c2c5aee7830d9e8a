// Game pads as the game knows them: the buttons by SDL's names and numbers, what each gives the
// game (the virtual-key codes the rules read for its command, as the player's keys do), and the
// reader that turns a pad's state into held keys and presses. No SDL type crosses here: the
// window reads the pad through SDL's game controllers, the page through the browser's Gamepad
// API, the off-screen platform from a script, and all three hand the state to TPadReader.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/KeyMap.h"

// The buttons in SDL's order (SDL_GameControllerButton), under SDL's names.
constexpr int PadA = 0, PadB = 1, PadX = 2, PadY = 3, PadBack = 4, PadGuide = 5, PadStart = 6,
              PadLeftStick = 7, PadRightStick = 8, PadLeftShoulder = 9, PadRightShoulder = 10, PadDpUp = 11,
              PadDpDown = 12, PadDpLeft = 13, PadDpRight = 14;
constexpr int PadButtons = 15;
// SDL's name of the button ("a", "start", "dpleft", ...); empty outside 0..PadButtons-1.
std::string PadButtonName(int button);
// The button of a name: SDL's names in any case, with or without blanks, '_' or '-' ("DP Left",
// "dpad_left"), and a few common spellings (lb, rb, select, l3, r3); -1 for a name no button has.
int PadButtonOfName(const std::string& name);

// One button of the player's: this button does this command.
struct TPadChoice {
  TKeyAction Action;
  int Button;
  bool operator==(const TPadChoice&) const = default;
};

// What each button gives the game: the d-pad the arrows (left and right steer, up and down move
// the editor's cursor), A fire (Space), Start pause (P); the others nothing until the player puts
// a command on them. A command's own buttons stay as they were unless put on another command.
class TPadMap {
 public:
  TPadMap() : TPadMap(std::vector<TPadChoice>{}) {}
  explicit TPadMap(const std::vector<TPadChoice>& choices);
  int Code(int button) const { return InRange(button) && Codes[button] > 0 ? Codes[button] : 0; }
  bool Screenshot(int button) const { return InRange(button) && Codes[button] == ScreenshotMark; }

 private:
  static constexpr int16_t ScreenshotMark = -1;
  static bool InRange(int button) { return button >= 0 && button < PadButtons; }
  std::array<int16_t, PadButtons> Codes{};
};

// A pad as it is now: its buttons and its left stick's X axis in -1000..1000.
struct TPadState {
  bool Attached = false;
  std::array<bool, PadButtons> Buttons{};
  int32_t StickX = 0;
};

// Turns the state of a pad, read once a frame, into keys: what is held gives its codes to every
// snapshot, what went down since the last state is a press (with the pad button that gave it).
// The left stick past its dead zone holds the left or right arrow, and pressing it there is a
// press of the arrow. A pad that is not attached holds nothing.
class TPadReader {
 public:
  static constexpr int32_t StickDeadZone = 350;
  void SetMap(const TPadMap& map) { Map = map; }
  // The pad's new state. Presses go to press in order; each press of the screenshot's button
  // adds one to screenshots.
  template <typename PressFn>
  void Update(const TPadState& now, PressFn&& press, int32_t& screenshots) {
    const TPadState was = Last;
    Last = now.Attached ? now : TPadState{};
    for (int b = 0; b < PadButtons; ++b) {
      if (!Last.Buttons[b] || was.Buttons[b]) continue;
      if (Map.Screenshot(b)) ++screenshots;
      else press(TKeyPress{Map.Code(b), false, false, b});
    }
    const int32_t side = Side(Last.StickX);
    if (side != 0 && side != Side(was.StickX)) press(TKeyPress{side < 0 ? SteerLeftCode : SteerRightCode});
  }
  // Adds the codes of what is held to the snapshot.
  void Hold(TKeyboard& keys) const;

 private:
  static int32_t Side(int32_t x) { return x < -StickDeadZone ? -1 : x > StickDeadZone ? 1 : 0; }
  TPadMap Map;
  TPadState Last;
};
