// The page's backend: the client area in a canvas, the keys (through the player's key map) and
// the mouse of the page, frames on the browser's animation frames, the error box as an overlay,
// the effects through Web Audio.
//
// The page's script (web/page.js) owns everything of the document: it gives the program an
// object Module.zx with the canvas, the key and mouse states, the focus, the waits and the box.
// This file only asks it. The game's loop blocks as it does natively: a wait or the error box
// suspends the program (ASYNCIFY) until the browser's event loop resolves what it waits for, so
// neither the loop nor the box needs to be turned inside out for the browser.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/ClientArea.h"
#include "platform/Pad.h"
#include "platform/Platform.h"

// clang-format off
EM_JS(int, ZxPageThere, (), {
  return (typeof document !== 'undefined' && Module['zx']) ? 1 : 0;
});
EM_JS(void, ZxOpen, (const char* caption, int face), {
  Module['zx'].open(UTF8ToString(caption), face);
});
EM_JS(void, ZxClose, (), { Module['zx'].close(); });
EM_JS(int, ZxActive, (), { return Module['zx'].active() ? 1 : 0; });
EM_JS(double, ZxNow, (), { return Module['zx'].now(); });
EM_JS(int, ZxCloseRequested, (), { return Module['zx'].closeRequested ? 1 : 0; });
EM_JS(int, ZxTakeScreenshotRequest, (), { return Module['zx'].takeScreenshotRequest() ? 1 : 0; });
EM_JS(int, ZxTakeQuitRequest, (), { return Module['zx'].takeQuitRequest() ? 1 : 0; });
// What each key gives the game from now on: count codes by scancode, the virtual-key code the
// game reads, -1 for the screenshot key, 0 for nothing.
EM_JS(void, ZxSetKeys, (const int16_t* codes, int count), {
  Module['zx'].setKeys(Int16Array.from(HEAP16.subarray(codes >> 1, (codes >> 1) + count)));
});
// The keys held or pressed since the last reading, as 256 bytes by virtual-key code.
EM_JS(void, ZxReadKeys, (uint8_t* out), { Module['zx'].readKeys(HEAPU8.subarray(out, out + 256)); });
// The next key press not yet taken: code, Ctrl, Shift; 0 when none is left.
EM_JS(int, ZxTakeKeyPress, (int32_t* out), {
  return Module['zx'].takeKeyPress(HEAP32.subarray(out >> 2, (out >> 2) + 3)) ? 1 : 0;
});
// The first pad: attached, its 15 buttons in the order of Pad.h, its left stick's X in -1000..1000.
EM_JS(void, ZxReadPad, (int32_t* out), { Module['zx'].readPad(HEAP32.subarray(out >> 2, (out >> 2) + 17)); });
// x, y, left, right.
EM_JS(void, ZxReadMouse, (int32_t* out), { Module['zx'].readMouse(HEAP32.subarray(out >> 2, (out >> 2) + 4)); });
// RGBA pixels of the display (640 a row) and count rectangles (left, top, right, bottom).
EM_JS(void, ZxPresent, (const uint8_t* rgba, const int32_t* rects, int count), {
  Module['zx'].present(HEAPU8, rgba, HEAP32.subarray(rects >> 2, (rects >> 2) + 4 * count));
});
EM_JS(void, ZxHideCursorOverDisplay, (), { Module['zx'].hideCursorOverDisplay(); });
// The page's fullscreen on or off, as F11 switches it.
EM_JS(void, ZxSetFullscreen, (int on), { Module['zx'].setFullscreen(on !== 0); });
EM_JS(int, ZxIsFullscreen, (), { return Module['zx'].isFullscreen() ? 1 : 0; });
EM_ASYNC_JS(void, ZxWaitUntil, (double untilMs), { await Module['zx'].waitUntil(untilMs); });
EM_ASYNC_JS(void, ZxErrorBox, (const char* caption, const char* text), {
  await Module['zx'].errorBox(UTF8ToString(caption), UTF8ToString(text));
});
// The program has ended with this status: the page says so; nothing runs after this.
EM_ASYNC_JS(void, ZxHalt, (int code), {
  Module['zx'].ended(code);
  await new Promise(() => {});
});
// The effects: clip i is count samples at SoundRate from samples; then played by number.
EM_JS(void, ZxAudioOpen, (int volume), { Module['zx'].audioOpen(volume); });
EM_JS(void, ZxAudioClip, (int index, const int16_t* samples, int count, int rate), {
  Module['zx'].audioClip(index, HEAP16.subarray(samples >> 1, (samples >> 1) + count), rate);
});
EM_JS(void, ZxAudioPlay, (const uint8_t* sounds, int count), {
  Module['zx'].audioPlay(Array.from(HEAPU8.subarray(sounds, sounds + count)));
});
EM_JS(void, ZxAudioSilence, (), { Module['zx'].audioSilence(); });
// The effects' volume from now on, 0 to 100.
EM_JS(void, ZxAudioVolume, (int volume), { Module['zx'].audioVolume(volume); });
// clang-format on

namespace {

// The effects through the page: each clip becomes one of the page's audio buffers once, and a
// frame's effects start together, each on a voice of its own.
class TWebAudio final : public TAudio {
 public:
  TWebAudio(const TSoundBank& bank, int32_t volume) {
    ZxAudioOpen(std::clamp(volume, 0, 100));
    for (size_t i = 0; i < bank.Clips.size(); ++i)
      if (!bank.Clips[i].empty())
        ZxAudioClip(static_cast<int>(i), bank.Clips[i].data(), static_cast<int>(bank.Clips[i].size()),
                    SoundRate);
  }
  void Play(const std::vector<uint8_t>& sounds) override {
    ZxAudioPlay(sounds.data(), static_cast<int>(sounds.size()));
  }
  void Silence() override { ZxAudioSilence(); }
  void SetVolume(int32_t volume) override { ZxAudioVolume(std::clamp(volume, 0, 100)); }
};

class TWebBackend final : public TBackend {
 public:
  TWebBackend(const TKeyMap& keys, const TPadMap& pad) : Keys(keys) { Pad.SetMap(pad); }

  std::string Unavailable() override {
    return ZxPageThere() ? "" : "no page to show the game in (start it from index.html)";
  }

  bool OpenWindow(const std::string& caption) override {
    if (!ZxPageThere()) return false;
    ZxOpen(caption.c_str(), static_cast<int>(FacePixel));
    Open = true;
    GiveKeys();
    ShownValid = false;
    return true;
  }

  void CloseWindow() override {
    if (Open) ZxClose();
    Open = false;
  }

  // The page's clock: the animation frame's time while frames run (see web/page.js), to the
  // microsecond.
  uint64_t NowUs() override {
    return static_cast<uint64_t>((ZxPageThere() ? ZxNow() : emscripten_get_now()) * 1000.0);
  }
  uint64_t NowMs() override { return NowUs() / 1000; }

  // The page's events arrive while the program waits; here only the close request is left.
  bool PumpEvents() override { return !(Open && ZxCloseRequested()); }

  bool Active() override { return Open && ZxActive(); }

  bool FramesAtOnce() const override { return true; }

  void ReadInput(TKeyboard& keys, TJoystick& joy) override {
    uint8_t down[256];
    ZxReadKeys(down);
    for (int vk = 0; vk < 256; ++vk) keys.Snapshot[vk] = down[vk] != 0;
    // The page's pad, by the browser's Gamepad API, as the window's: its buttons as keys.
    int32_t p[17] = {};
    if (Open) ZxReadPad(p);
    TPadState state;
    state.Attached = p[0] != 0;
    for (int b = 0; b < PadButtons; ++b) state.Buttons[b] = p[1 + b] != 0;
    state.StickX = std::clamp(p[16], -1000, 1000);
    Pad.Update(
        state, [this](const TKeyPress& press) { PadPresses.push_back(press); }, PadScreenshots);
    Pad.Hold(keys);
    joy.X = 0;
  }

  // The page reads each key through the player's keys, as the window's input does.
  void SetKeys(const TKeyMap& keys) override {
    Keys = keys;
    if (Open) GiveKeys();
  }

  void SetPad(const TPadMap& pad) override { Pad.SetMap(pad); }

  bool TakeKeyPress(TKeyPress& press) override {
    int32_t k[3] = {};
    if (Open && ZxTakeKeyPress(k)) {
      press = TKeyPress{k[0], k[1] != 0, k[2] != 0, -1};
      return true;
    }
    if (PadPresses.empty()) return false;
    press = PadPresses.front();
    PadPresses.erase(PadPresses.begin());
    return true;
  }

  void ReadMouse(TMouse& mouse) override {
    int32_t m[4] = {-1, -1, 0, 0};
    if (Open) ZxReadMouse(m);
    // Over the canvas, or off it (-1, -1).
    mouse.InWindow = m[0] >= 0 && m[1] >= 0;
    mouse.X = m[0];
    mouse.Y = m[1];
    mouse.Left = m[2] != 0;
    mouse.Right = m[3] != 0;
  }

  void Present(const TSurface& picture) override {
    if (!Open) return;
    Changed.clear();
    picture.TakeChanged(Changed);
    if (!ShownValid) {
      Changed.assign(1, TRect{0, 0, DisplayWidth, DisplayHeight});
      ShownValid = true;
    }
    JoinColumns(Changed);
    // The canvas takes red, green, blue and alpha bytes; our pixels are xRGB words.
    Rgba.resize(static_cast<size_t>(DisplayWidth) * DisplayHeight);
    Rects.clear();
    const TPixel* pixels = picture.Pixels();
    const int32_t width = picture.Width();
    for (const TRect& r : Changed) {
      const int32_t left = std::max(r.Left, 0), top = std::max(r.Top, 0);
      const int32_t right = std::min({r.Right, DisplayWidth, width});
      const int32_t bottom = std::min({r.Bottom, DisplayHeight, picture.Height()});
      if (left >= right || top >= bottom) continue;
      for (int32_t y = top; y < bottom; ++y) {
        const TPixel* from = pixels + static_cast<size_t>(y) * width + left;
        uint32_t* to = Rgba.data() + static_cast<size_t>(y) * DisplayWidth + left;
        for (int32_t x = left; x < right; ++x, ++from, ++to) {
          const uint32_t p = *from;
          *to = 0xFF000000u | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
        }
      }
      Rects.insert(Rects.end(), {left, top, right, bottom});
    }
    // Every picture is told, changed or not: the page counts them.
    ZxPresent(reinterpret_cast<const uint8_t*>(Rgba.data()), Rects.data(),
              static_cast<int>(Rects.size() / 4));
  }

  // Suspends the program until the time has come: on the first animation frame at or after it
  // while the page is seen and has the focus, else on a plain timer (the page then makes no
  // frames). A change of the focus or of the page's visibility ends the wait at once.
  void WaitUntil(uint64_t untilMs) override { WaitUntilUs(untilMs * 1000); }
  void WaitUntilUs(uint64_t untilUs) override {
    if (untilUs <= NowUs()) return;
    ZxWaitUntil(static_cast<double>(untilUs) / 1000.0);
  }

  // The options screen's switch: a browser allows fullscreen only just after a key or a click,
  // which the options screen's change always follows.
  void SetFullscreen(bool on) override {
    if (Open) ZxSetFullscreen(on ? 1 : 0);
  }
  std::optional<bool> FullscreenNow() const override {
    if (!Open) return std::nullopt;
    return ZxIsFullscreen() != 0;
  }

  void HideCursorOverDisplay() override {
    if (Open) ZxHideCursorOverDisplay();
  }

  // The overlay stays until its OK button is pressed; the program waits for it.
  void ShowErrorBox(const std::string& caption, const std::string& text) override {
    if (!ZxPageThere()) return;
    ZxErrorBox(caption.c_str(), text.c_str());
  }

  [[noreturn]] void Halt(int exitCode) override {
    std::fflush(nullptr);
    ZxHalt(exitCode);
    std::abort();  // never reached: the program stays suspended
  }

  bool TakeScreenshotRequest() override {
    if (PadScreenshots > 0) {
      --PadScreenshots;
      return true;
    }
    return Open && ZxTakeScreenshotRequest();
  }
  bool TakeQuitRequest() override { return Open && ZxTakeQuitRequest(); }

  std::unique_ptr<TAudio> OpenAudio(const TSoundBank& bank, int32_t volume) override {
    if (!ZxPageThere()) return nullptr;
    return std::make_unique<TWebAudio>(bank, volume);
  }

 private:
  void GiveKeys() {
    int16_t codes[TKeyMap::Scancodes];
    for (int sc = 0; sc < TKeyMap::Scancodes; ++sc)
      codes[sc] = static_cast<int16_t>(Keys.Screenshot(sc) ? -1 : Keys.Code(sc));
    ZxSetKeys(codes, TKeyMap::Scancodes);
  }

  bool Open = false;
  TKeyMap Keys;
  bool ShownValid = false;
  TPadReader Pad;
  std::vector<TKeyPress> PadPresses;
  int32_t PadScreenshots = 0;
  std::vector<TRect> Changed;
  std::vector<uint32_t> Rgba;
  std::vector<int32_t> Rects;
};

}  // namespace

std::unique_ptr<TBackend> CreateWindowBackend(const TWindowSettings& settings) {
  return std::make_unique<TWebBackend>(settings.Keys, settings.Pad);
}
