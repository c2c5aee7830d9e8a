// The window mode on SDL2: one fixed-size window, the 640 x 400 display at its top-left and the
// rest of the client area in the window's face colour.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/Platform.h"

namespace {

constexpr int WindowLeft = 69, WindowTop = 22;
constexpr int ClientWidth = 692, ClientHeight = 482;
constexpr int DisplayWidth = 640, DisplayHeight = 400;
// The classic light grey of a dialog's face.
constexpr uint8_t FaceR = 0xD4, FaceG = 0xD0, FaceB = 0xC8;

// The Windows virtual-key code of a physical key (0 when the game has no code for it). Keypad
// keys give their digit codes whatever the NumLock state.
int VirtualKey(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return 112 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return 97 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return 96;
    case SDL_SCANCODE_RETURN: return 13;
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_ESCAPE: return 27;
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_SPACE: return 32;
    case SDL_SCANCODE_MINUS: return 189;
    case SDL_SCANCODE_EQUALS: return 187;
    case SDL_SCANCODE_LEFTBRACKET: return 219;
    case SDL_SCANCODE_RIGHTBRACKET: return 221;
    case SDL_SCANCODE_BACKSLASH: return 220;
    case SDL_SCANCODE_NONUSBACKSLASH: return 226;
    case SDL_SCANCODE_SEMICOLON: return 186;
    case SDL_SCANCODE_APOSTROPHE: return 222;
    case SDL_SCANCODE_GRAVE: return 192;
    case SDL_SCANCODE_COMMA: return 188;
    case SDL_SCANCODE_PERIOD: return 190;
    case SDL_SCANCODE_SLASH: return 191;
    case SDL_SCANCODE_CAPSLOCK: return 20;
    case SDL_SCANCODE_PRINTSCREEN: return 44;
    case SDL_SCANCODE_SCROLLLOCK: return 145;
    case SDL_SCANCODE_PAUSE: return 19;
    case SDL_SCANCODE_INSERT: return 45;
    case SDL_SCANCODE_HOME: return 36;
    case SDL_SCANCODE_PAGEUP: return 33;
    case SDL_SCANCODE_DELETE: return 46;
    case SDL_SCANCODE_END: return 35;
    case SDL_SCANCODE_PAGEDOWN: return 34;
    case SDL_SCANCODE_LEFT: return 37;
    case SDL_SCANCODE_UP: return 38;
    case SDL_SCANCODE_RIGHT: return 39;
    case SDL_SCANCODE_DOWN: return 40;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 144;
    case SDL_SCANCODE_KP_DIVIDE: return 111;
    case SDL_SCANCODE_KP_MULTIPLY: return 106;
    case SDL_SCANCODE_KP_MINUS: return 109;
    case SDL_SCANCODE_KP_PLUS: return 107;
    case SDL_SCANCODE_KP_PERIOD: return 110;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return 16;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return 17;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return 18;
    case SDL_SCANCODE_LGUI: return 91;
    case SDL_SCANCODE_RGUI: return 92;
    case SDL_SCANCODE_APPLICATION: return 93;
    default: return 0;
  }
}

// Whether the machine has a graphics device that could draw for us. Without one every
// "accelerated" renderer is a software rasteriser that costs far more than our own copy.
bool HasRenderDevice() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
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
  TWindowBackend() {
    // The game reads no text from the keyboard. In the C locale Xlib does not load the locale's
    // compose table when it opens its input method, which took most of the time before the
    // window could show.
    setenv("LC_ALL", "C", 1);
    // The software renderer writes straight to the window, not through a hidden OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      InitError = SDL_GetError();
      return;
    }
    VideoUp = true;
    // A missing joystick subsystem only means: no joystick.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
      JoystickUp = true;
      // The axis is read when the game takes its snapshot. With joystick events on, SDL would
      // wake the loop every millisecond to look for them, instead of sleeping between frames.
      SDL_JoystickEventState(SDL_IGNORE);
      OpenFirstJoystick();
    }
  }

  ~TWindowBackend() override {
    CloseWindow();
    if (Joystick) SDL_JoystickClose(Joystick);
    if (VideoUp) SDL_Quit();
  }

  bool OpenWindow(const std::string& caption) override {
    if (!VideoUp) {
      std::fprintf(stderr, "Zolbarix: no display available: %s\n", InitError.c_str());
      return false;
    }
    if (Window) return true;
    Window = SDL_CreateWindow(caption.c_str(), WindowLeft, WindowTop, ClientWidth, ClientHeight,
                              SDL_WINDOW_SHOWN);
    if (!Window) return Fail("cannot create the window");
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
      Redraw();
    } else {
      if (!PaintFace()) return Fail("cannot reach the window's pixels");
    }
    Focused = (SDL_GetWindowFlags(Window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    return true;
  }

  void CloseWindow() override {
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
    if (Pending) {
      Handle(*Pending);
      Pending.reset();
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    return !CloseRequested;
  }

  bool Active() override { return Window != nullptr && Focused; }

  void ReadInput(TKeyboard& keys, TJoystick& joy) override {
    for (bool& k : keys.Snapshot) k = false;
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
      if (!Held[sc] && !PressedSinceRead[sc]) continue;
      const int vk = VirtualKey(static_cast<SDL_Scancode>(sc));
      if (vk > 0 && vk < 256) keys.Snapshot[vk] = true;
      // A key that went down and up again between two readings is seen down once.
      PressedSinceRead[sc] = false;
    }
    joy.X = 0;
    if (JoystickUp) {
      SDL_JoystickUpdate();
      if (Joystick && !SDL_JoystickGetAttached(Joystick)) {
        SDL_JoystickClose(Joystick);
        Joystick = nullptr;
      }
      OpenFirstJoystick();
    }
    if (Joystick) {
      const int32_t raw = SDL_JoystickGetAxis(Joystick, 0);
      joy.X = std::clamp(raw * 1000 / 32767, -1000, 1000);
    }
  }

  void ReadMouse(TMouse& mouse) override {
    // The display sits at the window's top-left, one window pixel to a display pixel.
    mouse.X = MouseX;
    mouse.Y = MouseY;
    mouse.Left = MouseHeld[0] || MouseClicked[0];
    mouse.Right = MouseHeld[1] || MouseClicked[1];
    // A click between two readings is seen down once, like a key.
    MouseClicked[0] = MouseClicked[1] = false;
  }

  void Present(const TSurface& picture) override {
    if (!Window) return;
    const int w = std::min(picture.Width(), DisplayWidth);
    const int h = std::min(picture.Height(), DisplayHeight);
    if (Renderer) {
      if (w > 0 && h > 0) {
        const SDL_Rect area{0, 0, w, h};
        SDL_UpdateTexture(Texture, &area, picture.Pixels(), picture.Width() * 4);
      }
      Redraw();
      return;
    }
    SDL_Surface* face = SDL_GetWindowSurface(Window);
    if (!face || w <= 0 || h <= 0) return;
    // Most of a frame is the same as the one before: only the tiles that changed go to the
    // window, which spares both this process and the display server a full copy each frame.
    Rects.clear();
    picture.TakeChanged([&](const TRect& r) {
      const int right = std::min<int>(r.Right, w), bottom = std::min<int>(r.Bottom, h);
      if (r.Left < right && r.Top < bottom) Rects.push_back({r.Left, r.Top, right - r.Left, bottom - r.Top});
    });
    if (!ShownValid) {
      Rects.assign(1, SDL_Rect{0, 0, w, h});
      ShownValid = true;
    }
    if (Rects.empty()) return;

    if (SDL_MUSTLOCK(face) && SDL_LockSurface(face) != 0) return;
    const TPixel* pixels = picture.Pixels();
    const int srcPitch = picture.Width() * 4;
    const uint32_t format = face->format->format;
    for (const SDL_Rect& r : Rects) {
      auto* dst = static_cast<uint8_t*>(face->pixels) + static_cast<size_t>(r.y) * face->pitch +
                  static_cast<size_t>(r.x) * 4;
      const auto* src = reinterpret_cast<const uint8_t*>(pixels + static_cast<size_t>(r.y) * picture.Width() + r.x);
      if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        // The window's pixels are laid out like ours: one copy per row.
        for (int y = 0; y < r.h; ++y)
          std::memcpy(dst + static_cast<size_t>(y) * face->pitch, src + static_cast<size_t>(y) * srcPitch,
                      static_cast<size_t>(r.w) * 4);
      } else {
        dst = static_cast<uint8_t*>(face->pixels) + static_cast<size_t>(r.y) * face->pitch +
              static_cast<size_t>(r.x) * face->format->BytesPerPixel;
        SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, src, srcPitch, format, dst, face->pitch);
      }
    }
    if (SDL_MUSTLOCK(face)) SDL_UnlockSurface(face);
    SDL_UpdateWindowSurfaceRects(Window, Rects.data(), static_cast<int>(Rects.size()));
  }

  void WaitUntil(uint64_t untilMs) override {
    if (!VideoUp || Pending) return;
    const uint64_t now = SDL_GetTicks64();
    if (untilMs <= now) return;
    const uint64_t wait = std::min<uint64_t>(untilMs - now, 1000);
    SDL_Event e;
    // The event that ends the wait is kept for the next PumpEvents.
    if (SDL_WaitEventTimeout(&e, static_cast<int>(wait))) Pending = e;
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

 private:
  bool Fail(const char* what) {
    std::fprintf(stderr, "Zolbarix: %s: %s\n", what, SDL_GetError());
    CloseWindow();
    return false;
  }

  // Shows the whole client area again: the display and the face strips beside and below it.
  void Redraw() {
    if (Renderer) {
      SDL_SetRenderDrawColor(Renderer, FaceR, FaceG, FaceB, 255);
      SDL_RenderClear(Renderer);
      const SDL_Rect display{0, 0, DisplayWidth, DisplayHeight};
      SDL_RenderCopy(Renderer, Texture, nullptr, &display);
      SDL_RenderPresent(Renderer);
    } else if (Window) {
      SDL_UpdateWindowSurface(Window);  // the window's pixels still hold the last picture
    }
  }

  // Software presentation: the face colour all over, the display black until the next picture.
  bool PaintFace() {
    SDL_Surface* face = SDL_GetWindowSurface(Window);
    if (!face) return false;
    SDL_FillRect(face, nullptr, SDL_MapRGB(face->format, FaceR, FaceG, FaceB));
    const SDL_Rect display{0, 0, DisplayWidth, DisplayHeight};
    SDL_FillRect(face, &display, SDL_MapRGB(face->format, 0, 0, 0));
    SDL_UpdateWindowSurface(Window);
    ShownValid = false;
    return true;
  }

  void ReleaseAll() {
    std::fill(std::begin(Held), std::end(Held), false);
    std::fill(std::begin(PressedSinceRead), std::end(PressedSinceRead), false);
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

  void UpdateCursor(int x, int y) {
    const bool overDisplay = x >= 0 && y >= 0 && x < DisplayWidth && y < DisplayHeight;
    const bool hide = HideOverDisplay && overDisplay;
    if (hide != CursorHidden) {
      SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
      CursorHidden = hide;
    }
  }

  void OpenFirstJoystick() {
    if (!Joystick && JoystickUp && SDL_NumJoysticks() > 0) Joystick = SDL_JoystickOpen(0);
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
            // A new window surface starts out blank.
            if (!Renderer && Window) PaintFace();
            break;
          case SDL_WINDOWEVENT_LEAVE:
            UpdateCursor(-1, -1);
            MouseX = MouseY = -1;
            break;
          default: break;
        }
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.scancode < SDL_NUM_SCANCODES) {
          Held[e.key.keysym.scancode] = true;
          PressedSinceRead[e.key.keysym.scancode] = true;
        }
        break;
      case SDL_KEYUP:
        if (e.key.keysym.scancode < SDL_NUM_SCANCODES) Held[e.key.keysym.scancode] = false;
        break;
      case SDL_MOUSEMOTION:
        UpdateCursor(e.motion.x, e.motion.y);
        MouseX = e.motion.x;
        MouseY = e.motion.y;
        break;
      case SDL_MOUSEBUTTONDOWN: MouseButton(e.button, true); break;
      case SDL_MOUSEBUTTONUP: MouseButton(e.button, false); break;
      case SDL_JOYDEVICEADDED: OpenFirstJoystick(); break;
      case SDL_JOYDEVICEREMOVED:
        if (Joystick && SDL_JoystickInstanceID(Joystick) == e.jdevice.which) {
          SDL_JoystickClose(Joystick);
          Joystick = nullptr;
          OpenFirstJoystick();
        }
        break;
      default: break;
    }
  }

  bool VideoUp = false, JoystickUp = false;
  std::string InitError;
  SDL_Window* Window = nullptr;
  SDL_Renderer* Renderer = nullptr;
  SDL_Texture* Texture = nullptr;
  SDL_Joystick* Joystick = nullptr;
  std::optional<SDL_Event> Pending;
  // The picture the window shows now (software presentation only).
  std::vector<SDL_Rect> Rects;
  bool ShownValid = false;
  bool CloseRequested = false;
  bool Focused = false;
  bool HideOverDisplay = false, CursorHidden = false;
  bool Held[SDL_NUM_SCANCODES] = {};
  bool PressedSinceRead[SDL_NUM_SCANCODES] = {};
  int MouseX = -1, MouseY = -1;
  bool MouseHeld[2] = {}, MouseClicked[2] = {};
};

}  // namespace

std::unique_ptr<TBackend> CreateWindowBackend() { return std::make_unique<TWindowBackend>(); }
