// The window mode on SDL2: one window showing the 692 x 482 client area (the 640 x 400 display at
// its top-left, the rest in the window's face colour) at a whole scale, or fullscreen centred on
// black, and its events. The pictures go through one of the presenters (Presenter.h), the keys,
// the mouse and the joystick through the window's input (WindowInput.h).
#include <SDL.h>

#include <time.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Backend.h"
#include "platform/ClientArea.h"
#include "platform/Presenter.h"
#include "platform/Timers.h"
#include "platform/WindowInput.h"
#include "platform/X11Present.h"

// Last: it brings the X11 (or Windows) headers and their macros along.
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_WINDOWS)
#include "platform/WindowsBox.h"
#endif

namespace {

constexpr int WindowLeft = 69, WindowTop = 22;

uint64_t MonotonicUs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_nsec) / 1000u;
}

#if defined(_WIN32)
// A relative sleep in the system's own units of 100 ns (ntdll's NtDelayExecution, under Sleep):
// Sleep takes whole milliseconds, and the C++ runtime's sleep_for sleeps the milliseconds of a
// wait rounded down, so the last part of every frame's wait spun on the clock (most of the
// program's processor time in play under wine). Without it, Sleep for the milliseconds rounded up.
void SleepForUs(uint64_t us) {
  using TDelayExecution = LONG(NTAPI*)(BOOLEAN alertable, PLARGE_INTEGER interval);
  static const auto delay = reinterpret_cast<TDelayExecution>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDelayExecution")));
  if (delay) {
    LARGE_INTEGER interval;
    interval.QuadPart = -static_cast<LONGLONG>(us) * 10;  // negative: relative to now
    delay(FALSE, &interval);
    return;
  }
  Sleep(static_cast<DWORD>((us + 999) / 1000));
}
#endif

// Sleeps until the monotonic clock of NowUs reads untilUs; never returns sooner.
void SleepUntilUs(uint64_t untilUs, TWakeAim& aim) {
#if defined(_WIN32)
  // Windows' POSIX layer sleeps to no deadline of CLOCK_MONOTONIC (it fails at once): relative
  // sleeps up to it, again while one ended early.
  (void)aim;
  for (uint64_t now = MonotonicUs(); now < untilUs; now = MonotonicUs()) SleepForUs(untilUs - now);
#else
  // The sleep aims a little early (TWakeAim), and what is left is waited on the clock.
  const uint64_t aimUs = untilUs - std::min(aim.LeadUs(), untilUs);
  const timespec deadline{static_cast<time_t>(aimUs / 1000000u), static_cast<long>(aimUs % 1000000u) * 1000};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
  uint64_t now = MonotonicUs();
  aim.Learn(now > aimUs ? now - aimUs : 0);
  while (now < untilUs) now = MonotonicUs();
#endif
}

// The video systems that show a window to somebody; SDL's others (offscreen, dummy) do not.
bool ShowsWindows(const char* driver) {
  for (const char* shown : {"x11", "wayland", "windows"})
    if (std::strcmp(driver, shown) == 0) return true;
  return false;
}

// The X11 display and window under an SDL window; false on other video systems.
bool X11Handles(SDL_Window* window, void*& display, unsigned long& x11Window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  x11Window = info.info.x11.window;
  return true;
#else
  (void)window, (void)display, (void)x11Window;
  return false;
#endif
}

// The error box: on Windows the system's own message box, elsewhere SDL's.
void ErrorBox(SDL_Window* window, const std::string& caption, const std::string& text) {
#if defined(SDL_VIDEO_DRIVER_WINDOWS)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  void* owner = window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WINDOWS
                    ? static_cast<void*>(info.info.win.window)
                    : nullptr;
  if (ShowWindowsErrorBox(owner, caption, text)) return;
#endif
    // The texts are UTF-8. SDL's box on X11 draws them in the locale the environment names, and
    // the program runs in the C locale (main sets LC_ALL=C), where Xlib stops at the first byte
    // past ASCII ("Nem tal" for "Nem találom ..."): for the box the locale is a UTF-8 one.
#if defined(_WIN32)
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), window);
#else
  const char* was = std::getenv("LC_ALL");
  const std::string before = was ? was : "";
  setenv("LC_ALL", "C.UTF-8", 1);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), window);
  if (was) setenv("LC_ALL", before.c_str(), 1);
  else unsetenv("LC_ALL");
#endif
}

class TWindowBackend final : public TBackend {
 public:
  explicit TWindowBackend(const TWindowSettings& settings) : Settings(settings) {
    Input.SetKeys(settings.Keys);
    Input.SetPad(settings.Pad);
#if defined(__linux__)
    // Linux lets a sleeping thread's timer fire up to 50 us late by default, to batch wake-ups;
    // every frame would then begin that much after its deadline, and by the rule the next one
    // counts from there. One nanosecond of slack wakes the frame when it is due.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
    // The software renderer writes straight to the window, not through a hidden OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The joystick is read when the game takes its snapshot, not at every event pump.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    // Scaled pictures keep their pixels sharp.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The program handles SIGINT and SIGTERM itself: they must end it even while an error box
    // runs its own loop.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      InitError = SDL_GetError();
      return;
    }
    // Without a display SDL falls back to a driver that shows nothing, and the game would run
    // unseen for ever. Such a driver is used only when SDL_VIDEODRIVER asks for it.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (!asked || !*asked) && !ShowsWindows(driver)) {
      const char* display = std::getenv("DISPLAY");
      InitError = std::string("no display: ") +
                  (display && *display ? "DISPLAY=" + std::string(display) + " names no X server that answers"
                                       : std::string("DISPLAY is not set")) +
                  ", and SDL would fall back to its invisible \"" + driver +
                  "\" driver (set SDL_VIDEODRIVER to use a driver on purpose)";
      SDL_Quit();
      return;
    }
    VideoUp = true;
  }

  ~TWindowBackend() override {
    CloseWindow();
    Input.CloseJoystick();
    if (VideoUp) SDL_Quit();
  }

  std::string Unavailable() override { return VideoUp ? "" : InitError; }

  bool OpenWindow(const std::string& caption) override {
    if (!VideoUp) {
      std::fprintf(stderr, "zolbarix: %s\n", InitError.c_str());
      return false;
    }
    if (Window) return true;
    Scale = std::min(Settings.Scale, MaxScale);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      // "auto" is as large as the desktop's usable area allows; a scale asked for that is
      // larger than that says so and takes the largest that fits.
      const int32_t fits = FittingScale(usable.w, usable.h);
      if (Scale > fits)
        std::fprintf(stderr,
                     "zolbarix: scale %d does not fit the desktop's usable area of %d x %d; using scale %d\n",
                     Scale, usable.w, usable.h, fits);
      if (Scale <= 0 || Scale > fits) Scale = fits;
    }
    Scale = std::clamp(Scale, 1, MaxScale);
    Window = SDL_CreateWindow(caption.c_str(), WindowLeft, WindowTop, ClientWidth * Scale,
                              ClientHeight * Scale, SDL_WINDOW_SHOWN);
    if (!Window) return Fail("cannot create the window");
    if (Settings.Fullscreen) SetFullscreen(true);
    void* display = nullptr;
    unsigned long x11Window = 0;
    X11Handles(Window, display, x11Window);
    X11Display = display;
    // Set after SDL made its connection, so that Xlib calls this handler and not another.
    if (display) X11WatchConnection(RunDisplayLostKeeper);
    // X11's own key events tell the input of the key releases SDL swallows (WindowInput.h).
    if (display) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    LastEventUs = NowUs();
    // Chosen once for the window's life.
    Presenter = ChoosePresenter(Window, display, x11Window);
    OnSurface = false;
    if (!Relayout()) return Fail("cannot reach the window's pixels");
    Focused = (SDL_GetWindowFlags(Window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    return true;
  }

  void CloseWindow() override {
    Presenter.reset();
    if (Window) SDL_DestroyWindow(Window);
    Window = nullptr;
    X11Display = nullptr;
    PictureShown = false;
    Focused = false;
    Input.ReleaseAll();
    SDL_ShowCursor(SDL_ENABLE);
  }

  // The monotonic clock, finer than SDL's milliseconds: a frame is due as soon as its interval
  // has passed.
  uint64_t NowUs() override { return MonotonicUs(); }
  uint64_t NowMs() override { return NowUs() / 1000; }

  bool PumpEvents() override {
    if (!VideoUp) return !CloseRequested;
    // One look at the connection per frame (a wait that ended on an event has just looked);
    // SDL_PollEvent would look again for every event taken.
    if (!JustPumped && EventsArrived()) {
      SDL_PumpEvents();
      LastPumpUs = NowUs();
    }
    JustPumped = false;
    SleptSincePump = false;
    JustPresented = false;
    Input.NewPass();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Handle(e);
    return !CloseRequested;
  }

  bool Active() override { return Window != nullptr && Focused; }

  bool FramesAtOnce() const override { return true; }
  void SetKeys(const TKeyMap& keys) override { Input.SetKeys(keys); }
  void SetPad(const TPadMap& pad) override { Input.SetPad(pad); }

  void ReadInput(TKeyboard& keys, TJoystick& joy) override { Input.Read(keys, joy, PictureShown); }

  void ReadMouse(TMouse& mouse) override { Input.ReadMouse(mouse, Layout); }

  void Present(const TSurface& picture) override {
    if (!Window || !Presenter) return;
    Presenter->Show(picture);
    PictureShown = true;
    JustPresented = true;
  }

  void WaitUntil(uint64_t untilMs) override { WaitUntilUs(untilMs * 1000); }

  void WaitUntilUs(uint64_t untilUs) override {
    if (!VideoUp) return;
    const uint64_t now = NowUs();
    if (untilUs <= now) return;
    const uint64_t wait = untilUs - now;
    if (wait <= FrameWait * 1000) {
      // Between two frames: events wait for the next frame's pump, so nothing but the clock
      // wakes the program (the server's answers to the last picture included). The deadline is
      // absolute: the sleep ends at it, however late it began.
      SleepUntilUs(untilUs, WakeAim);
      SleptSincePump = true;
      return;
    }
    // Idle (no frames running): any event ends the wait.
    const uint64_t waitMs = std::min<uint64_t>((wait + 999) / 1000, 1000);
    if (SDL_WaitEventTimeout(nullptr, static_cast<int>(waitMs))) JustPumped = true;
  }

  void HideCursorOverDisplay() override {
    HideOverDisplay = true;
    int x = -1, y = -1;
    if (Window && SDL_GetMouseFocus() == Window) SDL_GetMouseState(&x, &y);
    UpdateCursor(x, y);
  }

  void ShowErrorBox(const std::string& caption, const std::string& text) override {
    // The text is on standard error already: if no box can be shown, the program just goes on.
    ErrorBox(Window, caption, text);
    // Keys released while the box had the focus never reached the window.
    Input.ReleaseAll();
  }

  [[noreturn]] void Halt(int exitCode) override {
    std::fflush(nullptr);
    std::_Exit(exitCode);
  }

  bool TakeKeyPress(TKeyPress& press) override { return Input.TakeKeyPress(press); }
  bool TakeScreenshotRequest() override { return Input.TakeScreenshotRequest(); }
  bool TakeQuitRequest() override { return Input.TakeQuitRequest(); }

  // The sound has its own audio subsystem and device (WindowAudio.cpp).
  std::unique_ptr<TAudio> OpenAudio(const TSoundBank& bank, int32_t volume) override {
    return CreateSdlAudio(bank, volume);
  }

 private:
  // A wait up to this long is a wait for the next frame.
  static constexpr uint64_t FrameWait = 20;
  // SDL carries out some of what an event asks for later (a change of focus, 200 ms after it
  // came): for this long after an event its pump runs on every pass.
  static constexpr uint64_t AfterEventUs = 500000;
  // Without X11: the longest time between two pumps while frames follow each other unslept.
  static constexpr uint64_t PumpGapUs = 8000;

  // Whether SDL's pump has something to do. On X11 a look at the connection tells (the frame's
  // one read, and nothing more to do on a frame with no input). Elsewhere (Windows) there is no
  // such look that costs less than the pump itself (under wine a request to its server): SDL's
  // pump runs once a frame, at the first pass after the sleep, not again at the pass that follows
  // the frame's work; passes that come without a sleep between them (frames made up) pump at
  // least every PumpGapUs.
  bool EventsArrived() {
    const uint64_t now = NowUs();
    if (!X11Display) return SleptSincePump || now - LastPumpUs >= PumpGapUs;
    // No look in the pass right after a picture: it would come a fraction of a millisecond after
    // the frame's own, and what arrives meanwhile is read after the sleep, before the next frame
    // runs (a key let go and pressed again in between is still a press: TWindowInput::IsPress).
    // Never two passes in a row, so that frames made up at once still look.
    if (JustPresented && !SkippedLook) {
      SkippedLook = true;
      return false;
    }
    SkippedLook = false;
    if (X11EventsWaiting(X11Display)) {
      LastEventUs = now;
      return true;
    }
    return now - LastEventUs < AfterEventUs;
  }

  bool Fail(const char* what) {
    std::fprintf(stderr, "zolbarix: %s: %s\n", what, SDL_GetError());
    CloseWindow();
    return false;
  }

  // Places the client area in the window as it is now (after it was made, or after a change of
  // size or mode) and shows the whole window again.
  bool Relayout() {
    int w = 0, h = 0;
    SDL_GetWindowSize(Window, &w, &h);
    void* display = nullptr;
    unsigned long x11Window = 0;
    // The size the server gives the window, which may differ from SDL's idea of it while no
    // window manager carries out the switch to fullscreen.
    if (Presenter->Software() && X11Handles(Window, display, x11Window))
      X11WindowSize(display, x11Window, w, h);
    if (w <= 0 || h <= 0) return false;
    // A fullscreen has no window, and so no face strips: the display alone, centred on black.
    Layout = Fullscreen ? CentredLayout(w, h, FittingScale(w, h, DisplayArea), DisplayArea)
                        : CentredLayout(w, h, Scale);
    if (Presenter->Place(Layout)) return true;
    if (OnSurface) return false;
    // The shared image cannot be had at this size (or at all, on a remote display): SDL's
    // window surface from now on.
    Presenter = CreateSurfacePresenter(Window);
    OnSurface = true;
    return Presenter->Place(Layout);
  }

  void ToggleFullscreen() {
    if (Window) SetFullscreen(!Fullscreen);
  }

  // Desktop fullscreen through the window manager. Where there is none (an X11 window still a
  // child of the root), nobody would carry the switch out: the window takes the screen (or
  // gives it back) itself, without SDL's wait for a manager to answer. Either way the new size
  // arrives as a size event like any other.
  void SetFullscreen(bool on) override {
    if (!Window) return;
    void* dpy = nullptr;
    unsigned long x11Window = 0;
    if (X11Handles(Window, dpy, x11Window) && X11Unmanaged(dpy, x11Window)) {
      SDL_Rect want{WindowLeft, WindowTop, ClientWidth * Scale, ClientHeight * Scale};
      if (on) {
        want.x = want.y = 0;
        if (!X11ScreenSize(dpy, want.w, want.h)) return;
      }
      Fullscreen = on;
      X11MoveResize(dpy, x11Window, want.x, want.y, want.w, want.h);
      return;
    }
    if (SDL_SetWindowFullscreen(Window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    Fullscreen = on;
    if (!on) SDL_SetWindowSize(Window, ClientWidth * Scale, ClientHeight * Scale);
  }

  // The display pixel under the window pixel (x, y); false outside the display. Mouse positions
  // come in window pixels, whatever the scale and wherever fullscreen puts the client area.
  bool ToDisplay(int x, int y, int& dx, int& dy) const {
    if (x < Layout.Left || y < Layout.Top) return false;
    dx = (x - Layout.Left) / Layout.Scale;
    dy = (y - Layout.Top) / Layout.Scale;
    return dx < DisplayWidth && dy < DisplayHeight;
  }

  // x, y in window pixels.
  void UpdateCursor(int x, int y) {
    int dx, dy;
    const bool hide = HideOverDisplay && ToDisplay(x, y, dx, dy);
    if (hide != CursorHidden) {
      SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
      CursorHidden = hide;
    }
  }

  // A key's press or release as X11 has it, which SDL reads next.
  void SystemEvent(const SDL_SysWMmsg& m) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (m.subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = m.msg.x11.event;
    if (x.type == KeyPress || x.type == KeyRelease) Input.SystemKey(x.type == KeyPress, x.xkey.keycode);
#else
    (void)m;
#endif
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT: CloseRequested = true; break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: CloseRequested = true; break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: Focused = true; break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            Focused = false;
            Input.ReleaseAll();
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            if (Presenter) Presenter->Redraw();
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // A new size: the client area is placed afresh and the window painted again.
            if (Window && Presenter) Relayout();
            break;
          case SDL_WINDOWEVENT_LEAVE:
            UpdateCursor(-1, -1);
            Input.MouseLeft();
            break;
          default: break;
        }
        break;
      case SDL_KEYDOWN:
        if (Input.KeyDown(e.key)) ToggleFullscreen();
        break;
      case SDL_KEYUP: Input.KeyUp(e.key); break;
      case SDL_SYSWMEVENT:
        if (e.syswm.msg) SystemEvent(*e.syswm.msg);
        break;
      case SDL_MOUSEMOTION:
        UpdateCursor(e.motion.x, e.motion.y);
        Input.MouseMoved(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN: Input.MouseButton(e.button, true); break;
      case SDL_MOUSEBUTTONUP: Input.MouseButton(e.button, false); break;
      default: break;
    }
  }

  const TWindowSettings Settings;
  bool VideoUp = false;
  std::string InitError;
  SDL_Window* Window = nullptr;
  bool JustPumped = false;
  // How early the frame's sleep aims, from how late the sleeps have ended.
  TWakeAim WakeAim;
  // The X11 display under the window (null on other systems), and when an event last came.
  void* X11Display = nullptr;
  uint64_t LastEventUs = 0;
  // When SDL's pump last ran, and whether the frame's sleep came since.
  uint64_t LastPumpUs = 0;
  bool SleptSincePump = false;
  // Whether a picture went out since the last pass, and whether that pass left out its look.
  bool JustPresented = false, SkippedLook = false;
  // The client area's place in the window and the way it is shown.
  int32_t Scale = 1;
  bool Fullscreen = false;
  TLayout Layout;
  std::unique_ptr<TPresenter> Presenter;
  // Whether the presenter is SDL's window surface, the one that every video system has.
  bool OnSurface = false;
  // Whether the window has shown a picture of the game.
  bool PictureShown = false;
  bool CloseRequested = false;
  bool Focused = false;
  bool HideOverDisplay = false, CursorHidden = false;
  TWindowInput Input;
};

}  // namespace

std::unique_ptr<TBackend> CreateWindowBackend(const TWindowSettings& settings) {
  return std::make_unique<TWindowBackend>(settings);
}
