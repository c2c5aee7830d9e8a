// Keyboard, joystick and mouse snapshots, and the left and right states the game binds.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/SystemKeys.h"

class TKeyboard {
 public:
  // True when the key with this virtual-key code was down in the last snapshot; codes outside
  // 1..255 read as up.
  bool Keys(int32_t vk) const { return vk >= 1 && vk <= 255 && Snapshot[vk]; }
  bool Snapshot[256] = {};
};

class TJoystick {
 public:
  // X axis in -1000..1000 from the last snapshot; 0 when there is no joystick.
  int32_t X = 0;
  // Half of the travel on either side of the centre is dead.
  static constexpr int32_t DeadZone = 500;
};

// The mouse: the pointer's position in display pixels (-1, -1 when it is not over the window)
// and the two buttons, down when held now or pressed since the previous reading. Over the window
// but beside the display (the black around it in fullscreen) the position lies outside
// 0..639 x 0..399, and may be negative; InWindow tells the two apart.
struct TMouse {
  int32_t X = -1, Y = -1;
  bool Left = false, Right = false;
  bool InWindow = false;
};

// One press of a key (or of a pad's button) as the window reported it, however short: the
// virtual-key code it gives, the modifiers held with it, and the pad button that gave it (-1 for
// a key; PadButton numbers, Pad.h).
struct TKeyPress {
  int32_t Code = 0;
  bool Ctrl = false, Shift = false;
  int32_t PadButton = -1;
  bool operator==(const TKeyPress&) const = default;
};

// The virtual-key codes mouse steering gives the game: the arrows and Space.
constexpr int32_t SteerLeftCode = 37, SteerRightCode = 39, SteerFireCode = 32;

// Where the snapshots come from: the application, which reads the machine and answers its own
// keys (SystemKeys.h) before the snapshot is taken, so those never reach it.
class TInputSource {
 public:
  // The keys and the joystick as the game may see them, and the presses reported since the last
  // reading, in order; false, every key and state released and the presses dropped, while the
  // application is inactive. The sound key's presses are the application's unless keepSoundKey
  // (the editor, where M may be a letter).
  virtual bool ReadInput(TKeyboard& keyboard, TJoystick& joystick, std::vector<TKeyPress>& presses,
                         bool keepSoundKey) = 0;
  // The mouse; released while the application is inactive.
  virtual void ReadMouse(TMouse& mouse) = 0;
  virtual ~TInputSource() = default;
};

// Mouse steering: what the pointer steers, its centre and its step, which the game sets before
// each snapshot it takes.
struct TSteering {
  bool On = false;
  int32_t Centre = 0;
  int32_t Step = 1;
};

// A key goes one way: the backend reads it, the application answers its own keys, the snapshot
// turns the pointer into keys when steering, OnSnapshot sees it (a replay), the rules read it.
class TDXInput {
 public:
  explicit TDXInput(TInputSource& source) : Source(source) {}
  TKeyboard Keyboard;
  TJoystick Joystick;
  TMouse Mouse;
  // Takes one snapshot of the keyboard and the joystick, and the presses reported since the last
  // one (Presses). While the application is inactive every key and state reads as released and
  // the presses are dropped. Each press of the sound key (M) turns the sound off or on, unless
  // TakesPresses: then it stays in Presses for whoever reads them (the editor, where M may be a
  // letter). The game's snapshot never holds M.
  void Update();
  std::vector<TKeyPress> Presses;
  bool TakesPresses = false;
  // Takes one snapshot of the mouse (only the level editor asks); released while inactive.
  void UpdateMouse();
  // The keys bound to the left and right states, by virtual-key code; the game binds them.
  std::vector<int32_t> LeftKeys, RightKeys;
  // Left: one of LeftKeys down, or the joystick left of its dead zone.
  bool Left() const;
  // Right: one of RightKeys down, or the joystick right of its dead zone.
  bool Right() const;
  // Mouse steering, when on: each snapshot then holds the left or right arrow while the pointer
  // lies at least one step to that side of the centre, and Space while the left button is down,
  // as if those keys were held; a pointer outside the window holds neither. The snapshot then
  // goes on as any other, so the game and a replay see keys only.
  TSteering Steering;
  // Sees every snapshot once it is taken and may change it (a replay records or replaces it).
  std::function<void(TKeyboard&, TJoystick&)> OnSnapshot;

 private:
  void Steer();
  TInputSource& Source;
};
