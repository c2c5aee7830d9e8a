// The application object: the message loop with the frame timer in its idle time, the close
// request, the error box, the immediate exit, the screenshots and the sound.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/SoundMixer.h"
#include "platform/Surface.h"

class TDXDraw;
class TDXTimer;
class TTimer;

// Whether a file error's box names the file on a second line. Only where nobody sees standard
// error: a Windows program started from its icon, and the page. Elsewhere the box keeps the
// game's own text alone ("File not found.") and the line on standard error names the file.
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
inline constexpr bool BoxNamesTheFile = true;
#else
inline constexpr bool BoxNamesTheFile = false;
#endif

// The application object: the message loop with the frame timer in its idle time, the close
// request, the error box and the immediate exit.
class TApplication : public TInputSource {
 public:
  // programPath gives the title: the file name up to its first period, every letter after the
  // first in lower case.
  TApplication(std::unique_ptr<TBackend> backend, const std::string& programPath);
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  TBackend& Backend() { return *Backend_; }

  // Sound, off unless asked for before the window object is made. OpenSound then opens the
  // device when some effect has samples; without one every sound call is a test and a return.
  void RequestSound(int32_t volume) {
    SoundRequested_ = true;
    SoundVolume_ = volume;
  }
  bool SoundRequested() const { return SoundRequested_; }
  void OpenSound(const TSoundBank& bank);
  bool SoundOpen() const { return Audio_ != nullptr; }
  // The game queues an effect during a frame; the frame's present hands the queue over.
  void QueueSound(uint8_t sound) {
    if (Audio_ && !SoundMuted_) PendingSounds_.push_back(sound);
  }
  void HandOverSounds();
  // A press of the sound key (M): the sound goes off, or on again.
  void ToggleSound();
  bool SoundMuted() const { return SoundMuted_; }
  // The options screen: the sound on or off (a device not open yet is asked for: OpenSound
  // then opens it) and its volume, from now on.
  void SetSoundOn(bool on);
  void SetSoundVolume(int32_t volume);
  int32_t SoundVolume() const { return SoundVolume_; }
  const std::string& Title() const { return Title_; }
  uint64_t NowMs() { return Backend_->NowMs(); }
  bool Active() { return Backend_->Active(); }

  // The input snapshots' source: the backend's keys, joystick, key presses and mouse while the
  // application is active, all released while it is not; the sound key (SystemKeys.h) is the
  // application's: each press turns the sound off or on, and the snapshot never holds it.
  bool ReadInput(TKeyboard& keyboard, TJoystick& joystick, std::vector<TKeyPress>& presses,
                 bool keepSoundKey) override;
  void ReadMouse(TMouse& mouse) override;

  // Shows the main window: opens it and initialises every display (their OnInitialize runs).
  // False when no window could be opened.
  bool ShowMainForm(const std::string& caption);
  // Runs the message loop until Terminate or the close box. CloseMainForm comes afterwards.
  void Run();
  // One pass of the loop: events, the window timers, the frame timer; sleeps until the next
  // timer is due when nothing was due. Returns false once the loop should end.
  bool ProcessOnce();
  // Finalises the displays (their OnFinalize runs) and closes the window.
  void CloseMainForm();

  // The visible display hands its picture to the window through here (TDXDraw::Flip).
  void Present(const TSurface& picture);
  // The time of day that names the screenshots.
  std::function<std::time_t()> WallClock = [] { return std::time(nullptr); };

  // The main window's close request: the loop ends after the current handler.
  void Terminate() { Terminated_ = true; }
  bool Terminated() const { return Terminated_; }

  // Runs a handler; an exception it raises ends it and is shown in the error box.
  void Guard(const std::function<void()>& handler);
  // The error box for a handler's error: the message, with a period appended when its last
  // character sorts after "."; caption = Title(). Also written to standard error.
  void ShowException(const std::exception& e);
  // A plain box with the application title as caption. Standard error gets one line:
  // "<title>: <errorLine>", or "<title>: <text>" without one.
  void ShowMessage(const std::string& text, const std::string& errorLine = "");
  [[noreturn]] void Halt(int exitCode) {
    if (OnHalt) OnHalt();
    Backend_->Halt(exitCode);
    std::abort();  // a backend's Halt never returns
  }

  // Runs just before an immediate exit (a recorder saves its file).
  std::function<void()> OnHalt;
  // Runs at Ctrl+Q; without it the loop ends as at the close box.
  std::function<void()> OnQuitRequest;
  // Runs when the application gains or loses the input focus.
  std::function<void(bool active)> OnActiveChange;

  // Registration of the components (done by their constructors).
  void Register(TDXDraw* d);
  void Register(TDXTimer* t);
  void Register(TTimer* t);
  void Unregister(TDXDraw* d);
  void Unregister(TDXTimer* t);
  void Unregister(TTimer* t);

 private:
  std::unique_ptr<TBackend> Backend_;
  // After the backend, so that the device closes before the backend goes.
  std::unique_ptr<TAudio> Audio_;
  bool SoundRequested_ = false;
  int32_t SoundVolume_ = 0;
  bool SoundMuted_ = false;
  std::vector<uint8_t> PendingSounds_;
  std::string Title_;
  bool Terminated_ = false;
  bool WasActive = false;
  std::vector<TDXDraw*> Draws;
  std::vector<TDXTimer*> DXTimers;
  std::vector<TTimer*> Timers;
  std::vector<TDXTimer*> DXTimersSeen;
  std::vector<TTimer*> TimersSeen;

  // Screenshots are taken of the picture the window shows: the last one presented, while its
  // surface still holds it, or else the next one presented.
  void Screenshot(const TSurface& picture);
  const TSurface* Shown = nullptr;
  uint64_t ShownVersion = 0;
  // Presses of the screenshot key waiting for the next picture (each gives a file).
  int32_t ScreenshotsWanted = 0;
};
