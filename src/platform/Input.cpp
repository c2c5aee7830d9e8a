// Keyboard, joystick and mouse snapshots and the left and right states.
#include "platform/Input.h"

void TDXInput::Update() {
  if (Source.ReadInput(Keyboard, Joystick, Presses, TakesPresses) && Steering.On) Steer();
  if (OnSnapshot) OnSnapshot(Keyboard, Joystick);
}

void TDXInput::Steer() {
  Source.ReadMouse(Mouse);
  if (!Mouse.InWindow) return;
  const int32_t centre = Steering.Centre, step = Steering.Step;
  // One more step towards the pointer would not pass it.
  if (Mouse.X >= centre + step) Keyboard.Snapshot[SteerRightCode] = true;
  else if (Mouse.X <= centre - step) Keyboard.Snapshot[SteerLeftCode] = true;
  if (Mouse.Left) Keyboard.Snapshot[SteerFireCode] = true;
}

void TDXInput::UpdateMouse() { Source.ReadMouse(Mouse); }

bool TDXInput::Left() const {
  for (int32_t vk : LeftKeys)
    if (Keyboard.Keys(vk)) return true;
  return Joystick.X < -TJoystick::DeadZone;
}

bool TDXInput::Right() const {
  for (int32_t vk : RightKeys)
    if (Keyboard.Keys(vk)) return true;
  return Joystick.X > TJoystick::DeadZone;
}
