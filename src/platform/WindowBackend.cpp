// The window mode on SDL2: one window showing the 692 x 482 client area (the 640 x 400 display at
// its top-left, the rest in the window's face colour) at a whole scale, or fullscreen centred on
// black. On X11 the pictures go through a shared-memory image of our own (X11Present.cpp).
#include <SDL.h>
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/KeyMap.h"
#include "platform/Backend.h"
#include "platform/Screen.h"
#include "platform/X11Present.h"

// Last: it brings the X11 headers and their macros along.
#include <SDL_syswm.h>

namespace {

constexpr int WindowLeft = 69, WindowTop = 22;

// Whether the machine has a graphics device that could draw for us. Without one every
// "accelerated" renderer is a software rasteriser that costs far more than our own copy.
bool HasRenderDevice() {
  DIR* dri = opendir("/dev/dri");
  if (!dri) return false;
  bool found = false;
  while (const dirent* entry = readdir(dri))
    if (std::strncmp(entry->d_name, "renderD", 7) == 0) found = true;
  closedir(dri);
  return found;
}

// True when an OpenGL renderer turns out to run on the processor (Mesa's llvmpipe and kin).
bool RendersInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using TGetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<TGetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return true;
  const unsigned char* name = getString(0x1F01);  // GL_RENDERER
  if (!name) return true;
  const std::string text(reinterpret_cast<const char*>(name));
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (text.find(soft) != std::string::npos) return true;
  return false;
}

class TWindowBackend final : public TBackend {
 public:
  explicit TWindowBackend(const TWindowSettings& settings) : Settings(settings) {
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
    if (driver && (!asked || !*asked) && std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0) {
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
    if (Joystick) SDL_JoystickClose(Joystick);
    if (VideoUp) SDL_Quit();
  }

  std::string Unavailable() override { return VideoUp ? "" : InitError; }

  bool OpenWindow(const std::string& caption) override {
    if (!VideoUp) {
      std::fprintf(stderr, "zolbarix: %s\n", InitError.c_str());
      return false;
    }
    if (Window) return true;
    Scale = Settings.Scale;
    if (Scale <= 0) {
      // As large as the desktop's usable area allows.
      SDL_Rect usable;
      Scale = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? FittingScale(usable.w, usable.h) : 1;
    }
    Scale = std::clamp(Scale, 1, MaxScale);
    Window = SDL_CreateWindow(caption.c_str(), WindowLeft, WindowTop, ClientWidth * Scale, ClientHeight * Scale,
                              SDL_WINDOW_SHOWN);
    if (!Window) return Fail("cannot create the window");
    if (Settings.Fullscreen) SetFullscreen(true);
    // A graphics device presents in step with the vertical blank. Without one, every
    // "accelerated" renderer is a software rasteriser that costs far more than copying the
    // picture into the window's own pixels, which is what we do then.
    if (HasRenderDevice()) {
      Renderer =
          SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
      if (Renderer && RendersInSoftware(Renderer)) {
        SDL_DestroyRenderer(Renderer);
        Renderer = nullptr;
      }
    }
    if (Renderer) {
      Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_STREAMING, DisplayWidth, DisplayHeight);
      if (!Texture) return Fail("cannot create the display texture");
      // The pixels carry no alpha: copy them as they are.
      SDL_SetTextureBlendMode(Texture, SDL_BLENDMODE_NONE);
      std::vector<uint32_t> black(static_cast<size_t>(DisplayWidth) * DisplayHeight, 0);
      SDL_UpdateTexture(Texture, nullptr, black.data(), DisplayWidth * 4);
    }
    if (!Relayout()) return Fail("cannot reach the window's pixels");
    Focused = (SDL_GetWindowFlags(Window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    return true;
  }

  void CloseWindow() override {
    X11.reset();
    if (Texture) SDL_DestroyTexture(Texture);
    if (Renderer) SDL_DestroyRenderer(Renderer);
    if (Window) SDL_DestroyWindow(Window);
    Texture = nullptr;
    Renderer = nullptr;
    Window = nullptr;
    ShownValid = false;
    Focused = false;
    ReleaseAll();
    SDL_ShowCursor(SDL_ENABLE);
  }

  uint64_t NowMs() override { return SDL_GetTicks64(); }

  bool PumpEvents() override {
    if (!VideoUp) return !CloseRequested;
    // One look at the connection per pass of the loop (a wait that ended on an event has just
    // looked); SDL_PollEvent would look again for every event taken.
    if (!JustPumped) SDL_PumpEvents();
    JustPumped = false;
    JoystickRead = false;
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Handle(e);
    return !CloseRequested;
  }

  bool Active() override { return Window != nullptr && Focused; }

  bool FramesAtOnce() const override { return true; }

  void ReadInput(TKeyboard& keys, TJoystick& joy) override {
    for (bool& k : keys.Snapshot) k = false;
    // Only the keys that went down since they were last seen up need a look.
    size_t kept = 0;
    for (size_t i = 0; i < DownCount; ++i) {
      const int sc = Down[i];
      if (!Held[sc] && !PressedSinceRead[sc]) continue;  // released since it was seen down
      const int vk = VirtualKey(static_cast<SDL_Scancode>(sc));
      if (vk > 0 && vk < 256) keys.Snapshot[vk] = true;
      // A key that went down and up again between two readings is seen down once.
      PressedSinceRead[sc] = false;
      if (Held[sc]) Down[kept++] = static_cast<uint16_t>(sc);
    }
    DownCount = kept;
    if (!JoystickRead) {
      JoystickRead = true;
      PollJoystick();
    }
    joy.X = JoystickX;
  }

  void ReadMouse(TMouse& mouse) override {
    // Window pixels to display pixels: the client area stands at the layout's corner, each
    // display pixel a Scale x Scale block; outside it the mouse reads as off the display.
    const int s = Layout.Scale > 0 ? Layout.Scale : 1;
    const bool inside = MouseX >= Layout.Left && MouseY >= Layout.Top;
    mouse.X = inside ? (MouseX - Layout.Left) / s : -1;
    mouse.Y = inside ? (MouseY - Layout.Top) / s : -1;
    mouse.Left = MouseHeld[0] || MouseClicked[0];
    mouse.Right = MouseHeld[1] || MouseClicked[1];
    // A click between two readings is seen down once, like a key.
    MouseClicked[0] = MouseClicked[1] = false;
  }

  void Present(const TSurface& picture) override {
    if (!Window) return;
    if (Renderer) {
      const int w = std::min(picture.Width(), DisplayWidth), h = std::min(picture.Height(), DisplayHeight);
      if (w > 0 && h > 0) {
        const SDL_Rect area{0, 0, w, h};
        SDL_UpdateTexture(Texture, &area, picture.Pixels(), picture.Width() * 4);
      }
      Redraw();
      return;
    }
    // Most of a frame is the same as the one before: only the tiles that changed go to the
    // window, which spares both this process and the display server a full copy each frame.
    Changed.clear();
    picture.TakeChanged(Changed);
    if (!ShownValid) {
      Changed.assign(1, TRect{0, 0, DisplayWidth, DisplayHeight});
      ShownValid = true;
    }
    JoinColumns(Changed);
    Sent.clear();
    const TPixelTarget target = Target();
    if (!target.Pixels) return;
    const TLayout& layout = X11 ? ImageLayout : Layout;
    for (const TRect& r : Changed) {
      const TRect out = ScaleIntoWindow(target, layout, picture, r);
      if (out.Left < out.Right) Sent.push_back(out);
    }
    Send();
  }

  void WaitUntil(uint64_t untilMs) override {
    if (!VideoUp) return;
    const uint64_t now = SDL_GetTicks64();
    if (untilMs <= now) return;
    const uint64_t wait = untilMs - now;
    if (wait <= FrameWait) {
      // Between two frames: events wait for the next frame's pump, so nothing but the clock
      // wakes the program (the server's answers to the last picture included).
      SDL_Delay(static_cast<uint32_t>(wait));
      return;
    }
    // Idle (no frames running): any event ends the wait.
    if (SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint64_t>(wait, 1000)))) JustPumped = true;
  }

  void HideCursorOverDisplay() override {
    HideOverDisplay = true;
    int x = -1, y = -1;
    if (Window && SDL_GetMouseFocus() == Window) SDL_GetMouseState(&x, &y);
    UpdateCursor(x, y);
  }

  void ShowErrorBox(const std::string& caption, const std::string& text) override {
    // The text is on standard error already: if no box can be shown, the program just goes on.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), Window);
    // Keys released while the box had the focus never reached the window.
    ReleaseAll();
  }

  [[noreturn]] void Halt(int exitCode) override {
    std::fflush(nullptr);
    std::_Exit(exitCode);
  }

  bool TakeScreenshotRequest() override {
    if (ScreenshotRequests == 0) return false;
    --ScreenshotRequests;
    return true;
  }

  // The sound has its own audio subsystem and device (Audio.cpp).
  std::unique_ptr<TAudio> OpenAudio(const TSoundBank& bank, int32_t volume) override {
    return CreateSdlAudio(bank, volume);
  }

 private:
  // A wait up to this long is a wait for the next frame.
  static constexpr uint64_t FrameWait = 20;
  // How often to look for a joystick while none is open.
  static constexpr uint64_t JoystickLookMs = 1000;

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
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const bool x11 = !Renderer && SDL_GetWindowWMInfo(Window, &info) && info.subsystem == SDL_SYSWM_X11;
    // The size the server gives the window, which may differ from SDL's idea of it while no
    // window manager carries out the switch to fullscreen.
    if (x11) X11WindowSize(info.info.x11.display, info.info.x11.window, w, h);
    if (w <= 0 || h <= 0) return false;
    if (X11 && Layout.Width == w && Layout.Height == h) {
      Redraw();
      return true;
    }
    Layout = CentredLayout(w, h, Fullscreen ? FittingScale(w, h) : Scale);
    if (Renderer) {
      Redraw();
      return true;
    }
    X11.reset();
    Face = nullptr;
    ShownValid = false;
    if (x11) {
      // The image holds the display only: the server fills the rest.
      ImageLayout = CentredLayout(std::min(DisplayWidth * Layout.Scale, w - Layout.Left),
                                  std::min(DisplayHeight * Layout.Scale, h - Layout.Top), Layout.Scale);
      ImageLayout.Left = ImageLayout.Top = 0;
      X11 = TX11Presenter::Create(info.info.x11.display, info.info.x11.window, ImageLayout.Width,
                                  ImageLayout.Height, Layout.Left, Layout.Top);
      if (X11) {
        X11->Target();
        X11->PaintAround(Layout);
        return true;
      }
    }
    if (!X11) {
      // Every other video system: the window surface SDL keeps for us.
      Face = SDL_GetWindowSurface(Window);
      if (!Face) return false;
      const bool direct = Face->format->format == SDL_PIXELFORMAT_RGB888 || Face->format->format == SDL_PIXELFORMAT_ARGB8888;
      Staging.assign(direct ? 0 : static_cast<size_t>(w) * h, 0);
    }
    const TPixelTarget target = Target();
    if (!target.Pixels) return false;
    Sent.assign(1, PaintFrame(target, Layout));
    Send();
    return true;
  }

  // The window's pixels to write the next picture into.
  TPixelTarget Target() {
    if (X11) return X11->Target();
    if (!Face) return {};
    if (!Staging.empty()) return TPixelTarget{Staging.data(), static_cast<size_t>(Layout.Width)};
    if (SDL_MUSTLOCK(Face) && SDL_LockSurface(Face) != 0) return {};
    return TPixelTarget{static_cast<uint32_t*>(Face->pixels), static_cast<size_t>(Face->pitch) / 4};
  }

  // Shows the rectangles of Sent in the window.
  void Send() {
    if (X11) {
      X11->Send(Sent);
      return;
    }
    if (!Face) return;
    if (SDL_MUSTLOCK(Face) && Staging.empty()) SDL_UnlockSurface(Face);
    if (Sent.empty()) return;
    SdlRects.clear();
    for (const TRect& r : Sent) {
      const SDL_Rect sr{r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top};
      if (!Staging.empty()) {
        // A window whose pixels are laid out otherwise than ours: converted on the way.
        if (SDL_MUSTLOCK(Face) && SDL_LockSurface(Face) != 0) return;
        const auto* src = Staging.data() + static_cast<size_t>(r.Top) * Layout.Width + r.Left;
        auto* dst = static_cast<uint8_t*>(Face->pixels) + static_cast<size_t>(r.Top) * Face->pitch +
                    static_cast<size_t>(r.Left) * Face->format->BytesPerPixel;
        SDL_ConvertPixels(sr.w, sr.h, SDL_PIXELFORMAT_RGB888, src, Layout.Width * 4, Face->format->format, dst,
                          Face->pitch);
        if (SDL_MUSTLOCK(Face)) SDL_UnlockSurface(Face);
      }
      SdlRects.push_back(sr);
    }
    SDL_UpdateWindowSurfaceRects(Window, SdlRects.data(), static_cast<int>(SdlRects.size()));
  }

  // Shows the whole window again: the display, the face strips, the black around them.
  void Redraw() {
    if (Renderer) {
      SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
      SDL_RenderClear(Renderer);
      const int s = Layout.Scale;
      const SDL_Rect client{Layout.Left, Layout.Top, ClientWidth * s, ClientHeight * s};
      SDL_SetRenderDrawColor(Renderer, (FacePixel >> 16) & 0xFF, (FacePixel >> 8) & 0xFF, FacePixel & 0xFF, 255);
      SDL_RenderFillRect(Renderer, &client);
      const SDL_Rect display{Layout.Left, Layout.Top, DisplayWidth * s, DisplayHeight * s};
      SDL_RenderCopy(Renderer, Texture, nullptr, &display);
      SDL_RenderPresent(Renderer);
    } else if (X11) {
      // The image still holds the last picture.
      X11->Target();
      X11->PaintAround(Layout);
    } else if (Window) {
      SDL_UpdateWindowSurface(Window);
    }
  }

  void ToggleFullscreen() {
    if (Window) SetFullscreen(!Fullscreen);
  }

  // Desktop fullscreen through the window manager. Where there is none (an X11 window still a
  // child of the root), nobody would carry the switch out: the window takes the screen (or
  // gives it back) itself, without SDL's wait for a manager to answer. Either way the new size
  // arrives as a size event like any other.
  void SetFullscreen(bool on) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const bool x11 = SDL_GetWindowWMInfo(Window, &info) && info.subsystem == SDL_SYSWM_X11;
    if (x11 && X11Unmanaged(info.info.x11.display, info.info.x11.window)) {
      void* dpy = info.info.x11.display;
      SDL_Rect want{WindowLeft, WindowTop, ClientWidth * Scale, ClientHeight * Scale};
      if (on) {
        want.x = want.y = 0;
        if (!X11ScreenSize(dpy, want.w, want.h)) return;
      }
      Fullscreen = on;
      X11MoveResize(dpy, info.info.x11.window, want.x, want.y, want.w, want.h);
      return;
    }
    if (SDL_SetWindowFullscreen(Window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    Fullscreen = on;
    if (!on) SDL_SetWindowSize(Window, ClientWidth * Scale, ClientHeight * Scale);
  }

  // The joystick subsystem starts with the first look, after the first picture; an open
  // joystick is read once per frame, a new one looked for once a second.
  void PollJoystick() {
    JoystickX = 0;
    if (!ShownValid) return;
    const uint64_t now = SDL_GetTicks64();
    if (!Joystick) {
      if (now < NextJoystickLook) return;
      NextJoystickLook = now + JoystickLookMs;
      if (!JoystickUp) {
        // A missing joystick subsystem only means: no joystick.
        if (JoystickFailed || SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
          JoystickFailed = true;
          return;
        }
        JoystickUp = true;
        // Without events the joystick never wakes the loop.
        SDL_JoystickEventState(SDL_IGNORE);
      }
    }
    SDL_JoystickUpdate();
    if (Joystick && !SDL_JoystickGetAttached(Joystick)) {
      SDL_JoystickClose(Joystick);
      Joystick = nullptr;
    }
    if (!Joystick && SDL_NumJoysticks() > 0) Joystick = SDL_JoystickOpen(0);
    if (Joystick) {
      const int32_t raw = SDL_JoystickGetAxis(Joystick, 0);
      JoystickX = std::clamp(raw * 1000 / 32767, -1000, 1000);
    }
  }

  void ReleaseAll() {
    std::fill(std::begin(Held), std::end(Held), false);
    std::fill(std::begin(PressedSinceRead), std::end(PressedSinceRead), false);
    DownCount = 0;
    MouseHeld[0] = MouseHeld[1] = MouseClicked[0] = MouseClicked[1] = false;
  }

  // The left (0) or right (1) button of an SDL button number, or -1.
  static int MouseSlot(uint8_t button) {
    return button == SDL_BUTTON_LEFT ? 0 : button == SDL_BUTTON_RIGHT ? 1 : -1;
  }
  void MouseButton(const SDL_MouseButtonEvent& b, bool down) {
    MouseX = b.x;
    MouseY = b.y;
    const int slot = MouseSlot(b.button);
    if (slot < 0) return;
    MouseHeld[slot] = down;
    if (down) MouseClicked[slot] = true;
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

  // Keys the window itself answers; the game never sees them.
  bool WindowKey(const SDL_KeyboardEvent& k) {
    const bool altEnter = (k.keysym.scancode == SDL_SCANCODE_RETURN || k.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
                          (k.keysym.mod & KMOD_ALT) != 0;
    if (altEnter || k.keysym.scancode == SDL_SCANCODE_F11) {
      if (!k.repeat) ToggleFullscreen();
      return true;
    }
    return false;
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        CloseRequested = true;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: CloseRequested = true; break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: Focused = true; break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            Focused = false;
            ReleaseAll();
            break;
          case SDL_WINDOWEVENT_EXPOSED: Redraw(); break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // A new size: the client area is placed afresh and the window painted again.
            if (Window) Relayout();
            break;
          case SDL_WINDOWEVENT_LEAVE:
            UpdateCursor(-1, -1);
            MouseX = MouseY = -1;
            break;
          default: break;
        }
        break;
      case SDL_KEYDOWN:
        if (WindowKey(e.key)) break;
        // F12 is the application's screenshot key, never one of the game's.
        if (e.key.keysym.scancode == SDL_SCANCODE_F12) {
          if (!e.key.repeat) ++ScreenshotRequests;
        } else if (e.key.keysym.scancode < SDL_NUM_SCANCODES) {
          const int sc = e.key.keysym.scancode;
          // Listed once: a key is listed from its press until a reading finds it up.
          if (!Held[sc] && !PressedSinceRead[sc] && DownCount < std::size(Down)) Down[DownCount++] = static_cast<uint16_t>(sc);
          Held[sc] = true;
          PressedSinceRead[sc] = true;
        }
        break;
      case SDL_KEYUP:
        if (e.key.keysym.scancode < SDL_NUM_SCANCODES && e.key.keysym.scancode != SDL_SCANCODE_F12) Held[e.key.keysym.scancode] = false;
        break;
      case SDL_MOUSEMOTION:
        UpdateCursor(e.motion.x, e.motion.y);
        MouseX = e.motion.x;
        MouseY = e.motion.y;
        break;
      case SDL_MOUSEBUTTONDOWN: MouseButton(e.button, true); break;
      case SDL_MOUSEBUTTONUP: MouseButton(e.button, false); break;
      default: break;
    }
  }

  const TWindowSettings Settings;
  bool VideoUp = false, JoystickUp = false, JoystickFailed = false;
  std::string InitError;
  SDL_Window* Window = nullptr;
  SDL_Renderer* Renderer = nullptr;
  SDL_Texture* Texture = nullptr;
  SDL_Joystick* Joystick = nullptr;
  int32_t JoystickX = 0;
  bool JoystickRead = false;
  uint64_t NextJoystickLook = 0;
  bool JustPumped = false;
  // Presentation: the client area's place, and one of the shared-memory image or SDL's window
  // surface (with a staging copy when its pixels are laid out otherwise than ours).
  int32_t Scale = 1;
  bool Fullscreen = false;
  TLayout Layout, ImageLayout;
  std::unique_ptr<TX11Presenter> X11;
  SDL_Surface* Face = nullptr;
  std::vector<uint32_t> Staging;
  std::vector<TRect> Changed, Sent;
  std::vector<SDL_Rect> SdlRects;
  // Whether the window shows a picture of the game (software presentation only).
  bool ShownValid = false;
  bool CloseRequested = false;
  bool Focused = false;
  bool HideOverDisplay = false, CursorHidden = false;
  int ScreenshotRequests = 0;
  bool Held[SDL_NUM_SCANCODES] = {};
  bool PressedSinceRead[SDL_NUM_SCANCODES] = {};
  int MouseX = -1, MouseY = -1;
  bool MouseHeld[2] = {}, MouseClicked[2] = {};
  // The keys held or pressed since the last reading.
  uint16_t Down[SDL_NUM_SCANCODES] = {};
  size_t DownCount = 0;
};

}  // namespace

std::unique_ptr<TBackend> CreateWindowBackend(const TWindowSettings& settings) {
  return std::make_unique<TWindowBackend>(settings);
}
