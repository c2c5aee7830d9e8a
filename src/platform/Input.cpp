// Keyboard, joystick and mouse snapshots and the left and right states.
#include "platform/Platform.h"

void TOffscreenBackend::ReadInput(TKeyboard& keys, TJoystick& joy) {
  for (int vk = 0; vk < 256; ++vk) keys.Snapshot[vk] = Keys[vk];
  joy.X = JoystickX;
}

void TDXInput::Update() {
  if (!App.Active()) {
    // Without the focus every key and every state reads as released.
    for (bool& k : Keyboard.Snapshot) k = false;
    Joystick.X = 0;
    return;
  }
  App.Backend().ReadInput(Keyboard, Joystick);
}

void TDXInput::UpdateMouse() {
  if (!App.Active()) {
    Mouse = TMouse{};
    return;
  }
  App.Backend().ReadMouse(Mouse);
}

bool TDXInput::Left() const {
  return Keyboard.Keys(72) || Keyboard.Keys(37) || Keyboard.Keys(100) ||
         Joystick.X < -TJoystick::DeadZone;
}

bool TDXInput::Right() const {
  return Keyboard.Keys(76) || Keyboard.Keys(39) || Keyboard.Keys(102) ||
         Joystick.X > TJoystick::DeadZone;
}
