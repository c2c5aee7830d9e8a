// Keyboard, joystick and mouse snapshots and the left and right states.
#include "platform/Input.h"

#include "platform/Application.h"

void TDXInput::Update() {
  if (!App.Active()) {
    // Without the focus every key and every state reads as released.
    for (bool& k : Keyboard.Snapshot) k = false;
    Joystick.X = 0;
    Presses.clear();
    TKeyPress dropped;
    while (App.Backend().TakeKeyPress(dropped)) {
    }
  } else {
    App.Backend().ReadInput(Keyboard, Joystick);
    Presses.clear();
    TKeyPress p;
    while (App.Backend().TakeKeyPress(p)) {
      // The sound key (SystemKeys.h) switches the sound at each press; the game never sees it.
      if (p.Code == SoundKeyCode && !TakesPresses) App.ToggleSound();
      else Presses.push_back(p);
    }
    Keyboard.Snapshot[SoundKeyCode] = false;
    if (SteerTarget) Steer();
  }
  if (OnSnapshot) OnSnapshot(Keyboard, Joystick);
}

void TDXInput::Steer() {
  App.Backend().ReadMouse(Mouse);
  if (!Mouse.InWindow) return;
  int32_t centre = 0, step = 1;
  SteerTarget(centre, step);
  // One more step towards the pointer would not pass it.
  if (Mouse.X >= centre + step) Keyboard.Snapshot[SteerRightCode] = true;
  else if (Mouse.X <= centre - step) Keyboard.Snapshot[SteerLeftCode] = true;
  if (Mouse.Left) Keyboard.Snapshot[SteerFireCode] = true;
}

void TDXInput::UpdateMouse() {
  if (!App.Active()) {
    Mouse = TMouse{};
    return;
  }
  App.Backend().ReadMouse(Mouse);
}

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
