// The game's own thin layer over the display, the clock and the input devices.
//
// Everything the game draws goes into 32-bit software surfaces, in the window mode and in the
// off-screen mode alike, so both modes produce the very same pixels. The classes carry the names
// the game knows them by and offer only the operations the game uses. No SDL type crosses this
// header; the SDL window lives behind TBackend in WindowBackend.cpp.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Sound.h"

// A colour as the game's colour table holds it: byte 0 red, byte 1 green, byte 2 blue.
// Byte 3 is ignored: a value is always taken by its three low bytes.
using TColor = uint32_t;

// A pixel of a surface: 0x00RRGGBB.
using TPixel = uint32_t;

inline TPixel ColorToPixel(TColor c) {
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// Every error the layer raises. The game's handler wrapper shows its message in the error box.
// File names the file it concerns, when there is one, and Failure says in words what failed;
// the line on standard error is built from them, while the box keeps the message.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  Exception(const std::string& message, std::string file, std::string failure)
      : std::runtime_error(message), File(std::move(file)), Failure(std::move(failure)) {}
  std::string File;
  std::string Failure;
};

// Thrown by THalt-style immediate exits in the off-screen mode, so that a test can see the exit
// code instead of losing its process. Deliberately not derived from std::exception: no handler
// wrapper may swallow it.
struct EProgramHalt {
  int ExitCode;
};

// Half-open rectangle: Left <= x < Right, Top <= y < Bottom.
struct TRect {
  int32_t Left, Top, Right, Bottom;
};

// A picture of 32-bit pixels.
//
// A surface keeps track of its 16 x 16 tiles so that a frame costs what changes in it, not the
// whole picture. Each tile remembers what its pixels are known to be (one colour, a tile of
// another surface, or such a tile keyed over one colour); fills, whole-tile boxes and copies
// that would leave a tile as it already is cost next to nothing, a fill or a box over a whole
// tile is only carried out when the tile is read or drawn into partly, and a presenter can ask
// which tiles changed since it last looked. None of this shows: every reader sees exactly the
// pixels the operations made.
class TSurface {
 public:
  TSurface() = default;
  TSurface(int32_t width, int32_t height);

  int32_t Width() const { return Width_; }
  int32_t Height() const { return Height_; }
  // Re-creates the surface at the new size, all black.
  void SetSize(int32_t width, int32_t height);
  const TPixel* Pixels() const {
    Resolve();
    return Pixels_.data();
  }
  // For writing pixels directly: every tile then counts as drawn and changed.
  TPixel* Pixels();
  // 0 outside the surface.
  TPixel Pixel(int32_t x, int32_t y) const;

  void Fill(TPixel p);
  // Clipped to the surface.
  void FillRect(const TRect& r, TPixel p);
  // Copies the source rectangle src (clipped to the source) with its top-left corner at (x, y),
  // clipped to this surface. With useKey, source pixels equal to key are skipped.
  void CopyRect(const TSurface& from, const TRect& src, int32_t x, int32_t y, bool useKey,
                TPixel key);

  // For a presenter: appends to runs every run of tiles along a tile row whose pixels may have
  // changed since the previous call (the first call: all of them), then forgets them. The
  // caller keeps the vector from frame to frame, so nothing is allocated once it has grown.
  void TakeChanged(std::vector<TRect>& runs) const;
  // Changes whenever the pixels may have changed.
  uint64_t Version() const { return Version_; }

  static constexpr int32_t TileSize = 16;

 private:
  // What a tile's pixels are known to hold.
  // Kept small: a frame walks every tile of the screen, and what it walks must stay in the cache.
  struct TTileContent {
    // Copy, KeyedOverUniform: the tile of the surface that stood at this version (versions are
    // unique across all surfaces; a copy of a surface, which shares its version, holds the same
    // pixels) ...
    uint64_t Version = 0;
    TPixel Colour = 0;     // Uniform, KeyedOverUniform: the colour (under the copy)
    TPixel Key = 0;        // KeyedOverUniform: the colour left out
    int16_t X = 0, Y = 0;  // ... whose top-left corner is here
    // Mixed: known to hold more than one colour, and nothing else.
    enum : uint8_t { Unknown, Uniform, Copy, KeyedOverUniform, Mixed } Kind = Unknown;
    bool operator==(const TTileContent&) const = default;
  };
  struct TTile {
    TTileContent Content;     // what the pixels hold
    bool Pending = false;     // the tile stands for PendingColour everywhere, not yet written
    bool Changed = true;      // pixels written since the presenter last looked
    TPixel PendingColour = 0;
  };
  TTile& TileAt(int32_t tx, int32_t ty) const { return Tiles_[static_cast<size_t>(ty) * TilesX_ + tx]; }
  void Resolve() const;
  void ResolveTile(int32_t tx, int32_t ty) const;
  void FillWholeTile(TTile& t, TPixel p) const;
  // The one colour of a whole 16 x 16 tile at (x, y), when it has one.
  bool UniformTile(int32_t x, int32_t y, TPixel& colour) const;
  void Touch() const;

  int32_t Width_ = 0, Height_ = 0;
  int32_t TilesX_ = 0, TilesY_ = 0;
  mutable bool AnyPending_ = false;
  mutable std::vector<TPixel> Pixels_;
  mutable std::vector<TTile> Tiles_;
  // Changes whenever the pixels may have changed; unique across all surfaces.
  mutable uint64_t Version_ = 0;
};

// Decodes a Windows BMP (uncompressed 24 or 32 bits per pixel, or 1/4/8 bits with a colour table;
// bottom-up or top-down) into a surface. Raises Exception("Bitmap image is not valid") for
// anything else or for a damaged file; never reads past the given bytes.
TSurface DecodeBmp(const uint8_t* data, size_t size);

class TApplication;

// The brush and the filled rectangle of a display's drawing context.
class TCanvas {
 public:
  explicit TCanvas(TSurface& s) : Target(s) {}
  struct {
    TColor Color = 0;
  } Brush;
  void FillRect(const TRect& r) { Target.FillRect(r, ColorToPixel(Brush.Color)); }
  // Ends drawing through the canvas. Software surfaces need nothing; kept because the frame
  // order calls it.
  void Release() {}

 private:
  TSurface& Target;
};

// A display: the visible game screen, or the hidden one that holds the font.
class TDXDraw {
 public:
  TDXDraw(TApplication& app, int32_t width, int32_t height, bool visible);
  TDXDraw(const TDXDraw&) = delete;
  TDXDraw& operator=(const TDXDraw&) = delete;
  ~TDXDraw();

  // True once initialised (when the window is first shown) and until finalised.
  bool CanDraw() const { return Initialized; }
  TSurface& Surface() { return Surface_; }
  TCanvas Canvas;
  void Fill(TColor c) { Surface_.Fill(ColorToPixel(c)); }
  // Presents the back surface: the visible display hands it to the backend (waiting for the
  // vertical blank where there is one); a hidden display only counts the call.
  void Flip();
  int32_t FlipCount() const { return FlipCount_; }

  // Surface size; setting either re-creates the surface.
  void SetSurfaceWidth(int32_t w) { Surface_.SetSize(w, Surface_.Height()); }
  void SetSurfaceHeight(int32_t h) { Surface_.SetSize(Surface_.Width(), h); }
  // Re-creates the surface at the bitmap's size and copies the bitmap in.
  void LoadSurfaceFromBmp(const uint8_t* data, size_t size);
  // Hides the mouse pointer over the display (visible display only).
  void HideCursor();

  // Called by the application when the window is shown / destroyed.
  void Initialize();
  void Finalize();
  std::function<void()> OnInitialize;
  std::function<void()> OnFinalize;
  bool Visible;

 private:
  TApplication& App;
  bool Initialized = false;
  TSurface Surface_;
  int32_t FlipCount_ = 0;
};

// The idle-driven frame timer.
//   When at least Interval ms have passed since the previous event, an event is due: its time is
//   recorded, the event count rises by one and, when at least 1000 ms have passed since the frame
//   rate was last set, FrameRate := count * 1000 / elapsed (rounded to nearest, halves to even),
//   count := 0 and that time := now. Then OnTimer runs. With ActiveOnly the timer stands still
//   while the application is inactive, and on reactivation both times restart from now, so no
//   frames are made up.
class TDXTimer {
 public:
  explicit TDXTimer(TApplication& app);
  TDXTimer(const TDXTimer&) = delete;
  TDXTimer& operator=(const TDXTimer&) = delete;
  ~TDXTimer();

  uint32_t Interval = 1;
  bool ActiveOnly = true;
  void SetEnabled(bool on);
  bool Enabled() const { return Enabled_; }
  int32_t FrameRate() const { return FrameRate_; }
  // A replay shows the rate the recorded run measured.
  void SetFrameRate(int32_t rate) { FrameRate_ = rate; }
  std::function<void(int32_t lagCount)> OnTimer;

  // Driven by the application loop.
  void Idle(uint64_t nowMs);
  // Both times start afresh from now; with atOnce the next event is due at once instead of one
  // interval later.
  void Restart(uint64_t nowMs, bool atOnce = false);
  // The clock time at which the next event is due (meaningful while enabled).
  uint64_t NextDue() const { return LastEvent + Interval; }

 private:
  TApplication& App;
  bool Enabled_ = true;
  uint64_t LastEvent = 0;
  uint64_t RateTime = 0;
  int32_t Count = 0;
  int32_t FrameRate_ = 0;
};

// The window timer: fires OnTimer every Interval ms while enabled (the first time Interval ms
// after it was enabled), from the message loop.
class TTimer {
 public:
  explicit TTimer(TApplication& app);
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;
  ~TTimer();

  uint32_t Interval = 1000;
  void SetEnabled(bool on);
  bool Enabled() const { return Enabled_; }
  std::function<void()> OnTimer;

  void Idle(uint64_t nowMs);
  uint64_t NextDue() const { return StartedAt + Interval; }

 private:
  TApplication& App;
  bool Enabled_ = false;
  uint64_t StartedAt = 0;
};

// One named picture of the sprite collection.
class TPictureCollectionItem {
 public:
  std::string Name;
  bool Transparent = true;
  TPixel TransparentColor = 0;
  TSurface Picture;
  // Draws pattern 0 (the whole picture) with its top-left corner at (x, y), leaving out the
  // transparent colour when Transparent is set; clipped to the target.
  void Draw(TSurface& target, int32_t x, int32_t y, int32_t pattern) const;
};

// The name of a sprite of the collection. It finds its item at its first draw and keeps it until
// the name or the collection changes, so drawing a sprite again costs no look-up.
class TSpriteName {
 public:
  TSpriteName() = default;
  TSpriteName(const char* name) : Name_(name) {}
  TSpriteName(std::string name) : Name_(std::move(name)) {}
  TSpriteName(const TSpriteName&) = default;
  TSpriteName& operator=(const TSpriteName& other) = default;
  TSpriteName& operator=(const char* name) { return Set(name); }
  TSpriteName& operator=(const std::string& name) { return Set(name); }

  const std::string& Str() const { return Name_; }
  operator const std::string&() const { return Name_; }
  bool empty() const { return Name_.empty(); }
  void clear() { Set(std::string()); }
  friend bool operator==(const TSpriteName& a, std::string_view b) { return a.Name_ == b; }
  friend std::ostream& operator<<(std::ostream& out, const TSpriteName& n) { return out << n.Name_; }

 private:
  friend class TPictureCollection;
  TSpriteName& Set(std::string_view name) {
    if (Name_ != name) {
      Name_.assign(name);
      Item = nullptr;
    }
    return *this;
  }
  std::string Name_;
  // The item found for the name, in the collection as it stood at Generation.
  mutable const TPictureCollectionItem* Item = nullptr;
  mutable uint64_t Generation = 0;
};

// The sprite collection. Its file format ("ZSPR", version 1) is written up in docs/data-formats.md.
class TPictureCollection {
 public:
  void Clear();
  // Replaces the collection with the items of a sprite collection file. A damaged file raises
  // Exception with a message naming the fault and leaves the collection empty.
  void LoadFromBytes(const uint8_t* data, size_t size);
  // Looks an item up by name, ignoring letter case; raises Exception("Image '<name>' not found").
  const TPictureCollectionItem& Find(const std::string& name) const;
  const TPictureCollectionItem& Find(const char* name) const { return Find(std::string(name)); }
  // The same, the answer kept in the name for the next time.
  const TPictureCollectionItem& Find(const TSpriteName& name) const;
  // Whether an item of this name (ignoring letter case) is in the collection.
  bool Contains(const std::string& name) const;
  int32_t Count() const { return static_cast<int32_t>(Items.size()); }

 private:
  // Changes with every load (and copy) of a collection; unique across all collections.
  struct TGeneration {
    TGeneration() : Value(Next()) {}
    TGeneration(const TGeneration&) : Value(Next()) {}
    TGeneration& operator=(const TGeneration&) {
      Value = Next();
      return *this;
    }
    static uint64_t Next();
    uint64_t Value;
  };
  TGeneration Generation;
  std::vector<TPictureCollectionItem> Items;
  std::unordered_map<std::string, size_t> Index;  // lower-case name -> item
};

class TDXImageList {
 public:
  TPictureCollection Items;
};

// M: the key of the sound. The application takes it out of every snapshot; the game never sees it.
constexpr int32_t SoundKeyCode = 77;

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
// and the two buttons, down when held now or pressed since the previous reading.
struct TMouse {
  int32_t X = -1, Y = -1;
  bool Left = false, Right = false;
};

class TDXInput {
 public:
  explicit TDXInput(TApplication& app) : App(app) {}
  TKeyboard Keyboard;
  TJoystick Joystick;
  TMouse Mouse;
  // Takes one snapshot of the keyboard and the joystick. While the application is inactive
  // every key and state reads as released.
  void Update();
  // Takes one snapshot of the mouse (only the level editor asks); released while inactive.
  void UpdateMouse();
  // The keys bound to the left and right states, by virtual-key code; the game binds them.
  std::vector<int32_t> LeftKeys, RightKeys;
  // Left: one of LeftKeys down, or the joystick left of its dead zone.
  bool Left() const;
  // Right: one of RightKeys down, or the joystick right of its dead zone.
  bool Right() const;
  // Sees every snapshot once it is taken and may change it (a replay records or replaces it).
  std::function<void(TKeyboard&, TJoystick&)> OnSnapshot;

 private:
  TApplication& App;
};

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
  // Handles pending window events. Returns false once the window's close box was used.
  virtual bool PumpEvents() = 0;
  // Whether the window has the input focus.
  virtual bool Active() = 0;
  // Fills the snapshot with the keys held now (virtual-key codes) and the joystick's X axis.
  virtual void ReadInput(TKeyboard& keys, TJoystick& joy) = 0;
  // The mouse now; a backend without one reports no pointer and no buttons.
  virtual void ReadMouse(TMouse& mouse) { mouse = TMouse{}; }
  // Shows the 640 x 400 picture at the top-left of the window.
  virtual void Present(const TSurface& picture) = 0;
  // Sleeps until the clock reaches untilMs or a window event arrives.
  virtual void WaitUntil(uint64_t untilMs) = 0;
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
  // The sound device for these effects at this volume (0..100); nullptr when the backend has
  // none, as a headless one. Asked for only when the player wants sound.
  virtual std::unique_ptr<TAudio> OpenAudio(const TSoundBank& /*bank*/, int32_t /*volume*/) { return nullptr; }
};

// How the window shows the client area. Nothing of this reaches the game: its pictures are the
// same at every scale.
struct TWindowSettings {
  int32_t Scale = 1;        // 1 to 8; 0: the largest that fits the desktop's usable area
  bool Fullscreen = false;  // desktop fullscreen, the client area scaled to fit and centred
};

std::unique_ptr<TBackend> CreateWindowBackend(const TWindowSettings& settings = {});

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
  // A sound device that writes down what it is given instead of playing it.
  std::unique_ptr<TAudio> OpenAudio(const TSoundBank& bank, int32_t volume) override;

  // Script.
  void SetKey(int32_t vk, bool down) {
    if (vk >= 1 && vk <= 255) Keys[vk] = down;
  }
  void ReleaseAllKeys() {
    for (bool& k : Keys) k = false;
  }
  void SetMouse(int32_t x, int32_t y, bool left = false, bool right = false) { Mouse = {x, y, left, right}; }
  uint64_t Clock = 0;
  bool Keys[256] = {};
  TMouse Mouse;
  int32_t JoystickX = 0;
  bool Focused = true;
  bool CloseBoxPressed = false;
  int32_t ScreenshotPresses = 0;  // F12 presses not yet taken by the application
  // Whether Present keeps a copy of every picture (headless playback needs none).
  bool KeepPictures = true;

  // What was seen.
  std::string Caption;
  bool WindowOpen = false;
  bool CursorHidden = false;
  TSurface LastPicture;
  int32_t Presents = 0;
  std::vector<std::string> BoxCaptions, BoxTexts;

  // Sound. AudioDevice false: the machine has none, and opening one fails.
  bool AudioDevice = true;
  int32_t AudioOpens = 0;        // devices asked for
  int32_t AudioVolume = -1;      // the volume of the last one
  TSoundBank AudioBank;          // its effects
  // An effect handed to the device: Present is the number of the picture it goes with, the one
  // presented right after the hand-off.
  struct TCue {
    int32_t Present;
    uint8_t Sound;
    bool operator==(const TCue&) const = default;
  };
  std::vector<TCue> Played;
  int32_t Silenced = 0;          // times the playing effects were ended
};

// The application object: the message loop with the frame timer in its idle time, the close
// request, the error box and the immediate exit.
class TApplication {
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
  // The state of the sound key (M) in an input snapshot: each press turns the sound off or on.
  void SoundKey(bool down);
  bool SoundMuted() const { return SoundMuted_; }
  const std::string& Title() const { return Title_; }
  uint64_t NowMs() { return Backend_->NowMs(); }
  bool Active() { return Backend_->Active(); }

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
  bool SoundKeyDown_ = false;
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
  bool ScreenshotWanted = false;
};
