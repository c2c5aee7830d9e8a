// What the application needs from the machine: the window (WindowBackend.cpp, on SDL2) or the
// off-screen stand-in (Offscreen.h). No SDL type crosses this header.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Input.h"
#include "platform/KeyMap.h"
#include "platform/Pad.h"
#include "platform/SoundMixer.h"
#include "platform/Surface.h"

// What is kept when the window's display goes away (the X server ends, its connection breaks):
// the window backend runs it once, says so on standard error, and ends the program with status
// 1. The editor keeps its unsaved changes there. Nothing may touch the window from it.
void SetDisplayLostKeeper(std::function<void()> keep);
void RunDisplayLostKeeper();

// What the application needs from the machine. The window mode implements it on SDL2
// (CreateWindowBackend); the off-screen mode (TOffscreenBackend) runs on a manual clock.
class TBackend {
 public:
  virtual ~TBackend() = default;
  // Why no window can be shown at all (no display, say); empty when one can.
  virtual std::string Unavailable() { return ""; }
  // Shows the main window (or pretends to); false when that is impossible.
  virtual bool OpenWindow(const std::string& caption) = 0;
  virtual void CloseWindow() = 0;
  virtual uint64_t NowMs() = 0;
  // The same clock in microseconds, for the frame timer; a backend with a finer clock than
  // whole milliseconds gives it here (NowMs must then be NowUs / 1000).
  virtual uint64_t NowUs() { return NowMs() * 1000; }
  // Handles pending window events. Returns false once the window's close box was used.
  virtual bool PumpEvents() = 0;
  // Whether the window has the input focus.
  virtual bool Active() = 0;
  // Fills the snapshot with the keys held now (virtual-key codes) and the joystick's X axis.
  virtual void ReadInput(TKeyboard& keys, TJoystick& joy) = 0;
  // The next key press reported since the last call, in the order they came (each press once,
  // however short; a key held down gives no more); false when none is left.
  virtual bool TakeKeyPress(TKeyPress& /*press*/) { return false; }
  // The mouse now; a backend without one reports no pointer and no buttons.
  virtual void ReadMouse(TMouse& mouse) { mouse = TMouse{}; }
  // Shows the 640 x 400 picture at the top-left of the window.
  virtual void Present(const TSurface& picture) = 0;
  // Sleeps until the clock reaches untilMs or a window event arrives.
  virtual void WaitUntil(uint64_t untilMs) = 0;
  // The same with a deadline in microseconds of NowUs; a backend with a finer clock sleeps to
  // the deadline itself, never waking before it unless an event comes.
  virtual void WaitUntilUs(uint64_t untilUs) { WaitUntil((untilUs + 999) / 1000); }
  // Whether frame timers that start (or restart on reactivation) make their first frame at
  // once rather than one interval later. The window does, so that a picture shows as soon as
  // it can; the off-screen mode keeps the plain rule.
  virtual bool FramesAtOnce() const { return false; }
  virtual void HideCursorOverDisplay() = 0;
  // A modal box with a stop icon and one OK button.
  virtual void ShowErrorBox(const std::string& caption, const std::string& text) = 0;
  // Ends the process at once with this exit code (the off-screen mode throws EProgramHalt).
  [[noreturn]] virtual void Halt(int exitCode) = 0;
  // True once for each press of the screenshot key (F12) since the last call. The key never
  // reaches the game's keyboard snapshot.
  virtual bool TakeScreenshotRequest() { return false; }
  // True once for each press of Ctrl+Q since the last call: the player wants to quit, on any
  // screen. The key never reaches the keyboard snapshot.
  virtual bool TakeQuitRequest() { return false; }
  // Gives each key what this map says from now on (the options screen's new keys).
  virtual void SetKeys(const TKeyMap& /*keys*/) {}
  // Gives each button of a pad what this map says from now on (the options screen's buttons).
  virtual void SetPad(const TPadMap& /*pad*/) {}
  // Fullscreen or the window from now on, as F11 switches them (the options screen).
  virtual void SetFullscreen(bool /*on*/) {}
  // Whether the picture fills the screen now, where the backend alone knows it: the page, which a
  // browser lets go fullscreen only just after a key or a click, whatever the preferences say.
  // Empty where the game's own setting tells it.
  virtual std::optional<bool> FullscreenNow() const { return std::nullopt; }
  // The sound device for these effects at this volume (0..100); nullptr when the backend has
  // none, as a headless one. Asked for only when the player wants sound.
  virtual std::unique_ptr<TAudio> OpenAudio(const TSoundBank& /*bank*/, int32_t /*volume*/) {
    return nullptr;
  }
};

// How the window shows the client area. Nothing of this reaches the game: its pictures are the
// same at every scale.
struct TWindowSettings {
  int32_t Scale = 1;        // 1 to 8; 0: the largest that fits the desktop's usable area
  bool Fullscreen = false;  // desktop fullscreen: the display alone, scaled to fit, centred on black
  TKeyMap Keys;             // what each key gives the game
  TPadMap Pad;              // what each button of a pad gives it
};

std::unique_ptr<TBackend> CreateWindowBackend(const TWindowSettings& settings = {});
