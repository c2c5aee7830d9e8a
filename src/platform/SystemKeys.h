// The keys the game never sees, in one list: whatever the game binds, these belong to the window
// and the application. The window answers F11 and Alt+Enter (fullscreen), F12 (a screenshot,
// unless the player's keys put it elsewhere: KeyMap.h) and Ctrl+Q (quit) as the key goes down;
// M's presses reach TDXInput::Update, which switches the sound at each (or leaves them to the
// editor, where M may be a letter) and clears it from the snapshot, on every platform.
#pragma once

#include <cstdint>

enum class TSystemKey { None, Fullscreen, Screenshot, Sound };

// Virtual-key codes of the keys in the list.
constexpr int32_t EnterKeyCode = 13;
constexpr int32_t SoundKeyCode = 77;        // M
constexpr int32_t FullscreenKeyCode = 122;  // F11
constexpr int32_t ScreenshotKeyCode = 123;  // F12

// What the key with this virtual-key code does outside the game, with Alt held or not.
constexpr TSystemKey SystemKeyOf(int32_t vk, bool alt) {
  if (vk == FullscreenKeyCode || (vk == EnterKeyCode && alt)) return TSystemKey::Fullscreen;
  if (vk == ScreenshotKeyCode) return TSystemKey::Screenshot;
  if (vk == SoundKeyCode) return TSystemKey::Sound;
  return TSystemKey::None;
}
