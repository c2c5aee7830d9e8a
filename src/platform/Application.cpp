// The application object: title, component registry, message loop, error box.
#include "platform/Application.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/Errors.h"
#include "base/Files.h"
#include "platform/Display.h"
#include "platform/Png.h"
#include "platform/Timers.h"

namespace {

// The loop never sleeps longer than this when no timer is due, so that it notices focus changes
// on backends that do not wake up for them.
constexpr uint64_t LongestNap = 50;

std::string TitleFromPath(const std::string& path) {
  // Windows writes its folders with backslashes.
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  for (size_t i = 1; i < name.size(); ++i)
    name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  return name;
}

template <typename T>
void Add(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <typename T>
void Remove(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

template <typename T>
bool Contains(const std::vector<T*>& list, T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

namespace {
std::function<void()>& DisplayLostKeeper() {
  static std::function<void()> keep;
  return keep;
}
}  // namespace

void SetDisplayLostKeeper(std::function<void()> keep) { DisplayLostKeeper() = std::move(keep); }

void RunDisplayLostKeeper() {
  // Once: the keeper's own work must not come back here.
  const std::function<void()> keep = std::move(DisplayLostKeeper());
  DisplayLostKeeper() = nullptr;
  if (keep) keep();
}

TApplication::TApplication(std::unique_ptr<TBackend> backend, const std::string& programPath)
    : Backend_(std::move(backend)), Title_(TitleFromPath(programPath)) {}

void TApplication::Register(TDXDraw* d) { Add(Draws, d); }
void TApplication::Register(TDXTimer* t) { Add(DXTimers, t); }
void TApplication::Register(TTimer* t) { Add(Timers, t); }
void TApplication::Unregister(TDXDraw* d) {
  Remove(Draws, d);
  if (Shown == &d->Surface()) Shown = nullptr;
}
void TApplication::Unregister(TDXTimer* t) { Remove(DXTimers, t); }
void TApplication::Unregister(TTimer* t) { Remove(Timers, t); }

bool TApplication::ShowMainForm(const std::string& caption) {
  if (!Backend_->OpenWindow(caption)) return false;
  // A handler may create or destroy components: walk a copy, skip the ones that went away.
  const std::vector<TDXDraw*> draws = Draws;
  for (TDXDraw* d : draws)
    if (Contains(Draws, d)) Guard([d] { d->Initialize(); });
  return true;
}

void TApplication::CloseMainForm() {
  const std::vector<TDXDraw*> draws = Draws;
  for (TDXDraw* d : draws)
    if (Contains(Draws, d)) Guard([d] { d->Finalize(); });
  Backend_->CloseWindow();
}

void TApplication::Present(const TSurface& picture) {
  Backend_->Present(picture);
  Shown = &picture;
  ShownVersion = picture.Version();
  for (; ScreenshotsWanted > 0; --ScreenshotsWanted) Screenshot(picture);
}

// Outside the game's handlers: a failure is reported on standard error and play goes on.
void TApplication::Screenshot(const TSurface& picture) {
  try {
    const std::string name = FullPath(SaveScreenshot(picture, WallClock()));
    std::fprintf(stderr, "zolbarix: screenshot saved as %s\n", name.c_str());
  } catch (const std::exception& e) {
    const auto* x = dynamic_cast<const Exception*>(&e);
    const std::string file = x && !x->File.empty() ? FullPath(x->File) + ": " : std::string();
    std::fprintf(stderr, "zolbarix: screenshot not saved: %s%s\n", file.c_str(), WhatFailed(e).c_str());
  }
  std::fflush(stderr);
}

bool TApplication::ProcessOnce() {
  if (!Backend_->PumpEvents()) Terminate();
  while (!Terminated_ && Backend_->TakeQuitRequest()) {
    if (OnQuitRequest) Guard(OnQuitRequest);
    else Terminate();
  }
  if (Terminated_) return false;
  while (Backend_->TakeScreenshotRequest()) {
    if (Shown && Shown->Version() == ShownVersion) {
      Screenshot(*Shown);
    } else {
      ++ScreenshotsWanted;
    }
  }

  const bool active = Backend_->Active();
  // The window timers count in milliseconds, the frame timers in microseconds.
  uint64_t nowUs = Backend_->NowUs();
  if (active && !WasActive) {
    // Back in the foreground: the frame timers start afresh, no frames are made up.
    for (TDXTimer* t : DXTimers)
      if (t->ActiveOnly) t->RestartUs(nowUs, Backend_->FramesAtOnce());
  }
  if (active != WasActive && OnActiveChange) OnActiveChange(active);
  WasActive = active;

  bool anyDue = false;
  // A handler may create or destroy timers: walk a copy (kept from pass to pass, so that the
  // loop allocates nothing once it has run), skip the ones that went away.
  TimersSeen.assign(Timers.begin(), Timers.end());
  const uint64_t nowMs = nowUs / 1000;
  for (TTimer* t : TimersSeen) {
    if (Terminated_) return false;
    if (!Contains(Timers, t) || !t->Enabled() || nowMs < t->NextDue()) continue;
    anyDue = true;
    Guard([t, nowMs] { t->Idle(nowMs); });
  }

  nowUs = Backend_->NowUs();
  DXTimersSeen.assign(DXTimers.begin(), DXTimers.end());
  for (TDXTimer* t : DXTimersSeen) {
    if (Terminated_) return false;
    if (!Contains(DXTimers, t) || !t->Enabled() || (t->ActiveOnly && !active)) continue;
    if (nowUs < t->NextDueUs()) continue;
    anyDue = true;
    Guard([t, nowUs] { t->IdleUs(nowUs); });
  }
  if (Terminated_) return false;

  if (!anyDue) {
    // Nothing to do: sleep until the next timer is due (or an event arrives).
    nowUs = Backend_->NowUs();
    uint64_t until = nowUs + LongestNap * 1000;
    for (TTimer* t : Timers)
      if (t->Enabled()) until = std::min(until, t->NextDue() * 1000);
    for (TDXTimer* t : DXTimers)
      if (t->Enabled() && (active || !t->ActiveOnly)) until = std::min(until, t->NextDueUs());
    if (until > nowUs) Backend_->WaitUntilUs(until);
  }
  return !Terminated_;
}

void TApplication::OpenSound(const TSoundBank& bank) {
  // An archive without effects plays silent: nothing is opened for it.
  if (!SoundRequested_ || Audio_ || bank.Silent()) return;
  Audio_ = Backend_->OpenAudio(bank, SoundVolume_);
  PendingSounds_.reserve(64);
}

void TApplication::HandOverSounds() {
  if (PendingSounds_.empty()) return;
  Audio_->Play(PendingSounds_);
  PendingSounds_.clear();
}

void TApplication::SetSoundOn(bool on) {
  SoundRequested_ = SoundRequested_ || on;
  SoundMuted_ = !on;
  PendingSounds_.clear();
  if (!on && Audio_) Audio_->Silence();
}

void TApplication::SetSoundVolume(int32_t volume) {
  SoundVolume_ = volume;
  if (Audio_) Audio_->SetVolume(volume);
}

bool TApplication::ReadInput(TKeyboard& keyboard, TJoystick& joystick, std::vector<TKeyPress>& presses,
                             bool keepSoundKey) {
  presses.clear();
  if (!Active()) {
    // Without the focus every key and every state reads as released.
    for (bool& k : keyboard.Snapshot) k = false;
    joystick.X = 0;
    TKeyPress dropped;
    while (Backend_->TakeKeyPress(dropped)) {
    }
    return false;
  }
  Backend_->ReadInput(keyboard, joystick);
  TKeyPress p;
  while (Backend_->TakeKeyPress(p)) {
    // The sound key (SystemKeys.h) switches the sound at each press; the game never sees it.
    if (p.Code == SoundKeyCode && !keepSoundKey) ToggleSound();
    else presses.push_back(p);
  }
  keyboard.Snapshot[SoundKeyCode] = false;
  return true;
}

void TApplication::ReadMouse(TMouse& mouse) {
  if (!Active()) {
    mouse = TMouse{};
    return;
  }
  Backend_->ReadMouse(mouse);
}

void TApplication::ToggleSound() {
  if (!Audio_) return;
  SoundMuted_ = !SoundMuted_;
  if (SoundMuted_) {
    PendingSounds_.clear();
    Audio_->Silence();
  }
}

void TApplication::Run() {
  while (ProcessOnce()) {
  }
}

void TApplication::Guard(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowException(e);
  }
}

void TApplication::ShowException(const std::exception& e) {
  std::string text = e.what();
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
  std::string line;
  if (const auto* x = dynamic_cast<const Exception*>(&e)) {
    if (!x->File.empty()) line = x->File + ": ";
    line += x->Failure.empty() ? std::string(e.what()) : x->Failure;
    // The game's own text of a file error names no file ("File not found."); where nobody sees
    // standard error (a Windows program started from its icon, the page) the box says which.
    if (BoxNamesTheFile && dynamic_cast<const EInOutError*>(&e) && !x->File.empty()) {
      text += '\n';
      text += FullPath(x->File);
    }
  } else {
    line = e.what();
  }
  ShowMessage(text, line);
}

void TApplication::ShowMessage(const std::string& text, const std::string& errorLine) {
  const std::string line = Title_ + ": " + (errorLine.empty() ? text : errorLine) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  Backend_->ShowErrorBox(Title_, text);
}
