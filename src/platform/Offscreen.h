// The off-screen platform: a manual clock, scripted keys, joystick and mouse, the focus, and what
// would have been shown and played. Tests, fuzz targets, benchmarks, the off-screen tools and
// headless playback run the game on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "platform/Backend.h"

// Manual clock, scripted keys, joystick and mouse, focus switch, and the last presented picture.
class TOffscreenBackend : public TBackend {
 public:
  bool OpenWindow(const std::string& caption) override {
    Caption = caption;
    WindowOpen = true;
    return true;
  }
  void CloseWindow() override { WindowOpen = false; }
  uint64_t NowMs() override { return Clock; }
  bool PumpEvents() override { return !CloseBoxPressed; }
  bool Active() override { return Focused; }
  void ReadInput(TKeyboard& keys, TJoystick& joy) override;
  bool TakeKeyPress(TKeyPress& press) override;
  void ReadMouse(TMouse& mouse) override { mouse = Mouse; }
  void Present(const TSurface& picture) override {
    if (KeepPictures) LastPicture = picture;
    ++Presents;
  }
  // The manual clock jumps straight to the time asked for.
  void WaitUntil(uint64_t untilMs) override {
    if (untilMs > Clock) Clock = untilMs;
  }
  void HideCursorOverDisplay() override { CursorHidden = true; }
  void ShowErrorBox(const std::string& caption, const std::string& text) override {
    BoxCaptions.push_back(caption);
    BoxTexts.push_back(text);
  }
  [[noreturn]] void Halt(int exitCode) override { throw EProgramHalt{exitCode}; }
  bool TakeScreenshotRequest() override {
    if (ScreenshotPresses == 0) return false;
    --ScreenshotPresses;
    return true;
  }
  bool TakeQuitRequest() override {
    if (QuitPresses == 0) return false;
    --QuitPresses;
    return true;
  }
  // A sound device that writes down what it is given instead of playing it.
  std::unique_ptr<TAudio> OpenAudio(const TSoundBank& bank, int32_t volume) override;

  // Script. A key that goes down is a press too, with Ctrl and Shift as they are held.
  void SetKey(int32_t vk, bool down) {
    if (vk < 1 || vk > 255) return;
    if (down && !Keys[vk]) PressKey(vk);
    Keys[vk] = down;
  }
  // A press too short for any snapshot to see the key down: only the press is reported.
  void PressKey(int32_t vk) { Pressed.push_back({vk, Keys[17], Keys[16], -1}); }
  void ReleaseAllKeys() {
    for (bool& k : Keys) k = false;
  }
  // (-1, -1): the pointer is outside the window.
  void SetMouse(int32_t x, int32_t y, bool left = false, bool right = false) {
    Mouse = {x, y, left, right, !(x == -1 && y == -1)};
  }
  uint64_t Clock = 0;
  bool Keys[256] = {};
  // A pad: plugged in while Pad.Attached; what its buttons give (the player's pad choices).
  TPadState Pad;
  void SetPadMap(const TPadMap& map) { PadReader.SetMap(map); }
  void SetPad(const TPadMap& map) override { SetPadMap(map); }
  std::vector<TKeyPress> Pressed;  // presses not yet taken, oldest first
  TMouse Mouse;
  int32_t JoystickX = 0;
  bool Focused = true;
  bool CloseBoxPressed = false;
  int32_t ScreenshotPresses = 0;  // F12 presses not yet taken by the application
  int32_t QuitPresses = 0;        // Ctrl+Q presses not yet taken
  // Whether Present keeps a copy of every picture (headless playback needs none).
  bool KeepPictures = true;

  TPadReader PadReader;

  // What was seen.
  std::string Caption;
  bool WindowOpen = false;
  bool CursorHidden = false;
  TSurface LastPicture;
  int32_t Presents = 0;
  std::vector<std::string> BoxCaptions, BoxTexts;

  // Sound. AudioDevice false: the machine has none, and opening one fails.
  bool AudioDevice = true;
  int32_t AudioOpens = 0;    // devices asked for
  int32_t AudioVolume = -1;  // the volume of the last one
  TSoundBank AudioBank;      // its effects
  // An effect handed to the device: Present is the number of the picture it goes with, the one
  // presented right after the hand-off.
  struct TCue {
    int32_t Present;
    uint8_t Sound;
    bool operator==(const TCue&) const = default;
  };
  std::vector<TCue> Played;
  int32_t Silenced = 0;  // times the playing effects were ended
};
